/*
 * Runs dialogs to their end on the headless backend, with a script in place of the user, and
 * checks what their procedures were told and what the host left behind. A test hands its script to
 * Use, opens a dialog by its DialogId and compares the result, the lines in gLog and the counters
 * in gDialogHost. gLog outlives a test, so a test that reads it clears it first. Nested dialogs
 * share one script: each answer goes to the dialog in front at that moment. The last two suites
 * need no script and check the centring arithmetic and the dialog templates.
 */
#include "game/ui/dialog_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/ui/dialog_fixture.h"

namespace tc {
namespace {

// What the recording procedures saw, in order.
std::vector<std::string> gLog;

// The options layout with a few controls set up: trackbar 1000 at 0..9, radio 600 chosen, box
// 60 disabled. Logs what it is told, with the state of the control at that moment (and for the
// radio buttons that of 600..602), and ends on OK or Cancel with that id.
intptr_t RecordingProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The control's id is in the low 16 bits of wParam; the mask drops whatever the upper bits
  // carry.
  const int id = static_cast<int>(wParam & 0xFFFF);
  switch (message) {
    case kDialogInit:
      SetTrackbarRange(d, 1000, 0, 9);
      CheckRadioButton(d, 600, 602, 600);
      EnableDlgItem(d, 60, 0);
      gLog.push_back("init");
      return 1;
    case kDialogScroll:
      gLog.push_back("scroll " + std::to_string(lParam) + ":" +
                     std::to_string(GetTrackbarPos(d, static_cast<int>(lParam))));
      return 1;
    case kDialogCommand: {
      std::string line = "cmd " + std::to_string(id);
      // A command of a control from 50 to 699 also logs that control's own state, and one from 500
      // to 602 adds the states of 600, 601 and 602. So "cmd 602:1001" is 1 for 602 itself, then 0,
      // 0, 1 for the group; "cmd 501:1001" after it shows that choosing 501 left 602 chosen.
      if (id >= 50 && id < 700) line += ":" + std::to_string(IsDlgButtonChecked(d, id));
      if (id >= 500 && id <= 602)
        for (int r = 600; r <= 602; ++r) line += std::to_string(IsDlgButtonChecked(d, r));
      gLog.push_back(line);
      // The dialog ends with the id itself, so the result tells OK (1) from Cancel (2).
      if (id == kIdOk || id == kIdCancel) EndDialog(d, id);
      return 1;
    }
  }
  return 0;
}

struct AnswerCase {
  const char* name;
  const char* script;
  intptr_t result;
  std::vector<std::string> log;  // after "init"
  int unanswered;
};

// Lets googletest print a case by its name instead of its bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ScriptedAnswer : public test::DialogTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(ScriptedAnswer, EndsTheDialogAsAUserWould) {
  const AnswerCase& c = GetParam();
  gLog.clear();
  Use(c.script);
  // The host reports a dialog it had to cancel on stderr; the capture lets the test look for the
  // dialog's name there and keeps the report out of the test output.
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunModalDialog(DialogId::Options, RecordingProc), c.result);
  const std::string err = testing::internal::GetCapturedStderr();
  std::vector<std::string> want{"init"};
  want.insert(want.end(), c.log.begin(), c.log.end());
  EXPECT_EQ(gLog, want);
  EXPECT_EQ(gDialogHost.unanswered, c.unanswered);
  // The report must come exactly when an answer was lacking: a scripted Cancel also ends with 2
  // but reports nothing.
  EXPECT_EQ(err.find("OPTIONS") != std::string::npos, c.unanswered > 0) << err;
  EXPECT_EQ(gDialogHost.depth, 0);
  EXPECT_EQ(gDialogHost.modalDialogOpen, 0);
}

