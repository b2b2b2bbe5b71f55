/*
 * Checks that a game in play survives being saved and loaded, and that a damaged or impossible
 * record is refused. A record is stamped with its size and a checksum and then scrambled by
 * position and key; loading undoes this, tests size, checksum and member ranges, and fills the
 * saved record, not the live one. After a refusal the saved record must be a copy of the live one
 * marked as over. Helpers build blocks independently of the save code, so tests can break one
 * property at a time, and the file tests run in a temporary folder because the score file has a
 * fixed name.
 */
#include "game/rules/saved_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/crc32.h"
#include "core/format_constants.h"
#include "core/random.h"
#include "core/score_file.h"
#include "game/rules/game_rules.h"
#include "game/rules/levels.h"

namespace tc {
namespace {

using Bytes = std::vector<uint8_t>;

Cell Piece(int32_t kind, int32_t value) {
  Cell cell{};
  cell.Kind = kind;
  cell.Value = value;
  return cell;
}

// Serves as the reference in whole-record comparisons, so it relies on InitGameStateRecord to fill
// a record that is declared without a value.
GameState Initial() {
  GameState s;
  InitGameStateRecord(&s);
  return s;
}

// A record after a tuning file was read: every key inside its range.
GameState Tuned() {
  // Members not listed below keep their initial values, so a new tuning key whose range excludes
  // that value has to be added here or the loads start to fail.
  GameState s = Initial();
  s.NumLives0 = 3;
  s.PlaneX0 = 300, s.PlaneY0 = 40, s.SpriteDX = -20, s.SpriteDY = -25;
  s.FieldElDX = -1.5f, s.StoneDX = 3.0f;
  s.NextX0 = 100, s.NextY0 = 700, s.NextDX = 40, s.NextDY = 0;
  s.PieceW0 = 48.0f, s.PlaneKY = 0.866f;
  s.PlaneW = 13, s.PlaneH = 13;
  s.NumColors0 = 5, s.NumColors1Level = 10, s.NumColors2Level = 20, s.NumGems0 = 5;
  s.CombosPerLevel = 30, s.UseWildLevel = 3, s.WildProb = 0.05f, s.dWildProb = 0.01f;
  s.StaticProb = 0.1f, s.BombProb = 0.05f, s.dBombProb = -0.01f, s.BombTime = 9;
  s.NumPiecesToBomb = -1, s.CoinsProb = 0.2f, s.StepsToLowCoin = 5, s.NewCoinValue = 9;
  s.NumAdds = 3, s.MinComboLength = 5, s.ScoreMult = 1, s.StaticScoreMult = 2;
  s.BombScoreMult = 3, s.MaxMoveAnimTime = 60;
  // Gives 10, 20 and so on up to 100.
  for (int i = 0; i < 10; ++i) s.ScoreTable[i] = 10 * (i + 1);
  s.MoveDestX = -1500.0f, s.MoveDestY = 20.0f, s.ArcadeScoreMult = 2;
  s.ArcadeTime0 = 100.0f, s.ArcadeTimeMax = 200.0f, s.ArcadeTimeK0 = 0.5f;
  for (float& k : s.ArcadeSubTimeK) k = 1.0f;
  s.MaxPathDrawTime000 = 500, s.MaxTMouseDelay = 300, s.CucumberMoveTerm = 1;
  s.MaxQTipDelay = 2000;
  return s;
}

// A timed game in play on level 8, a walk running.
GameState Played() {
  // The record must pass all range checks, because the corruption test changes one member of it
  // and expects that change alone to cause the refusal. The special cells below are the ones that
  // test reaches for by position.
  GameState s = Tuned();
  s.GameMode = kGameTimed;
  s.TurnState = kTurnWalk;
  s.Lives = 2;
  s.HeroAction = 3;
  std::strcpy(s.LevelName, "Orchard Gate");
  std::strcpy(s.LevelFile, "RES\\LEVELS\\LEVEL008.SCC");
  std::strcpy(s.Mission, "Collect 20 tomatoes");
  s.GoalType = kGoalFruits, s.GoalTarget = 20, s.GoalParam = kFruitTomato;
  for (auto& row : s.BonusEffectGrid)
    for (int32_t& e : row) e = -1;
  // One real effect among cells of -1, so both kinds of entry go through the load. -1 is accepted
  // while -2 is refused.
  s.BonusEffectGrid[4][4] = 2;
  s.Board[3][4] = Piece(kCellFruit, kFruitCucumber);
  s.Board[5][6] = Piece(kCellFruit, kFruitJoker);
  s.Board[5][6].Bomb = 1;
  s.Board[5][6].Countdown = 4;
  s.Board[7][7] = Piece(kCellCoin, kBonusHammer);
  s.Board[8][2] = Piece(kCellStoneHead, kStone4);
  // The head names its own position and the part in the row below names the head's, so both hold
  // (8, 2).
  s.Board[8][2].HeadRow = 8;
  s.Board[8][2].HeadCol = 2;
  s.Board[9][2] = Piece(kCellStonePart, kStone4);
  s.Board[9][2].HeadRow = 8;
  s.Board[9][2].HeadCol = 2;
  s.Board[1][1] = Piece(kCellHole, 9);
  s.Board[1][1].FieldVariant = 2;
  s.Board[2][2].Sparkle = 15;
  s.Board[2][2].AnimFrameTime = 0.05f;
  s.NextPieces[0] = Piece(kCellFruit, kFruitPumpkin);
  // The index counts from 0, so 7 belongs to LEVEL008. The bar fits the clock as well: 42.5 of the
  // maximum 200 is 21.25 percent.
  s.LevelIndex = 7, s.NumColors = 6, s.Score = 12345, s.ShownScore = 12000, s.Money = 3;
  s.ArcadeTime = 42.5f, s.ArcadeTimeK = 0.7f, s.BarPercent = 21.25f;
  s.FrameStartExact = 123456.75, s.FrameDeltaMs = 16;
  // Column 4 and row 3 select the Cucumber placed at Board[3][4]; the -1 values mean that no cell
  // is meant.
  s.HoverCol = -1, s.HoverRow = -1, s.SelCol = 4, s.SelRow = 3, s.QueuedClickCol = -1;
  s.QueuedClickRow = -1, s.TargetCol = 6, s.TargetRow = 5, s.Step = 2, s.PathLengthPlusOne = 5;
  s.CurCol = 4, s.CurRow = 4, s.NextCol = 5, s.NextRow = 4, s.DirIn = 3, s.DirOut = 5;
  s.WalkT = 0.5f, s.ShownTip = -1;
  std::strcpy(s.PopupText, "+50*2");
  return s;
}

// Works on a copy, so the caller's record is untouched. The size is written before the sum is
// taken, and the sum covers the bytes ahead of Checksum, so any later change to those makes the
// stamp wrong.
GameState Stamped(GameState s) {
  s.RecordSize = kGameStateSize;
  s.Checksum = Crc32(&s, offsetof(GameState, Checksum), 0);
  return s;
}

// Scrambling is an XOR with a byte that depends on position and key, so applying it twice restores
// the record and a flipped bit in the block flips the same bit in the record. The key can be
// replaced to build a block that the loader must not understand.
Bytes Block(const GameState& plain, uint32_t key = formats::kGameStateKey) {
  Bytes b(kGameStateSize);
  std::memcpy(b.data(), &plain, kGameStateSize);
  for (uint32_t i = 0; i < kGameStateSize; ++i) b[i] ^= GameStateScrambleByte(i, key);
  return b;
}

int LoadBlock(const Bytes& b) { return LoadGameStateBytes(b.data(), b.size()); }

// A byte comparison also covers unused text behind a terminator and members that no test names.
bool Same(const GameState& a, const GameState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// What a refused load must leave: the live record, not to be continued.
GameState NothingToContinue() {
  GameState s = gGameState;
  s.TurnState = kTurnGameOver;
  return s;
}

// Returns the block exactly as a file would receive it, and as a side effect leaves size and
// checksum stamped in gGameState.
Bytes SaveToMemory() {
  char* data = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&data, &size);
  EXPECT_EQ(SaveGameState(f), 1);
  // The memory stream sets data and size reliably only once it is flushed or closed, so closing
  // must come before the copy. The buffer then belongs to the caller and has to be freed.
  std::fclose(f);
  Bytes b(data, data + size);
  std::free(data);
  return b;
}

class SavedGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGameStateRecord(&gGameState);
    // Something a load must overwrite either way.
    std::memset(static_cast<void*>(&gSavedGame.state), 0xAB, sizeof gSavedGame.state);
  }
  // Both records are global; without this the filler bytes or a played game would leak into the
  // next test.
  void TearDown() override {
    InitGameStateRecord(&gGameState);
    InitGameStateRecord(&gSavedGame.state);
  }
};

