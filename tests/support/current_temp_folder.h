// A fresh temporary folder made the current one for the length of a test, so tests that read and
// write files by relative name (as the game does) never touch the source tree or each other.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

namespace tc::test {

class CurrentTempFolder {
 public:
  // Creates <tmp>/<stem>-XXXXXX and enters it. Call from SetUp (it asserts).
  void Enter(const char* stem) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_ = cwd;
    std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX"))
                           .string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    path_ = tmpl;
    ASSERT_EQ(chdir(path_.c_str()), 0);
  }

  // Returns to the folder that was current and removes this one (also when a test locked it).
  void Leave() {
    if (path_.empty()) return;
    ASSERT_EQ(chdir(saved_.c_str()), 0);
    chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_);
    path_.clear();
  }

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string saved_;
};

}  // namespace tc::test
