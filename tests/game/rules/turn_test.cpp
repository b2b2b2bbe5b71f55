/*
 * Drives the turn steps one call at a time and checks the shared game record after them, while a
 * fake host records the sounds and cell animations they ask for. A typical test lays a board from
 * text rows, sets the selection and target directly, calls StartMove and then AdvanceWalk once per
 * simulated frame. No cell animation plays here, so the tests must end a wind-up themselves by
 * switching the turn state to the walk, otherwise the walk never gets going. The remaining tests
 * call the queued-click, appearing and removal checks directly from hand-made states, and the last
 * one maps directions to animation ids without a board.
 */
#include "game/rules/turn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "fake_host.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/hero.h"
#include "game/rules/lines.h"
#include "game/rules/paths.h"
#include "plane_fixture.h"

namespace tc {
namespace {

using test::FakeHost;
using Rows = std::vector<std::string>;
using Anim = test::CellAnimation;

GameState& g() { return gGameState; }

// Board fixtures on a 7 x 7 square plane: '.' empty, '#' a stone, 'T' Tomato, 'C' Cucumber,
// 'P' Pumpkin, 's' a static Tomato; the selection and the target are set apart.
void SetBoard(const Rows& rows) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      Cell& cell = gGameState.Board[r][c];
      // Wipes the whole cell, so path numbers, animation ids and field variants left by an earlier
      // case go too. Whatever a test wants in those fields has to be set after this call.
      cell = Cell{};
      switch (rows[r][c]) {
        case '#': cell.Kind = kCellStoneHead; break;
        case 'T': cell.Kind = kCellFruit; cell.Value = kFruitTomato; break;
        case 's': cell.Kind = kCellFruit; cell.Value = kFruitTomato; cell.Static = 1; break;
        case 'C': cell.Kind = kCellFruit; cell.Value = kFruitCucumber; break;
        case 'P': cell.Kind = kCellFruit; cell.Value = kFruitPumpkin; break;
        // A '.' lands here and keeps the freshly reset cell; so would a mistyped character,
        // without any complaint.
        default: break;
      }
    }
}

class TurnTest : public test::PlaneTest {
 protected:
  void SetUp() override {
    test::UsePlane({.w = 7, .h = 7, .square = 1});
    GameState& g = gGameState;
    g.TurnState = kTurnIdle;
    // With frames of 40 ms against a step of 100 ms, a step takes three frames: 40, 80, then 120,
    // which passes the limit. The frame numbers expected in the tests below depend on this pair.
    g.MaxMoveAnimTime = 100;
    g.FrameDeltaMs = 40;
    // Five in a row are needed, so a board may hold four equal fruits in line without starting a
    // removal.
    g.MinComboLength = 5;
    g.UseBombLevel = 100;
    g.NumAdds = 0;  // new pieces drop nowhere: the board stays as the test laid it
    // Row and column -1 stand for "nothing selected" and "no click waiting".
    g.SelRow = g.SelCol = g.QueuedClickRow = g.QueuedClickCol = -1;
  }
  // Writes the four fields without checking them, so a test can also set up moves that StartMove
  // has to refuse.
  void Select(int32_t r, int32_t c, int32_t tr, int32_t tc) {
    gGameState.SelRow = r;
    gGameState.SelCol = c;
    gGameState.TargetRow = tr;
    gGameState.TargetCol = tc;
  }
  // Runs the walk to its end, ending each wind-up as the cell animation would; the cells
  // where a wind-up started.
  std::vector<std::pair<int32_t, int32_t>> WalkToEnd() {
    std::vector<std::pair<int32_t, int32_t>> windUps;
    for (int32_t frame = 0; frame < 1000; ++frame) {
      // The recorded animations are read before the walk moves on, so the first pass picks up the
      // wind-up that StartMove asked for. Clearing the list afterwards keeps a wind-up from being
      // counted twice, and also means the list is empty once the walk has ended.
      for (const Anim& a : host.cellAnimations)
        if (a.anim == kAnimWindUp) windUps.push_back({a.r, a.c});
      host.cellAnimations.clear();
      if (gGameState.TurnState == kTurnWindUp) gGameState.TurnState = kTurnWalk;
      if (gGameState.TurnState != kTurnWalk) break;
      AdvanceWalk();
    }
    return windUps;
  }
  test::PlayedSound SoundAt(int32_t slot, int32_t r, int32_t c) const {
    // Expected positions are measured from the middle cell of the plane, which is (3, 3) on the 7
    // x 7 board.
    const int32_t midR = gGameState.PlaneH / 2, midC = gGameState.PlaneW / 2;
    return {slot, CellScreenX(r, c) - CellScreenX(midR, midC),
            CellScreenY(r, c) - CellScreenY(midR, midC), 0, 0, 0};
  }
  FakeHost host;
};