// --- Through the score file ----------------------------------------------------------------

class SavedGameFileTest : public SavedGameTest {
 protected:
  // The program writes its score file under a fixed name in the current folder, so the test moves
  // into a folder of its own. InitGameDefaults installs the hooks through which the score file
  // reads and writes the game block; without them no game would be stored.
  void SetUp() override {
    SavedGameTest::SetUp();
    // A writable array is needed, as mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/tc-saved-game-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    ResetProgram();
    InitGameDefaults(1234);
  }
  void TearDown() override {
    // The test leaves the folder before deleting it, and the files go first because rmdir takes
    // only an empty folder. A file that was never made simply fails to unlink, which is ignored.
    EXPECT_EQ(chdir(previous_), 0);
    for (const char* name : {"/TUMBCROP.SCO", "/TUMBCROP.SCO.bad"})
      unlink((folder_ + name).c_str());
    rmdir(folder_.c_str());
    ResetProgram();
    SavedGameTest::TearDown();
  }
  // A fresh start of the program: nothing from the run before but the file.
  void Restart() {
    // The record is cleared as well, so a game found afterwards can only come from the file. The
    // seed differs from the one in SetUp, so the result cannot hang on equal random numbers.
    ResetProgram();
    InitGameStateRecord(&gGameState);
    InitGameDefaults(5678);
  }
  std::string Path() const { return folder_ + "/TUMBCROP.SCO"; }

