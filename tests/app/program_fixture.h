// A fresh program on the headless backend, in a temporary folder that holds the data set's
// archive (a one-entry archive when the build makes no data set).
#pragma once

#include <gtest/gtest.h>

#include "tests/support/current_temp_folder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace tc::test {

// The headless backend with timed test actions: each runs once, when the virtual clock has
// reached its time and the program next looks for events.
class ScriptedPlatform : public plat::HeadlessPlatform {
 public:
  explicit ScriptedPlatform(plat::HeadlessConfig config) : HeadlessPlatform(std::move(config)) {}
  void At(uint64_t ms, std::function<void()> action) { actions_.push_back({ms, std::move(action), false}); }
  // A left click (down and up at once) at a layout position, scaled to the display.
  void Click(int32_t layoutX, int32_t layoutY);
  // A key pressed and released at once.
  void Key(uint8_t virtualKey);
  bool PollEvent(plat::Event* out) override;
  bool WaitEvent(plat::Event* out, uint32_t timeoutMs) override;

 private:
  void RunDue();
  struct Action {
    uint64_t ms;
    std::function<void()> run;
    bool done;
  };
  std::vector<Action> actions_;
};

// Frames that move the clock on as a real machine's would, and are not summed: runs of a few
// seconds stay quick.
plat::HeadlessConfig QuickFrames(plat::HeadlessConfig c);

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A backend over the default 15 modes with a budget, so every run ends.
  plat::HeadlessConfig Config(uint64_t budgetMs = 5000) const;
  void WriteFile(const std::string& relPath, const std::string& bytes) const;

  std::string dir_;   // the temporary folder, current while the test runs
  CurrentTempFolder folder_;
};

}  // namespace tc::test
