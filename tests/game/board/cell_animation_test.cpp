// The cell animation tables and the stepping of one cell's animation: which colours hold which
// ids and with what timing, the rows the game relies on, the fallbacks, and frame sequences
// over time (the step only past the frame time, one step a call, the end shown once the loops
// are done and reported a call later, the hold, a queued animation cutting the hold short).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/board/board.h"
#include "game/board/cell_animation_tables.h"
#include "game/rules/game_state.h"
#include "tools/sprite_table.h"

namespace tc {
namespace {

// The frames of each fruit colour's sprite in the data set's sprite list.
std::vector<int32_t> FruitFrames() {
  std::ifstream in(TC_SPRITE_TABLE, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  std::vector<SpriteTableRow> rows;
  std::string error;
  EXPECT_TRUE(ParseSpriteTable(text, &rows, &error)) << error;
  // A slot missing from the list stays at 0 frames, which the frame range test reports as a
  // failure for that colour. Slot numbers double as fruit colours, so rows of other sprites are
  // skipped.
  std::vector<int32_t> frames(kCellAnimationColours, 0);
  for (const SpriteTableRow& row : rows)
    if (row.slot >= 0 && row.slot < kCellAnimationColours) frames[row.slot] = row.frames;
  return frames;
}

// Stops at the first id 0 or at the capacity, so a table without its ending row is not read past
// its end. The set folds repeated ids into one; only the capacity check in the test below catches
// a repeat.
std::set<int32_t> IdsOf(int32_t colour) {
  std::set<int32_t> ids;
  const CellAnimationTable& t = kCellAnimationTables[colour];
  for (size_t i = 0; i < t.capacity && t.rows[i].id != 0; ++i) ids.insert(t.rows[i].id);
  return ids;
}

TEST(CellAnimationTables, EveryColourHoldsTheCommonIdsAndOnlyItsOwnExtras) {
  std::set<int32_t> common = {1, 2, 3, 4, 5, 10, 11, 12, 15, 20, 21, 25, 40, 48, 70};
  for (int32_t id = 30; id <= 36; ++id) common.insert(id);
  for (int32_t id = 50; id <= 67; ++id) common.insert(id);
  // Maps each extra id to the colours that have it. Colour 0 adds 13, 14, 22, 23 and 24 to the 40
  // common ids, so 45 rows and the ending row make its capacity of 46. A new id needs a change
  // here or in the common set, and in the capacities.
  const std::vector<std::pair<int32_t, std::set<int32_t>>> extras = {
      {13, {0, 3, 4}}, {14, {0, 4}},       {22, {0, 3, 4, 5}}, {23, {0, 4}},
      {24, {0}},       {41, {3, 5, 6, 7}}, {42, {3, 5}},       {100, {5}},
  };
  const size_t capacities[kCellAnimationColours] = {46, 41, 41, 45, 45, 45, 42, 42};
  for (int32_t colour = 0; colour < kCellAnimationColours; ++colour) {
    SCOPED_TRACE(colour);
    std::set<int32_t> expected = common;
    for (const auto& [id, colours] : extras)
      if (colours.count(colour)) expected.insert(id);
    EXPECT_EQ(IdsOf(colour), expected);
    // Exactly full: the rows, then the ending row of id 0 as the last.
    const CellAnimationTable& t = kCellAnimationTables[colour];
    EXPECT_EQ(t.capacity, capacities[colour]);
    EXPECT_EQ(t.rows[t.capacity - 1].id, 0);
    EXPECT_EQ(expected.size() + 1, t.capacity);
  }
}

TEST(CellAnimationTables, FramesLieOnTheFruitSpritesAndSpareWordsAreZero) {
  const std::vector<int32_t> fruitFrames = FruitFrames();
  for (int32_t colour = 0; colour < kCellAnimationColours; ++colour) {
    ASSERT_GT(fruitFrames[colour], 0) << colour;
    const CellAnimationTable& t = kCellAnimationTables[colour];
    for (size_t i = 0; i + 1 < t.capacity; ++i) {
      const AnimationEntry& e = t.rows[i];
      SCOPED_TRACE(::testing::Message() << "colour " << colour << " id " << e.id);
      for (int32_t frame : {e.first, e.last, e.end}) {
        EXPECT_GE(frame, 0);
        EXPECT_LT(frame, fruitFrames[colour]);
      }
      EXPECT_GE(e.loops, 1);
      EXPECT_GE(e.frameSeconds, 0.0f);
      EXPECT_GE(e.holdSeconds, 0.0f);
      EXPECT_TRUE(
          std::all_of(std::begin(e.unused), std::end(e.unused), [](int32_t w) { return w == 0; }));
    }
  }
}

struct TimingCase {
  int32_t id, colour, loops;
  float frameSeconds;
};
TEST(CellAnimationTables, TimingTheRulesDependOn) {
  // Timing belongs to the colour as well as the id: id 35 takes 0.1 s a frame for colour 1, 0.05 s
  // for colour 0, and three loops of 0.03 s for colour 3.
  const TimingCase cases[] = {
      {1, 4, 1, 0.0f},   {2, 0, 1, 0.05f},   {4, 6, 1, 0.03f},  {5, 7, 1, 0.05f},
      {10, 2, 1, 0.03f}, {15, 3, 1, 0.03f},  {34, 5, 1, 0.05f}, {36, 1, 1, 0.05f},
      {35, 1, 1, 0.1f},  {35, 2, 1, 0.1f},   {35, 6, 1, 0.1f},  {35, 7, 1, 0.1f},
      {35, 0, 1, 0.05f}, {35, 4, 1, 0.05f},  {35, 5, 1, 0.05f}, {35, 3, 3, 0.03f},
      {48, 1, 1, 0.01f}, {48, 6, 1, 0.01f},  {48, 7, 1, 0.01f}, {48, 0, 1, 0.03f},
      {48, 2, 1, 0.03f}, {100, 5, 1, 0.05f},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "colour " << c.colour << " id " << c.id);
    const AnimationEntry* e = FindCellAnimation(c.id, c.colour);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->loops, c.loops);
    EXPECT_FLOAT_EQ(e->frameSeconds, c.frameSeconds);
  }
}

void ExpectRow(const AnimationEntry* e, const AnimationEntry& want) {
  // A fatal failure leaves only this helper, so a missing row is not dereferenced and the caller
  // still checks the rows after it.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->id, want.id);
  EXPECT_EQ(e->first, want.first);
  EXPECT_EQ(e->last, want.last);
  EXPECT_EQ(e->end, want.end);
  EXPECT_EQ(e->loops, want.loops);
  EXPECT_FLOAT_EQ(e->frameSeconds, want.frameSeconds);
  EXPECT_FLOAT_EQ(e->holdSeconds, want.holdSeconds);
}

TEST(CellAnimationTables, RowsOtherPartsOfTheGameRelyOn) {
  ExpectRow(FindCellAnimation(2, kFruitTomato), {2, 218, 229, 229, 1, 0.05f, 0.0f, {}});
  // The end frame is separate from the last one: this row loops twice over 178 to 186, then goes
  // back to 178 and holds it for a second.
  ExpectRow(FindCellAnimation(12, kFruitTomato), {12, 178, 186, 178, 2, 0.03f, 1.0f, {}});
  ExpectRow(FindCellAnimation(35, kFruitTomato), {35, 195, 204, 204, 1, 0.1f, 0.0f, {}});
  ExpectRow(FindCellAnimation(3, kFruitJoker), {3, 0, 42, 0, 1, 0.0f, 0.0f, {}});
  ExpectRow(FindCellAnimation(100, kFruitCarrot), {100, 227, 227, 227, 1, 0.05f, 0.0f, {}});
}

TEST(CellAnimationTables, WalkRowsCoverTheirDirectionsCycle) {
  // Ids 50 + 3k + form; k = 0 is direction 5 (down), k = 1 direction 0 and so on.
  for (int32_t colour = 0; colour < kCellAnimationColours; ++colour)
    for (int32_t id = 50; id <= 67; ++id) {
      // The integer division drops the form, so three ids share a direction. Id 50 gives (0 + 5) %
      // 6 = 5 and frames 120 to 143; id 53 gives 6 % 6 = 0 and frames 0 to 23; id 67 gives 10 % 6
      // = 4 and frames 96 to 119.
      const int32_t dir = ((id - 50) / 3 + 5) % 6;
      const AnimationEntry* e = FindCellAnimation(id, colour);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->first, 24 * dir) << id;
      EXPECT_EQ(e->last, 24 * dir + 23) << id;
    }
}

