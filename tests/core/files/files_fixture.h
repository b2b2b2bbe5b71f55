// A temporary current folder for file-layer tests, and archives built in it with PackArchive.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/current_temp_folder.h"

#include <string>
#include <utility>
#include <vector>

namespace tc::test {

using EntryList = std::vector<std::pair<std::string, std::string>>;  // name, bytes

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Write(const std::string& relPath, const std::string& bytes) const;
  std::string Read(const std::string& relPath) const;
  bool Exists(const std::string& relPath) const;
  // Packs the entries (staged as loose files under "stage/") into out; the packer's result.
  int Pack(const std::string& out, const EntryList& entries) const;

  std::string dir_;  // the temporary folder, current while the test runs

 private:
  CurrentTempFolder folder_;
};

}  // namespace tc::test
