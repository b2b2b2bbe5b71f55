#include "tests/core/files/files_fixture.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/file_layer.h"

namespace tc::test {

void FilesTest::SetUp() {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  savedCwd_ = cwd;
  std::string tmpl = (std::filesystem::temp_directory_path() / "tumblecrop-files-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  CloseAllArchives();
}

void FilesTest::TearDown() {
  CloseAllArchives();
  ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
  std::filesystem::remove_all(dir_);
}

void FilesTest::Write(const std::string& relPath, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(dir_) / relPath;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string FilesTest::Read(const std::string& relPath) const {
  std::ifstream in(std::filesystem::path(dir_) / relPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FilesTest::Exists(const std::string& relPath) const {
  std::error_code ec;
  return std::filesystem::symlink_status(std::filesystem::path(dir_) / relPath, ec).type() !=
         std::filesystem::file_type::not_found;
}

int FilesTest::Pack(const std::string& out, const EntryList& entries) const {
  std::string list;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string staged = "stage/" + std::to_string(i);
    Write(staged, entries[i].second);
    list += entries[i].first + " " + staged + "\n";
  }
  Write("stage.lst", list);
  return PackArchive(out.c_str(), "stage.lst");
}

}  // namespace tc::test
