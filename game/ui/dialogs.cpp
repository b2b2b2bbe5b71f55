/*
 * Holds the procedures of the game's dialogs and the functions that open them. An opening function
 * puts its arguments into gDialogs before the run, because the procedure has no other way to
 * receive them; the procedure fills the controls from there and from gScoreFile, then answers
 * commands until it calls EndDialog. Outer dialogs run through Show or the counted frame, while
 * confirmations opened over another dialog call DialogBox directly, inside the frame already held.
 * Each dialog also keeps its handle in a slot of gDialogs, 0 when closed, and FirstOpenDialog
 * searches those slots.
 */
#include "game/ui/dialogs.h"

#include <algorithm>
#include <cstring>

#include "audio/sound.h"
#include "core/number_text.h"
#include "core/score_file.h"
#include "game/rules/game_host.h"
#include "game/rules/game_rules.h"
#include "graphics/video/video.h"
#include "platform/platform.h"
#include "resources/strings.h"

namespace tc::ui {

DialogsState gDialogs;

namespace {

// Ids are unique only within one dialog, so values repeat here (50 is the sound-free music box in
// one and the first score in another). Resolutions take 500 to 502 and depth classes 600 to 602.
// In the score tables an id is 1000 * table + base + row: the name edit of table 1, row 3 is 1043.
enum : int {
  kMusicBox = 50, kSoundBox = 51, kTipsBox = 60, kMusicTrack = 1000, kSoundTrack = 1001,
  kFirstResolution = 500, kFirstDepth = 600, kVolumeLevels = 9,
  kResetButton = 10, kNameStatic = 30, kNameEdit = 40, kScoreStatic = 50,
  kVersionText = 202, kHomePageLink = 210, kTipText = 100, kTableFrame = 100, kTableIdStep = 1000,
};
constexpr int kMusicSample = 200;
constexpr int kSoundSample = 0;
constexpr int kNameLimit = 10;      // characters a new name may have
constexpr int kNameReadSize = 22;   // what OK reads back (21 characters)
constexpr int kVersionSize = 128;
constexpr int kTipSize = 252;
constexpr uint32_t kLinkPauseMs = 500;

uint16_t IdOf(uintptr_t wParam) { return static_cast<uint16_t>(wParam & 0xFFFF); }

// Returns a reference, so assigning to it changes the setting in memory at once; only
// SaveScoreFile is called to store it. The index is not checked.
uint32_t& Word(int index) { return gScoreFile.settings[index]; }

// Depth 0 is class 0, depths 1 and 2 are class 1, and anything higher is class 2. The class is
// also the offset of the depth's radio button.
uint32_t ClassOfDepth(uint32_t depth) { return depth == 0 ? 0 : depth <= 2 ? 1 : 2; }

void Sleep(uint32_t ms) {
  if (plat::Platform* p = plat::Current()) p->Sleep(ms);
}

// A sample of a sound, where centred sounds play, from its start, once.
void PlaySample(int slot) {
  int32_t x = 0, y = 0;
  CurrentGameHost().DefaultSoundPosition(&x, &y);
  PlaySoundAt(slot, static_cast<float>(x), static_cast<float>(y), 0, 1, 0);
}

// The sample sounds even while its switch is off: the switch is held on for the call.
void PlaySampleSwitchedOn(int slot, int switchWord) {
  // The stored switch can differ from the box on screen, which is copied only by OK. A box just
  // ticked over a stored 0 would otherwise not count as on; afterwards the stored value is put
  // back.
  const uint32_t saved = Word(switchWord);
  Word(switchWord) = 1;
  PlaySample(slot);
  Word(switchWord) = saved;
}

// The confirmations: OK and Cancel end them with their id.
intptr_t Confirm(DialogHandle d, uint32_t message, uintptr_t wParam, DialogHandle* slot) {
  if (message == kDialogInit) {
    // Centred on init, when the dialog below, if there is one, already has its final place.
    CentreDialog(d);
    *slot = d;
    return 1;
  }
  if (message == kDialogCommand && (IdOf(wParam) == kIdOk || IdOf(wParam) == kIdCancel)) {
    // The result is the button's own id, so callers compare with kIdOk. The slot is cleared right
    // away, so an activation no longer finds a dialog that is ending.
    EndDialog(d, IdOf(wParam));
    *slot = 0;
    return 1;
  }
  return 0;
}

// A DialogProc is a plain function pointer and carries no context, hence one small procedure for
// each slot.
intptr_t NewVideoModeProc(DialogHandle d, uint32_t m, uintptr_t w, intptr_t) {
  return Confirm(d, m, w, &gDialogs.newVideoModeDialog);
}
intptr_t ResetScoresProc(DialogHandle d, uint32_t m, uintptr_t w, intptr_t) {
  return Confirm(d, m, w, &gDialogs.resetScoresDialog);
}
intptr_t RestoreBindingsProc(DialogHandle d, uint32_t m, uintptr_t w, intptr_t) {
  return Confirm(d, m, w, &gDialogs.restoreBindingsDialog);
}
// Serves both the new-game and the send-score question, which share a slot.
intptr_t YesNoProc(DialogHandle d, uint32_t m, uintptr_t w, intptr_t) {
  return Confirm(d, m, w, &gDialogs.yesNoDialog);
}

// An outer dialog in the frame; its slot is clear afterwards.
intptr_t Show(DialogId id, DialogProc proc, DialogHandle* slot) {
  // Clearing the slot here covers procedures that do not do it themselves.
  intptr_t result = RunModalDialog(id, proc);
  *slot = 0;
  return result;
}

void OptionsInit(DialogHandle d) {
  CentreDialog(d);
  gDialogs.optionsDialog = d;
  CheckDlgButton(d, kMusicBox, Word(kSettingMusicOn) != 0);
  CheckDlgButton(d, kSoundBox, Word(kSettingSoundOn) != 0);
  CheckDlgButton(d, kTipsBox, Word(kSettingQuickTips) != 0);
  SetTrackbarRange(d, kMusicTrack, 0, kVolumeLevels);
  SetTrackbarRange(d, kSoundTrack, 0, kVolumeLevels);
  // A stored level past the last shows as the last (and is saved so by OK).
  auto level = [](int word) {
    // Compared as unsigned, so a huge stored value such as 0xFFFFFFFF becomes 9 and not a negative
    // position.
    return static_cast<int>(std::min<uint32_t>(Word(word), kVolumeLevels));
  };
  SetTrackbarPos(d, kMusicTrack, level(kSettingMusicVolume));
  SetTrackbarPos(d, kSoundTrack, level(kSettingSoundVolume));
  // The radios work on this copy; the stored mode stays as it was until OK is confirmed.
  gDialogs.videoResolution = Word(kSettingResolution);
  gDialogs.videoDepth = Word(kSettingColourDepth);
  ValidateVideoMode(&gDialogs.videoResolution, &gDialogs.videoDepth);
  gDialogs.videoClass = ClassOfDepth(gDialogs.videoDepth);
  UpdateVideoModeRadios(d, gDialogs.videoResolution, gDialogs.videoClass);
  // Must follow UpdateVideoModeRadios, which enables buttons again and would undo this.
  if (gDialogs.videoChangeAllowed == 0)
    for (int k = 0; k < 3; ++k) {
      EnableDlgItem(d, kFirstResolution + k, 0);
      EnableDlgItem(d, kFirstDepth + k, 0);
    }
}

void OptionsRadio(DialogHandle d, int id) {
  uint32_t& depth = gDialogs.videoDepth;
  if (id >= kFirstResolution && id < kFirstResolution + 3) {
    gDialogs.videoResolution = static_cast<uint32_t>(id - kFirstResolution);
  } else if (id == kFirstDepth) {
    depth = 0;
  } else if (id == kFirstDepth + 1) {
    // Each class covers two depths here, and a depth already in the clicked class is kept: 1 stays
    // 1, while 0 or 4 becomes 2. The last branch does the same with 3 and 4.
    if (depth != 1 && depth != 2) depth = 2;
  } else {
    if (depth != 3 && depth != 4) depth = 4;
  }
  // Validation gets both values by address and may change either, so the class is worked out again
  // and the radios are redrawn from the outcome, not from the button clicked.
  ValidateVideoMode(&gDialogs.videoResolution, &depth);
  gDialogs.videoClass = ClassOfDepth(depth);
  UpdateVideoModeRadios(d, gDialogs.videoResolution, gDialogs.videoClass);
}

void OptionsOk(DialogHandle d) {
  Word(kSettingMusicOn) = static_cast<uint32_t>(IsDlgButtonChecked(d, kMusicBox));
  Word(kSettingSoundOn) = static_cast<uint32_t>(IsDlgButtonChecked(d, kSoundBox));
  Word(kSettingQuickTips) = static_cast<uint32_t>(IsDlgButtonChecked(d, kTipsBox));
  Word(kSettingMusicVolume) = static_cast<uint32_t>(GetTrackbarPos(d, kMusicTrack));
  Word(kSettingSoundVolume) = static_cast<uint32_t>(GetTrackbarPos(d, kSoundTrack));
  if (gGameRules.videoModeChangeAllowed) {
    uint32_t resolution = gDialogs.videoResolution, depth = gDialogs.videoDepth;
    // The resolution is read first because the depth lookup below depends on it.
    for (int k = 0; k < 3; ++k)
      if (IsDlgButtonChecked(d, kFirstResolution + k)) resolution = static_cast<uint32_t>(k);
    // A depth button names only a class; GetDepthForClass turns it into a depth for this
    // resolution. When it reports none, the pair goes through validation instead.
    for (int k = 0; k < 3; ++k)
      if (IsDlgButtonChecked(d, kFirstDepth + k) &&
          !GetDepthForClass(resolution, static_cast<uint32_t>(k), &depth))
        ValidateVideoMode(&resolution, &depth);
    ValidateVideoMode(&resolution, &depth);
    // The question comes up only if the mode really differs from the stored one. A refusal keeps
    // the old mode and asks for no restart, yet the other settings are still saved below.
    if ((resolution != Word(kSettingResolution) || depth != Word(kSettingColourDepth)) &&
        ConfirmNewVideoMode() == kIdOk) {
      Word(kSettingResolution) = resolution;
      Word(kSettingColourDepth) = depth;
      gDialogs.restartOnExit = 1;
    }
  }
  SaveScoreFile();
  EndDialog(d, 0);
}

void OptionsScroll(DialogHandle d, int id) {
  // The level is stored before the sample starts, so whatever reads the setting during that call
  // finds the new one. With the box unticked the level changes silently.
  if (id == kMusicTrack) {
    Word(kSettingMusicVolume) = static_cast<uint32_t>(GetTrackbarPos(d, id));
    if (IsDlgButtonChecked(d, kMusicBox)) PlaySampleSwitchedOn(kMusicSample, kSettingMusicOn);
  } else if (id == kSoundTrack) {
    Word(kSettingSoundVolume) = static_cast<uint32_t>(GetTrackbarPos(d, id));
    if (IsDlgButtonChecked(d, kSoundBox)) PlaySampleSwitchedOn(kSoundSample, kSettingSoundOn);
  }
}

intptr_t AboutProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == kDialogInit) {
    char version[kVersionSize] = {};
    // The buffer starts zeroed and its last byte is never written, so a long text is cut at 127
    // characters and still ends properly. Without the string the field shows empty.
    if (const char* text = LoadResourceString(kStringVersion))
      std::strncpy(version, text, sizeof version - 1);
    SetDlgItemText(d, kVersionText, version);
    CentreDialog(d);
    gDialogs.aboutDialog = d;
    return 1;
  }
  if (message != kDialogCommand) return 0;
  const int id = IdOf(wParam);
  if (id == kIdOk || id == kIdCancel) {
    // The slot is left alone here; Show clears it once the dialog is gone.
    EndDialog(d, id);
    return 0;
  }
  if (id == kHomePageLink) {
    // The browser comes up in front of a game that steps aside.
    plat::Platform* p = plat::Current();
    if (p != nullptr) p->MinimizeWindow();
    // A pause on both sides of the link leaves the window time to step aside and the browser time
    // to appear. Both hold up the dialog's loop, for a second in all.
    Sleep(kLinkPauseMs);
    if (p != nullptr) p->OpenUrl(kHomePageAddress);
    Sleep(kLinkPauseMs);
    gVideo.redrawFrames = 3;
    return 1;
  }
  return 0;
}

