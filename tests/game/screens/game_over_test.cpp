// The end of a game on a full high-score table: the banner and its sound, the pause, the
// high-score entry with its scripted answers, the saved file, and the report of a new first
// place as the score server would decode it. Headless, in a temporary folder.
#include "game/screens/game_over.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "audio/sound.h"
#include "core/crc32.h"
#include "core/format_constants.h"
#include "core/score_file.h"
#include "game/rules/game_state.h"
#include "game/rules/pieces.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/widgets.h"
#include "graphics/objects.h"
#include "graphics/text/text_layers.h"
#include "platform/headless/headless.h"
#include "tests/core/settings/score_report_decoder.h"
#include "tests/graphics/object_fixture.h"
#include "tests/support/current_temp_folder.h"

namespace tc {
namespace {

using plat::Record;

constexpr int32_t kBannerSoundBytes = 66150;  // 1.5 s: still sounding after the pause
constexpr int32_t kTrackBytes = 4410;
constexpr uint32_t kBootTickMs = 1000;          // the headless clock's tick count at 0

class GameOverTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    folder_.Enter("tc-game-over");
    StartEngine(1024, 768, 4);
    test::MakeSprite(kGameOverSprite, {{8, 8, 0, 0}}, [](int, int, int) { return uint8_t{7}; });
    ResetScoreFile();
    // The table of the timed game full: R0 1,000 down to R9 100.
    for (int i = 0; i < kScoreRows; ++i) {
      SetName(gScoreFile.currentPlayerName, ("R" + std::to_string(i)).c_str());
      InsertScore(0, 1000 - 100 * i);
    }
    SetName(gScoreFile.playerNames[0], "Ann");
    SetName(gScoreFile.currentPlayerName, "somebody else");
    uint32_t* settings = gScoreFile.settings;
    settings[kSettingDifficulty] = 2;
    settings[kSettingSoundOn] = settings[kSettingMusicOn] = 1;
    settings[kSettingSoundVolume] = settings[kSettingMusicVolume] = 0;
    GameState& g = gGameState;
    g.GameMode = kGameTimed;
    g.TurnState = kTurnIdle;
    g.LevelIndex = 41;
    gScreenFlags.introActive = 0;
    gScreenFlags.menuShown = 0;
    presentsAtUs().clear();
    gScreenFlow.presentFrame = [] { presentsAtUs().push_back(Platform().NowUs()); };
  }
  void TearDown() override {
    if (platform_ != nullptr) platform_->DestroyWindow();
    EngineTest::TearDown();
    platform_.reset();
    folder_.Leave();
  }

  // The headless backend with a window, the dialogs' answers in order, and the sound layer
  // playing the menu track.
  void Start(const std::vector<std::string>& answers) {
    plat::HeadlessConfig config;
    config.bootTickMs = kBootTickMs;
    for (const std::string& a : answers) {
      plat::ScriptEvent e;
      e.kind = plat::ScriptEvent::Kind::DialogAnswer;
      e.text = a;
      config.script.push_back(e);
    }
    platform_ = std::make_unique<plat::HeadlessPlatform>(config);
    plat::SetCurrent(platform_.get());
    ASSERT_TRUE(platform_->CreateWindow("game over", 1024, 768));
    ASSERT_EQ(SoundInit(), 1);
    ASSERT_EQ(CreateEmptySoundBuffer(kSoundGameOver, kBannerSoundBytes, 0, 0), 1);
    ASSERT_EQ(CreateEmptySoundBuffer(kMusicMenus, kTrackBytes, 0, 0), 1);
    PlaySoundAt(kMusicMenus, kDefaultSoundX, kDefaultSoundY, 0, 0, 1);
  }

  static plat::HeadlessPlatform& Platform() {
    return *static_cast<plat::HeadlessPlatform*>(plat::Current());
  }
  static std::vector<uint64_t>& presentsAtUs() {
    static std::vector<uint64_t> at;
    return at;
  }
  static void SetName(char* to, const char* name) {
    std::memset(to, 0, kNameSize);
    std::strncpy(to, name, kNameSize - 1);
  }
  static std::string Row(int table, int row) {
    const HighScoreEntry& e = gScoreFile.highScoreTables[table][row];
    return std::string(e.name) + " " + std::to_string(e.score);
  }
  static bool BannerShown() {
    const SpriteObject& o = gObjects.table[kGameOverObject];
    return o.sprite == &gSprites.table[kGameOverSprite] && o.layer == kGameOverLayer &&
           o.x == 0 && o.y == 0;
  }
  std::vector<std::string> AnswersLeft() {
    std::vector<std::string> left;
    std::string a;
    while (platform_->NextDialogAnswer(&a)) left.push_back(a);
    return left;
  }
  static bool ScoreFileSaved() {
    struct stat st;
    return stat("TUMBCROP.SCO", &st) == 0;
  }