// A case that fits the dialog leaves unanswered at 0. One that does not is counted once, reaches
// the procedure as an ordinary Cancel command, and its remaining answers are not used: in
// "NoSuchControl" the OK after the click on 999 never shows up in the log.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptedAnswer,
    testing::Values(
        AnswerCase{"Ok", "dialog ok", 1, {"cmd 1"}, 0},
        AnswerCase{"Cancel", "dialog cancel", 2, {"cmd 2"}, 0},
        AnswerCase{"No", "dialog no", 2, {"cmd 2"}, 0},
        AnswerCase{"EscapeKey", "key ESCAPE", 2, {"cmd 2"}, 0},
        AnswerCase{"ReturnPressesTheDefaultButton", "key RETURN", 1, {"cmd 1"}, 0},
        // A check box and a radio button show their new state when their command comes.
        AnswerCase{"CheckBoxToggles",
                   "dialog click 50\ndialog click 50\ndialog set 51 1\ndialog ok", 1,
                   {"cmd 50:1", "cmd 50:0", "cmd 51:1", "cmd 1"}, 0},
        AnswerCase{"RadioClearsItsGroupOnly", "dialog click 602\ndialog click 501\ndialog ok", 1,
                   {"cmd 602:1001", "cmd 501:1001", "cmd 1"}, 0},
        AnswerCase{"TrackbarKeptInItsRange", "dialog set 1000 12\ndialog set 1000 4\ndialog ok", 1,
                   {"scroll 1000:9", "scroll 1000:4", "cmd 1"}, 0},
        AnswerCase{"LaterAnswerIsWaitedFor", "wait 1000\ndialog ok", 1, {"cmd 1"}, 0},
        // Cancelled and reported: no answer at all, or one that does not fit the dialog.
        AnswerCase{"NoAnswer", "", 2, {"cmd 2"}, 1},
        AnswerCase{"AnswersRunOut", "dialog click 50", 2, {"cmd 50:1", "cmd 2"}, 1},
        AnswerCase{"NoSuchControl", "dialog click 999\ndialog ok", 2, {"cmd 2"}, 1},
        AnswerCase{"DisabledControl", "dialog click 60\ndialog ok", 2, {"cmd 2"}, 1},
        AnswerCase{"NoTextBox", "dialog type Ann\ndialog ok", 2, {"cmd 2"}, 1},
        AnswerCase{"TrackbarCannotBeClicked", "dialog click 1000\ndialog ok", 2, {"cmd 2"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

using DialogHost = test::DialogTest;

// Ends only by its OK; Cancel is ignored, as some procedures do.
intptr_t StubbornProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t) {
  // 7 is no button's id, so a result of 7 proves that the dialog ended through this line, while
  // kIdCancel proves that the host ended it.
  if (message == kDialogCommand && (wParam & 0xFFFF) == kIdOk) EndDialog(d, 7);
  return message == kDialogInit ? 1 : 0;
}

TEST_F(DialogHost, UnansweredDialogEndsEvenWhenItsProcedureIgnoresCancel) {
  Use("");
  testing::internal::CaptureStderr();
  // The procedure gets the Cancel and does not end the dialog, yet the call returns. Without the
  // host's own ending an unanswered script would hang here.
  EXPECT_EQ(RunModalDialog(DialogId::About, StubbornProc), kIdCancel);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("dialog ABOUT"), std::string::npos) << err;
  EXPECT_EQ(gDialogHost.unanswered, 1);
}

TEST_F(DialogHost, TimerRunsWhileTheScriptWaitsAndFramesDoNot) {
  plat::HeadlessPlatform& p = Use("wait 1000\ndialog ok");
  // Static, so that the lambda can count without a capture; set to 0 by hand because it keeps its
  // value if the test runs again in the same process.
  static int ticks;
  ticks = 0;
  gDialogHost.hooks.pump = [](uint32_t* next) {
    ++ticks;
    *next = 50;
    return true;
  };
  EXPECT_EQ(DialogBox(DialogId::NewGame, StubbornProc), 7);
  EXPECT_GE(p.NowUs(), 1000'000u);
  // The pump asks to be called again after 50 ms, and 1000 ms of waiting make 20 such ticks. The
  // margin of two allows for calls at either end of the wait.
  EXPECT_GE(ticks, 20);
  EXPECT_LE(ticks, 22) << "the wait moves on tick by tick, not event by event";
  EXPECT_TRUE(p.RecordsOf(plat::Record::Kind::Flip).empty());
}

TEST_F(DialogHost, QuittingProgramCancelsTheDialog) {
  Use("wait 500\ndialog ok");
  // A pump that returns false says the program is quitting. The dialog then ends as cancelled, but
  // it does not count as unanswered, although the script's OK was still to come.
  gDialogHost.hooks.pump = [](uint32_t*) { return false; };
  EXPECT_EQ(DialogBox(DialogId::NewGame, StubbornProc), kIdCancel);
  EXPECT_EQ(gDialogHost.unanswered, 0);
}

// Opens a confirmation over itself on command 51, and logs what the inner one ended with.
intptr_t OuterProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t) {
  const int id = static_cast<int>(wParam & 0xFFFF);
  if (message == kDialogInit) {
    CentreDialog(d);
    DialogRect r = DialogBounds(d);
    gLog.push_back("outer " + std::to_string(r.left) + "," + std::to_string(r.top));
    return 1;
  }
  if (message != kDialogCommand) return 0;
  if (id == 51) {
    // DialogBox returns only when the inner dialog has ended, so the line logged after it shows
    // the state in which the outer one goes on.
    intptr_t inner = DialogBox(DialogId::NewVideoMode, [](DialogHandle in, uint32_t m,
                                                          uintptr_t w, intptr_t) -> intptr_t {
      if (m == kDialogInit) {
        CentreDialog(in);
        DialogRect r = DialogBounds(in);
        gLog.push_back("inner " + std::to_string(r.left) + "," + std::to_string(r.top));
      }
      // Any command ends the inner dialog with its id, which is how a close request shows up as 2.
      if (m == kDialogCommand) EndDialog(in, static_cast<intptr_t>(w & 0xFFFF));
      return 1;
    });
    gLog.push_back("inner ended " + std::to_string(inner) +
                   (gDialogHost.closePending ? " close pending" : ""));
  }
  if (id == kIdOk || id == kIdCancel) EndDialog(d, id);
  return 1;
}

TEST_F(DialogHost, CloseCancelsTheFrontDialogAndComesBackAfterTheLast) {
  Use("dialog click 51\nwait 100\nclose\nwait 100\ndialog ok");
  gLog.clear();
  static int closes;
  closes = 0;
  gDialogHost.hooks.postClose = [] { ++closes; };
  // The close arrives while the confirmation is open: it cancels that one, stays pending while the
  // options remain, and goes out through postClose once they end by OK. The logged corners follow
  // from the sizes: (1024 - 421) / 2 = 301 and (768 - 255) / 2 = 256, then 301 + (421 - 274) / 2 =
  // 374 and 256 + (255 - 135) / 2 = 316.
  EXPECT_EQ(RunModalDialog(DialogId::Options, OuterProc), kIdOk);
  // 281 x 145 units are 421 x 235 pixels and the caption bar (20): centred on the screen; the
  // confirmation (274 x 115 + 20) centred on the options.
  EXPECT_EQ(gLog, (std::vector<std::string>{"outer 301,256", "inner 374,316",
                                            "inner ended 2 close pending"}));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(gDialogHost.closePending);
  EXPECT_EQ(gDialogHost.unanswered, 0);
}

// Takes the name box's focus and a name longer than the box's limit; logs what OK reads.
intptr_t NameProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == kDialogInit) {
    // The limit of 10 is set before the text of 25 characters, and the text still goes in whole:
    // the limit binds the user's typing, not SetDlgItemText.
    SetEditLimit(d, 43, 10);
    SetDlgItemText(d, 43, "Maximilian Alexander Long");
    FocusDlgItem(d, 43);
    return 1;
  }
  if (message == kDialogCommand && (wParam & 0xFFFF) == kIdOk) {
    // Room for 21 characters and the terminator, so the 25 set above are read back as "Maximilian
    // Alexander ", with the space at the end.
    char name[22];
    GetDlgItemText(d, 43, name, sizeof name);
    gLog.push_back(name);
    EndDialog(d, 0);
  }
  return 1;
}