// A Tomato walks five cells down column 0, frame by frame.
TEST_F(TurnTest, WalkFrameByFrame) {
  SetBoard({"T......", ".......", ".......", ".......", ".......", ".......", "......."});
  // Gives rows 0 to 4 the variants 1, 2, 0, 1, 2, so neighbours differ and a variant carried along
  // with the fruit would show up.
  for (int32_t r = 0; r <= 4; ++r) g().Board[r][0].FieldVariant = (r + 1) % 3;
  Select(0, 0, 4, 0);
  ASSERT_EQ(StartMove(), 1);
  EXPECT_EQ(g().TurnState, kTurnWindUp);
  EXPECT_EQ(g().Step, 1);
  // Rows 0 to 4 are five cells numbered 1 to 5, hence 6 here and four steps to walk.
  EXPECT_EQ(g().PathLengthPlusOne, 6);
  EXPECT_EQ(std::make_tuple(g().CurRow, g().CurCol, g().NextRow, g().NextCol),
            std::make_tuple(0, 0, 1, 0));
  EXPECT_EQ(g().DirIn, kDirDown);
  EXPECT_EQ(g().DirOut, kDirDown);
  EXPECT_EQ(host.cellAnimations, (std::vector<Anim>{{0, 0, kAnimWindUp}}));
  host.cellAnimations.clear();
  g().TurnState = kTurnWalk;  // the wind-up has ended

  std::vector<test::PlayedSound> expectedSounds;
  for (int32_t step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    // The offset is checked against the real screen distance between the two cells, so the test
    // holds for whatever cell size the plane has.
    const float rowStep = static_cast<float>(CellScreenY(step, 0) - CellScreenY(step - 1, 0));
    AdvanceWalk();  // 40 ms of 100
    EXPECT_FLOAT_EQ(g().WalkT, 0.4f);
    EXPECT_FLOAT_EQ(g().WalkOffsetY, rowStep * 0.4f);
    EXPECT_EQ(g().WalkOffsetX, 0.0f);
    AdvanceWalk();  // 80 ms
    EXPECT_FLOAT_EQ(g().WalkT, 0.8f);
    EXPECT_EQ(g().StepTimer, 80);
    EXPECT_EQ(host.sounds, expectedSounds);  // nothing new inside a step
    AdvanceWalk();  // 120 ms: the step ends at the cell left
    // The sound number runs one ahead of the step and wraps after four: step 1 gives offset 2,
    // step 2 gives 3, step 3 gives 0 and step 4 gives 1. It is heard at the cell the fruit has
    // just left, not at the one it reached.
    expectedSounds.push_back(SoundAt(kSoundStepFirst + (step + 1) % 4, step - 1, 0));
    EXPECT_EQ(host.sounds, expectedSounds);
    // The 20 ms beyond the step's 100 are dropped, not carried into the next step.
    EXPECT_EQ(g().StepTimer, 0);
    EXPECT_EQ(g().WalkT, 0.0f);
    EXPECT_EQ(g().WalkOffsetY, 0.0f);
    // The fruit moved on; the numbering and the field elements stayed with the positions.
    EXPECT_EQ(g().Board[step][0].Kind, kCellFruit);
    EXPECT_EQ(g().Board[step - 1][0].Kind, kCellEmpty);
    for (int32_t r = 0; r <= 4; ++r) {
      EXPECT_EQ(g().Board[r][0].PathDistance, r + 1);
      EXPECT_EQ(g().Board[r][0].FieldVariant, (r + 1) % 3);
    }
    if (step < 4) {
      EXPECT_EQ(g().Step, step + 1);
      EXPECT_EQ(g().TurnState, kTurnWalk);
      // The selection travels with the fruit, so it names the cell the current step starts from.
      EXPECT_EQ(std::make_pair(g().SelRow, g().SelCol), std::make_pair(step, 0));
      EXPECT_EQ(std::make_pair(g().NextRow, g().NextCol), std::make_pair(step + 1, 0));
    }
  }
  // Sounds 12, 13, 10, 11 were played; the walk has landed without a line.
  EXPECT_EQ(g().Step, 0);
  EXPECT_EQ(g().TurnState, kTurnNewPieces);
  EXPECT_EQ(g().RemovalPending, 0);
  EXPECT_EQ(std::make_pair(g().SelRow, g().SelCol), std::make_pair(-1, -1));
  EXPECT_EQ(g().DirIn, kDirDown);
  // The list was cleared after the first wind-up, so this also proves that a straight walk asks
  // for no further one.
  EXPECT_EQ(host.cellAnimations, (std::vector<Anim>{{4, 0, kAnimLanding}}));
}