  test::CurrentTempFolder folder_;
  std::unique_ptr<plat::HeadlessPlatform> platform_;
};

class NoRowTest : public GameOverTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(NoRowTest, ShowsTheBannerForASecondAndNoDialog) {
  gGameState.Score = GetParam();
  Start({"type Zoe"});
  ASSERT_EQ(CreateTextLayer(&gText.hintTextLayer), 1);
  ShowTextLayer(&gText.hintTextLayer);
  FinishGameScores();
  EXPECT_TRUE(BannerShown());
  EXPECT_LT(gObjects.table[gText.hintTextLayer.objectIndex].layer, 0) << "no tip over the end";
  EXPECT_TRUE(IsSoundPlaying(kSoundGameOver));
  EXPECT_FALSE(IsSoundPlaying(kMusicMenus));
  EXPECT_EQ(presentsAtUs(), std::vector<uint64_t>{0}) << "the banner is presented at once";
  EXPECT_EQ(platform_->NowUs(), 1'000'000u) << "then stands a second";
  EXPECT_EQ(gGameState.TurnState, kTurnGameOver);
  EXPECT_EQ(gScreenFlags.menuShown, 1);
  EXPECT_EQ(AnswersLeft(), std::vector<std::string>{"type Zoe"}) << "no dialog asked";
  EXPECT_EQ(Row(0, 9), "R9 100");
  EXPECT_FALSE(ScoreFileSaved());
}

INSTANTIATE_TEST_SUITE_P(Scores, NoRowTest, ::testing::Values(50, 100 /* the tenth row's */));

struct NameCase {
  const char* what;
  std::vector<std::string> answers;  // to the high-score dialog
  const char* name;                  // entered
};

class RowThreeTest : public GameOverTest, public ::testing::WithParamInterface<NameCase> {};

// Row 3 of a full table: the entry goes in with the name from the dialog, which becomes the
// default of the next entry, and the file is saved; only a first place is offered a report.
TEST_P(RowThreeTest, IsEnteredSavedAndNotReported) {
  const NameCase& c = GetParam();
  gGameState.Score = 750;
  std::vector<std::string> answers = c.answers;
  answers.push_back("yes");
  Start(answers);
  FinishGameScores();
  EXPECT_EQ(std::string(gScoreFile.currentPlayerName), c.name);
  EXPECT_EQ(std::string(gScoreFile.playerNames[0]), c.name);
  EXPECT_EQ(AnswersLeft(), std::vector<std::string>{"yes"}) << "no report offered";
  EXPECT_TRUE(platform_->RecordsOf(Record::Kind::OpenUrl).empty());
  ASSERT_TRUE(ScoreFileSaved());

  ResetProgram();  // a new start reads what was saved
  ASSERT_EQ(LoadScoreFile(), 1);
  EXPECT_EQ(Row(0, 2), "R2 800");
  EXPECT_EQ(Row(0, 3), std::string(c.name) + " 750");
  EXPECT_EQ(Row(0, 4), "R3 700");
  EXPECT_EQ(Row(0, 9), "R8 200") << "the old tenth row dropped out";
  EXPECT_EQ(std::string(gScoreFile.playerNames[0]), c.name);
}

INSTANTIATE_TEST_SUITE_P(Answers, RowThreeTest,
                         ::testing::Values(NameCase{"Typed", {"type Zoe", "ok"}, "Zoe"},
                                           NameCase{"Default", {"ok"}, "Ann"},
                                           NameCase{"Escape", {"type Zoe", "cancel"}, "Ann"}),
                         [](const ::testing::TestParamInfo<NameCase>& i) {
                           return std::string(i.param.what);
                         });

struct ReportCase {
  const char* what;
  int32_t gameMode;
  uint32_t tableId;
};

class ReportTest : public GameOverTest, public ::testing::WithParamInterface<ReportCase> {};

