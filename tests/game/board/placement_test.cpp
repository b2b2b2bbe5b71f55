// The placement pass against the engine's object table: which sprite, frame, position and
// layer each piece, marker, path ghost and preview piece gets, the walking fruit, the flight
// arc of removed pieces and the coins that follow it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/board/board.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "graphics/objects.h"
#include "graphics/sprite.h"
#include "tests/game/board/board_fixture.h"
#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

constexpr int32_t kR = 5, kC = 6;     // (5, 6) stands at (460, 446) on the test plane
// Objects lie 14 to a grid row, so the cell one row down is 14 further on. Each group of objects
// adds its own base to this offset.
constexpr int32_t kN = 14 * kR + kC;  // its object offset, 76

// What an object shows; slot -1 for a hidden object.
struct Shown {
  int32_t slot, frame, x, y, layer;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "{slot " << s.slot << ", frame " << s.frame << ", " << s.x << ", " << s.y
            << ", layer " << s.layer << "}";
}
// Every hidden object compares equal to this, whatever frame and position it still holds from an
// earlier pass.
constexpr Shown kHidden = {-1, 0, 0, 0, 0};

Shown ShownBy(int32_t object) {
  const SpriteObject& o = gObjects.table[object];
  if (o.layer < 0 || o.sprite == nullptr) return kHidden;
  // The slot is the sprite's index in the sprite table, found by pointer difference, so the object
  // must point into that table.
  return {static_cast<int32_t>(o.sprite - gSprites.table), o.frame, o.x, o.y, o.layer};
}

class PlacementTest : public test::BoardTest {
 protected:
  void SetUp() override {
    // The base resets the whole program, so it has to run before the display, the sprites and the
    // offsets are set up.
    BoardTest::SetUp();
    StartDisplay(1024, 768);
    auto frames = [](int n) { return std::vector<test::FrameShape>(n, {2, 2, 1, 1}); };
    auto pixel = [](int, int, int) { return uint8_t{1}; };
    for (int slot = 0; slot <= 9; ++slot) test::MakeSprite(slot, frames(240), pixel);
    test::MakeSprite(kMarkerSlot, frames(21), pixel);
    // A coin's frame is 16 * value + sparkle, so value 9 with sparkle 15 needs frame 159, the last
    // of these.
    test::MakeSprite(kCoinSlot, frames(160), pixel);
    for (int slot = 31; slot <= 35; ++slot) test::MakeSprite(slot, frames(2), pixel);
    GameState& g = gGameState;
    // Pieces, coins and path ghosts get different offsets, so a piece placed with the wrong pair
    // lands on visibly wrong coordinates.
    g.SpriteDX = -3;
    g.SpriteDY = 4;
    g.CoinSpriteDX = 2;
    g.CoinSpriteDY = -6;
    g.PathSpriteDX = 1;
    g.PathSpriteDY = 1;
    g.MoveDestX = 900.0f;
    g.MoveDestY = 700.0f;
  }
  static void PlaceBoardCell() {
    PlaceCellSprites(&Board(kR, kC), kR, kC, kBoardPieceObjects, kBoardMarkerObjects, 1);
  }
  static void PlaceRemovalCell() {
    PlaceCellSprites(&Removal(kR, kC), kR, kC, kRemovalPieceObjects, kRemovalMarkerObjects, 0);
  }
};

TEST_F(PlacementTest, AFruitAndItsMarker) {
  struct Case {
    const char* what;
    int32_t isStatic, bomb, countdown, nowMs;
    Shown marker;
  };
  // The piece at (460 - 3, 446 + 4) on layer 2 * 450 + 100; a marker 30 right, 20 up, a layer
  // above.
  const Case cases[] = {
      {"plain", 0, 0, 0, 0, kHidden},
      {"fixed", 1, 0, 0, 0, {kMarkerSlot, 0, 487, 430, 1001}},
      {"bomb", 0, 1, 5, 0, {kMarkerSlot, 5, 487, 430, 1001}},
      {"last move, even phase", 0, 1, 1, 399, kHidden},
      {"last move, odd phase", 0, 1, 1, 400, {kMarkerSlot, 1, 487, 430, 1001}},
      {"last move, even again", 0, 1, 1, 800, kHidden},
  };
  // All cases reuse the same two objects, so a case that expects no marker after one that had it
  // also proves that the old marker is taken away. The last move blinks by NowMs / 400: 399 gives
  // 0 and 800 gives 2, both even and hidden, while 400 gives 1 and shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cell& cell = Board(kR, kC);
    cell = Fruit(kFruitPumpkin);
    StartCellAnimation(&cell, 1);
    cell.Static = c.isStatic;
    cell.Bomb = c.bomb;
    cell.Countdown = c.countdown;
    gGameState.NowMs = c.nowMs;
    PlaceBoardCell();
    EXPECT_EQ(ShownBy(kN), (Shown{kFruitPumpkin, 168, 457, 450, 1000}));
    EXPECT_EQ(ShownBy(kBoardMarkerObjects + kN), c.marker);
  }
}

