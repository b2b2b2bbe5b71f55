/*
 * Calls the click, key, menu command and hover handlers directly and checks what they do to the
 * global screen flags, renderer and game state, and to the sounds, tips and commands the fixture
 * records. Many click tests compare a snapshot taken before the click with one taken after it, so
 * an unexpected side effect fails the test as surely as a missing one. The fixtures build on each
 * other: a fixed board, then the level select on top of it, then a real text layer, while hovering
 * adds a headless platform whose cursor is moved by hand. Since the state is global, table tests
 * rebuild the fixture before each row.
 */
#include "game/screens/input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/score_file.h"
#include "game/rules/pieces.h"
#include "game/rules/turn.h"
#include "game/screens/road_map.h"
#include "graphics/renderer.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "tests/game/screens/flow_fixture.h"
#include "tests/game/screens/glyph_text.h"

namespace tc {
namespace {

using test::PlayedSound;

constexpr int32_t kSoundWrongMove = 6;

// What a click changed, among the things the click's handlers change.
struct Snapshot {
  // Only the rows of the selection and of the queued click are kept, so a change of column alone
  // goes unnoticed; tests that care about the column read the game state themselves.
  int32_t flyer, levelSelect, tear, stars, story, strike, selRow, queuedRow;
  uint32_t transition;
  // Counts rather than contents: a repeat of the same command or sound still shows as a change.
  size_t commands, sounds;
};

class InputTest : public test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The tests rely on this layout: the Tomato at (0, 0), a fixed fruit at (0, 3), a coin at (2,
    // 3), a full row of stones at row 3 that cuts off the rows below, and a two-part stone at (5,
    // 2) and (6, 2).
    test::SetBoard({"T..s...", ".......", "...$...", "#######", ".......", "..#....", "..+...."});
  }
  Snapshot Take() const {
    const ScreenFlagsState& f = gScreenFlags;
    const GameState& g = gGameState;
    // Positional initialisation: the values must stay in the order in which Snapshot declares its
    // fields, as many share one type and a swap would still compile.
    return {gRenderer.flyerShown,  f.levelSelectShown,  f.tearSceneShown,  f.starsSceneShown,
            f.storySceneShown,     g.HammerStrikeFrame, g.SelRow,          g.QueuedClickRow,
            f.roadMapTransitionMs, commands().size(),   host.sounds.size()};
  }
  // Names the differences in the fixed order of the calls below, separated by spaces. Expected
  // strings must follow that order: a pick that also plays a sound reads "select sound", never
  // "sound select".
  static std::string Changes(const Snapshot& a, const Snapshot& b) {
    std::string out;
    const auto note = [&out](bool changed, const char* name) {
      if (changed) out += (out.empty() ? "" : " ") + std::string(name);
    };
    note(a.flyer != b.flyer, "flyer");
    note(a.levelSelect != b.levelSelect, "level-select");
    note(a.transition != b.transition, "transition");
    note(a.tear != b.tear, "tear");
    note(a.stars != b.stars, "stars");
    note(a.story != b.story, "story");
    note(a.commands != b.commands, "command");
    note(a.strike != b.strike, "strike");
    note(a.selRow != b.selRow, "select");
    note(a.queuedRow != b.queuedRow, "queue");
    note(a.sounds != b.sounds, "sound");
    return out.empty() ? "nothing" : out;
  }
  // Also requires the handler to return 0, whichever screen takes the click.
  std::string ClickChanges(int32_t x, int32_t y) {
    const Snapshot before = Take();
    EXPECT_EQ(OnLeftClick(x, y), 0);
    return Changes(before, Take());
  }
};

// Each row sets the flags of several screens; the first in the click's order takes the click
// (on the first level point, which is also the Tomato's cell).
TEST_F(InputTest, ClickGoesToTheFirstScreenUp) {
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* changes;
  };
  ScreenFlagsState& f = gScreenFlags;
  // The first nine rows each raise two neighbours in the order, and each row's lower screen is the
  // next row's upper one, so together they pin the whole chain down to the hammer. "nothing" means
  // the upper screen swallowed the click and the lower one did not react.
  const Case cases[] = {
      {"intro over everything",
       [&] {
         f.introActive = 1;
         gRenderer.flyerShown = 1;
       },
       "nothing"},
      {"flyer before the menu panel",
       [&] {
         gRenderer.flyerShown = 1;
         f.gameMenuShown = 1;
       },
       "flyer"},
      {"in-game menu before the level select",
       [&] {
         f.gameMenuShown = 1;
         f.levelSelectShown = 1;
       },
       "nothing"},
      {"level select before the transition",
       [&] {
         f.levelSelectShown = 1;
         f.roadMapTransitionMs = 500;
       },
       "level-select"},
      {"transition before the scenes",
       [&] {
         f.roadMapTransitionMs = 500;
         f.tearSceneShown = 1;
       },
       "transition"},
      {"tear before stars",
       [&] {
         f.tearSceneShown = 1;
         f.starsSceneShown = 1;
       },
       "tear"},
      {"stars before story",
       [&] {
         f.starsSceneShown = 1;
         f.storySceneShown = 1;
       },
       "stars"},
      {"story before the menu state",
       [&] {
         f.storySceneShown = 1;
         f.menuShown = 1;
       },
       "story"},
      {"menu state before the hammer",
       [&] {
         f.menuShown = 1;
         gGameState.Hammers = 1;
       },
       "command"},
      {"hammer before the selection: a fruit refused", [&] { gGameState.Hammers = 1; }, "sound"},
      {"idle: the fruit is picked", [] {}, "select sound"},
      {"a turn runs: the click is queued", [] { gGameState.TurnState = kTurnWalk; }, "queue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh start the flags of earlier rows would stay up: introActive from the first
    // row would turn every later result into "nothing". The row's own flags must therefore be set
    // after this call.
    SetUp();
    c.set();
    EXPECT_EQ(ClickChanges(X(0, 0), Y(0, 0)), c.changes);
  }
}

TEST_F(InputTest, MenuStateClickOffTheFieldPostsNothing) {
  gScreenFlags.menuShown = 1;
  // (1000, 10) lies outside the board; the tests use it as their off-field point.
  EXPECT_EQ(ClickChanges(1000, 10), "nothing");
  EXPECT_EQ(ClickChanges(X(1, 1), Y(1, 1)), "command");
  EXPECT_EQ(commands().back(), kCommandLevelSelect);
  EXPECT_EQ(gGameState.ClickedRow, 1);
}

TEST_F(InputTest, PickThenMove) {
  GameState& g = gGameState;
  OnLeftClick(X(0, 0), Y(0, 0));
  EXPECT_EQ(g.SelRow, 0);
  EXPECT_EQ(g.SelCol, 0);
  EXPECT_EQ(g.Board[0][0].QueuedAnim, kAnimPick);
  EXPECT_EQ(host.sounds.back(), At(kSoundSelectPiece, 0, 0));
  // Already set by the pick, before any move has been ordered.
  EXPECT_EQ(gPieces.moveMade, 1);
  EXPECT_EQ(gPieces.goalTextSteady, 1);

  const size_t sounds = host.sounds.size();
  EXPECT_EQ(ClickChanges(X(0, 0), Y(0, 0)), "nothing") << "the picked fruit again";
  EXPECT_EQ(host.sounds.size(), sounds);
  EXPECT_EQ(g.Board[0][0].QueuedAnim, kAnimPick);

  // (2, 1) can be reached from (0, 0) over empty cells, so this second click orders a move instead
  // of a new pick.
  OnLeftClick(X(2, 1), Y(2, 1));
  EXPECT_EQ(g.TurnState, kTurnWindUp);
  EXPECT_EQ(g.TargetRow, 2);
  EXPECT_EQ(g.TargetCol, 1);
  EXPECT_EQ(host.sounds.back(), At(3, 2, 1));
}

// The stones of row 3 leave no way from (0, 0) to row 4. The first such click queues the refusal
// animation and one sound; while that animation plays, further clicks stay silent.
TEST_F(InputTest, NoPathRefusesOnceWhileTheRefusalPlays) {
  GameState& g = gGameState;
  OnLeftClick(X(0, 0), Y(0, 0));
  host.sounds.clear();
  OnLeftClick(X(4, 0), Y(4, 0));  // behind the wall of stones
  EXPECT_EQ(g.TurnState, kTurnIdle);
  EXPECT_EQ(g.Board[0][0].QueuedAnim, 40);
  ASSERT_EQ(host.sounds.size(), 1u);
  EXPECT_EQ(host.sounds[0], At(kSoundWrongMove, 4, 0));
  // No animation tick runs in this test, so the step from queued to playing is made by hand.
  g.Board[0][0].QueuedAnim = 0;
  g.Board[0][0].AnimId = 41;  // the refusal plays
  OnLeftClick(X(4, 1), Y(4, 1));
  EXPECT_EQ(host.sounds.size(), 1u);
  EXPECT_EQ(g.SelRow, 0) << "the selection stays";
}

TEST_F(InputTest, MoveWaitsForARunningRemoval) {
  GameState& g = gGameState;
  OnLeftClick(X(0, 0), Y(0, 0));
  // One cell with a removal animation is enough to hold the move back, even though (1, 1) is not
  // the target. PickThenMove accepts the same target, so the removal is the only difference.
  g.RemovalGrid[1][1].Kind = kCellFruit;
  g.RemovalGrid[1][1].AnimId = kAnimRemovalFirst;
  ASSERT_EQ(RemovalFinished(), 0);
  EXPECT_EQ(ClickChanges(X(2, 1), Y(2, 1)), "nothing");
  EXPECT_EQ(g.TurnState, kTurnIdle);
}

TEST_F(InputTest, CellsThatCannotBePicked) {
  struct Case {
    const char* what;
    int32_t r, c;  // -1: off the field
    int32_t tip;   // -1: none
    int32_t sound;
    // Whether a fruit is picked before the click. The selection must be empty afterwards in either
    // case.
    bool deselects;
  };
  // The empty cell is tried with nothing picked, because with a fruit picked the same click would
  // be a move order.
  const Case cases[] = {
      {"fixed fruit", 0, 3, -1, kSoundWrongMove, true},
      {"coin", 2, 3, 4, kSoundWrongMove, true},
      {"stone head", 3, 3, kTipPickFruit, kSoundWrongMove, true},
      {"empty cell, nothing picked", 1, 5, kTipPickFruit, 4, false},
      {"off the field", -1, -1, kTipPickFruit, 4, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    GameState& g = gGameState;
    const bool pickFirst = k.deselects;
    if (pickFirst) OnLeftClick(X(0, 0), Y(0, 0));
    // Drops the sound of the preparatory pick, so that only the reaction to the tested click is
    // judged.
    host.sounds.clear();
    host.tips.clear();
    const int32_t x = k.r < 0 ? 1000 : X(k.r, k.c), y = k.r < 0 ? 10 : Y(k.r, k.c);
    OnLeftClick(x, y);
    EXPECT_EQ(g.SelRow, -1);
    ASSERT_FALSE(host.sounds.empty());
    // Off the field the sound is still expected at cell (-1, -1), straight from the table row.
    EXPECT_EQ(host.sounds.back(), At(k.sound, k.r, k.c));
    if (k.tip >= 0) {
      ASSERT_EQ(host.tips.size(), 1u);
      EXPECT_EQ(host.tips[0], std::make_pair(k.tip, 1));
    } else {
      EXPECT_TRUE(host.tips.empty());
    }
    if (k.r < 0) {
      EXPECT_EQ(g.Board[0][0].QueuedAnim, kAnimDeselect) << "the dropped pick";
    }
  }
}

TEST_F(InputTest, PickingAJokerShowsItsTip) {
  gGameState.Board[1][0].Kind = kCellFruit;
  gGameState.Board[1][0].Value = kFruitJoker;
  OnLeftClick(X(1, 0), Y(1, 0));
  EXPECT_EQ(gGameState.SelRow, 1);
  ASSERT_EQ(host.tips.size(), 1u);
  EXPECT_EQ(host.tips[0], std::make_pair(static_cast<int32_t>(kTipJoker), 1));
}

TEST_F(InputTest, HammerAimsAtTheStoneHead) {
  GameState& g = gGameState;
  g.Hammers = 1;
  // The offset of (+3, -2) from the cell's point shows that two things are kept apart: the target
  // snaps to the head one row up, while the hammer stays at the exact pixel clicked.
  OnLeftClick(X(6, 2) + 3, Y(6, 2) - 2);  // the part under the head at (5, 2)
  EXPECT_EQ(g.HammerStrikeFrame, 1);
  EXPECT_EQ(g.HammerStoneRow, 5);
  EXPECT_EQ(g.HammerStoneCol, 2);
  EXPECT_EQ(g.HammerX, X(6, 2) + 3);
  EXPECT_EQ(g.HammerY, Y(6, 2) - 2);
  // Any click during a strike is ignored and the target stays; setting the frame back to 0 below
  // makes the hammer ready again.
  g.HammerStrikeFrame = 3;
  EXPECT_EQ(ClickChanges(X(3, 0), Y(3, 0)), "nothing") << "mid-strike";
  EXPECT_EQ(g.HammerStoneRow, 5);
  g.HammerStrikeFrame = 0;
  EXPECT_EQ(ClickChanges(1000, 10), "nothing") << "off the field";
  // With a hammer in hand a fruit is not a target: the click is refused with a sound and does not
  // fall through to a pick.
  OnLeftClick(X(0, 0), Y(0, 0));
  EXPECT_EQ(g.SelRow, -1);
  EXPECT_EQ(host.sounds.back(), At(kSoundWrongMove, 0, 0));
}

TEST_F(InputTest, QueuedClickOffTheFieldIsEmpty) {
  GameState& g = gGameState;
  g.TurnState = kTurnNewPieces;
  OnLeftClick(X(1, 2), Y(1, 2));
  EXPECT_EQ(g.QueuedClickRow, 1);
  EXPECT_EQ(g.QueuedClickCol, 2);
  // The latest click replaces the queued one, and off the field it stores -1 for both, which
  // leaves nothing queued.
  OnLeftClick(1000, 10);
  EXPECT_EQ(g.QueuedClickRow, -1);
  EXPECT_EQ(g.QueuedClickCol, -1);
}

class LevelPickTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    gScreenFlags.menuShown = 1;
    gScreenFlags.levelSelectShown = 1;
    gScreenFlags.levelSelectPanelShown = 1;
    // Starts from no chosen mode, so that finding kGameTimed later proves the click set it.
    gGameState.GameMode = kGameNotChosen;
  }
};