TEST_F(DialogHost, EditBoxLimitHoldsWhatIsTypedNotWhatTheProgramSets) {
  for (const char* script : {"dialog ok", "dialog type Bartholomew Smith\ndialog ok"}) {
    SCOPED_TRACE(script);
    // Two runs in one test: the reset drops what the first dialog and its script left in the
    // program's globals. The typed name replaces the one set by the procedure, so "Bartholome"
    // stands alone.
    ResetProgram();
    Use(script);
    gLog.clear();
    EXPECT_EQ(RunModalDialog(DialogId::HighScores, NameProc), 0);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0], std::string(script) == "dialog ok" ? "Maximilian Alexander " : "Bartholome");
  }
}

TEST_F(DialogHost, OuterDialogHandsTheScreenOverOnce) {
  plat::HeadlessPlatform& p = Use("dialog click 51\ndialog ok\ndialog ok");
  // The window and a video mode come first, so that the program has a screen to hand over when the
  // dialog opens.
  ASSERT_TRUE(p.CreateWindow("t", 640, 480));
  ASSERT_TRUE(InitDirectDraw());
  ASSERT_TRUE(SetVideoMode(640, 480, 16));
  gLog.clear();
  EXPECT_EQ(RunModalDialog(DialogId::Options, OuterProc), kIdOk);
  // Two dialogs were open, one over the other, but the inner one finds the screen already handed
  // over: one begin, one end, and the nesting depth is back at 0.
  EXPECT_EQ(p.RecordsOf(plat::Record::Kind::HandOverBegin).size(), 1u);
  EXPECT_EQ(p.RecordsOf(plat::Record::Kind::HandOverEnd).size(), 1u);
  EXPECT_EQ(gVideo.gdiNestingDepth, 0);
}