TEST_F(PlacementTest, ARemovedFruitIsHidden) {
  Cell& cell = Removal(kR, kC);
  cell = Fruit(kFruitTomato);
  cell.Static = 1;
  PlaceRemovalCell();
  // Both objects must be visible first, or the hidden checks after animation 36 would pass without
  // anything having been hidden.
  ASSERT_NE(ShownBy(kRemovalPieceObjects + kN), kHidden);
  ASSERT_NE(ShownBy(kRemovalMarkerObjects + kN), kHidden);
  StartCellAnimation(&cell, 36);
  PlaceRemovalCell();
  EXPECT_EQ(ShownBy(kRemovalPieceObjects + kN), kHidden);
  EXPECT_EQ(ShownBy(kRemovalMarkerObjects + kN), kHidden);
}

// A flight of 10 frames of 0.5 s: the fraction is (Frame + FrameTimer / 0.5) / 10.
void Flying(Cell* cell, int32_t colour, int32_t frame, float timer) {
  *cell = test::BoardTest::Fruit(colour);
  cell->AnimId = 35;
  cell->AnimFirst = 0;
  cell->AnimLast = 10;
  cell->AnimLoops = 1;
  cell->AnimFrameTime = 0.5f;
  cell->Frame = frame;
  cell->FrameTimer = timer;
}

TEST_F(PlacementTest, TheFlightArcToTheMoneyCounter) {
  struct Case {
    const char* what;
    int32_t colour, frame;
    float timer;
    int32_t x, y;
  };
  // From (457, 450) to (900, 700), 300 pixels above the line at mid-flight.
  const Case cases[] = {
      {"t 0", kFruitTomato, 0, 0.0f, 457, 450},
      {"t 0.5", kFruitTomato, 5, 0.0f, 678, 275},
      {"t 0.5 from a frame's time", kFruitTomato, 4, 0.5f, 678, 275},
      {"t 1", kFruitTomato, 10, 0.0f, 900, 700},
      {"beyond the end", kFruitTomato, 10, 9.0f, 900, 700},
      {"a Pumpkin at t 0.25 is at 0.5", kFruitPumpkin, 2, 0.25f, 678, 275},
  };
  // At t 0.5 x is 457 + 443 / 2 = 678.5, cut to 678, and y is 450 + 125 - 300 = 275. The timer of
  // 9 s would give a fraction of 2.8, which is held at 1. The flight's layers lie 1000 above those
  // of a resting piece at the same height.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flying(&Removal(kR, kC), c.colour, c.frame, c.timer);
    PlaceRemovalCell();
    const Shown s = ShownBy(kRemovalPieceObjects + kN);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.layer, 2 * c.y + 1100);
  }
}

TEST_F(PlacementTest, CoinsFollowTheFirstFlyingFruit) {
  // The coin at (6, 6) stands at (460 + 2, 516 - 6); the fruit at t 0.5 sets the flight.
  Removal(kR + 1, kC) = Coin(2, 3);
  gGameState.RemovalGrid[kR + 1][kC].Marked = 1;
  PlaceBoardSprites();
  EXPECT_EQ(ShownBy(kRemovalPieceObjects + kN + 14), (Shown{kCoinSlot, 35, 462, 510, 1120}));

  Flying(&Removal(kR, kC), kFruitTomato, 5, 0.0f);
  // This fruit is at t 0.9 and would carry the coin to x 856, so the expected 681 shows that the
  // first fruit in row order sets the flight.
  Flying(&Removal(kR + 2, kC), kFruitTomato, 9, 0.0f);  // later in row-major order
  PlaceBoardSprites();
  // x = 462 + 438 * 0.5, y = 510 + 190 * 0.5 - 300, on the flight's layers.
  EXPECT_EQ(ShownBy(kRemovalPieceObjects + kN + 14), (Shown{kCoinSlot, 35, 681, 305, 1710}));
  // Both flags are back at 0 after the pass, so a flight does not carry over into the next one.
  EXPECT_EQ(gBoard.coinFlightActive, 0);
  EXPECT_EQ(gBoard.coinFlightCapture, 0);

  // A bonus flies the same way.
  Removal(kR + 1, kC) = Coin(kBonusHammer, 1);
  PlaceBoardSprites();
  // A bonus has a sprite slot of its own and uses its sparkle as the frame, without the 16 frames
  // per value of a coin.
  EXPECT_EQ(ShownBy(kRemovalPieceObjects + kN + 14), (Shown{35, 1, 681, 305, 1710}));
}