TEST_F(LevelPickTest, NearestPointAndItsLock) {
  struct Case {
    const char* what;
    int32_t x, y;
    uint32_t difficulty;
    // Kept apart from the difficulty, so that a row can put progress under a different difficulty
    // and expect the level to stay locked.
    int32_t bestWord;  // the settings word after kSettingBestLevel0 that holds `best`
    uint32_t best;
    int32_t level;  // started, -1 none
  };
  // Point 0 is at (98, 456) and point 1 at (114, 480). x = 119 is 21 px from point 0 and hits, x =
  // 120 is 22 px and misses, so the limit itself is excluded. (106, 468) is 8 across and 12 down
  // from both, about 14.4 px; point 1 is unlocked there (best is 5), so only the tie rule picks 0.
  // A level is open when its index is not above the best: best 1 opens point 1, best 0 does not.
  const Case cases[] = {
      {"on point 0", 98, 456, 0, 0, 0, 0},
      {"21 px away", 119, 456, 0, 0, 0, 0},
      {"22.0 px away is too far", 120, 456, 0, 0, 0, -1},
      {"half-way between 0 and 1: the lower index", 106, 468, 0, 0, 5, 0},
      {"point 1 reached", 114, 480, 0, 0, 1, 1},
      {"point 1 locked", 114, 480, 0, 0, 0, -1},
      {"the progress of the difficulty", 114, 480, 1, 1, 1, 1},
      {"another difficulty's progress", 114, 480, 2, 1, 1, -1},
      {"a difficulty of 3 reads as 0", 114, 480, 3, 3, 5, -1},
      {"the last point", 938, 418, 2, 2, 116, 116},
      {"far from every point, nearest locked", 1000, 760, 0, 0, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    uint32_t* s = gScoreFile.settings;
    s[kSettingDifficulty] = k.difficulty;
    // Clears four words although difficulties run from 0 to 2, because the row with difficulty 3
    // writes the fourth. Its 5 must not count: word 0 is read instead, holds 0, and point 1 stays
    // locked.
    for (int d = 0; d < 4; ++d) s[kSettingBestLevel0 + d] = 0;
    s[kSettingBestLevel0 + k.bestWord] = k.best;
    host.sounds.clear();
    OnLeftClick(k.x, k.y);
    const ScreenFlagsState& f = gScreenFlags;
    if (k.level >= 0) {
      EXPECT_EQ(gGameState.LevelIndex, k.level);
      EXPECT_EQ(gGameState.GameMode, kGameTimed);
      EXPECT_EQ(f.levelSelectShown, 0);
      EXPECT_EQ(f.levelSelectPanelShown, 0);
      EXPECT_EQ(f.menuShown, 0);
      EXPECT_FALSE(Played(kSoundWrongMove));
    } else {
      EXPECT_EQ(f.levelSelectShown, 1);
      EXPECT_EQ(f.menuShown, 1);
      ASSERT_EQ(host.sounds.size(), 1u);
      // A miss and a locked point get the same refusal, played without a board position.
      EXPECT_EQ(host.sounds[0], (PlayedSound{kSoundWrongMove, 0, 0, 0, 0, 0}));
    }
    if (k.difficulty > 2) {
      // The out-of-range difficulty is not just read as 0 but also written back to the settings.
      EXPECT_EQ(s[kSettingDifficulty], 0u);
    }
  }
}

// The unlock message on a real text layer, in a font whose only glyph is a 2 x 2 'C'.
class LockedTextTest : public LevelPickTest {
 protected:
  // The order matters: the size goes in first, as the display info and graphics are set up from
  // it, and the text layer is created last. The height follows at 4:3, so 640 gives 480.
  void UseDisplay(int width) {
    gVideo.displayInfo.Width = width;
    gVideo.displayInfo.Height = width * 3 / 4;
    InitDisplayInfo(&gVideo.displayInfo);
    ASSERT_EQ(InitGraphics(), 1);
    text.Create();
  }
  std::vector<int32_t> InkedRows() const { return text.InkedRows(); }
  test::GlyphText text;
};

TEST_F(LockedTextTest, DrawnUnderTheRoad) {
  UseDisplay(1024);
  OnLeftClick(114, 480);  // point 1, locked
  // Two rows because the only glyph is two pixels high.
  EXPECT_EQ(InkedRows(), (std::vector<int32_t>{735, 736}));
  OnLeftClick(98, 456);  // point 0 starts its level
  EXPECT_EQ(gScreenFlags.levelSelectShown, 0);
}

TEST_F(LockedTextTest, ScaledDisplayMovesItAndRestoresTheSpacing) {
  // 640 / 1024 is 0.625, and 730 x 0.625 = 456.25, which is cut to row 456.
  UseDisplay(640);
  OnLeftClick(114, 480);
  EXPECT_EQ(InkedRows(), (std::vector<int32_t>{456, 457})) << "trunc(730 x 0.625)";
  // The spacing belongs to the font, so a value left changed by the message would carry over to
  // later text in that font.
  EXPECT_EQ(text.font.letterSpacing, 1);
}

TEST(RoadMapPointsTest, ChaptersStartWhereTheRoadJumps) {
  EXPECT_EQ(kRoadMapPoints[0].x, 98);
  EXPECT_EQ(kRoadMapPoints[0].y, 456);
  // Indices of the points that open a chapter, paired by position with the coordinates below; a
  // new entry is needed in both arrays.
  const int32_t chapterStarts[] = {7, 17, 35, 48, 66, 78, 96, 111};
  const RoadMapPoint starts[] = {{226, 376}, {400, 374}, {522, 192}, {790, 32},
                                 {330, 590}, {542, 568}, {680, 382}, {850, 280}};
  for (size_t i = 0; i < std::size(chapterStarts); ++i) {
    EXPECT_EQ(kRoadMapPoints[chapterStarts[i]].x, starts[i].x) << chapterStarts[i];
    EXPECT_EQ(kRoadMapPoints[chapterStarts[i]].y, starts[i].y) << chapterStarts[i];
  }
  EXPECT_EQ(kRoadMapPoints[kRoadMapPointCount - 1].x, 938);
  EXPECT_EQ(kRoadMapPoints[kRoadMapPointCount - 1].y, 418);
}

class KeyTest : public test::ScreensTest {};

TEST_F(KeyTest, OnlyEscapeAndPauseWorkButAnyKeyClosesTheFlyer) {
  ScreenFlagsState& f = gScreenFlags;
  OnKeyDown('A', 0);
  EXPECT_EQ(f.gameMenuShown, 0);
  // Pause and Escape both toggle the in-game menu: one opens it here and the other closes it.
  OnKeyDown(plat::kVkPause, 0);
  EXPECT_EQ(f.gameMenuShown, 1) << "play: the in-game menu opens";
  OnKeyDown(plat::kVkEscape, 0);
  EXPECT_EQ(f.gameMenuShown, 0);
  gRenderer.flyerShown = 1;
  OnKeyDown('A', 0);
  EXPECT_EQ(gRenderer.flyerShown, 0);
  EXPECT_EQ(f.gameMenuShown, 0);
  f.menuShown = 1;
  OnKeyDown(plat::kVkEscape, 0);
  EXPECT_EQ(f.gameMenuShown, 0) << "the menu state ignores Escape";
  // menuShown is still 1, so this also shows that a running transition gets Escape ahead of the
  // menu state that ignored it just before.
  f.roadMapTransitionMs = 900;
  OnKeyDown(plat::kVkEscape, 0);
  EXPECT_EQ(f.roadMapTransitionMs, 0u) << "skipped";
}

TEST_F(KeyTest, IntroEscapeEndsItOnlyOnceAllowed) {
  ScreenFlagsState& f = gScreenFlags;
  f.introActive = 1;
  OnKeyDown('A', 0);
  EXPECT_EQ(f.introSkipRequested, 0);
  // Too early, the key only leaves a request and the intro runs on. Once the skip is allowed, a
  // further key press ends it.
  OnKeyDown(plat::kVkEscape, 0);
  EXPECT_EQ(f.introSkipRequested, 1);
  EXPECT_EQ(f.introActive, 1);
  f.introSkipAllowed = 1;
  OnKeyDown(plat::kVkPause, 0);
  EXPECT_EQ(f.introActive, 0);
  EXPECT_EQ(f.levelSelectShown, 1) << "a fresh profile goes to the level select";
}

TEST_F(KeyTest, CommandsWhileTheFlyerShowsOnlyCloseIt) {
  ScreenFlagsState& f = gScreenFlags;
  gRenderer.flyerShown = 1;
  // The return value tells whether the command was handled here. The flyer uses up the first one,
  // so the same command has to be sent again to open the menu.
  EXPECT_EQ(OnMenuCommand(kCommandGameMenu, 0), 1);
  EXPECT_EQ(gRenderer.flyerShown, 0);
  EXPECT_EQ(f.gameMenuShown, 0);
  EXPECT_EQ(OnMenuCommand(kCommandGameMenu, 0), 1);
  EXPECT_EQ(f.gameMenuShown, 1);
  EXPECT_EQ(OnMenuCommand(kCommandLevelSelect, 0), 0) << "left to the core";
}

// The pointer is read from the platform each frame; the hovered cell waits for a rest.
class HoverTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    plat::SetCurrent(&platform);
    gGameState.MaxTMouseDelay = 100;
  }
  void TearDown() override {
    // The platform is a member of this fixture, so the global pointer to it is cleared before the
    // fixture goes away.
    plat::SetCurrent(nullptr);
    InputTest::TearDown();
  }
  // One frame of input: the cursor and the frame time must be in place before UpdateHover reads
  // them.
  void Frame(int32_t x, int32_t y, int32_t ms) {
    platform.WarpCursor(x, y);
    gGameState.FrameDeltaMs = ms;
    UpdateHover();
  }
  plat::HeadlessPlatform platform{plat::HeadlessConfig{}};
};