TEST_F(DialogHost, CountedFrameNeverLowersTheMarkBelowZero) {
  // The first OK ends the first dialog below. The click on 51 opens the inner one of the second
  // part, and the last two answers end the inner and then the outer.
  Use("dialog ok\ndialog click 51\ndialog ok\ndialog ok");
  static int seen;
  // Counts up over one already open, and back down.
  gDialogHost.modalDialogOpen = 1;
  RunCountedModalDialog(DialogId::NewGame, [](DialogHandle d, uint32_t m, uintptr_t,
                                               intptr_t) -> intptr_t {
    if (m == kDialogInit) seen = gDialogHost.modalDialogOpen;
    if (m == kDialogCommand) EndDialog(d, 1);
    return 1;
  });
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(gDialogHost.modalDialogOpen, 1);
  // An outer frame opened inside it clears the mark at its end: the count stays at 0.
  gDialogHost.modalDialogOpen = 0;
  RunCountedModalDialog(DialogId::Options, [](DialogHandle d, uint32_t m, uintptr_t w,
                                               intptr_t) -> intptr_t {
    if (m == kDialogCommand && (w & 0xFFFF) == 51) RunModalDialog(DialogId::NewGame, StubbornProc);
    if (m == kDialogCommand && (w & 0xFFFF) == kIdOk) EndDialog(d, 1);
    return 1;
  });
  // The counted frame raised the mark to 1 and the inner frame cleared it to 0, so counting down
  // once more without a floor would leave -1.
  EXPECT_EQ(gDialogHost.modalDialogOpen, 0);
  EXPECT_EQ(gDialogHost.unanswered, 0);
}