  std::string folder_;
  // Holds the folder to return to, since chdir affects the whole process.
  char previous_[4096];
};

// Saving stamps the live record, which is why the comparison uses a copy taken after the save and
// not Played() itself.
TEST_F(SavedGameFileTest, AGameInPlayComesBackAfterARestart) {
  gGameState = Played();
  SaveScoreFile();
  const GameState saved = gGameState;  // stamped by the save
  EXPECT_EQ(saved.Checksum, Crc32(&saved, offsetof(GameState, Checksum), 0));
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  // The file is the score image, then the game block, then the tag, with nothing in between.
  EXPECT_EQ(st.st_size, kScoreFileImageSize + kGameStateSize + formats::kScoreFileTagSize);

  Restart();
  EXPECT_EQ(LoadScoreFile(), 1);
  EXPECT_TRUE(Same(gSavedGame.state, saved));
  EXPECT_EQ(gSavedGame.state.GameMode, kGameTimed);
  EXPECT_EQ(gSavedGame.state.TurnState, kTurnWalk);
  EXPECT_EQ(gSavedGame.state.Score, 12345);
  EXPECT_EQ(gSavedGame.state.Lives, 2);
  EXPECT_EQ(gSavedGame.state.LevelIndex, 7);
  EXPECT_EQ(gSavedGame.state.ArcadeTime, 42.5f);
  EXPECT_EQ(gSavedGame.state.Board[5][6].Countdown, 4);
  EXPECT_TRUE(Same(gGameState, Initial())) << "loading continues nothing by itself";
}

