// A fresh temporary folder, current while a test runs, with the settings module reset around it.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/current_temp_folder.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/headless/headless.h"

namespace tc::test {

using Bytes = std::vector<uint8_t>;

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The file system shows these faults until the test ends (through a headless backend).
  void InjectFileFaults(const plat::FileFaults& faults);
  // A new start of the program: every module fresh, the score file's defaults in place.
  static void Restart();
  std::vector<std::string> FolderEntries() const;  // sorted names in the folder

  std::string dir_;
  CurrentTempFolder folder_;
  std::unique_ptr<plat::HeadlessPlatform> platform_;
};

bool FileExists(const std::string& path);
Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);

}  // namespace tc::test