TEST(FindCellAnimation, MissingIdsAndColoursOutsideTheTables) {
  EXPECT_EQ(FindCellAnimation(0, kFruitTomato), nullptr);  // the ending row is never found
  EXPECT_EQ(FindCellAnimation(13, kFruitTomato), nullptr);
  EXPECT_EQ(FindCellAnimation(999, kFruitJoker), nullptr);
  EXPECT_NE(FindCellAnimation(13, kFruitJoker), nullptr);
  // The pointers must be equal, so the fallback hands out colour 1's own row. -1 and 8 lie just
  // outside the eight colours on either side.
  for (int32_t colour : {-1, 8, 9, 14, INT32_MIN, INT32_MAX})
    EXPECT_EQ(FindCellAnimation(12, colour), FindCellAnimation(12, kFruitTomato)) << colour;
  EXPECT_EQ(FindCellAnimation(100, 8), nullptr);  // colour 1's table has no 100
}

// Every running field gets a value that a fresh start must not keep, so a reset that is left out
// shows up in the checks.
Cell Running(int32_t colour) {
  Cell cell{};
  cell.Kind = kCellFruit;
  cell.Value = colour;
  cell.LoopsDone = 7;
  cell.Frame = 99;
  cell.FrameTimer = 0.5f;
  cell.HoldTimer = 0.5f;
  cell.Finished = 1;
  cell.QueuedAnim = 10;
  return cell;
}

