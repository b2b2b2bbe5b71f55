// The packed archive: the packer's listing names every staged file, and packing the same stage
// again gives the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The tests run the pack tool as a shell command and judge it by the listing it prints and the
// files it writes. RunCommand gathers a command's standard output and turns a non-zero exit status
// into a test failure, and the other helpers quote paths and read files back whole. One test
// compares names, the other compares bytes.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Single quotes keep spaces and backslashes literal for the shell, so the string must not hold a
// single quote itself.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The archive names of the pack list (the first word of each line that is not a comment).
std::vector<std::string> ListedNames() {
  std::istringstream in(ReadAll(TC_DATA_LIST));
  std::vector<std::string> names;
  std::string line;
  // Blank and indented lines name no file; a line without a space is kept whole, since find then
  // gives npos.
  while (std::getline(in, line))
    if (!line.empty() && line[0] != ';' && line[0] != ' ' && line[0] != '\t')
      names.push_back(line.substr(0, line.find(' ')));
  return names;
}

TEST(DataArchiveTest, ListingShowsEveryPath) {
  const std::string listing = RunCommand(Quoted(TC_PACK_TOOL) + " list " + Quoted(TC_DATA_ARCHIVE));
  std::vector<std::string> expected = ListedNames();
  // This part's own files, whatever the other parts add.
  expected.push_back("RES\\TABLES\\P_FIELD.PAL");
  expected.push_back("TUMBCROP.DAC");
  // The number is padded to three digits: 7 gives LEVEL007.SCC, and the last is LEVEL116.SCC.
  for (int n = 0; n < 117; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "RES\\LEVELS\\LEVEL%03d.SCC", n);
    expected.push_back(name);
  }
  std::set<std::string> listed;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) listed.insert(line.substr(0, line.find(' ')));
  for (const std::string& name : expected)
    EXPECT_TRUE(listed.count(name)) << name << " missing from the archive";
}

TEST(DataArchiveTest, PackingTheStageAgainGivesTheSameBytes) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tc_data_pack_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string a = (dir / "A.DAT").string(), b = (dir / "B.DAT").string();
  for (const std::string& out : {a, b})
    RunCommand("cd " + Quoted(TC_DATA_STAGE) + " && " + Quoted(TC_PACK_TOOL) + " pack " + Quoted(out) +
        " " + Quoted(TC_DATA_LIST) + " >/dev/null");
  const std::string first = ReadAll(a);
  // Missing files read as empty strings and would compare equal below, so emptiness is ruled out
  // first.
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(first == ReadAll(b)) << "two packs of one stage differ";
  EXPECT_TRUE(first == ReadAll(TC_DATA_ARCHIVE)) << "the built archive is not the stage's pack";
  std::filesystem::remove_all(dir);
}

}  // namespace
