// The packed data set opened as the game opens it at start-up, for the tests that read it back
// through the game's own loaders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/program.h"
#include "core/cdata.h"
#include "core/file_layer.h"
#include "core/memory.h"

namespace tc::test {

class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    ASSERT_EQ(OpenArchive(TC_DATA_ARCHIVE), 1) << TC_DATA_ARCHIVE;
  }
  void TearDown() override { CloseAllArchives(); }

  // The payload of a data container of the set as text; fails the test when it cannot be read.
  static std::string ContainerText(const char* path) {
    int32_t size = 0;
    void* bytes = LoadCDataFile(path, &size);
    EXPECT_NE(bytes, nullptr) << path;
    if (bytes == nullptr) return {};
    std::string text(static_cast<const char*>(bytes), static_cast<size_t>(size));
    MemFree(bytes);
    return text;
  }
};

}  // namespace tc::test