// ref is the rectangle to centre on, the screen or a parent, and w and h are the size of the
// dialog. x and y count only when moved is true.
struct CentreCase {
  const char* name;
  DialogRect ref;
  int w, h;
  bool moved;
  int x, y;
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

class Centre : public testing::TestWithParam<CentreCase> {};

TEST_P(Centre, MovesOnlyWhenTheDialogFitsTheScreen) {
  const CentreCase& c = GetParam();
  // -99 is no position that a case expects, so finding it afterwards proves that a refused call
  // left both outputs alone.
  int x = -99, y = -99;
  EXPECT_EQ(CentredPosition(c.ref, c.w, c.h, 800, 600, &x, &y), c.moved);
  EXPECT_EQ(x, c.moved ? c.x : -99);
  EXPECT_EQ(y, c.moved ? c.y : -99);
}

// The refused cases work out like this: past the right edge, 600 + (400 - 100) / 2 = 750 and 750 +
// 100 exceeds 800; past the bottom, 575 + 50 exceeds 600; above the top, -100 + (200 - 50) / 2 =
// -25; left of the screen, -300 + 150 = -150. Two pixels too wide gives -2 / 2 = -1, which is
// already outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, Centre,
    testing::Values(
        CentreCase{"OverTheScreen", {0, 0, 800, 600}, 200, 100, true, 300, 250},
        CentreCase{"OddRoomIsHalvedDown", {0, 0, 800, 600}, 201, 101, true, 299, 249},
        CentreCase{"AsLargeAsTheScreen", {0, 0, 800, 600}, 800, 600, true, 0, 0},
        // The half of -1 is 0: one pixel too wide still passes the edge test.
        CentreCase{"OnePixelTooWide", {0, 0, 800, 600}, 801, 600, true, 0, 0},
        CentreCase{"TwoPixelsTooWide", {0, 0, 800, 600}, 802, 600, false, 0, 0},
        CentreCase{"OverAParent", {100, 50, 500, 350}, 100, 50, true, 250, 175},
        CentreCase{"ParentRightEdgeOnTheScreenEdge", {500, 0, 800, 200}, 100, 50, true, 600, 75},
        CentreCase{"PastTheRightEdge", {600, 0, 1000, 200}, 100, 50, false, 0, 0},
        CentreCase{"PastTheBottom", {0, 500, 400, 700}, 100, 50, false, 0, 0},
        CentreCase{"AboveTheTop", {0, -100, 400, 100}, 100, 50, false, 0, 0},
        CentreCase{"LeftOfTheScreen", {-300, 0, 100, 200}, 100, 50, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Every template can be opened whole: the host keeps all of its controls, each inside the
// dialog, the addressed ones under ids of their own, and the dialog fits the smallest display
// (640x480) with its caption bar.
TEST(Templates, EveryDialogOpensWholeOnTheSmallestDisplay) {
  // Relies on the ids running from 0 without gaps up to RestoreBindings; an id numbered after that
  // one is not checked until the bound is raised.
  for (int i = 0; i <= static_cast<int>(DialogId::RestoreBindings); ++i) {
    const DialogTemplate* t = FindDialogTemplate(static_cast<DialogId>(i));
    ASSERT_NE(t, nullptr) << "dialog " << i;
    SCOPED_TRACE(t->name);
    EXPECT_LE(t->count, kMaxDialogControls);
    // Dialog units become pixels by 6/4 across and 13/8 down, rounded down. The widest template
    // that passes is 427 units (640 pixels), the tallest 283 units (459 pixels and the caption bar
    // of 20).
    EXPECT_LE(t->w * 6 / 4, 640);
    EXPECT_LE(t->h * 13 / 8 + kDialogCaptionPx, 480);
    std::vector<int> ids;
    for (int k = 0; k < t->count; ++k) {
      const ControlTemplate& c = t->controls[k];
      EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.w <= t->w && c.y + c.h <= t->h)
          << "control " << c.id << " (" << (c.text != nullptr ? c.text : "") << ")";
      // Controls with a negative id are not addressed by it, so they may share one; the others
      // must differ, or a call by id could not tell them apart.
      if (c.id < 0) continue;
      EXPECT_EQ(std::count(ids.begin(), ids.end(), c.id), 0) << "id " << c.id << " twice";
      ids.push_back(c.id);
    }
  }
}

}  // namespace
}  // namespace tc