intptr_t QuickTipProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == kDialogInit) {
    CentreDialog(d);
    gDialogs.yesNoDialog = d;
    SetDlgItemText(d, kTipText, gDialogs.quickTipText);
    // The box means the opposite of the setting: it is ticked when tips are off. OK turns it round
    // again, so ticked stores 0.
    CheckDlgButton(d, kTipsBox, Word(kSettingQuickTips) == 0);
    return 1;
  }
  if (message != kDialogCommand) return 0;
  if (IdOf(wParam) == kIdOk) {
    Word(kSettingQuickTips) = IsDlgButtonChecked(d, kTipsBox) ? 0 : 1;
    EndDialog(d, 1);
    gDialogs.yesNoDialog = 0;
    SaveScoreFile();
  } else if (IdOf(wParam) == kIdCancel) {
    // Cancel discards the box, so the setting stays and nothing is saved.
    EndDialog(d, 2);
    gDialogs.yesNoDialog = 0;
  }
  return 0;
}

// The rows of a table, its controls' ids shifted by 1000 per table; the new row's entry and
// those below it show one row further down (the last drops out of sight).
void FillScoreRows(DialogHandle d, int table, int newRow) {
  const int base = kTableIdStep * table;
  int k = 0;
  for (int i = 0; i < kScoreRows; ++i) {
    // `i` is the row on screen and `k` the stored entry. With newRow 2, rows 0 to 2 take entries 0
    // to 2, then k steps back and row 3 shows entry 2 again, row 4 entry 3. The new row's own
    // texts are overwritten by the caller. With -1 the two stay equal.
    const HighScoreEntry& e = gScoreFile.highScoreTables[table][k];
    char name[kNameSize + 1] = {};
    std::memcpy(name, e.name, strnlen(e.name, kNameSize));  // a stored name may lack its end
    SetDlgItemText(d, base + kNameEdit + i, name);
    SetDlgItemText(d, base + kNameStatic + i, name);
    SetDlgItemText(d, base + kScoreStatic + i, FormatNumberCommas("", e.score));
    ++k;
    if (i == newRow) {
      // Each row has an edit box and a static text in the same role, and one of them is hidden:
      // the new row keeps its edit box, the others their static text.
      ShowDlgItem(d, base + kNameStatic + i, 0);
      --k;
    } else {
      ShowDlgItem(d, base + kNameEdit + i, 0);
    }
  }
}

