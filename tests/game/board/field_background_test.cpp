// The field background: the backdrop first, a field element under every cell but holes (and
// stones unless asked for), the stone pictures centred on their head cells, positions scaled
// to the display, and the whole screen restored afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "game/board/board.h"
#include "game/rules/game_state.h"
#include "graphics/pictures/spr24.h"
#include "graphics/video/video.h"
#include "tests/game/board/board_fixture.h"

namespace tc {
namespace {

constexpr uint8_t kElement = 10;  // + the frame
constexpr uint8_t kStone = 50;

// An 8-bit picture of `frames` frames of w x h pixels, frame f filled with colour + f.
void MakePicture(int32_t slot, int32_t w, int32_t h, int32_t frames, uint8_t colour) {
  Spr24Image& im = gSpr24.slots[slot];
  FreeSpr24Image(&im);
  im.Width = w;
  im.Height = h;
  im.FrameCount = frames;
  for (int32_t f = 0; f < frames; ++f) {
    im.Frames[f] = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(w * h)));
    std::memset(im.Frames[f], colour + f, static_cast<size_t>(w * h));
  }
}

uint8_t Background(int32_t x, int32_t y) {
  const DisplayInfo& d = gVideo.displayInfo;
  return d.BackgroundBuffer[static_cast<size_t>(y) * d.Pitch + x];
}

struct BackdropCall {
  int calls = 0;
  const ImageBuffer* picture = nullptr;
  uint8_t underElement = 0;  // the background under the first element when it was called
};
BackdropCall gBackdrop;  // what the test's backdrop saw

class FieldBackgroundTest : public test::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    gBackdrop = {};
    GameState& g = gGameState;
    g.FieldElDX = -2.5f;
    g.FieldElDY = 1.0f;
    // Fruit at (5, 6) stands at (460, 446), a hole at (6, 6) at (460, 516), a stone at (6, 5)
    // at (400, 550).
    Board(5, 6) = Fruit(kFruitTomato);
    Board(5, 6).FieldVariant = 2;
    Board(6, 6).Kind = kCellHole;
    Board(6, 5).Kind = kCellStoneHead;
    Board(6, 5).Value = kStoneSingle;
    Board(6, 5).FieldVariant = 1;
  }
  void Start(int32_t width, int32_t height) {
    StartDisplay(width, height);
    MakePicture(kFieldElementPicture, 4, 4, 3, kElement);
    MakePicture(kFirstStonePicture + kStoneSingle, 9, 5, 3, kStone);
    std::memset(gVideo.displayInfo.BackgroundBuffer, 0,
                static_cast<size_t>(gVideo.displayInfo.Pitch) * height);
  }
};

struct Layout {
  int32_t width, height;
  int32_t elementX, elementY;  // the fruit cell's element corner
  int32_t holeX, holeY;        // where the hole cell's element would be
  int32_t stoneX, stoneY;      // the stone's corner
};

TEST_F(FieldBackgroundTest, ElementsAndStonesAtEachDisplaySize) {
  // x = trunc((X + FieldElDX) * scale + 0.5); the stone less half its size.
  const Layout layouts[] = {
      {1024, 768, 458, 447, 458, 517, 396, 548},
      {640, 480, 286, 279, 286, 323, 246, 341},  // scale 0.625
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.width);
    Start(l.width, l.height);
    DrawFieldBackground();
    EXPECT_EQ(Background(l.elementX, l.elementY), kElement + 2);
    EXPECT_EQ(Background(l.elementX + 3, l.elementY + 3), kElement + 2);
    EXPECT_EQ(Background(l.elementX - 1, l.elementY), 0);
    EXPECT_EQ(Background(l.holeX, l.holeY), 0);  // a hole has no element
    EXPECT_EQ(Background(l.stoneX, l.stoneY), kStone + 1);
    EXPECT_EQ(Background(l.stoneX + 8, l.stoneY + 4), kStone + 1);
    EXPECT_EQ(Background(l.stoneX - 1, l.stoneY), 0);
    EXPECT_EQ(Background(l.stoneX + 9, l.stoneY + 4), 0);
    EXPECT_EQ(gVideo.redrawFrames, 3);
    EXPECT_EQ(gGameState.ReplaceCellSprites, 1);  // without a backdrop the board asks itself
    gGameState.ReplaceCellSprites = 0;
  }
}

TEST_F(FieldBackgroundTest, UnderStonesOnlyWhenAskedFor) {
  GameState& g = gGameState;
  g.StoneDX = 40.0f;      // the stone aside, so that the element under it stays visible
  Board(6, 5).Value = 6;  // a shape without a picture draws no stone
  for (int32_t under : {0, 1}) {
    SCOPED_TRACE(under);
    Start(1024, 768);
    g.NeedDrawUnderStone = under;
    DrawFieldBackground();
    // The stone cell's element corner: (400 - 2.5 + 0.5, 550 + 1 + 0.5).
    EXPECT_EQ(Background(398, 551), under ? kElement + 1 : 0);
    EXPECT_EQ(Background(436, 548), 0);
  }
}

TEST_F(FieldBackgroundTest, TheBackdropComesFirstAndTheScreenIsRestoredEvenWhenItFails) {
  Start(640, 480);
  static const ImageBuffer* const kPicture = reinterpret_cast<const ImageBuffer*>(&gBackdrop);
  gBoard.fieldPicture = kPicture;
  gBoard.showBackdrop = [](const ImageBuffer* picture) -> int32_t {
    ++gBackdrop.calls;
    gBackdrop.picture = picture;
    gBackdrop.underElement = Background(286, 279);
    return 0;  // refused: a picture of another size
  };
  DrawFieldBackground();
  EXPECT_EQ(gBackdrop.calls, 1);
  EXPECT_EQ(gBackdrop.picture, kPicture);
  EXPECT_EQ(gBackdrop.underElement, 0);
  EXPECT_EQ(Background(286, 279), kElement + 2);
  EXPECT_EQ(gVideo.redrawFrames, 3);
}

}  // namespace
}  // namespace tc
