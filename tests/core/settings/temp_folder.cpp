/*
 * Gives each settings test its own current folder and a fresh program state, plus small helpers to
 * read and write files there. SetUp enters the folder before Restart resets the modules; TearDown
 * resets them before leaving it.
 */
#include "tests/core/settings/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/program.h"
#include "core/score_file.h"

namespace tc::test {

void TempFolderTest::SetUp() {
  folder_.Enter("tc-settings");
  dir_ = folder_.Path();
  Restart();
}

void TempFolderTest::TearDown() {
  // Unhooks the backend before destroying it, so the global pointer never refers to a dead object.
  plat::SetCurrent(nullptr);
  platform_.reset();
  ResetProgram();
  folder_.Leave();
}

void TempFolderTest::InjectFileFaults(const plat::FileFaults& faults) {
  plat::HeadlessConfig config;
  config.faults.files = faults;
  platform_ = std::make_unique<plat::HeadlessPlatform>(config);
  plat::SetCurrent(platform_.get());
}

// A new run on the same backend (and its injected faults), as RunProgram makes one.
void TempFolderTest::Restart() {
  plat::Platform* backend = plat::Current();
  ResetProgram();
  // ResetProgram runs between saving and setting the backend, so injected faults outlive the
  // restart.
  plat::SetCurrent(backend);
  ResetScoreFile();
}

std::vector<std::string> TempFolderTest::FolderEntries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

}  // namespace tc::test