TEST(StartCellAnimation, CopiesTheRowAndClearsTheRunningState) {
  Cell cell = Running(kFruitTomato);
  EXPECT_EQ(StartCellAnimation(&cell, 12), 1);
  EXPECT_EQ(cell.AnimId, 12);
  EXPECT_EQ(cell.AnimFirst, 178);
  EXPECT_EQ(cell.AnimLast, 186);
  EXPECT_EQ(cell.AnimEnd, 178);
  EXPECT_EQ(cell.AnimLoops, 2);
  EXPECT_FLOAT_EQ(cell.AnimFrameTime, 0.03f);
  EXPECT_FLOAT_EQ(cell.AnimHoldTime, 1.0f);
  EXPECT_EQ(cell.Frame, 178);
  EXPECT_EQ(cell.LoopsDone, 0);
  EXPECT_EQ(cell.FrameTimer, 0.0f);
  EXPECT_EQ(cell.HoldTimer, 0.0f);
  EXPECT_EQ(cell.Finished, 0);
  EXPECT_EQ(cell.QueuedAnim, 10);  // the queue is the chains' to empty
}

TEST(StartCellAnimation, AMissingIdPlaysTheRestRowAndAnswersZero) {
  Cell cell = Running(kFruitTomato);
  // The Tomato has no id 13. The cell still gets a complete animation, the row of id 1, and only
  // the answer 0 tells the caller that the id was not found.
  EXPECT_EQ(StartCellAnimation(&cell, 13), 0);
  EXPECT_EQ(cell.AnimId, 1);
  EXPECT_EQ(cell.Frame, FindCellAnimation(1, kFruitTomato)->first);
  EXPECT_EQ(cell.Finished, 0);

  // A coin or bonus value plays colour 1's rows.
  Cell coin = Running(12);
  EXPECT_EQ(StartCellAnimation(&coin, 2), 1);
  EXPECT_EQ(coin.AnimFirst, 218);

  EXPECT_EQ(StartCellAnimation(nullptr, 1), 0);
}

TEST(StartCellAnimation, ByBoardPositionStaysInsideTheGrid) {
  // This test has no fixture to reset the shared game state, so it starts from a fresh record and
  // leaves one behind for the tests after it.
  InitGameStateRecord(&gGameState);
  gGameState.Board[3][1].Kind = kCellFruit;
  gGameState.Board[3][1].Value = kFruitTomato;
  EXPECT_EQ(StartCellAnimation(3, 1, 2), 1);
  EXPECT_EQ(gGameState.Board[3][1].AnimId, 2);
  EXPECT_EQ(gGameState.Board[3][1].Frame, 218);
  for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {kGridSize, 0}, {0, kGridSize}})
    EXPECT_EQ(StartCellAnimation(r, c, 2), 0);
  InitGameStateRecord(&gGameState);
}

// The frame after each call of AdvanceCellAnimation and what the call answered.
struct Step {
  float seconds;
  int32_t frame;
  int32_t ended;
};

// Each step is one call. All progress lives in the cell, so a test can change a field between two
// runs of Play and continue the same animation.
void Play(Cell* cell, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(AdvanceCellAnimation(cell, steps[i].seconds), steps[i].ended);
    EXPECT_EQ(cell->Frame, steps[i].frame);
  }
}

// Fills the cell from a row written in the test instead of the tables, so the stepping tests do
// not depend on table contents. The timers, the loop count and the queue start at zero.
Cell Playing(const AnimationEntry& row, int32_t colour = kFruitTomato) {
  Cell cell{};
  cell.Kind = kCellFruit;
  cell.Value = colour;
  cell.AnimId = row.id;
  cell.AnimFirst = row.first;
  cell.AnimLast = row.last;
  cell.AnimEnd = row.end;
  cell.AnimLoops = row.loops;
  cell.AnimFrameTime = row.frameSeconds;
  cell.AnimHoldTime = row.holdSeconds;
  cell.Frame = row.first;
  return cell;
}