// The high-score dialogs of one table (the game's) and of two. The new row lies in table 0 of
// the one, in newScoreTable of the other.
intptr_t ScoreTablesProc(DialogHandle d, uint32_t message, uintptr_t wParam, int tables) {
  // Read afresh for each message, so gDialogs must keep these values for as long as the dialog
  // runs.
  const int row = gDialogs.newScoreRow;
  const int newTable = tables == 1 ? 0 : gDialogs.newScoreTable;
  // Meaningful only with row >= 0: for row -1 in table 0 it comes to 39, which falls among the
  // static names. That is why each use tests the row first.
  const int edit = kTableIdStep * newTable + kNameEdit + row;
  if (message == kDialogInit) {
    CentreDialog(d);
    for (int t = 0; t < tables; ++t) {
      if (tables > 1)
        SetDlgItemText(d, kTableIdStep * t + kTableFrame,
                       LoadResourceString(kStringTableTitles + t));
      // Only the table that receives the new score gets a shifted row; the other is filled
      // straight.
      FillScoreRows(d, t, t == newTable ? row : -1);
    }
    CentreDialog(d);
    gDialogs.highScoreDialog = d;
    if (row >= 0) {
      char name[kNameSize + 1] = {};
      std::memcpy(name, gScoreFile.currentPlayerName,
                  strnlen(gScoreFile.currentPlayerName, kNameSize));
      // The limit holds for typing only, so a longer stored name is still shown whole.
      SetEditLimit(d, edit, kNameLimit);
      SetDlgItemText(d, edit, name);
      SetDlgItemText(d, kTableIdStep * newTable + kScoreStatic + row,
                     FormatNumberCommas("", gDialogs.newScoreValue));
      FocusDlgItem(d, edit);
      // No table can be reset while a new name is being entered, which keeps the pending row in
      // step with the entries around it.
      for (int t = 0; t < tables; ++t) EnableDlgItem(d, kTableIdStep * t + kResetButton, 0);
    } else {
      FocusDlgItem(d, kIdOk);
    }
    return 1;
  }
  if (message != kDialogCommand) return 0;
  const int id = IdOf(wParam);
  if (row >= 0 && id == edit) return 1;  // the platform handles the text input
  if (id == kIdOk) {
    if (row >= 0) {
      char name[kNameReadSize] = {};
      GetDlgItemText(d, edit, name, sizeof name);
      // Cleared first so that a shorter name leaves no tail of the previous one. The name alone is
      // stored here; the score table is not touched.
      std::memset(gScoreFile.currentPlayerName, 0, kNameSize);
      std::memcpy(gScoreFile.currentPlayerName, name, std::strlen(name));
    }
    EndDialog(d, 0);
    return 1;
  }
  if (id == kIdCancel) {
    // Ends with the same result as OK, but the name typed is dropped.
    EndDialog(d, 0);
    return 1;
  }
  for (int t = 0; t < tables; ++t) {
    if (id != kTableIdStep * t + kResetButton) continue;
    // Anything but OK leaves the table alone, including the -1 from a confirmation that could not
    // open.
    if (ConfirmResetScores() != kIdOk) return 0;
    gDialogs.newScoreRow = -1;
    ClearScoreTable(t);
    // The rows are filled again because the controls hold texts of their own and would go on
    // showing the old scores.
    FillScoreRows(d, t, -1);
    SaveScoreFile();
  }
  return 0;
}

}  // namespace

