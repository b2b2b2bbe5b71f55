// The widgets on an engine without files (1024x768 unless a fixture picks another display):
// sprites and SPR24 pictures made in memory, a recording host for the sounds, and hooks that log
// the commands sent, play a fake playfield (a layout rectangle) and give the widgets' clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/memory.h"
#include "game/ui/dialog_host.h"
#include "game/ui/widget_host.h"
#include "graphics/pictures/spr24.h"
#include "tests/game/rules/fake_host.h"
#include "tests/graphics/object_fixture.h"
#include "tests/support/current_temp_folder.h"
#include "tools/spr24_writer.h"

namespace tc::test {

struct WidgetProbe {
  std::vector<std::string> log;  // "command N" as each is sent, and what the test notes
  Rect field{-1, -1, -1, -1};    // inclusive layout rectangle the playfield claims
  std::vector<std::pair<int32_t, int32_t>> fieldAsked;  // the points the playfield was asked
  uint32_t uiFrameMs = 0;
};
inline WidgetProbe* gWidgetProbe = nullptr;

class WidgetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StartEngine(width, height, colourMode);
    SetGameHost(&host);  // after the reset, which forgets the host
    gWidgetProbe = &probe;
    gWidgetHost.sendCommand = [](uint32_t c) {
      gWidgetProbe->log.push_back("command " + std::to_string(c));
    };
    gWidgetHost.isPointOverField = [](int32_t x, int32_t y) {
      gWidgetProbe->fieldAsked.emplace_back(x, y);
      const Rect& f = gWidgetProbe->field;
      return f.x0 <= x && x <= f.x1 && f.y0 <= y && y <= f.y1 ? 1 : 0;
    };
    gWidgetHost.uiFrameMs = [] { return gWidgetProbe->uiFrameMs; };
  }
  void TearDown() override {
    gWidgetProbe = nullptr;
    EngineTest::TearDown();
    folder_.Leave();
  }
  // Four 96x48 frames with the hot spot in the middle.
  static void MakeButtonSprite(int slot) {
    MakeSprite(slot, std::vector<FrameShape>(4, {96, 48, 48, 24}),
               [](int, int, int) { return uint8_t{7}; });
  }
  // An SPR24 picture of `frames` frames, w x h screen pixels at (x, y).
  static Spr24Image* MakePicture(int slot, int32_t x, int32_t y, int32_t w, int32_t h,
                                 int32_t frames) {
    Spr24Image& p = gSpr24.slots[slot];
    FreeSpr24Image(&p);
    p.Width = w;
    p.Height = h;
    p.X = x;
    p.Y = y;
    p.FrameCount = frames;
    for (int32_t i = 0; i < frames; ++i) {
      p.Frames[i] = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(w * h * 4)));
      std::memset(p.Frames[i], 0x40, static_cast<size_t>(w * h * 4));
    }
    return &p;
  }
  // A flat picture file of `frames` frames with its header offsets; the game's path of it.
  std::string WritePicture(const char* name, int32_t w, int32_t h, int32_t x, int32_t y,
                           int frames) {
    if (folder_.Path().empty()) folder_.Enter("widget-test");
    Spr24Picture p;
    p.width = w;
    p.height = h;
    p.xOffset = x;
    p.yOffset = y;
    for (int f = 0; f < frames; ++f) p.frames.emplace_back(static_cast<size_t>(w * h * 4), 200);
    std::string error;
    const std::vector<uint8_t> bytes = BuildSpr24File(p, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return name;
  }
  static intptr_t Point(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                 ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
  }
  size_t Sounds() const { return host.sounds.size(); }

  int width = 1024, height = 768, colourMode = 4;  // a fixture may pick another display
  FakeHost host;
  WidgetProbe probe;
  CurrentTempFolder folder_;
};

}  // namespace tc::test