TEST(AdvanceCellAnimation, ARestingFruitEndsOnItsFirstStepAndSaysSoOnTheNext) {
  Cell cell = Playing({1, 168, 168, 168, 1, 0.0f, 0.0f, {}});
  Play(&cell, {{0.016f, 168, 0}, {0.016f, 168, 1}});
  EXPECT_EQ(cell.Finished, 1);
}

TEST(AdvanceCellAnimation, CountsUpOneFrameACallOnlyPastTheFrameTime) {
  Cell cell = Playing({7, 10, 13, 20, 1, 0.5f, 0.0f, {}});
  Play(&cell, {
                  {0.5f, 10, 0},   // exactly the frame time: no step
                  {0.25f, 11, 0},  // past it
                  {9.0f, 12, 0},   // a long frame still steps once
                  {0.75f, 20, 0},  // 13 is the last: never shown, the end frame instead
                  {0.0f, 20, 1},   // reported a call later
              });
}

TEST(AdvanceCellAnimation, CountsDownAndLoopsBeforeTheEnd) {
  Cell cell = Playing({7, 5, 3, 9, 2, 0.0f, 0.0f, {}});
  // First above last makes the frames count down. Reaching 3 ends a loop, so 3 is never shown: the
  // first loop goes 5, 4 and back to 5, and the second goes 4 and then to the end frame 9.
  Play(&cell, {{0.1f, 4, 0}, {0.1f, 5, 0}, {0.1f, 4, 0}, {0.1f, 9, 0}, {0.1f, 9, 1}});
  EXPECT_EQ(cell.LoopsDone, 2);
}

TEST(AdvanceCellAnimation, HoldsTheEndFrameForItsHoldTime) {
  Cell cell = Playing({7, 0, 1, 4, 1, 0.0f, 1.0f, {}});
  // Once frame 4 is up, 0.5 and 0.25 leave it holding; the next 0.25 makes 1.0 since then and the
  // call answers 1. It goes on answering 1, even when no time passes. These fractions are exact in
  // binary, so rounding cannot move the boundary.
  Play(&cell, {{0.1f, 4, 0}, {0.5f, 4, 0}, {0.25f, 4, 0}, {0.25f, 4, 1}, {0.0f, 4, 1}});
}

TEST(AdvanceCellAnimation, AQueuedAnimationCutsTheHoldShort) {
  Cell cell = Playing({7, 0, 1, 4, 1, 0.0f, 5.0f, {}});
  Play(&cell, {{0.1f, 4, 0}, {0.1f, 4, 0}});
  cell.QueuedAnim = 10;
  Play(&cell, {{0.0f, 4, 1}});
}

TEST(AdvanceCellAnimation, TheTomatosAppearanceInFrames) {
  Cell cell{};
  cell.Kind = kCellFruit;
  cell.Value = kFruitTomato;
  StartCellAnimation(&cell, 2);
  std::vector<int32_t> frames;
  int32_t calls = 0;
  // 0.06 s is past the 0.05 s frame time, so each call steps and the starting frame 218 is never
  // recorded. The eleventh call shows 229 and the twelfth answers 1, which ends the loop without
  // recording again. The limit of 100 keeps an animation that never ends from hanging the test.
  while (!AdvanceCellAnimation(&cell, 0.06f) && calls < 100) {
    frames.push_back(cell.Frame);
    ++calls;
  }
  const std::vector<int32_t> expected = {219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229};
  EXPECT_EQ(frames, expected);
}

TEST(AdvanceCellAnimation, CountersOfARestoredRecordWrapInsteadOfOverflowing) {
  // The step from the largest value must wrap, since signed overflow is undefined in C++. The
  // wrapped frame is far below the last one, so no loop is counted and the end frame 4 does not
  // appear.
  Cell frame = Playing({7, 0, INT32_MAX, 4, 1, 0.0f, 0.0f, {}});
  frame.Frame = INT32_MAX;
  EXPECT_EQ(AdvanceCellAnimation(&frame, 0.1f), 0);
  EXPECT_EQ(frame.Frame, INT32_MIN);

  Cell loops = Playing({7, 0, 1, 4, INT32_MAX, 0.0f, 0.0f, {}});
  // Reaching frame 1 completes a loop and wraps the count to the smallest value. That is below
  // AnimLoops, so the animation is not over.
  loops.LoopsDone = INT32_MAX;
  EXPECT_EQ(AdvanceCellAnimation(&loops, 0.1f), 0);
  EXPECT_EQ(loops.LoopsDone, INT32_MIN);
  EXPECT_EQ(loops.Frame, 0);  // not done: the loop starts over

  // No cell counts as ended, so a caller that waits for the end is not kept waiting.
  EXPECT_EQ(AdvanceCellAnimation(nullptr, 0.1f), 1);
}

}  // namespace
}  // namespace tc