TEST_F(TurnTest, LandingOnALineStartsTheRemoval) {
  // The Tomato completes the upright line in column 3.
  SetBoard({"T..T...", "...T...", "...T...", "...T...", ".......", ".......", "......."});
  // The target (4, 3) lies right below the four Tomatoes in rows 0 to 3, which makes exactly the
  // five needed.
  Select(0, 0, 4, 3);
  g().QueuedClickRow = 0;  // a click that came during the walk
  g().QueuedClickCol = 3;
  ASSERT_EQ(StartMove(), 1);
  WalkToEnd();
  // A move that makes a line goes back to idle and does not enter the new-pieces state, unlike a
  // landing without one.
  EXPECT_EQ(g().TurnState, kTurnIdle);
  EXPECT_EQ(g().RemovalPending, 1);
  EXPECT_EQ(g().HeroAction, kHeroLine);
  for (int32_t r = 0; r <= 4; ++r) {
    EXPECT_EQ(g().Board[r][3].Kind, kCellEmpty) << r;
    // Removed fruits leave the board at once but live on in the removal grid, which is what the
    // running removal is read from.
    EXPECT_EQ(g().RemovalGrid[r][3].Kind, kCellFruit) << r;
  }
  // The queued click pointed at a fruit of the line, now gone: dropped.
  EXPECT_EQ(std::make_pair(g().SelRow, g().SelCol), std::make_pair(-1, -1));
  EXPECT_EQ(std::make_pair(g().QueuedClickRow, g().QueuedClickCol), std::make_pair(-1, -1));
}

TEST_F(TurnTest, QueuedClickSelectsWhenTheWalkEnds) {
  SetBoard({"T......", ".......", ".....P.", ".......", ".......", ".......", "......."});
  Select(0, 0, 0, 1);
  ASSERT_EQ(StartMove(), 1);
  EXPECT_EQ(g().DirOut, g().DirIn);  // length 2: no step after the first
  g().QueuedClickRow = 2;
  g().QueuedClickCol = 5;
  WalkToEnd();
  EXPECT_EQ(g().TurnState, kTurnNewPieces);
  EXPECT_EQ(g().Board[0][1].Kind, kCellFruit);
  // The click is taken as soon as the fruit lands, although the turn is still in the new-pieces
  // state.
  EXPECT_EQ(std::make_pair(g().SelRow, g().SelCol), std::make_pair(2, 5));
  EXPECT_EQ(g().Board[2][5].QueuedAnim, kAnimPick);
  EXPECT_EQ(host.sounds.back(), SoundAt(kSoundSelectPiece, 2, 5));
}

// An L-shaped corridor: down, down, then down-right twice.
TEST_F(TurnTest, CucumberWindsUpAgainOnlyAtATurn) {
  // Each case walks the same corridor (0,0), (1,0), (2,0), (2,1), (3,2), whose only change of
  // direction is at (2,0). A second wind-up is expected there only for a Cucumber with
  // CucumberMoveTerm set; with it at 0, or with a Tomato, the first wind-up is the only one.
  struct Case {
    char fruit;
    int32_t key;
    std::vector<std::pair<int32_t, int32_t>> windUps;
  };
  const Case cases[] = {
      {'C', 1, {{0, 0}, {2, 0}}},
      {'C', 0, {{0, 0}}},
      {'T', 1, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fruit << " key " << c.key);
    SetBoard({".######", ".######", "..#####", "##.####", "#######", "#######", "#######"});
    g().Board[0][0] = Cell{};
    g().Board[0][0].Kind = kCellFruit;
    g().Board[0][0].Value = c.fruit == 'C' ? kFruitCucumber : kFruitTomato;
    g().CucumberMoveTerm = c.key;
    // The previous case ended in the new-pieces state, so the turn is put back to idle before the
    // next move.
    g().TurnState = kTurnIdle;
    Select(0, 0, 3, 2);
    host.cellAnimations.clear();
    ASSERT_EQ(StartMove(), 1);
    EXPECT_EQ(g().DirOut, kDirDown);
    EXPECT_EQ(WalkToEnd(), c.windUps);
    EXPECT_EQ(g().Board[3][2].Kind, kCellFruit);
    EXPECT_EQ(g().TurnState, kTurnNewPieces);
  }
}