TEST_F(PlacementTest, CoinsAndBonusesOnTheBoard) {
  Board(kR, kC) = Coin(9, 15);
  Board(kR, kC).PathIndex = 3;  // the path does not show on a piece
  PlaceBoardSprites();
  EXPECT_EQ(ShownBy(kN), (Shown{kCoinSlot, 159, 462, 440, 980}));
  Board(kR, kC) = Coin(kBonusFlash, 1);
  PlaceBoardSprites();
  EXPECT_EQ(ShownBy(kN), (Shown{31, 1, 462, 440, 980}));
}

TEST_F(PlacementTest, PathGhosts) {
  GameState& g = gGameState;
  g.MinDrawPathDelay000 = 100;
  g.SelRow = kR + 1;
  g.SelCol = kC;
  // The ghost takes its colour from the piece on the selected cell; the path cell itself is empty.
  Board(kR + 1, kC) = Fruit(kFruitCarrot);
  Cell& cell = Board(kR, kC);
  cell.PathIndex = 2;
  struct Case {
    const char* what;
    int32_t colour, pathIndex, previewTimer, step;
    Shown ghost;
  };
  // Under every piece on layer 14 r + c + 1 = 77, at (460 + 1, 446 + 1).
  const Case cases[] = {
      {"the Carrot's ghost frame", kFruitCarrot, 2, 200, 50, {kFruitCarrot, 227, 461, 447, 77}},
      {"others show their first appearing frame",
       kFruitCabbadge,
       2,
       200,
       50,
       {kFruitCabbadge, 218, 461, 447, 77}},
      {"not drawn up to the cell yet", kFruitCarrot, 2, 199, 50, kHidden},
      {"off the path", kFruitCarrot, 0, 200, 50, kHidden},
      {"a step too long for 32 bits", kFruitCarrot, 2, 200, INT32_MAX, kHidden},
  };
  // A ghost appears once PreviewTimer reaches the delay plus PathIndex steps: 100 + 2 * 50 = 200,
  // so 199 is too early. With the longest step a 32-bit product would wrap to -2 and give 98,
  // which would wrongly show the ghost.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board(kR + 1, kC).Value = c.colour;
    cell.PathIndex = c.pathIndex;
    g.PreviewTimer = c.previewTimer;
    g.PathDrawTimeStep000 = c.step;
    PlaceBoardCell();
    EXPECT_EQ(ShownBy(kN), c.ghost);
    EXPECT_EQ(ShownBy(kBoardMarkerObjects + kN), kHidden);
  }
  g.PathDrawTimeStep000 = 50;
  g.PreviewTimer = 200;
  // The timer and the path index would show the ghost again, so only the missing selection hides
  // it here.
  g.SelRow = g.SelCol = -1;
  PlaceBoardCell();
  EXPECT_EQ(ShownBy(kN), kHidden);
}

TEST_F(PlacementTest, TheWalkingFruit) {
  GameState& g = gGameState;
  g.TurnState = kTurnWalk;
  g.SelRow = kR;
  g.SelCol = kC;
  g.WalkOffsetX = 10.4f;
  g.WalkOffsetY = -5.6f;
  struct Case {
    const char* what;
    int32_t colour, dirIn, dirOut, step;
    float t;
    int32_t frame;
  };
  g.PathLengthPlusOne = 6;
  const Case cases[] = {
      {"Tomato: its direction's cycle", kFruitTomato, 3, 3, 2, 0.5f, 72 + 12},
      {"colour 8 walks as the Tomato", 8, 1, 1, 2, 0.99f, 24 + 23},
      {"Beetroot: one direction on", kFruitSvekla, 2, 2, 2, 0.25f, 72 + 6},
      {"Cabbage: the last direction wraps to the first", kFruitCabbadge, 5, 5, 2, 0.25f, 6},
      {"Joker: the middle walk row", kFruitJoker, 2, 2, 2, 1.0f, 48 + 23},
      {"Cucumber, first step", kFruitCucumber, 0, 0, 1, 0.5f, 12},
      {"Cucumber, a turn ahead", kFruitCucumber, 4, 0, 2, 0.0f, 96},
      {"Carrot: rounded", kFruitCarrot, 1, 1, 2, 0.5f, 24 + 12},
  };
  // A direction's cycle starts at 24 * direction, so the Tomato halfway through direction 3 shows
  // 72 + 12 = 84. At t 1 the frame stays at 23 in its row, since 24 would be the start of the next
  // direction. The layer follows the moved position: 2 * 445 + 100 = 990.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board(kR, kC) = Fruit(c.colour);
    StartCellAnimation(&Board(kR, kC), 48);
    g.DirIn = c.dirIn;
    g.DirOut = c.dirOut;
    g.Step = c.step;
    g.WalkT = c.t;
    PlaceBoardCell();
    // Offsets rounded: 10.4 + 0.5 -> 10, -5.6 + 0.5 -> -5 (toward zero).
    EXPECT_EQ(ShownBy(kN), (Shown{c.colour, c.frame, 467, 445, 990}));
  }
  // The cell's own frame when not walking, and a removed piece under the walker stays put.
  g.TurnState = kTurnWindUp;
  // The walk offsets and the selection are still set, but outside kTurnWalk the piece stands on
  // its cell and shows its own frame.
  PlaceBoardCell();
  EXPECT_EQ(ShownBy(kN), (Shown{kFruitCarrot, 144, 457, 450, 1000}));
  g.TurnState = kTurnWalk;
  Removal(kR, kC) = Fruit(kFruitTomato);
  StartCellAnimation(&Removal(kR, kC), 32);
  PlaceRemovalCell();
  EXPECT_EQ(ShownBy(kRemovalPieceObjects + kN), (Shown{kFruitTomato, 168, 457, 450, 1000}));
}