TEST_F(HoverTest, HoveredCellAfterARest) {
  GameState& g = gGameState;
  // The frame that enters a cell only makes it the candidate, and its own 60 ms do not count. The
  // next two frames add 60 and 40 and so reach the delay of 100; the 2 px shift stays within the
  // cell and does not restart the count.
  Frame(X(1, 1), Y(1, 1), 60);
  EXPECT_EQ(g.MouseX, X(1, 1));
  EXPECT_EQ(g.HoverCandidateRow, 1);
  EXPECT_EQ(g.HoverRow, -1);
  Frame(X(1, 1) + 2, Y(1, 1), 60);
  EXPECT_EQ(g.HoverRow, -1) << "60 ms of rest";
  Frame(X(1, 1), Y(1, 1), 40);
  EXPECT_EQ(g.HoverRow, 1) << "100 ms";
  EXPECT_EQ(g.HoverCol, 1);
  // Even a 500 ms frame counts nothing towards a newly entered cell, and the old hover is dropped
  // at once.
  Frame(X(1, 2), Y(1, 2), 500);
  EXPECT_EQ(g.HoverRow, -1) << "a new cell restarts the count";
  EXPECT_EQ(g.HoverDwellMs, 0);
  Frame(1000, 10, 40);
  EXPECT_EQ(g.HoverCandidateRow, -1);
  EXPECT_EQ(g.HoverRow, -1);
}