TEST_F(TurnTest, DirectionsLookOneStepAhead) {
  SetBoard({"T######", ".######", "..#####", "##.####", "#######", "#######", "#######"});
  Select(0, 0, 3, 2);
  ASSERT_EQ(StartMove(), 1);
  std::vector<std::pair<int32_t, int32_t>> dirs{{g().DirIn, g().DirOut}};
  g().TurnState = kTurnWalk;
  // Four steps of three frames need 12 calls; the limit of 20 only stops a walk that never ends.
  for (int32_t i = 0; i < 20 && g().TurnState == kTurnWalk; ++i) {
    const int32_t step = g().Step;
    AdvanceWalk();
    // Records the pair once per new step. The frame that lands leaves the walk state and is left
    // out, so four steps give four pairs.
    if (g().Step != step && g().TurnState == kTurnWalk) dirs.push_back({g().DirIn, g().DirOut});
  }
  // The first direction is that of the current step, the second that of the one after it. In step
  // 2 the fruit still moves down while the second value already shows the turn at (2,0).
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {kDirDown, kDirDown},
      {kDirDown, kDirDownRight},
      {kDirDownRight, kDirDownRight},
      {kDirDownRight, kDirDownRight},  // the last step: nothing after it
  };
  EXPECT_EQ(dirs, expected);
}

TEST_F(TurnTest, WalkWaitsWhileARemovalRuns) {
  SetBoard({"T......", ".......", ".......", ".......", ".......", ".......", "......."});
  Select(0, 0, 2, 0);
  ASSERT_EQ(StartMove(), 1);
  g().TurnState = kTurnWalk;
  // An animation id from 30 to 35 in any valid cell of the removal grid counts as running, even
  // far from the walking fruit.
  g().RemovalGrid[5][2].AnimId = 33;
  for (int32_t i = 0; i < 5; ++i) AdvanceWalk();
  // A waiting walk does not gather time: after five held frames, the first free one brings the
  // timer to 40, not 240.
  EXPECT_EQ(g().StepTimer, 0);
  EXPECT_EQ(g().Step, 1);
  g().RemovalGrid[5][2].AnimId = 36;  // flown away: no longer a running removal
  AdvanceWalk();
  EXPECT_EQ(g().StepTimer, 40);
}

TEST_F(TurnTest, RemovalFinishedLooksAtRunningRemovalAnimations) {
  struct Case {
    int32_t r, c, anim, finished;
  };
  // The cases sit on both edges of the range: 29 and 36 count as finished, 30 and 35 as running.
  // The last one uses a running id in a place that is no cell, which must be ignored.
  const Case cases[] = {
      {2, 2, 0, 1},  {2, 2, 29, 1}, {2, 2, 30, 0}, {0, 6, 35, 0},
      {2, 2, 36, 1}, {6, 1, 30, 1},  // below an odd column: not a cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anim << " at " << c.r << ", " << c.c);
    g().RemovalGrid[c.r][c.c].AnimId = c.anim;
    EXPECT_EQ(RemovalFinished(), c.finished);
    // Cleared again so that the next case sees only its own animation.
    g().RemovalGrid[c.r][c.c].AnimId = 0;
  }
}

