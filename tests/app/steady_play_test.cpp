// A level at rest in play, on the data set: a frame of the game marks on screen only the boxes
// of objects that changed in it. Pieces at rest (their one-frame rest animation restarting), a
// still pointer and a steady HUD with its goal line mark nothing; an animating piece marks its
// own box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/entry.h"
#include "game/board/board.h"
#include "game/rules/game_state.h"
#include "game/rules/pieces.h"
#include "game/screens/game_frame.h"
#include "game/screens/hud.h"
#include "game/screens/screen_flags.h"
#include "graphics/objects.h"
#include "graphics/renderer.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"
#include "tests/app/program_fixture.h"

namespace tc::test {
namespace {

struct Seen {
  const Sprite* sprite;
  int32_t x, y, layer, frame;
  Rect box;
  bool operator==(const Seen& o) const {
    return sprite == o.sprite && x == o.x && y == o.y && layer == o.layer && frame == o.frame;
  }
};

std::vector<Seen> Objects() {
  std::vector<Seen> out(kObjectCount);
  for (int32_t n = 0; n < kObjectCount; ++n) {
    const SpriteObject& o = gObjects.table[n];
    out[n] = {o.sprite, o.x, o.y, o.layer, o.frame, {}};
    GetObjectRect(&o, &out[n].box);
  }
  return out;
}

bool SameBox(const Rect& a, const Rect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// One tick of the game: the boxes it marked that belong to no object it changed, and which
// objects it changed (shown before or after) and marked.
struct Tick {
  std::vector<Rect> strayMarks;
  std::vector<int32_t> changed;
  size_t marks = 0;
};

Tick RunTick() {
  const std::vector<Seen> before = Objects();
  ClearDirtyList();
  UpdateGameFrame();
  const std::vector<Seen> after = Objects();
  Tick t;
  for (int32_t n = 0; n < kObjectCount; ++n)
    if (!(before[n] == after[n]) && (before[n].layer > 0 || after[n].layer > 0))
      t.changed.push_back(n);
  for (const DirtyEntry& e : gRenderer.dirtyList) {
    if (!e.used) break;
    ++t.marks;
    bool owned = false;
    for (int32_t n : t.changed)
      owned = owned || SameBox(e.rect, before[n].box) || SameBox(e.rect, after[n].box);
    if (!owned) t.strayMarks.push_back(e.rect);
  }
  return t;
}

// Whether one tick marks the goal line's box.
bool GoalLineMarked() {
  Rect box{};
  GetObjectRect(&gObjects.table[gText.goalTextLayer.objectIndex], &box);
  ClearDirtyList();
  UpdateGameFrame();
  for (const DirtyEntry& e : gRenderer.dirtyList) {
    if (!e.used) break;
    if (SameBox(e.rect, box)) return true;
  }
  return false;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) +
         ", " + std::to_string(r.y1) + ")";
}

class SteadyPlayTest : public ProgramTest {};

TEST_F(SteadyPlayTest, ABoardAtRestMarksOnlyWhatChangedAndAnAnimatingPieceItsBox) {
  plat::HeadlessConfig c = Config(8000);
  c.flipCrc = false;
  c.frameStrideMs = 50;
  ScriptedPlatform p(c);
  bool inPlay = false;
  std::vector<Tick> steady, animating;
  std::vector<bool> goalMarked;
  std::vector<bool> goalRedrawn;
  const int32_t pieceObject = kBoardPieceObjects + 14 * 3 + 1;
  p.At(2000, [&] {
    p.Click(98, 456);  // point 0: level 1
  });
  p.At(6000, [&] {  // the score and level digits have rolled to their values
    GameState& g = gGameState;
    inPlay = !gScreenFlags.menuShown && g.TurnState == kTurnIdle &&
             g.Board[3][1].Kind == kCellFruit;
    if (!inPlay) return;
    gPieces.moveMade = 1;     // the water's surface stops blinking
    g.GoalType = kGoalCoins;  // the goal line shows, its count of coins unchanged
    g.FrameDeltaMs = 20;
    for (int i = 0; i < 3; ++i) RunTick();  // the goal line drawn once, the surface placed
    for (int i = 0; i < 8; ++i) steady.push_back(RunTick());
    StartCellAnimation(&g.Board[3][1], kAnimHoverLoop);
    for (int i = 0; i < 8; ++i) animating.push_back(RunTick());

    // A changed goal is drawn: its line's pixels change and its box is marked, once.
    const TextLayer& line = gText.goalTextLayer;
    const size_t size = static_cast<size_t>(line.width) * line.height;
    g.GoalType = kGoalMoney;
    gPieces.goalTextSteady = 1;
    g.GoalTarget = g.Money + 50;
    for (int step = 0; step < 2; ++step) {
      const std::vector<uint8_t> was(line.pixels, line.pixels + size);
      goalMarked.push_back(GoalLineMarked());
      goalRedrawn.push_back(std::memcmp(was.data(), line.pixels, size) != 0);
      goalMarked.push_back(GoalLineMarked());
      g.GoalTarget += 7;
    }
  });
  EXPECT_EQ(RunProgram({"/R"}, p), 0);
  ASSERT_TRUE(inPlay) << "level 1 is in play, idle, with the Tomato at (3, 1)";

  size_t steadyMarks = 0, quietTicks = 0;
  for (size_t i = 0; i < steady.size(); ++i) {
    for (const Rect& r : steady[i].strayMarks)
      ADD_FAILURE() << "steady tick " << i << " marked " << Describe(r) << ", nothing changed there";
    for (int32_t n : steady[i].changed)
      EXPECT_GE(n, kPreviewPieceObjects) << "a board piece at rest changed in steady tick " << i;
    steadyMarks += steady[i].marks;
    quietTicks += steady[i].marks == 0;
  }
  EXPECT_LE(steadyMarks, 2u * steady.size()) << "at most a preview fruit or a digit a tick";
  EXPECT_GT(quietTicks, 0u) << "some ticks change nothing and mark nothing";

  size_t pieceChanges = 0;
  for (size_t i = 0; i < animating.size(); ++i) {
    for (const Rect& r : animating[i].strayMarks)
      ADD_FAILURE() << "animating tick " << i << " marked " << Describe(r);
    for (int32_t n : animating[i].changed) pieceChanges += n == pieceObject;
  }
  EXPECT_GT(pieceChanges, 0u) << "the hover loop changes the piece's frame";
  EXPECT_EQ(goalRedrawn, (std::vector<bool>{true, true})) << "each new goal is drawn";
  EXPECT_EQ(goalMarked, (std::vector<bool>{true, false, true, false}))
      << "its box marked as it changes, and not while it stands";
}

}  // namespace
}  // namespace tc::test