TEST_F(HoverTest, LongRestDoesNotWrap) {
  GameState& g = gGameState;
  Frame(X(1, 1), Y(1, 1), 50);
  // Adding 50 passes the largest signed value; the rest must still count as longer than the delay.
  g.HoverDwellMs = INT32_MAX - 10;
  Frame(X(1, 1), Y(1, 1), 50);
  EXPECT_EQ(g.HoverRow, 1);
  // Read as unsigned, -20 is 4294967276, and adding 50 would wrap to 30, below the delay of 100,
  // ending the hover. The count is expected to stop at the maximum instead.
  g.HoverDwellMs = -20;  // past 2^31 as an unsigned count
  Frame(X(1, 1), Y(1, 1), 50);
  EXPECT_EQ(static_cast<uint32_t>(g.HoverDwellMs), UINT32_MAX);
  EXPECT_EQ(g.HoverRow, 1) << "still resting";
}

TEST_F(HoverTest, HammerFollowsThePointerUntilItStrikes) {
  GameState& g = gGameState;
  g.Hammers = 1;
  Frame(300, 200, 20);
  EXPECT_EQ(g.HammerX, 300);
  EXPECT_EQ(g.HammerY, 200);
  // From the first strike frame on, the hammer keeps its place at 300 although the pointer has
  // moved to 310.
  g.HammerStrikeFrame = 2;
  Frame(310, 210, 20);
  EXPECT_EQ(g.HammerX, 300);
}

TEST_F(HoverTest, IntroHasNoHover) {
  gScreenFlags.introActive = 1;
  Frame(X(1, 1), Y(1, 1), 500);
  EXPECT_EQ(gGameState.HoverCandidateRow, -1);
  // During the intro not even the pointer position is taken over, so it keeps its initial 0.
  EXPECT_EQ(gGameState.MouseX, 0);
}

}  // namespace
}  // namespace tc