TEST_F(TurnTest, StartMoveWithoutAWalk) {
  struct Case {
    const char* name;
    int32_t turnState, targetRow, targetCol;
  };
  // The first three cases fail for their target, the last two for the turn state alone, since (0,
  // 1) is free and next to the fruit. A refused move must return 0 and leave the record as it was.
  const Case cases[] = {
      {"target walled in", kTurnIdle, 0, 4},
      {"target holds a fruit", kTurnIdle, 2, 2},
      {"no target", kTurnIdle, -1, -1},
      {"a walk already runs", kTurnWalk, 0, 1},
      {"the game is over", kTurnGameOver, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBoard({"T..#.#.", "...###.", "..T....", ".......", ".......", ".......", "......."});
    g().TurnState = c.turnState;
    g().Step = 0;
    Select(0, 0, c.targetRow, c.targetCol);
    // A mark on the selected fruit that a refused move must not overwrite.
    g().Board[0][0].QueuedAnim = 40;
    host.cellAnimations.clear();
    EXPECT_EQ(StartMove(), 0);
    EXPECT_EQ(g().TurnState, c.turnState);
    EXPECT_EQ(g().Step, 0);
    EXPECT_EQ(g().Board[0][0].QueuedAnim, 40);
    EXPECT_TRUE(host.cellAnimations.empty());
  }
}

TEST_F(TurnTest, SelectQueuedClick) {
  struct Case {
    const char* name;
    int32_t turnState, r, c;
    bool selects;
  };
  // A fruit can be picked while the turn is idle or new pieces appear, but not during a wind-up or
  // walk. The board has a Cucumber written at (6, 1), so the last case is refused because of its
  // position and not because nothing is there.
  const Case cases[] = {
      {"a fruit, turn idle", kTurnIdle, 1, 1, true},
      {"a fruit, new pieces appearing", kTurnNewPieces, 1, 1, true},
      {"a fruit, during the wind-up", kTurnWindUp, 1, 1, false},
      {"a fruit, during the walk", kTurnWalk, 1, 1, false},
      {"a static fruit", kTurnIdle, 1, 2, false},
      {"an empty cell", kTurnIdle, 3, 3, false},
      {"a stone", kTurnIdle, 1, 3, false},
      {"no cell", kTurnIdle, -1, -1, false},
      {"below an odd column", kTurnIdle, 6, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBoard({".......", ".Ts#...", ".......", ".......", ".......", ".......", ".C....."});
    g().TurnState = c.turnState;
    g().SelRow = g().SelCol = -1;
    g().QueuedClickRow = c.r;
    g().QueuedClickCol = c.c;
    host.sounds.clear();
    SelectQueuedClick();
    // The click is used up in every case, refused ones included, so it cannot take effect later.
    EXPECT_EQ(std::make_pair(g().QueuedClickRow, g().QueuedClickCol), std::make_pair(-1, -1));
    if (c.selects) {
      EXPECT_EQ(std::make_pair(g().SelRow, g().SelCol), std::make_pair(c.r, c.c));
      EXPECT_EQ(g().Board[c.r][c.c].QueuedAnim, kAnimPick);
      EXPECT_EQ(host.sounds, (std::vector<test::PlayedSound>{SoundAt(kSoundSelectPiece, c.r,
                                                                        c.c)}));
    } else {
      EXPECT_EQ(g().SelRow, -1);
      EXPECT_TRUE(host.sounds.empty());
    }
    EXPECT_EQ(g().TurnState, c.turnState);
  }
}

TEST_F(TurnTest, FinishAppearingWaitsForTheAppearAnimations) {
  SetBoard({"T......", "T......", "T......", "T......", "P......", ".......", "..C...."});
  g().TurnState = kTurnNewPieces;
  // One cell with id 2 is enough to hold the whole turn back; the click queued below has to stay
  // waiting as well.
  g().Board[4][0].AnimId = 2;  // still appearing
  g().Board[4][0].Placed = 1;
  g().QueuedClickRow = 6;
  g().QueuedClickCol = 2;
  FinishAppearing();
  EXPECT_EQ(g().TurnState, kTurnNewPieces);
  EXPECT_EQ(g().QueuedClickRow, 6);

  g().Board[4][0].AnimId = 1;
  FinishAppearing();
  EXPECT_EQ(g().TurnState, kTurnIdle);
  // The Placed mark lasts only until the appearing has finished.
  EXPECT_EQ(g().Board[4][0].Placed, 0);
  EXPECT_EQ(g().RemovalPending, 0);  // four Tomatoes and a Pumpkin: no line
  EXPECT_EQ(std::make_pair(g().SelRow, g().SelCol), std::make_pair(6, 2));

  // New pieces that complete a line start its removal.
  g().TurnState = kTurnNewPieces;
  // Turns the Pumpkin into the fifth Tomato of column 0, so the same call now finds a line.
  g().Board[4][0].Value = kFruitTomato;
  FinishAppearing();
  EXPECT_EQ(g().TurnState, kTurnIdle);
  EXPECT_EQ(g().RemovalPending, 1);
  EXPECT_EQ(g().RemovalGrid[4][0].Kind, kCellFruit);
}

TEST(WalkAnimations, IdsByDirection) {
  // Ids come in threes of start, middle and end. Directions 0 to 4 begin at 53 + 3 * dir, so
  // direction 2 gives 59, 60 and 61, but direction 5 begins at 50, below the others.
  const int32_t start[] = {53, 56, 59, 62, 65, 50};
  for (int32_t dir = 0; dir < 6; ++dir) {
    EXPECT_EQ(MoveStartAnimation(dir), start[dir]);
    EXPECT_EQ(MoveMiddleAnimation(dir), start[dir] + 1);
    EXPECT_EQ(MoveEndAnimation(dir), start[dir] + 2);
  }
  // Directions outside 0 to 5 fall back to the ids of direction 0.
  for (int32_t dir : {-1, 6, 1000}) {
    EXPECT_EQ(MoveStartAnimation(dir), 53);
    EXPECT_EQ(MoveMiddleAnimation(dir), 54);
    EXPECT_EQ(MoveEndAnimation(dir), 55);
  }
}

}  // namespace
}  // namespace tc
