// A fresh program on the headless backend whose dialogs are answered by a script, in a
// temporary folder of its own (the dialogs save the score file there).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "graphics/video/video.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/current_temp_folder.h"

namespace tc::test {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Enter("tc-dialogs");
    ResetProgram();
  }
  void TearDown() override {
    ResetProgram();
    plat::SetCurrent(nullptr);
    folder_.Leave();
  }

  // The backend, answering from `script`, offering `modes` (empty: all 15); the screen is
  // 1024 x 768 and the video layer knows the modes.
  plat::HeadlessPlatform& Use(const std::string& script,
                              std::vector<plat::DisplayMode> modes = {}) {
    plat::HeadlessConfig config;
    config.modes = std::move(modes);
    std::string error;
    EXPECT_TRUE(plat::ParseScript(script, &config.script, &error)) << error;
    platform_ = std::make_unique<plat::HeadlessPlatform>(std::move(config));
    plat::SetCurrent(platform_.get());
    gVideo.displayInfo.Width = 1024;
    gVideo.displayInfo.Height = 768;
    EnumerateVideoModes();
    return *platform_;
  }

  // "NAME: ANSWER" of every dialog answered so far.
  std::vector<std::string> Answered() const {
    std::vector<std::string> out;
    for (const plat::Record& r : platform_->RecordsOf(plat::Record::Kind::DialogAnswer))
      out.push_back(r.text);
    return out;
  }

  std::unique_ptr<plat::HeadlessPlatform> platform_;
  CurrentTempFolder folder_;
};

}  // namespace tc::test