TEST_F(SavedGameFileTest, ADamagedBlockContinuesNothing) {
  gGameState = Played();
  SaveScoreFile();
  {
    FILE* f = std::fopen(Path().c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    // The block starts right behind the score image and scrambling moves no byte, so a member's
    // offset in the record is also its offset in the block.
    const long at = kScoreFileImageSize + offsetof(GameState, Score);
    std::fseek(f, at, SEEK_SET);
    const int c = std::fgetc(f);
    // Reading moved the position by one byte, and a stream open for both reading and writing needs
    // a seek between the two anyway.
    std::fseek(f, at, SEEK_SET);
    std::fputc(c ^ 0x04, f);
    std::fclose(f);
  }
  Restart();
  EXPECT_EQ(LoadScoreFile(), 0);
  // After the restart the live record is the initial one, so that is what the refused load has to
  // copy and mark as over.
  EXPECT_TRUE(Same(gSavedGame.state, NothingToContinue()));
}

TEST_F(SavedGameFileTest, ARecordThatNeverSawATuningFileStillLoads) {
  // Keys 0 (no tuning file): the next start must not take the file for a damaged one.
  SaveScoreFile();
  Restart();
  EXPECT_EQ(LoadScoreFile(), 1);
  // The load succeeds, yet the initial record is itself in the game-over state, so there is still
  // nothing to continue.
  EXPECT_EQ(gSavedGame.state.GameMode, kGameNotChosen);
  EXPECT_EQ(gSavedGame.state.TurnState, kTurnGameOver);
}

// --- The block -----------------------------------------------------------------------------

TEST_F(SavedGameTest, SavesOfAnUnchangedRecordAreIdenticalAndScrambled) {
  gGameState = Played();
  const Bytes first = SaveToMemory();
  const Bytes second = SaveToMemory();
  ASSERT_EQ(first.size(), kGameStateSize);
  EXPECT_EQ(first, second);
  // The expected block is built by the helpers here and not by the save code, so a change to stamp
  // or scramble that is made alike in saving and loading is still caught.
  EXPECT_EQ(first, Block(Stamped(Played())));
  Bytes plain(kGameStateSize);
  std::memcpy(plain.data(), &gGameState, kGameStateSize);
  // A byte looks unchanged where the scramble byte is 0. Chance alone would give about one in 256,
  // so a limit of one in 16 leaves a wide margin and still catches a block that is mostly plain.
  int same = 0;
  for (size_t i = 0; i < plain.size(); ++i) same += plain[i] == first[i];
  EXPECT_LT(same, static_cast<int>(kGameStateSize / 16));
  EXPECT_EQ(LoadBlock(first), 1);
  EXPECT_TRUE(Same(gSavedGame.state, gGameState));
}

// Guards against a save that uses gSavedGame as its scratch buffer, which would destroy the game
// waiting to be continued.
TEST_F(SavedGameTest, SavingLeavesTheSavedRecordAlone) {
  gGameState = Played();
  InitGameStateRecord(&gSavedGame.state);
  SaveToMemory();
  EXPECT_TRUE(Same(gSavedGame.state, Initial()));
}

TEST_F(SavedGameTest, AnyFlippedByteIsRefused) {
  const Bytes good = Block(Stamped(Played()));
  // Sets the live record apart from the initial one, so a refusal that falls back to initial
  // values instead of the live record is noticed.
  gGameState.Score = 77;  // the live record at start-up, whatever it holds
  // The positions run from the first byte to the last, so the stamp at the end is tested along
  // with the contents.
  for (size_t at : {size_t{0}, size_t{5}, size_t{1000}, offsetof(GameState, Score),
                    offsetof(GameState, Board) + 17, size_t{kGameStateSize - 5},
                    size_t{kGameStateSize - 4}, size_t{kGameStateSize - 1}}) {
    for (uint8_t bit : {0x01, 0x80}) {
      Bytes b = good;
      b[at] ^= bit;
      // Refilled before each load; otherwise the result of the refusal before would still be there
      // and a load that writes nothing would pass.
      std::memset(static_cast<void*>(&gSavedGame.state), 0xAB, sizeof gSavedGame.state);
      EXPECT_EQ(LoadBlock(b), 0) << "byte " << at;
      EXPECT_TRUE(Same(gSavedGame.state, NothingToContinue())) << "byte " << at;
    }
  }
}

// The record is not stamped: it loads only because the initial record already carries the right
// size. One byte less in RecordSize is then refused although the sum is still 0.
TEST_F(SavedGameTest, AChecksumOfZeroSkipsTheTestButNotTheSize) {
  GameState s = Played();
  s.Checksum = 0;
  s.Score = 99;  // no CRC would match this record
  EXPECT_EQ(LoadBlock(Block(s)), 1);
  EXPECT_EQ(gSavedGame.state.Score, 99);
  s.RecordSize = kGameStateSize - 1;
  EXPECT_EQ(LoadBlock(Block(s)), 0);
}

TEST_F(SavedGameTest, AWrongRecordSizeIsRefusedEvenWithItsChecksum) {
  for (uint32_t size : {0u, kGameStateSize - 1, kGameStateSize + 1, 5256u}) {
    GameState s = Played();
    s.RecordSize = size;
    // Taken again after the size was changed, so the checksum is right and the size is the only
    // thing left to refuse.
    s.Checksum = Crc32(&s, offsetof(GameState, Checksum), 0);
    EXPECT_EQ(LoadBlock(Block(s)), 0) << size;
  }
}

TEST_F(SavedGameTest, AShortReadOrNoFileGivesNothing) {
  Bytes b = Block(Stamped(Played()));
  // The stream ends one byte early, so the read comes up short although all bytes it delivers are
  // good.
  FILE* f = fmemopen(b.data(), kGameStateSize - 1, "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(LoadGameState(f), 0);
  std::fclose(f);
  EXPECT_TRUE(Same(gSavedGame.state, NothingToContinue()));
  EXPECT_EQ(LoadGameStateBytes(b.data(), kGameStateSize - 1), 0);
  // A missing file is answered with 0 in both directions and must not crash.
  EXPECT_EQ(LoadGameState(nullptr), 0);
  EXPECT_EQ(SaveGameState(nullptr), 0);

  // The same bytes at full length do load, which shows that the refusals above came from the
  // length alone.
  f = fmemopen(b.data(), b.size(), "rb");
  EXPECT_EQ(LoadGameState(f), 1);
  std::fclose(f);
}

TEST_F(SavedGameTest, AWriteErrorIsReported) {
  uint8_t small[100];
  FILE* f = fmemopen(small, sizeof small, "wb");
  ASSERT_NE(f, nullptr);
  // Without buffering the 100 bytes run out during the save itself. With a buffer the error might
  // only appear in fclose, after SaveGameState had already returned.
  std::setvbuf(f, nullptr, _IONBF, 0);
  EXPECT_EQ(SaveGameState(f), 0);
  std::fclose(f);
}

TEST_F(SavedGameTest, ABlockOfAnotherKeyDoesNotLoad) {
  // The two keys differ in a single bit, which is enough to garble the record.
  EXPECT_EQ(LoadBlock(Block(Stamped(Played()), formats::kGameStateKey ^ 0x00010000u)), 0);
}

TEST_F(SavedGameTest, TheScrambleSpreadsTheKeyOverEveryPosition) {
  // Every bit of the key reaches the stream, and every position class feels the key.
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t other = formats::kGameStateKey ^ (1u << bit);
    bool differs = false;
    for (uint32_t p = 0; p < 64 && !differs; ++p)
      differs = GameStateScrambleByte(p, formats::kGameStateKey) != GameStateScrambleByte(p, other);
    EXPECT_TRUE(differs) << "key bit " << bit;
  }
  // 400 is a multiple of 4, so these positions cover the four remainders. Inverting the whole key
  // must change the byte at each.
  for (uint32_t row = 0; row < 4; ++row)
    EXPECT_NE(GameStateScrambleByte(row + 400, 0), GameStateScrambleByte(row + 400, 0xFFFFFFFFu));
}

// Records a game can reach: each must load, or the next start refuses the whole score file.
TEST_F(SavedGameTest, ReachableRecordsLoad) {
  GameState untuned = Initial();  // no tuning file: keys 0, yet a game was played
  untuned.GameMode = kGameTimed, untuned.TurnState = kTurnIdle, untuned.Lives = -1;
  GameState ended = Played();
  // Lives of -1 is what remains after the last life is lost, so it must load although -2 is
  // refused.
  ended.TurnState = kTurnGameOver, ended.Lives = -1;
  GameState levelSet = Played();  // a script's values in force
  // Several values here and below sit on the edge of what loads: NumAdds 10, tip 12, coin 15,
  // fruit 9 and level index 511 pass, while 11, 13, 16, 10 and 512 are refused in the corruption
  // test.
  levelSet.NumAdds = 10, levelSet.StepsToLowCoin = 0, levelSet.WildProb = 0.5f;
  levelSet.CoinsProb = 0.5f, levelSet.NumColors = 9;
  levelSet.WantedTip = levelSet.ShownTip = 12;  // the last tip of the table
  levelSet.Board[0][6] = Piece(kCellCoin, 15);
  levelSet.Board[0][7] = Piece(kCellFruit, 9);
  levelSet.Board[0][8] = Piece(kCellStoneHead, 9);
  GameState lastLevel = Played();
  lastLevel.LevelIndex = 511;
  for (const GameState& s : {Initial(), Tuned(), untuned, Played(), ended, levelSet, lastLevel}) {
    EXPECT_EQ(LoadBlock(Block(Stamped(s))), 1);
    EXPECT_TRUE(Same(gSavedGame.state, Stamped(s)));
  }
}

// The tuning file clamps each key to the bounds it is registered with (a float key to the bounds
// in single precision); a record holding any key at either end must come back.
TEST_F(SavedGameTest, EveryTuningKeyAtEitherEndOfItsRangeLoads) {
  size_t count = 0;
  const GameTuningKey* keys = GameTuningKeys(&count);
  // Without this an empty key table would let the test pass with nothing checked.
  ASSERT_GT(count, 0u);
  for (size_t i = 0; i < count; ++i) {
    const GameTuningKey& k = keys[i];
    for (const double bound : {k.min, k.max}) {
      SCOPED_TRACE(std::string(k.name) + (bound == k.min ? " at its minimum" : " at its maximum"));
      // Starts afresh for each bound, so only one key sits at its limit and a refusal points to
      // that key.
      gGameState = Tuned();
      // The table gives a byte offset and a type, not a member. Copying with memcpy writes the
      // value without treating the bytes as an object of another type.
      auto* member = reinterpret_cast<uint8_t*>(&gGameState) + k.offset;
      if (k.type == kTuningKeyFloat) {
        // Rounding can carry a bound past its double value: 0.1 becomes about 0.1000000015 as a
        // float. A range check against the double would refuse such a maximum, though the tuning
        // file can produce it.
        const float value = static_cast<float>(bound);
        std::memcpy(member, &value, sizeof value);
      } else {
        const int32_t value = static_cast<int32_t>(bound);
        std::memcpy(member, &value, sizeof value);
      }
      const Bytes block = SaveToMemory();
      EXPECT_EQ(LoadBlock(block), 1);
      // The save stamped gGameState, so the two records agree in size and checksum as well.
      EXPECT_TRUE(Same(gSavedGame.state, gGameState));
    }
  }
}

// One named change to a good record. A std::function is used because some of the changes capture a
// value.
struct Corruption {
  const char* what;
  std::function<void(GameState&)> apply;
};

// Unlike a flipped byte, these records carry a correct size and checksum, so the range checks are
// the only thing that can stop them. Not-a-number entries matter because every ordered comparison
// with one is false: a test written as below minimum or above maximum would let it through.
TEST_F(SavedGameTest, ACorruptRecordIsRefusedLikeABadChecksum) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Corruption table[] = {
      {"turn state 3", [](GameState& s) { s.TurnState = 3; }},
      {"turn state 6", [](GameState& s) { s.TurnState = 6; }},
      {"lives -2", [](GameState& s) { s.Lives = -2; }},
      {"hero action -1", [](GameState& s) { s.HeroAction = -1; }},
      {"hero queued action", [](GameState& s) { s.HeroQueuedAction = 1 << 20; }},
      {"level index 512", [](GameState& s) { s.LevelIndex = 512; }},
      {"level index -1", [](GameState& s) { s.LevelIndex = -1; }},
      {"goal type 4", [](GameState& s) { s.GoalType = 4; }},
      {"goal param 10", [](GameState& s) { s.GoalParam = 10; }},
      {"removal flag 2", [](GameState& s) { s.RemovalScored = 2; }},
      {"bonus count -1", [](GameState& s) { s.RemovedBonusCount[63] = -1; }},
      {"effect -2", [](GameState& s) { s.BonusEffectGrid[13][13] = -2; }},
      {"effect past the table", [](GameState& s) { s.BonusEffectGrid[0][0] = 1 << 20; }},
      {"hammer stone row 14", [](GameState& s) { s.HammerStoneRow = 14; }},
      {"colours 16", [](GameState& s) { s.NumColors = 16; }},
      {"shown tip -2", [](GameState& s) { s.ShownTip = -2; }},
      {"wanted tip past the table", [](GameState& s) { s.WantedTip = 1 << 20; }},
      {"wanted tip 13, one past the texts", [](GameState& s) { s.WantedTip = 13; }},
      {"shown tip 13", [](GameState& s) { s.ShownTip = 13; }},
      {"selection column 14", [](GameState& s) { s.SelCol = 14; }},
      {"queued click row -2", [](GameState& s) { s.QueuedClickRow = -2; }},
      {"next row 14", [](GameState& s) { s.NextRow = 14; }},
      {"clicked row 14", [](GameState& s) { s.ClickedRow = 14; }},
      {"hover candidate -5", [](GameState& s) { s.HoverCandidateCol = -5; }},
      {"step -1", [](GameState& s) { s.Step = -1; }},
      {"direction 6", [](GameState& s) { s.DirOut = 6; }},
      {"score -1", [](GameState& s) { s.Score = -1; }},
      {"plane 14 columns", [](GameState& s) { s.PlaneW = 14; }},
      {"plane 1 row", [](GameState& s) { s.PlaneH = 1; }},
      {"plane -1 rows", [](GameState& s) { s.PlaneH = -1; }},
      {"num adds 11", [](GameState& s) { s.NumAdds = 11; }},
      {"new coin value 10", [](GameState& s) { s.NewCoinValue = 10; }},
      {"new coin value -1", [](GameState& s) { s.NewCoinValue = -1; }},
      {"min combo length 1", [](GameState& s) { s.MinComboLength = 1; }},
      {"score ten 0 kept, 2000000", [](GameState& s) { s.ScoreTable[9] = 2000000; }},
      {"piece width 500", [](GameState& s) { s.PieceW0 = 500.0f; }},
      {"sub time k nan", [nan](GameState& s) { s.ArcadeSubTimeK[3] = nan; }},
      {"wild prob nan", [nan](GameState& s) { s.WildProb = nan; }},
      {"arcade time inf", [inf](GameState& s) { s.ArcadeTime = inf; }},
      {"walk t -inf", [inf](GameState& s) { s.WalkT = -inf; }},
      {"frame clock nan",
       [](GameState& s) { s.PrevFrameStartExact = std::numeric_limits<double>::quiet_NaN(); }},
      {"level name unterminated",
       [](GameState& s) { std::memset(s.LevelName, 'A', sizeof s.LevelName); }},
      {"level file unterminated",
       [](GameState& s) { std::memset(s.LevelFile, 'A', sizeof s.LevelFile); }},
      {"mission unterminated", [](GameState& s) { std::memset(s.Mission, 'A', sizeof s.Mission); }},
      {"popup unterminated",
       [](GameState& s) { std::memset(s.PopupText, '9', sizeof s.PopupText); }},
      {"cell kind 6", [](GameState& s) { s.Board[0][0].Kind = 6; }},
      {"cell kind -1", [](GameState& s) { s.RemovalGrid[13][13].Kind = -1; }},
      {"fruit colour 10", [](GameState& s) { s.Board[3][4].Value = 10; }},
      {"coin value 16", [](GameState& s) { s.Board[7][7].Value = 16; }},
      {"stone shape -1", [](GameState& s) { s.Board[8][2].Value = -1; }},
      {"stone head row 14", [](GameState& s) { s.Board[9][2].HeadRow = 14; }},
      {"stone head column -1", [](GameState& s) { s.Board[9][2].HeadCol = -1; }},
      {"bomb flag 2", [](GameState& s) { s.Board[5][6].Bomb = 2; }},
      {"path distance -2", [](GameState& s) { s.Board[6][6].PathDistance = -2; }},
      {"path index 1000", [](GameState& s) { s.Board[6][6].PathIndex = 1000; }},
      {"animation past the table", [](GameState& s) { s.Board[3][4].AnimId = 1 << 20; }},
      {"queued animation -1", [](GameState& s) { s.Board[3][4].QueuedAnim = -1; }},
      {"sparkle 16", [](GameState& s) { s.Board[7][7].Sparkle = 16; }},
      {"field variant 3", [](GameState& s) { s.Board[1][1].FieldVariant = 3; }},
      {"cell frame timer nan", [nan](GameState& s) { s.Board[2][2].FrameTimer = nan; }},
      {"preview piece kind 9", [](GameState& s) { s.NextPieces[7].Kind = 9; }},
      {"old preview colour 12", [](GameState& s) { s.PreviousNextPieces[0] = Piece(kCellFruit, 12); }},
  };
  // Marks the live record, which each refusal has to copy into the saved one.
  gGameState.Score = 5;
  for (const Corruption& c : table) {
    GameState s = Played();
    c.apply(s);
    // The check is asked directly first, then through a whole load, so a failure shows whether the
    // check or its use in the loader is at fault.
    EXPECT_EQ(IsGameStateSound(s), 0) << c.what;
    std::memset(static_cast<void*>(&gSavedGame.state), 0xAB, sizeof gSavedGame.state);
    // The stamp is made after the change; with the old one the load would stop at the checksum and
    // never reach the range checks.
    EXPECT_EQ(LoadBlock(Block(Stamped(s))), kGameBlockUnsound) << c.what;
    EXPECT_TRUE(Same(gSavedGame.state, NothingToContinue())) << c.what;
  }
}

// --- Start-up defaults ---------------------------------------------------------------------

TEST(GameDefaultsTest, InstallsTheHooksAndSeedsTheShiftRegisters) {
  ResetProgram();
  // Both flags are cleared so that the 1 expected below can only come from InitGameDefaults.
  gGameRules.ditherEnabled = 0;
  gGameRules.videoModeChangeAllowed = 0;
  InitGameDefaults(4242);
  EXPECT_EQ(gScoreFile.gameStateReadHook, &LoadGameState);
  EXPECT_EQ(gScoreFile.gameStateWriteHook, &SaveGameState);
  EXPECT_EQ(gGameRules.ditherEnabled, 1);
  EXPECT_EQ(gGameRules.videoModeChangeAllowed, 1);
  // The first number after start-up must equal the first one after seeding by hand with the same
  // 4242. That shows the seed was passed on and that start-up drew nothing from the registers
  // after seeding them.
  const int32_t drawn = LfsrBits15();
  SeedLfsrRandom(4242);
  EXPECT_EQ(LfsrBits15(), drawn);
  // There is no fixture here, so the hooks and flags are cleared by hand for the tests that
  // follow.
  ResetProgram();
}

}  // namespace
}  // namespace tc
