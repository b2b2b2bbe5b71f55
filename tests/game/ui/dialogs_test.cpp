/*
 * Drives the game's own dialogs by script and checks what they leave in gScoreFile, gDialogs and
 * the save log. A test writes the settings or the score tables first, because the dialogs fill
 * their controls from them on opening, then runs the script and reads the globals back. Use has to
 * put the backend in place before a dialog opens, and a test that goes on with another script
 * calls ResetProgram before it. The logging procedures call the real dialog procedure first and
 * then record what the controls show, so their lines give the state after the message was handled.
 */
#include "game/ui/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/score_file.h"
#include "game/rules/game_rules.h"
#include "resources/strings.h"
#include "tests/game/ui/dialog_fixture.h"

namespace tc::ui {
namespace {

using Strings = std::vector<std::string>;

// Settings words 0..6: resolution, depth, music on, sound on, sound level, music level, tips.
struct Words {
  uint32_t w[7];
  // Compares all seven words, so a case also fails when a setting changes that it did not touch.
  bool operator==(const Words&) const = default;
};

Words Read() {
  Words out{};
  for (int i = 0; i < 7; ++i) out.w[i] = gScoreFile.settings[i];
  return out;
}

void Write(const Words& words) {
  for (int i = 0; i < 7; ++i) gScoreFile.settings[i] = words.w[i];
}

void PrintTo(const Words& words, std::ostream* os) {
  for (uint32_t v : words.w) *os << v << ' ';
}

struct OptionsCase {
  const char* name;
  const char* script;
  // The settings put in place before the dialog opens, and those expected once it has closed.
  Words before, after;
  bool saved, restart;
  Strings answered;
  // Stands last with a default, so that a case names it only to switch mode changes off.
  int videoModeChangeEnabled = 1;
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class Options : public test::DialogTest, public testing::WithParamInterface<OptionsCase> {};

TEST_P(Options, OkCancelAndTheVideoModeChange) {
  const OptionsCase& c = GetParam();
  Use(c.script);
  Write(c.before);
  gGameRules.videoModeChangeAllowed = c.videoModeChangeEnabled;
  // The argument 1 lets the dialog offer video changes; videoModeChangeAllowed, set just above, is
  // a separate switch that can still make OK ignore the radio buttons.
  ShowOptionsDialog(1);
  EXPECT_EQ(Read(), c.after);
  // Each OK of the options saves once, even when nothing changed or the new mode was turned down;
  // Cancel does not save.
  EXPECT_EQ(ScoreFileSaveLog().count, c.saved ? 1 : 0);
  EXPECT_EQ(gDialogs.restartOnExit, c.restart ? 1 : 0);
  EXPECT_EQ(Answered(), c.answered);
  EXPECT_EQ(gDialogHost.unanswered, 0);
  EXPECT_EQ(gDialogHost.modalDialogOpen, 0);
  // The handles must be back at 0 once the dialogs have closed, whichever way they ended.
  EXPECT_EQ(gDialogs.optionsDialog, 0);
  EXPECT_EQ(gDialogs.newVideoModeDialog, 0);
}

// 1024 x 768 (word 2, radio button 502) in 32 bits (word 4, button 602), music and sound on, sound
// level 3, music level 5, tips on. A click on 502 or 602 is therefore no change.
constexpr Words kStart{{2, 4, 1, 1, 3, 5, 1}};

// In the cases box 50 is the music and box 60 the tips; trackbar 1000 is the music level and 1001
// the sound level, so setting 1000 to 0 and 1001 to 9 stores 9, 0 in words 4 and 5. Levels above 9
// become 9, taken as unsigned: read as signed, 0xFFFFFFFF would be -1 and end up at the other end.
// A second answer is scripted only where the mode on offer differs from the stored one.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Options,
    testing::Values(
        OptionsCase{"OkWithoutAChangeSavesAndAsksNothing", "dialog ok", kStart, kStart, true,
                    false, {"OPTIONS: ok"}},
        OptionsCase{"BoxesAndVolumesOnOk",
                    "dialog click 50\ndialog click 60\ndialog set 1000 0\ndialog set 1001 9\n"
                    "dialog ok",
                    kStart, {{2, 4, 0, 1, 9, 0, 0}}, true, false,
                    {"OPTIONS: click 50", "OPTIONS: click 60", "OPTIONS: set 1000 0",
                     "OPTIONS: set 1001 9", "OPTIONS: ok"}},
        OptionsCase{"StoredTenShowsAndSavesAsNine", "dialog ok", {{2, 4, 1, 1, 10, 10, 1}},
                    {{2, 4, 1, 1, 9, 9, 1}}, true, false, {"OPTIONS: ok"}},
        OptionsCase{"HugeStoredLevelIsTheLastNotTheFirst", "dialog ok",
                    {{2, 4, 1, 1, 0xFFFFFFFFu, 0x80000000u, 1}}, {{2, 4, 1, 1, 9, 9, 1}}, true,
                    false, {"OPTIONS: ok"}},
        // A volume takes effect when the trackbar moves and stays after Cancel; the boxes do not.
        OptionsCase{"VolumeMoveSurvivesCancel",
                    "dialog set 1000 2\ndialog click 51\ndialog cancel", kStart,
                    {{2, 4, 1, 1, 3, 2, 1}}, false, false,
                    {"OPTIONS: set 1000 2", "OPTIONS: click 51", "OPTIONS: cancel"}},
        OptionsCase{"NewResolutionConfirmedRestarts", "dialog click 500\ndialog ok\ndialog ok",
                    kStart, {{0, 4, 1, 1, 3, 5, 1}}, true, true,
                    {"OPTIONS: click 500", "OPTIONS: ok", "NEWVIDEOMODE: ok"}},
        OptionsCase{"NewResolutionCancelledKeepsTheModeButSavesTheRest",
                    "dialog click 500\ndialog click 50\ndialog ok\ndialog cancel", kStart,
                    {{2, 4, 0, 1, 3, 5, 1}}, true, false,
                    {"OPTIONS: click 500", "OPTIONS: click 50", "OPTIONS: ok",
                     "NEWVIDEOMODE: cancel"}},
        // High colour keeps a high-colour depth, else takes 16 bits; true colour takes 32.
        OptionsCase{"HighColourTakesSixteenBits", "dialog click 601\ndialog ok\ndialog ok",
                    kStart, {{2, 2, 1, 1, 3, 5, 1}}, true, true,
                    {"OPTIONS: click 601", "OPTIONS: ok", "NEWVIDEOMODE: ok"}},
        // OK asks each checked class for its depth: 15 bits stored, high colour offers 16.
        OptionsCase{"FifteenBitsAreOfferedSixteenOnOk", "dialog ok\ndialog cancel",
                    {{2, 1, 1, 1, 3, 5, 1}}, {{2, 1, 1, 1, 3, 5, 1}}, true, false,
                    {"OPTIONS: ok", "NEWVIDEOMODE: cancel"}},
        OptionsCase{"ChoiceTakenBackAsksNothing",
                    "dialog click 600\ndialog click 602\ndialog ok", kStart, kStart, true, false,
                    {"OPTIONS: click 600", "OPTIONS: click 602", "OPTIONS: ok"}},
        OptionsCase{"RadiosIgnoredWhileModeChangesAreOff", "dialog click 500\ndialog ok", kStart,
                    kStart, true, false, {"OPTIONS: click 500", "OPTIONS: ok"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

using OptionsDialog = test::DialogTest;

// Logs which video radio buttons are enabled and checked once the options are filled.
Strings gRadios;
intptr_t RadioLoggingProc(DialogHandle d, uint32_t m, uintptr_t w, intptr_t l) {
  intptr_t r = OptionsDialogProc(d, m, w, l);
  // OK is left out because the dialog is ending by then; the first fill and each other command add
  // a line.
  if (m == kDialogInit || (m == kDialogCommand && (w & 0xFFFF) != kIdOk)) {
    std::string line;
    // Two marks for each button, in the order 500 to 502 and then 600 to 602: "e" or "-" for
    // enabled, "x" or "." for checked. "ex " is a button that is enabled and chosen.
    for (int id : {500, 501, 502, 600, 601, 602})
      line += std::string(IsDlgItemEnabled(d, id) ? "e" : "-") +
              (IsDlgButtonChecked(d, id) ? "x " : ". ");
    gRadios.push_back(line);
  }
  return r;
}

TEST_F(OptionsDialog, RadiosShowOnlyTheModesOnOffer) {
  using plat::DisplayMode;
  // 1024x768 in 32 bits and 800x600 in 16 bits (5-6-5) and 8 bits; nothing at 640x480.
  Use("dialog click 501\ndialog ok",
      {DisplayMode{1024, 768, 32, 0xFF0000, 0xFF00, 0xFF},
       DisplayMode{800, 600, 16, 0xF800, 0x7E0, 0x1F}, DisplayMode{800, 600, 8, 0, 0, 0}});
  Write({{2, 4, 1, 1, 3, 5, 1}});
  gRadios.clear();
  // Set by hand because the dialog is opened directly with the logging procedure, not through
  // ShowOptionsDialog, which takes this as its argument.
  gDialogs.videoChangeAllowed = 1;
  RunModalDialog(DialogId::Options, RadioLoggingProc);
  // The first line is the fill with 1024 x 768 in 32 bits; the second follows the click on 501. 32
  // bits is not offered at 800 x 600, so 602 goes dark and the choice moves to 600, the 8-bit
  // mode.
  EXPECT_EQ(gRadios, (Strings{"-. e. ex -. -. ex ",     // true colour at 1024 only
                              "-. ex e. ex e. -. "}));  // 800: 32 bits steps to an offered depth
}

TEST_F(OptionsDialog, RadiosStayDisabledWhenVideoChangesAreNotAllowed) {
  Use("dialog click 500\ndialog ok");
  Write(kStart);
  // The refused click is reported on stderr; the captured text is dropped, since the count below
  // is what is tested.
  testing::internal::CaptureStderr();
  ShowOptionsDialog(0);
  testing::internal::GetCapturedStderr();
  // The click on the disabled button does not fit the dialog, so the host cancels it there. The OK
  // in the script is not reached and the settings stay as they were.
  EXPECT_EQ(gDialogHost.unanswered, 1) << "a disabled radio button cannot be clicked";
  EXPECT_EQ(Read(), kStart);
}

// --- the small boxes ----------------------------------------------------------------------

struct BoxCase {
  const char* name;
  // A plain function pointer: the lambdas in the list capture nothing and so convert to it. They
  // must return exactly intptr_t for that, hence the intptr_t{...} around calls that return
  // another type.
  intptr_t (*show)();
  const char* script;
  intptr_t result;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class SmallBox : public test::DialogTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(SmallBox, EndsWithTheButtonsId) {
  const BoxCase& c = GetParam();
  Use(c.script);
  EXPECT_EQ(c.show(), c.result);
  EXPECT_EQ(gDialogHost.unanswered, 0);
  EXPECT_EQ(gDialogHost.modalDialogOpen, 0);
  EXPECT_EQ(gDialogs.yesNoDialog, 0);
  EXPECT_EQ(gDialogs.aboutDialog, 0);
}

// Yes and OK end with 1, No and Escape with 2, and Return presses the default button, which gives
// 1 for the score question.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SmallBox,
    testing::Values(
        BoxCase{"NewGameOk", [] { return intptr_t{ConfirmNewGame()}; }, "dialog ok", 1},
        BoxCase{"NewGameEscape", [] { return intptr_t{ConfirmNewGame()}; }, "key ESCAPE", 2},
        BoxCase{"SendScoreYes", [] { return intptr_t{ShowSendScore()}; }, "dialog yes", 1},
        BoxCase{"SendScoreNo", [] { return intptr_t{ShowSendScore()}; }, "dialog no", 2},
        BoxCase{"SendScoreReturn", [] { return intptr_t{ShowSendScore()}; }, "key RETURN", 1},
        BoxCase{"CountedSendScore", [] { return intptr_t{ShowSendScore2()}; }, "dialog no", 2},
        BoxCase{"AboutOk", [] { return ShowAbout(); }, "dialog ok", 1},
        BoxCase{"AboutEscape", [] { return ShowAbout(); }, "key ESCAPE", 2}),
    [](const auto& info) { return std::string(info.param.name); });

using Boxes = test::DialogTest;

TEST_F(Boxes, AboutOpensTheHomePageFromItsLink) {
  plat::HeadlessPlatform& p = Use("dialog click 210\ndialog ok");
  // The link minimises the game, and that needs a window to act on.
  ASSERT_TRUE(p.CreateWindow("about", 1024, 768));
  EXPECT_EQ(ShowAbout(), 1);
  auto urls = p.RecordsOf(plat::Record::Kind::OpenUrl);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].text, kHomePageAddress);
  // The game steps aside first; the browser is asked half a second later.
  auto minimised = p.RecordsOf(plat::Record::Kind::Minimize);
  ASSERT_EQ(minimised.size(), 1u);
  // The backend's clock is simulated, so the half second can be checked to the microsecond and
  // costs no real waiting.
  EXPECT_EQ(urls[0].atUs, minimised[0].atUs + 500'000);
}

TEST_F(Boxes, QuickTipShowsOnlyWhileTipsAreOnAndTurnsThemOff) {
  Use("dialog click 60\ndialog ok");
  // The refused calls come first on purpose: they must not open a dialog, or they would use up the
  // script's answers, which the third call needs.
  gScoreFile.settings[kSettingQuickTips] = 0;
  EXPECT_EQ(ShowQuickTip(kStringVersion), 0) << "tips are off";
  gScoreFile.settings[kSettingQuickTips] = 1;
  EXPECT_EQ(ShowQuickTip(99999), 0) << "no such text";
  // An unknown text leaves the buffer empty, not holding some earlier tip.
  EXPECT_STREQ(gDialogs.quickTipText, "");
  EXPECT_TRUE(Answered().empty());
  EXPECT_EQ(ShowQuickTip(kStringVersion), 1);
  EXPECT_STREQ(gDialogs.quickTipText, LoadResourceString(kStringVersion));
  // The click on box 60 turned the tips off, and ending the dialog stored that and saved once. A
  // further call would return 0, as the first one did.
  EXPECT_EQ(gScoreFile.settings[kSettingQuickTips], 0u);
  EXPECT_EQ(ScoreFileSaveLog().count, 1);
}

// --- the high-score table -------------------------------------------------------------------

// Logs every row of a table as shown ("name|score", the name box in brackets), and whether its
// Reset is enabled; the second table's ids are 1000 further on.
Strings gRows;
// Row i has its name at base + 30 + i, its name box at base + 40 + i and its score at base + 50 +
// i. The box is visible only in the row being entered, so its visibility picks the control to read
// and sets the brackets: "[Ann]|5,000".
void LogRows(DialogHandle d, int base) {
  for (int i = 0; i < 10; ++i) {
    char name[64], score[64];
    const bool edit = IsDlgItemVisible(d, base + 40 + i);
    GetDlgItemText(d, base + (edit ? 40 : 30) + i, name, sizeof name);
    GetDlgItemText(d, base + 50 + i, score, sizeof score);
    gRows.push_back(std::string(edit ? "[" : "") + name + (edit ? "]" : "") + "|" + score);
  }
  gRows.push_back(IsDlgItemEnabled(d, base + 10) ? "reset" : "no reset");
}

intptr_t RowLoggingProc(DialogHandle d, uint32_t m, uintptr_t w, intptr_t l) {
  intptr_t r = HighScoreDialogProc(d, m, w, l);
  // Filled on opening and again after a click of Reset, once the question it asks has been
  // answered. Each time adds 11 lines, ten rows and the state of Reset.
  if (m == kDialogInit || (m == kDialogCommand && (w & 0xFFFF) == 10)) LogRows(d, 0);
  return r;
}

// The same for both tables, after the titles of their frames.
intptr_t TwoTablesLoggingProc(DialogHandle d, uint32_t m, uintptr_t w, intptr_t l) {
  intptr_t r = HighScoreDialog2Proc(d, m, w, l);
  const int id = static_cast<int>(w & 0xFFFF);
  if (m == kDialogInit || (m == kDialogCommand && (id == 10 || id == 1010))) {
    // Both tables are logged after a click on either Reset, so a clear that reached the wrong
    // table would show.
    for (int base : {0, 1000}) {
      char title[32];
      GetDlgItemText(d, base + 100, title, sizeof title);
      gRows.push_back(title);
      LogRows(d, base);
    }
  }
  return r;
}

class HighScores : public test::DialogTest {
 protected:
  // Puts N0 to N9 into the first table with 90000 down to 0 in steps of 10000, and Ann as the
  // current player. The name field is zeroed first, so nothing of a longer name stays behind the
  // terminator.
  void FillTable() {
    for (int i = 0; i < 10; ++i) {
      HighScoreEntry& e = gScoreFile.highScoreTables[0][i];
      std::memset(e.name, 0, sizeof e.name);
      std::strcpy(e.name, ("N" + std::to_string(i)).c_str());
      e.score = 90000 - 10000 * i;
    }
    std::strcpy(gScoreFile.currentPlayerName, "Ann");
  }
  // Opens the table with the logging procedure, setting by hand the row and score it reads from
  // gDialogs. A row of -1 means that no new score is entered.
  void Run(int row, int32_t score) {
    gRows.clear();
    gDialogs.newScoreRow = row;
    gDialogs.newScoreValue = score;
    RunModalDialog(DialogId::HighScores, RowLoggingProc);
  }
};

TEST_F(HighScores, NewRowTakesTheNameAndPushesTheRestDown) {
  Use("dialog ok");
  FillTable();
  Run(3, 5000);
  // The row is taken as given and not worked out from the score: 5,000 stands in row 3 above
  // 60,000. The old rows from 3 on move down one and N9 drops out.
  EXPECT_EQ(gRows, (Strings{"N0|90,000", "N1|80,000", "N2|70,000", "[Ann]|5,000", "N3|60,000",
                            "N4|50,000", "N5|40,000", "N6|30,000", "N7|20,000", "N8|10,000",
                            "no reset"}));
  EXPECT_STREQ(gScoreFile.currentPlayerName, "Ann");
  EXPECT_EQ(ScoreFileSaveLog().count, 0) << "the table itself is the caller's to change";
}

TEST_F(HighScores, NameEntry) {
  struct Case {
    const char* script;
    const char* current;
    const char* after;
  };
  // The typed name is cut by the box: "Alexandrina Q" keeps its first 10 characters. "Bartholomew
  // Christopher Long" is set by the program, so the limit does not touch it, and reading it back
  // stops after 21.
  const Case cases[] = {
      {"dialog type Alexandrina Q\ndialog ok", "Ann", "Alexandrin"},  // the box holds 10
      {"dialog type Zed\ndialog cancel", "Ann", "Ann"},               // Escape keeps the name
      {"key ESCAPE", "Ann", "Ann"},
      // A longer name given to the box shows whole and is read back up to 21 characters.
      {"dialog ok", "Bartholomew Christopher Long", "Bartholomew Christoph"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Clears the name, the counters and the remaining script of the case before, so the table is
    // filled anew after it.
    ResetProgram();
    Use(c.script);
    FillTable();
    std::strcpy(gScoreFile.currentPlayerName, c.current);
    Run(0, 100);
    EXPECT_STREQ(gScoreFile.currentPlayerName, c.after);
    EXPECT_EQ(gDialogHost.unanswered, 0);
  }
}

TEST_F(HighScores, ResetAsksClearsAndSaves) {
  // Five answers for two kinds of dialog: each click on 10 opens the question, which takes the
  // next answer, and the last OK closes the table itself.
  Use("dialog click 10\ndialog cancel\ndialog click 10\ndialog ok\ndialog ok");
  FillTable();
  Run(-1, 0);
  EXPECT_EQ(Answered(), (Strings{"TOPDIALOG: click 10", "RESETSCORE: cancel",
                                 "TOPDIALOG: click 10", "RESETSCORE: ok", "TOPDIALOG: ok"}));
  // Three fills of 11 lines: 0 to 10 on opening, 11 to 21 after the cancelled Reset, and 22 to 32
  // after the confirmed one, where names and scores are empty.
  ASSERT_EQ(gRows.size(), 33u) << "filled at the start and after each click of Reset";
  EXPECT_EQ(gRows[0], "N0|90,000");
  EXPECT_EQ(gRows[10], "reset");
  EXPECT_EQ(gRows[11], "N0|90,000") << "Cancel changes nothing";
  for (int i = 22; i < 32; ++i) EXPECT_EQ(gRows[i], "|") << "row " << i - 22;
  EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, 0);
  // Saved once, by the confirmed Reset; neither the cancelled one nor closing the table adds a
  // save.
  EXPECT_EQ(ScoreFileSaveLog().count, 1);
}

TEST_F(HighScores, ResetIsRefusedWhileANewRowIsOpen) {
  Use("dialog click 10\ndialog ok");
  FillTable();
  testing::internal::CaptureStderr();
  Run(3, 5000);
  testing::internal::GetCapturedStderr();
  // Reset is disabled while a new row is open, so the click does not fit and the host cancels the
  // dialog; the stored scores stay.
  EXPECT_EQ(gDialogHost.unanswered, 1);
  EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, 90000);
}

TEST_F(HighScores, RowPastTheTableShowsNothingAndStoredNamesNeedNoEnd) {
  Use("dialog ok");
  FillTable();
  // The rows are 0 to 9, so 10 lies just past the end. No dialog opens, and the script's OK is
  // still there for Run below.
  ShowHighScores(10, 5000);
  EXPECT_TRUE(Answered().empty());
  // Names stored without their end show their 40 characters and no more.
  std::memset(gScoreFile.highScoreTables[0][0].name, 'x', kNameSize);
  // Fills the field to its last byte with no terminator, so reading this name on opening has to
  // stop at kNameSize.
  std::memset(gScoreFile.currentPlayerName, 'y', kNameSize);
  Run(-1, 0);
  EXPECT_EQ(gRows[0], std::string(kNameSize, 'x') + "|90,000");
}

// Two tables side by side: the new row lies in the table it was given, the other shows whole,
// and each Reset clears its own table only.
TEST_F(HighScores, TwoTablesShowSideBySide) {
  Use("dialog type Zed\ndialog ok");
  FillTable();
  // The second table gets 1000 down to 100 in steps of 100, and names with C, so a row shown in
  // the wrong table is seen at once.
  for (int i = 0; i < 10; ++i) {
    HighScoreEntry& e = gScoreFile.highScoreTables[1][i];
    std::strcpy(e.name, ("C" + std::to_string(i)).c_str());
    e.score = 1000 - 100 * i;
  }
  gRows.clear();
  // The new row goes to the second table: 150 is put in row 8, C8 moves down and C9 drops out,
  // while the first table shows all its rows.
  gDialogs.newScoreTable = 1;
  gDialogs.newScoreRow = 8;
  gDialogs.newScoreValue = 150;
  RunModalDialog(DialogId::HighScores2, TwoTablesLoggingProc);
  // Twelve lines for each table: the title, ten rows and the state of Reset. They are logged once,
  // on opening, so the row still shows "[Ann]" although "Zed" is typed later.
  ASSERT_EQ(gRows.size(), 24u);
  EXPECT_EQ(Strings(gRows.begin(), gRows.begin() + 3),
            (Strings{"Arcade", "N0|90,000", "N1|80,000"}));
  // A new row in one table holds back the Reset of both.
  EXPECT_EQ(gRows[11], "no reset");
  EXPECT_EQ(Strings(gRows.begin() + 12, gRows.end()),
            (Strings{"Classic", "C0|1,000", "C1|900", "C2|800", "C3|700", "C4|600", "C5|500",
                     "C6|400", "C7|300", "[Ann]|150", "C8|200", "no reset"}));
  EXPECT_STREQ(gScoreFile.currentPlayerName, "Zed");

  // Without a new row both Resets work; the second clears the second table and saves.
  ResetProgram();
  // 1010 is the Reset of the second table, 1000 above that of the first. The first OK answers its
  // question and the second closes the tables.
  Use("dialog click 1010\ndialog ok\ndialog ok");
  FillTable();
  // One score that is not 0 is enough to show the clear; the first table, filled above, must keep
  // its 90000.
  gScoreFile.highScoreTables[1][0].score = 777;
  gRows.clear();
  ShowHighScores2(0, -1, 0);
  EXPECT_EQ(gDialogs.highScoreDialog, 0);
  EXPECT_EQ(gScoreFile.highScoreTables[1][0].score, 0);
  EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, 90000);
  EXPECT_EQ(ScoreFileSaveLog().count, 1);
  EXPECT_EQ(gDialogHost.unanswered, 0);

  // Neither table, or a row past the end: no dialog.
  ResetProgram();
  // The three calls fail one at a time on the table past the last, the row past the end and the
  // table below 0. With no dialog opened, the OK stays unused.
  Use("dialog ok");
  ShowHighScores2(2, 0, 100);
  ShowHighScores2(0, 10, 100);
  ShowHighScores2(-1, 0, 100);
  EXPECT_TRUE(Answered().empty());
}

}  // namespace
}  // namespace tc::ui
