// The input devices read through a headless platform with two scripted joysticks: stick dead
// zone and hat sectors, the detection's warm-up, the slow-read re-test, the binding texts and the
// capture of a binding from the keyboard or a joypad.
#include "core/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/score_file.h"
#include "platform/headless/headless.h"

namespace tc {
namespace {

// A headless backend whose joysticks answer from the test.
class JoystickPlatform : public plat::HeadlessPlatform {
 public:
  JoystickPlatform() : HeadlessPlatform(plat::HeadlessConfig{}) {}

  int JoystickCount() override { return count; }
  bool ReadJoystick(int index, plat::JoystickReading* out) override {
    ++reads[index];
    if (index >= count || (failFrom[index] >= 0 && reads[index] > failFrom[index])) return false;
    AdvanceUs(readMs * 1000ull);
    *out = reading[index];
    return true;
  }
  void Sleep(uint32_t ms) override {
    sleeps.push_back(reads[0] + reads[1]);
    HeadlessPlatform::Sleep(ms);
  }
  uint32_t MouseButtonsHeld() override { return mouse; }
  void RaiseWindow() override { ++raised; }

  int count = 2;
  plat::JoystickReading reading[2];
  int reads[2] = {};
  int failFrom[2] = {-1, -1};  // reads after this many fail; -1 never
  uint32_t readMs = 0;
  std::vector<int> sleeps;  // reads made before each sleep
  uint32_t mouse = 0;
  int raised = 0;
};

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    plat::SetCurrent(&platform_);
    ASSERT_EQ(InputInit(), 1);
  }
  void TearDown() override {
    plat::SetCurrent(nullptr);
    ResetProgram();
  }

  void Key(uint8_t scan, bool down) {
    plat::Event e;
    e.type = down ? plat::EventType::KeyDown : plat::EventType::KeyUp;
    e.scanCode = scan;
    platform_.Inject(e);
    plat::Event taken;
    while (platform_.PollEvent(&taken)) {
    }
  }

  JoystickPlatform platform_;
};