void UpdateVideoModeRadios(DialogHandle d, uint32_t resolution, uint32_t colourClass) {
  // Only receives output; what counts in this function is whether a depth exists for the class.
  uint32_t depth = 0;
  // The current resolution stays enabled whatever the lookups say, so the checked button is never
  // greyed out by this function.
  EnableDlgItem(d, kFirstResolution + static_cast<int>(resolution), 1);
  for (uint32_t k = 0; k < 3; ++k)
    EnableDlgItem(d, kFirstDepth + static_cast<int>(k), GetDepthForClass(resolution, k, &depth));
  for (uint32_t r = 0; r < 3; ++r) {
    if (r == resolution) continue;
    int any = 0;
    // Another resolution can be chosen if at least one of its three classes has a depth; the
    // search stops at the first.
    for (uint32_t k = 0; k < 3 && !any; ++k) any = GetDepthForClass(r, k, &depth);
    EnableDlgItem(d, kFirstResolution + static_cast<int>(r), any);
  }
  CheckRadioButton(d, kFirstResolution, kFirstResolution + 2,
                   kFirstResolution + static_cast<int>(resolution));
  CheckRadioButton(d, kFirstDepth, kFirstDepth + 2, kFirstDepth + static_cast<int>(colourClass));
}

intptr_t OptionsDialogProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kDialogInit:
      OptionsInit(d);
      return 1;
    case kDialogScroll:
      OptionsScroll(d, static_cast<int>(lParam));
      return 1;
    case kDialogCommand:
      break;
    default:
      return 0;
  }
  const int id = IdOf(wParam);
  if (id == kMusicBox) {
    // The host flips the box before sending the command, so this reads the new state.
    if (IsDlgButtonChecked(d, kMusicBox))
      PlaySample(kMusicSample);
    else
      StopSound(kMusicSample);
    return 0;
  }
  if ((id >= kFirstResolution && id < kFirstResolution + 3) ||
      (id >= kFirstDepth && id < kFirstDepth + 3)) {
    OptionsRadio(d, id);
    return 0;
  }
  if (id == kIdOk) {
    OptionsOk(d);
    return 1;
  }
  if (id == kIdCancel) {
    EndDialog(d, 0);
    return 1;
  }
  // The sound and tips boxes end up here: their clicks need no action, as OK reads them.
  return 0;
}