// A new first place reported: the window is minimised, and half a second later the browser gets
// the address with 208 letters that decode to the record of this game.
TEST_P(ReportTest, OpensTheAddressOfTheGamesRecord) {
  const ReportCase& c = GetParam();
  GameState& g = gGameState;
  g.GameMode = c.gameMode;
  g.Score = 5000;
  SetName(gScoreFile.playerNames[0], "Maximilianus Rex");  // longer than the record's 11
  Start({"ok", "yes"});
  FinishGameScores();
  EXPECT_EQ(Row(c.gameMode, 0), "Maximilianus Rex 5000");
  EXPECT_TRUE(ScoreFileSaved());

  const std::vector<Record> opened = platform_->RecordsOf(Record::Kind::OpenUrl);
  const std::vector<Record> minimised = platform_->RecordsOf(Record::Kind::Minimize);
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(minimised.size(), 1u);
  EXPECT_EQ(minimised[0].atUs, 1'000'000u) << "after the banner's second";
  EXPECT_EQ(opened[0].atUs, minimised[0].atUs + 500'000);
  EXPECT_EQ(platform_->NowUs(), opened[0].atUs + 500'000);

  const std::string address = opened[0].text;
  const std::string base = formats::kReportAddress;
  ASSERT_EQ(address.substr(0, base.size()), base);
  EXPECT_EQ(base.substr(base.size() - 13), "hisco.php?sc=");
  EXPECT_EQ(base.substr(0, 8), "https://");
  const std::string letters = address.substr(base.size());
  EXPECT_EQ(letters.size(), 208u);
  test::ReportRecord r;
  ASSERT_TRUE(test::DecodeReport(letters.c_str(), &r)) << letters;
  const auto word = [&r](int at) {
    uint32_t v;
    std::memcpy(&v, r.data() + at, 4);
    return v;
  };
  const auto bytes = [&r](int from, int to) {
    return std::string(reinterpret_cast<const char*>(r.data()) + from, to - from);
  };
  EXPECT_EQ(word(0), c.tableId);
  EXPECT_EQ(word(4), 100u);
  std::string sender(52, '\0');
  sender.replace(0, std::strlen(formats::kReportSenderText), formats::kReportSenderText);
  EXPECT_EQ(bytes(8, 60), sender);
  EXPECT_EQ(word(60), formats::kReportSenderNumber);
  EXPECT_EQ(bytes(64, 76), std::string("Maximilianu\0", 12)) << "11 characters, NUL at 75";
  EXPECT_EQ(word(76), 5000u);
  EXPECT_EQ(word(80), 42u) << "the level reached";
  EXPECT_EQ(word(84), 0u);
  EXPECT_EQ(word(88), 2u) << "the difficulty";
  EXPECT_EQ(word(92), 0u);
  EXPECT_EQ(word(96), Crc32(r.data(), 96, 0));
  const uint32_t tickWhenBuilt = kBootTickMs + static_cast<uint32_t>(minimised[0].atUs / 1000);
  EXPECT_EQ(word(100) ^ formats::kReportSeedKey, tickWhenBuilt) << "the seed is the clock's";
}

INSTANTIATE_TEST_SUITE_P(Modes, ReportTest,
                         ::testing::Values(ReportCase{"TimedFullTable", kGameTimed, 500},
                                           ReportCase{"UntimedEmptyTable", kGameNotChosen, 501}),
                         [](const ::testing::TestParamInfo<ReportCase>& i) {
                           return std::string(i.param.what);
                         });

TEST_F(GameOverTest, AFirstPlaceNotReportedOpensNothing) {
  gGameState.Score = 5000;
  Start({"ok", "no"});
  FinishGameScores();
  EXPECT_EQ(Row(0, 0), "Ann 5000");
  EXPECT_TRUE(ScoreFileSaved());
  EXPECT_TRUE(AnswersLeft().empty()) << "both dialogs answered";
  EXPECT_TRUE(platform_->RecordsOf(Record::Kind::OpenUrl).empty());
  EXPECT_TRUE(platform_->RecordsOf(Record::Kind::Minimize).empty());
  EXPECT_EQ(platform_->NowUs(), 1'000'000u);
}

// Winning the last level ends the game without the banner and its sound, but the scores are
// taken as after any other game.
TEST_F(GameOverTest, TheCompletedGameHasNoBannerButItsScoreIsEntered) {
  GameState& g = gGameState;
  g.LevelIndex = 117;
  g.Score = 950;
  Start({"type Zoe", "ok", "yes"});
  FinishGameScores();
  EXPECT_FALSE(BannerShown());
  EXPECT_FALSE(IsSoundPlaying(kSoundGameOver));
  EXPECT_FALSE(IsSoundPlaying(kMusicMenus)) << "the menu track stops in any case";
  EXPECT_EQ(g.TurnState, kTurnGameOver);
  EXPECT_EQ(gScreenFlags.menuShown, 1);
  EXPECT_EQ(Row(0, 1), "Zoe 950");
  EXPECT_TRUE(ScoreFileSaved());
  EXPECT_EQ(AnswersLeft(), std::vector<std::string>{"yes"});
}

// The score button shows the table alone: it has no name box, takes one answer and changes
// nothing.
TEST_F(GameOverTest, TheTopScoresShowTheTableWithoutANewEntry) {
  Start({"ok", "yes"});
  ShowTopScores();
  EXPECT_EQ(std::string(gScoreFile.currentPlayerName), "somebody else");
  EXPECT_EQ(Row(0, 0), "R0 1000");
  EXPECT_EQ(AnswersLeft(), std::vector<std::string>{"yes"});
  EXPECT_FALSE(ScoreFileSaved());
}

}  // namespace
}  // namespace tc
