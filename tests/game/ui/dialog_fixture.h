// A fresh program on the headless backend whose dialogs are answered by a script.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/program.h"
#include "graphics/video/video.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace tc::test {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgram(); }
  void TearDown() override {
    ResetProgram();
    plat::SetCurrent(nullptr);
  }

  // The backend, answering from `script`; the screen is 1024 x 768.
  plat::HeadlessPlatform& Use(const std::string& script) {
    plat::HeadlessConfig config;
    std::string error;
    EXPECT_TRUE(plat::ParseScript(script, &config.script, &error)) << error;
    platform_ = std::make_unique<plat::HeadlessPlatform>(std::move(config));
    plat::SetCurrent(platform_.get());
    gVideo.displayInfo.Width = 1024;
    gVideo.displayInfo.Height = 768;
    return *platform_;
  }

  std::unique_ptr<plat::HeadlessPlatform> platform_;
};

}  // namespace tc::test