intptr_t HighScoreDialogProc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t) {
  return ScoreTablesProc(d, message, wParam, 1);
}

intptr_t HighScoreDialog2Proc(DialogHandle d, uint32_t message, uintptr_t wParam, intptr_t) {
  return ScoreTablesProc(d, message, wParam, 2);
}

void ShowOptionsDialog(int allowVideoChange) {
  gDialogs.videoChangeAllowed = allowVideoChange;
  // Cleared before each run, so after the return a 1 means that this run confirmed a new mode. The
  // dialog's own result is not passed on.
  gDialogs.restartOnExit = 0;
  Show(DialogId::Options, OptionsDialogProc, &gDialogs.optionsDialog);
}

int ConfirmNewVideoMode() {
  // Opens over the options dialog, which already holds the frame; a frame of its own would clear
  // the modal mark on return while the options are still up.
  intptr_t r = DialogBox(DialogId::NewVideoMode, NewVideoModeProc);
  gDialogs.newVideoModeDialog = 0;
  return static_cast<int>(r);
}

int ConfirmResetScores() {
  intptr_t r = DialogBox(DialogId::ResetScores, ResetScoresProc);
  gDialogs.resetScoresDialog = 0;
  return static_cast<int>(r);
}

int ConfirmRestoreBindings() {
  intptr_t r = DialogBox(DialogId::RestoreBindings, RestoreBindingsProc);
  gDialogs.restoreBindingsDialog = 0;
  return static_cast<int>(r);
}