TEST_F(InputTest, StickDeadZoneAndHatSectors) {
  struct Case {
    int x, y, pov;
    std::vector<int> on;  // state bytes set
  } cases[] = {
      {28768, 32768, -1, {}},       {28767, 32768, -1, {32}},   {36768, 32768, -1, {}},
      {36769, 32768, -1, {33}},     {32768, 28767, -1, {34}},   {32768, 36769, -1, {35}},
      {32768, 32768, 4500, {50, 49}}, {32768, 32768, 0, {50}},  {32768, 32768, 18000, {51}},
      {32768, 32768, 27000, {48}},  {32768, 32768, 33750, {50, 48}}, {32768, 32768, 35999, {50}},
      {32768, 32768, 36000, {}},
  };
  for (const Case& c : cases) {
    platform_.reading[1] = {c.x, c.y, c.pov, 0x80000001u};
    ASSERT_EQ(ReadJoystick(1), 1);
    std::vector<int> on;
    for (int i = 0; i < 64; ++i)
      if (gInput.joystickState[1][i] == 0x80) on.push_back(i);
    std::vector<int> want = {0, 31};
    want.insert(want.end(), c.on.begin(), c.on.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(on, want) << c.x << "," << c.y << " pov " << c.pov;
  }
  EXPECT_EQ(ReadJoystick(2), 0);
}

TEST_F(InputTest, DetectionWarmsUpEachJoystickThenTestsIt) {
  platform_.failFrom[1] = 100;  // joystick 2 answers its warm-up, then fails the test
  EXPECT_EQ(DetectJoysticks(), 1);
  EXPECT_EQ(platform_.reads[0], 101);
  EXPECT_EQ(platform_.reads[1], 101);
  EXPECT_EQ(gInput.joystickPresent[0], 1);
  EXPECT_EQ(gInput.joystickPresent[1], 0);
  // A sleep after warm-up reads 0, 10, ..., 90 of each.
  std::vector<int> want;
  for (int j = 0; j < 2; ++j)
    for (int n = 0; n < 100; n += 10) want.push_back(j * 101 + n + 1);
  EXPECT_EQ(platform_.sleeps, want);

  platform_.count = 0;
  EXPECT_EQ(DetectJoysticks(), 0);
  EXPECT_EQ(gInput.joystickPresent[0] + gInput.joystickPresent[1], 0);
}

TEST_F(InputTest, SlowReadIsTestedOnceMore) {
  platform_.readMs = 5;
  platform_.failFrom[0] = 1;  // the second read (the re-test) fails
  EXPECT_EQ(ReadJoystick(0), 1);  // this reading still counts
  EXPECT_EQ(platform_.reads[0], 2);
  EXPECT_EQ(gInput.joystickPresent[0], 0);
  EXPECT_EQ(ReadJoystick(0), 0);  // absent until the next detection

  platform_.readMs = 4;
  EXPECT_EQ(ReadJoystick(1), 1);
  EXPECT_EQ(platform_.reads[1], 1);  // fast enough: no re-test
}

TEST_F(InputTest, BindingTexts) {
  struct Case {
    uint32_t device, code;
    const char* text;
  } cases[] = {
      {1, 1, "Keyboard 'Esc'"},         {1, 30, "Keyboard 'A'"},
      {1, 57, "Keyboard 'Space'"},      {1, 201, "Keyboard 'Page Up'"},
      {1, 200, "Keyboard 'Up'"},        {1, 0, "Keyboard 'Unknown'"},
      {1, 999, "Keyboard 'Unknown'"},   {2, 0, "Joypad 1 'Button 1'"},
      {3, 31, "Joypad 2 'Button 32'"},  {2, 35, "Joypad 1 'Down'"},
      {2, 36, "Joypad 1 ''"},           {3, 47, "Joypad 2 ''"},
      {2, 50, "Joypad 1 'POV Up'"},     {3, 64, "Joypad 2 'Unknown'"},
      {0, 5, ""},                       {4, 5, ""},
  };
  for (const Case& c : cases) {
    char text[64] = "junk";
    FormatBinding(c.device, c.code, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.device << "/" << c.code;
  }
  char name[8];
  EXPECT_EQ(GetKeyName(0, name, sizeof name), 0);
  EXPECT_STREQ(name, "Unknown");
  EXPECT_EQ(GetKeyName(14, name, 4), 1);  // cut to the buffer, terminated
  EXPECT_STREQ(name, "Bac");
}

TEST_F(InputTest, CaptureIgnoresWhatWasHeldAndTakesTheNextKey) {
  static std::vector<int> ended;
  ended.clear();
  Key(57, true);  // Space held when the dialog opens
  StartBindingCapture(1, 3);
  gInput.capture.endDialog = [](int command) { ended.push_back(command); };
  platform_.mouse = 1;  // the click that opened it is still down: the delay waits
  PollBindingCapture();
  EXPECT_EQ(gInput.capture.startDelay, kCaptureStartTicks);
  platform_.mouse = 0;
  for (int i = 0; i < kCaptureStartTicks; ++i) PollBindingCapture();
  EXPECT_EQ(gInput.capture.startDelay, 0);
  EXPECT_EQ(platform_.raised, kCaptureStartTicks);
  PollBindingCapture();
  EXPECT_TRUE(ended.empty());  // Space was down before: not new
  Key(30, true);
  PollBindingCapture();
  EXPECT_EQ(ended, std::vector<int>{kCaptureTaken});
  EXPECT_EQ(gScoreFile.controlBindings[1][3].device, kBindKeyboard);
  EXPECT_EQ(gScoreFile.controlBindings[1][3].code, 30u);
}

TEST_F(InputTest, CaptureTakesAJoypadControlAndEscapeCancels) {
  static std::vector<int> ended;
  ended.clear();
  StartBindingCapture(7, 99);  // out of range: player 0, slot 0
  gInput.capture.endDialog = [](int command) { ended.push_back(command); };
  for (int i = 0; i < kCaptureStartTicks; ++i) PollBindingCapture();
  platform_.reading[1].pov = 9000;  // joystick 2's hat right: byte 49
  PollBindingCapture();
  EXPECT_EQ(ended, std::vector<int>{kCaptureTaken});
  EXPECT_EQ(gScoreFile.controlBindings[0][0].device, kBindJoypad2);
  EXPECT_EQ(gScoreFile.controlBindings[0][0].code, 49u);

  ended.clear();
  StartBindingCapture(0, 2);
  for (int i = 0; i < kCaptureStartTicks; ++i) PollBindingCapture();
  const ControlBinding before = gScoreFile.controlBindings[0][2];
  Key(1, true);  // Escape is never bound ...
  PollBindingCapture();
  EXPECT_TRUE(ended.empty());
  Key(1, false);  // ... and its release cancels
  PollBindingCapture();
  EXPECT_EQ(ended, std::vector<int>{kCaptureCancelled});
  EXPECT_EQ(gScoreFile.controlBindings[0][2].device, before.device);
  EXPECT_EQ(gScoreFile.controlBindings[0][2].code, before.code);
}

TEST_F(InputTest, RestoreDefaultBindingsAndStickyKeysWithoutASystemSetting) {
  gScoreFile.controlBindings[0][0] = {3, 7};
  gScoreFile.controlBindings[1][5] = {2, 1};
  gScoreFile.controlBindings[1][9] = {2, 4};  // beyond the defaults: kept
  RestoreDefaultBindings();
  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < kDefaultBindingSlots; ++s) {
      EXPECT_EQ(gScoreFile.controlBindings[p][s].device, kDefaultBindings[p][s].device);
      EXPECT_EQ(gScoreFile.controlBindings[p][s].code, kDefaultBindings[p][s].code);
    }
  EXPECT_EQ(gScoreFile.controlBindings[1][9].code, 4u);

  EXPECT_EQ(SaveStickyKeys(), 0);  // the headless desktop has no such setting
  DisableStickyKeys();
  RestoreStickyKeys();
  EXPECT_FALSE(gInput.stickyKeysSaved);
}

}  // namespace
}  // namespace tc