TEST_F(PlacementTest, ThePreview) {
  GameState& g = gGameState;
  g.NumAdds = 4;
  g.NextX0 = 50;
  g.NextY0 = 600;
  g.NextDX = 40;
  g.NextDY = -10;
  for (int32_t i = 0; i < kPreviewPieces; ++i) {
    g.NextPieces[i] = Fruit(kFruitTomato);
    StartCellAnimation(&g.NextPieces[i], 12);
    g.PreviousNextPieces[i] = Fruit(kFruitCarrot);
    StartCellAnimation(&g.PreviousNextPieces[i], 5);
  }
  g.NextPieces[0].Static = 1;
  g.NextPieces[1].Bomb = 1;
  g.NextPieces[1].Countdown = 1;  // no blinking in the preview
  g.NowMs = 0;
  PlaceBoardSprites();
  // The first pass put a fruit into this place, so the second has to replace its sprite, frame and
  // position.
  g.NextPieces[2] = Coin(1, 4);  // a coin after a fixed fruit leaves no mark behind
  g.NextPieces[2].Static = 1;
  PlaceBoardSprites();
  EXPECT_EQ(ShownBy(784), (Shown{kFruitTomato, 178, 50, 600, 100}));
  EXPECT_EQ(ShownBy(794), (Shown{kMarkerSlot, 0, 80, 580, 101}));
  EXPECT_EQ(ShownBy(785), (Shown{kFruitTomato, 178, 90, 590, 100}));
  EXPECT_EQ(ShownBy(795), (Shown{kMarkerSlot, 1, 120, 570, 101}));
  // Preview fruits stand exactly on their place, while a coin keeps its coin offset: 50 + 2 * 40 +
  // 2 = 132 and 600 - 2 * 10 - 6 = 574.
  EXPECT_EQ(ShownBy(786), (Shown{kCoinSlot, 20, 132, 574, 100}));
  EXPECT_EQ(ShownBy(796), kHidden);
  EXPECT_EQ(ShownBy(797), kHidden);
  // These places hold fruits too, but NumAdds is 4, so nothing from the fifth on may show.
  for (int32_t i = 4; i < kPreviewPieces; ++i) {
    EXPECT_EQ(ShownBy(784 + i), kHidden) << i;
    EXPECT_EQ(ShownBy(794 + i), kHidden) << i;
  }
  // While new pieces appear the previous preview shows.
  g.PreviewFlyIn = 1;
  PlaceBoardSprites();
  EXPECT_EQ(ShownBy(784), (Shown{kFruitCarrot, 229, 50, 600, 100}));
  EXPECT_EQ(ShownBy(794), kHidden);
  // An empty preview shows nothing, whatever was there before.
  for (Cell& p : g.PreviousNextPieces) p = Cell{};
  PlaceBoardSprites();
  EXPECT_EQ(ShownBy(784), kHidden);
}

TEST_F(PlacementTest, OutOfRangeCellsAndBasesPlaceNothing) {
  Board(kR, kC) = Fruit(kFruitTomato);
  PlaceCellSprites(&Board(kR, kC), kR, kC, 1024 - kN, 0, 0);
  // Base -1 plus the offset would give object 75, which exists, so the base itself has to be
  // checked and not only the sum.
  PlaceCellSprites(&Board(kR, kC), kR, kC, -1, 0, 0);
  PlaceCellSprites(&Board(kR, kC), 0, 0, 0, 0, 0);  // outside the hexagon
  PlaceCellSprites(nullptr, kR, kC, 0, 196, 1);
  // Looks at the whole table, because a piece placed by mistake could have landed on any object.
  for (int32_t object = 0; object < kObjectCount; ++object)
    EXPECT_EQ(ShownBy(object), kHidden) << object;
}

}  // namespace
}  // namespace tc