int ConfirmNewGame() {
  return static_cast<int>(Show(DialogId::NewGame, YesNoProc, &gDialogs.yesNoDialog));
}

int ShowSendScore() {
  return static_cast<int>(Show(DialogId::SendScore, YesNoProc, &gDialogs.yesNoDialog));
}

int ShowSendScore2() {
  // The counted frame puts the modal mark back to its former value, so this one can be used while
  // another dialog is open.
  intptr_t r = RunCountedModalDialog(DialogId::SendScore, YesNoProc);
  gDialogs.yesNoDialog = 0;
  return static_cast<int>(r);
}

intptr_t ShowAbout() { return Show(DialogId::About, AboutProc, &gDialogs.aboutDialog); }

intptr_t ShowQuickTip(int stringId) {
  std::memset(gDialogs.quickTipText, 0, sizeof gDialogs.quickTipText);
  const char* text = LoadResourceString(stringId);
  // Returns 0 without opening anything when tips are off or the string is missing, distinct from
  // the 1 and 2 that the procedure ends with.
  if (Word(kSettingQuickTips) == 0 || text == nullptr) return 0;
  std::strncpy(gDialogs.quickTipText, text, kTipSize - 1);
  return Show(DialogId::QuickTip, QuickTipProc, &gDialogs.yesNoDialog);
}

void ShowHighScores(int row, int32_t score) {
  // Rows 0 to 9 take a new score; a negative row only shows the table, and a higher one opens
  // nothing.
  if (row > 9) return;
  gDialogs.newScoreRow = row;
  gDialogs.newScoreValue = score;
  Show(DialogId::HighScores, HighScoreDialogProc, &gDialogs.highScoreDialog);
}

void ShowHighScores2(int table, int row, int32_t score) {
  // The table is checked as well, since it goes into control ids and into the choice of the
  // shifted table.
  if (row > 9 || table < 0 || table > 1) return;
  gDialogs.newScoreTable = table;
  gDialogs.newScoreRow = row;
  gDialogs.newScoreValue = score;
  Show(DialogId::HighScores2, HighScoreDialog2Proc, &gDialogs.highScoreDialog);
}

DialogHandle FirstOpenDialog() {
  // The order in which an activation looks for the dialog to bring forward.
  static constexpr DialogHandle DialogsState::*kOrder[] = {
      &DialogsState::aboutDialog,          &DialogsState::resetScoresDialog,
      &DialogsState::highScoreDialog,      &DialogsState::captureDialog,
      &DialogsState::restoreBindingsDialog, &DialogsState::bindingsDialog,
      &DialogsState::newVideoModeDialog,   &DialogsState::optionsDialog,
      &DialogsState::yesNoDialog,
  };
  // The first filled slot wins. A confirmation comes before the dialog it covers, such as the
  // reset question before the high scores and the new-mode question before the options, so the one
  // in front is brought forward.
  for (DialogHandle DialogsState::*slot : kOrder)
    if (gDialogs.*slot != 0) return gDialogs.*slot;
  return 0;
}

}  // namespace tc::ui
