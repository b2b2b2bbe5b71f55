/*
 * Gives each file test an empty folder of its own and a closed set of archives. Helpers place
 * files relative to that folder, and archives are packed from files staged there.
 */
#include "tests/core/files/files_fixture.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/file_layer.h"

namespace tc::test {

// Open archives are shared state that outlives a test, so leftovers are closed before the test
// starts.
void FilesTest::SetUp() {
  folder_.Enter("tumblecrop-files");
  dir_ = folder_.Path();
  CloseAllArchives();
}

void FilesTest::TearDown() {
  // Closed before the folder goes, while the archive files still exist.
  CloseAllArchives();
  folder_.Leave();
}

void FilesTest::Write(const std::string& relPath, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(dir_) / relPath;
  std::filesystem::create_directories(p.parent_path());
  // The unnamed stream closes at the end of the statement, so the bytes are on file before the
  // next call reads them.
  std::ofstream(p, std::ios::binary) << bytes;
}

// A missing file reads as an empty string; Exists tells the two apart.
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
    // Staging by index keeps duplicate names such as DUP.TXT and dup.txt apart.
    std::string staged = "stage/" + std::to_string(i);
    Write(staged, entries[i].second);
    list += entries[i].first + " " + staged + "\n";
  }
  Write("stage.lst", list);
  return PackArchive(out.c_str(), "stage.lst");
}

}  // namespace tc::test
