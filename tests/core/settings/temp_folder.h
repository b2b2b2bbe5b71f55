// A fresh temporary folder, current while a test runs, with the settings module reset around it.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/current_temp_folder.h"

#include <string>
#include <vector>

namespace tc::test {

using Bytes = std::vector<uint8_t>;

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::vector<std::string> FolderEntries() const;  // sorted names in the folder

  std::string dir_;
  CurrentTempFolder folder_;
};

bool FileExists(const std::string& path);
Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);

}  // namespace tc::test
