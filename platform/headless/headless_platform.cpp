// The headless backend: everything the program asks of the operating system happens in memory,
// on a virtual clock that only moves when the program sleeps or waits. Scripted input arrives
// when the clock reaches its time, so a run is the same on every machine and at any speed.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/display_modes.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/page_chain.h"
#include "platform/posix/close_signals.h"
#include "platform/posix/posix.h"

namespace tc::plat {
namespace {

constexpr uint64_t kUsPerMs = 1000;
// A program still running after the budget's Close gets another one after this much more virtual
// time.
constexpr uint64_t kBudgetRepeatUs = 1000 * kUsPerMs;
constexpr uint64_t kDefaultBudgetMs = 60000;
constexpr uint32_t kMaxFrameStrideMs = 1000;
constexpr int kLayoutWidth = 1024;
constexpr int kLayoutHeight = 768;

// Stops at the largest value instead of wrapping, so a huge timeout or sleep cannot send the clock
// back to a small time.
uint64_t AddClamped(uint64_t a, uint64_t b) {
  return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

// Tests before multiplying, since the product itself could wrap; too large a time becomes the
// largest one.
uint64_t MsToUs(uint64_t ms) {
  return ms > std::numeric_limits<uint64_t>::max() / kUsPerMs
             ? std::numeric_limits<uint64_t>::max()
             : ms * kUsPerMs;
}

std::string ModeText(int width, int height, int bits) {
  return std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits);
}

bool IsMouse(EventType t) {
  return t == EventType::MouseMove || t == EventType::MouseDown || t == EventType::MouseUp;
}

// Layout position to display pixels, truncated and kept inside the display.
int ToDisplay(int v, int layoutSize, int displaySize) {
  // On a 640 pixel wide display, layout x 512 gives 512 * 640 / 1024 = 320, and 1023 gives 639.
  // The product is taken in 64 bits so that large script positions do not overflow, and the inner
  // max keeps the clamp's upper bound from falling below 0.
  int64_t scaled = static_cast<int64_t>(v) * displaySize / layoutSize;
  return static_cast<int>(std::clamp<int64_t>(scaled, 0, std::max(displaySize - 1, 0)));
}

}  // namespace

// The state all methods share. Script entries before nextEntry have already become pending events,
// queued answers or shots; the rest wait for nowUs to reach them. Moving the clock does not handle
// entries by itself: that happens in RunDueEntries, which polling and asking for a dialog answer
// call.
struct HeadlessPlatform::Impl {
  HeadlessConfig config;
  uint64_t nowUs = 0;

  size_t nextEntry = 0;  // first script entry not handled yet
  // Events wait here in the order the program will get them; keys and mouseButtons change only
  // when one is taken out.
  std::deque<Event> pending;
  std::deque<std::string> answers;
  uint64_t budgetDueUs = 0;  // when the next budget Close is queued (budgetMs > 0 only)

  std::array<uint8_t, 256> keys{};
  int cursorX = 0, cursorY = 0;
  uint32_t mouseButtons = 0;  // bit (button - 1) while held
  bool window = false;
  bool cursorVisible = true;
  bool textInput = false;

  PageChain chain;
  bool lost = false;
  // Stays true once the fault has struck, so that Restore ends the loss for good instead of having
  // it start again at the next check.
  bool lossHappened = false;

  std::vector<Record> records;
  std::string shotError;
  bool lockHeld = false;
  // Filled only when the real lock file is used; the destructor tells by it whether there is a
  // lock to give back.
  int lockFd = -1;

  AudioMixFn audioMix = nullptr;
  void* audioUser = nullptr;
  uint64_t audioOpenedUs = 0;  // the device's frame 0
  uint64_t audioFrames = 0;    // frames mixed since then
  // Counts nested locks; the mix is held back while it is above 0.
  int audioLocks = 0;
  // Holds single samples, so its size is the number of frames times kAudioChannels.
  std::vector<int16_t> audioSink;

  void Note(Record::Kind kind, std::string text = {}, int a = 0, int b = 0, uint32_t crc = 0) {
    Record r;
    r.atUs = nowUs;
    r.kind = kind;
    r.text = std::move(text);
    r.a = a;
    r.b = b;
    r.crc = crc;
    records.push_back(std::move(r));
  }

  // The loss is noticed when somebody asks, not when the clock passes it: with loseSurfaceAtMs
  // 500, the first check at 500000 us or later sets it. The test for a negative time must come
  // before the cast, which would turn -1 into a huge number.
  bool CheckLost() {
    if (!lossHappened && config.faults.loseSurfaceAtMs >= 0 &&
        nowUs >= MsToUs(static_cast<uint64_t>(config.faults.loseSurfaceAtMs))) {
      lossHappened = true;
      lost = true;
    }
    return lost;
  }

  void TakeShot(const std::string& name) {
    if (config.framesDir.empty()) return;
    std::string path = config.framesDir + "/" + name + ".bmp";
    // Noted before the file is written, so a shot that fails still appears in the records.
    Note(Record::Kind::Shot, path);
    std::vector<uint8_t> bits;
    Surface frame;
    std::string why;
    if (!chain.CopyShown(&bits, &frame)) {
      why = path + ": no display mode is set, so no frame is shown";
    } else if (SaveSurfaceBmp(frame, chain.Palette(), path, &why)) {
      return;
    }
    std::fprintf(stderr, "tumblecrop: cannot write frame shot %s\n", why.c_str());
    // The first reason is kept, since later shots often fail for the same one; each failure also
    // asks the program to close.
    if (shotError.empty()) shotError = why;
    PushClose();
  }

  void PushClose() {
    Event close;
    close.type = EventType::Close;
    // The Close joins the end of the queue, so events already waiting are delivered before it.
    pending.push_back(close);
  }

  void RunDueEntries() {
    // A close requested from outside the script is queued ahead of the entries that come due in
    // this same call.
    if (posix::TakeCloseRequest()) PushClose();
    const std::vector<ScriptEvent>& script = config.script;
    // Stops at the first entry still in the future, which is right only because the constructor
    // sorted the script by time.
    while (nextEntry < script.size() && MsToUs(script[nextEntry].atMs) <= nowUs) {
      const ScriptEvent& entry = script[nextEntry++];
      switch (entry.kind) {
        case ScriptEvent::Kind::Input: {
          // Works on a copy, as the script keeps layout positions. Scaling waits until the entry
          // is due, because the display mode of that moment decides the result.
          Event e = entry.event;
          if (IsMouse(e.type)) {
            // Without a mode the layout is the display: positions pass 1:1, still clamped.
            const bool mode = chain.HasMode();
            e.x = ToDisplay(e.x, kLayoutWidth, mode ? chain.Mode().width : kLayoutWidth);
            e.y = ToDisplay(e.y, kLayoutHeight, mode ? chain.Mode().height : kLayoutHeight);
          }
          pending.push_back(e);
          break;
        }
        case ScriptEvent::Kind::Shot: TakeShot(entry.text); break;
        case ScriptEvent::Kind::DialogAnswer: answers.push_back(entry.text); break;
      }
    }
    if (config.budgetMs > 0 && nowUs >= budgetDueUs) {
      PushClose();
      // Counted from now and not from the old due time, so a long jump queues one Close instead of
      // a backlog. With a budget of 60 s and a jump to 75 s, the next is due at 76 s.
      budgetDueUs = AddClamped(nowUs, kBudgetRepeatUs);
    }
  }

  // The frames due by the clock: those of the whole microseconds since the device opened.
  uint64_t AudioFramesDue() const {
    uint64_t us = nowUs - audioOpenedUs;
    // Whole seconds and the remainder are converted apart, because us * kAudioRate could overflow
    // after a very long run. Starting from the opening time on every call keeps rounding from
    // adding up: 1.5 s gives one full second of frames plus half a second's.
    return us / 1'000'000 * kAudioRate + us % 1'000'000 * kAudioRate / 1'000'000;
  }

  // Mixes up to the clock. A jump longer than the sink holds is only stepped through.
  void MixAudioToNow() {
    // audioFrames stays behind while the device is locked, so the frames missed are made up by the
    // next mix after the lock ends.
    if (audioMix == nullptr || audioLocks > 0) return;
    constexpr int kChunk = 512;
    int16_t chunk[kChunk * kAudioChannels];
    const size_t sinkLimit = static_cast<size_t>(config.audioSinkFrames) * kAudioChannels;
    uint64_t due = AudioFramesDue();
    while (audioFrames < due) {
      // Free space in the sink, in frames. The min keeps the unsigned subtraction from wrapping.
      uint64_t room = (sinkLimit - std::min(sinkLimit, audioSink.size())) / kAudioChannels;
      uint64_t left = due - audioFrames;
      if (room == 0) {
        int step = static_cast<int>(std::min<uint64_t>(left, std::numeric_limits<int>::max()));
        // With the sink full, or given no size at all, the mixer gets no buffer and just moves its
        // sounds on by step frames. The step is limited because the count is passed as an int.
        audioMix(audioUser, nullptr, step);
        // Past years of silence every sound has ended or lost its phase anyway.
        audioFrames = left > (uint64_t{1} << 36) ? due : audioFrames + static_cast<uint64_t>(step);
        continue;
      }
      // At least 1, as both left and room are above 0 here, so the loop always gets nearer to due.
      // The limit of kChunk keeps the mixer inside the buffer on the stack.
      int n = static_cast<int>(std::min<uint64_t>({left, room, kChunk}));
      audioMix(audioUser, chunk, n);
      audioSink.insert(audioSink.end(), chunk, chunk + n * kAudioChannels);
      audioFrames += static_cast<uint64_t>(n);
    }
  }

  // Brings the keyboard, button and cursor state up to the event being handed out, so the program
  // never sees the effect of an event that is still queued.
  void Deliver(const Event& e) {
    switch (e.type) {
      case EventType::KeyDown: keys[e.scanCode] = 0x80; break;
      case EventType::KeyUp: keys[e.scanCode] = 0; break;
      case EventType::MouseMove:
      case EventType::MouseDown:
      case EventType::MouseUp:
        // A button number outside this range changes no bit, which also keeps the shift below from
        // getting a negative count.
        if (e.button >= kMouseLeft && e.button <= kMouseMiddle) {
          const uint32_t bit = 1u << (e.button - 1);
          if (e.type == EventType::MouseDown) mouseButtons |= bit;
          if (e.type == EventType::MouseUp) mouseButtons &= ~bit;
        }
        // Presses and releases carry a position too, so they move the cursor just as a move does.
        cursorX = e.x;
        cursorY = e.y;
        break;
      default: break;
    }
  }
};

HeadlessPlatform::HeadlessPlatform(HeadlessConfig config) : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  // Entries are handled front to back; keep them in time order without reordering equal times.
  std::stable_sort(impl_->config.script.begin(), impl_->config.script.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.atMs < b.atMs; });
  // A negative padding would make rows shorter than their pixels, so it counts as none.
  impl_->config.extraPitchBytes = std::max(impl_->config.extraPitchBytes, 0);
  // With no budget this is 0, and the budgetMs tests keep it from ever counting as due.
  impl_->budgetDueUs = MsToUs(impl_->config.budgetMs);
}

HeadlessPlatform::~HeadlessPlatform() {
  // Covers an owner that never closed the window or released the lock. Nothing is noted, as the
  // records go away with this object.
  if (impl_->window) posix::RestoreCloseSignals();
  if (impl_->lockFd >= 0) posix::ReleaseLock(&impl_->lockFd);
}

// --- events -------------------------------------------------------------------------------------

bool HeadlessPlatform::PollEvent(Event* out) {
  // Entries due by now are queued first, so one poll is enough to get an event whose time has just
  // come. Polling itself does not move the clock.
  impl_->RunDueEntries();
  if (impl_->pending.empty()) return false;
  Event e = impl_->pending.front();
  impl_->pending.pop_front();
  // State is updated before the event is returned, so KeyboardState, GetCursor and
  // MouseButtonsHeld already agree with it.
  impl_->Deliver(e);
  *out = e;
  return true;
}

// Waiting is a jump of the clock to the earliest of the timeout, the next script entry and the
// budget. At 1000 ms with a timeout of 500 and an entry at 1200, the clock lands on 1200. Only one
// entry need be looked at, since the script is in time order.
bool HeadlessPlatform::WaitEvent(Event* out, uint32_t timeoutMs) {
  if (PollEvent(out)) return true;
  Impl& m = *impl_;
  uint64_t wakeUs = AddClamped(m.nowUs, MsToUs(timeoutMs));
  if (m.nextEntry < m.config.script.size())
    wakeUs = std::min(wakeUs, MsToUs(m.config.script[m.nextEntry].atMs));
  if (m.config.budgetMs > 0) wakeUs = std::min(wakeUs, m.budgetDueUs);
  // The clock must never run backwards: event times, audio frames and records all rely on it.
  m.nowUs = std::max(m.nowUs, wakeUs);
  m.MixAudioToNow();
  // This may return false before the timeout is over, when the entry that ended the wait was a
  // shot or a dialog answer and not an event.
  return PollEvent(out);
}

// --- window -------------------------------------------------------------------------------------

bool HeadlessPlatform::CreateWindow(const std::string& title, int, int) {
  if (impl_->config.faults.noWindow) return false;
  // Installed for the first window only, so that the one restore on closing matches it; a repeated
  // call still leaves its own record.
  if (!impl_->window) posix::InstallCloseSignals();
  impl_->window = true;
  impl_->Note(Record::Kind::WindowCreated, title);
  return true;
}

void HeadlessPlatform::DestroyWindow() {
  // A second call must not restore the signals again or note a window that was not there.
  if (!impl_->window) return;
  impl_->window = false;
  posix::RestoreCloseSignals();
  impl_->Note(Record::Kind::WindowDestroyed);
}

bool HeadlessPlatform::HasWindow() const { return impl_->window; }

void HeadlessPlatform::SetCursorVisible(bool visible) { impl_->cursorVisible = visible; }
void HeadlessPlatform::SetIcon(const uint32_t*, int, int) {}

void HeadlessPlatform::MinimizeWindow() {
  if (impl_->window) impl_->Note(Record::Kind::Minimize);
}

// --- display ------------------------------------------------------------------------------------

std::vector<DisplayMode> HeadlessPlatform::ListModes() {
  if (!impl_->config.modes.empty()) return impl_->config.modes;
  return StandardDisplayModes();
}

// A mode is set only while a window exists, when its bit count is not refused by a fault, and when
// the list holds a match with a page format. The record carries the request and not the result:
// asking for 15 bits notes 640x480x15 while *actual reports 16 bits.
bool HeadlessPlatform::SetMode(int width, int height, int bits, DisplayMode* actual) {
  Impl& m = *impl_;
  const std::string text = ModeText(width, height, bits);
  auto refuse = [&] {
    m.Note(Record::Kind::ModeRefused, text);
    return false;
  };
  if (!m.window) return refuse();
  const std::vector<int>& refused = m.config.faults.refusedBits;
  // Goes by the count asked for, so a refused 15 blocks requests for 5-5-5 and leaves requests for
  // 16 working.
  if (std::find(refused.begin(), refused.end(), bits) != refused.end()) return refuse();
  // match points into this local copy, which therefore has to live until the last use of match.
  // Passing ListModes() straight into the call would leave the pointer dangling.
  const std::vector<DisplayMode> modes = ListModes();
  const DisplayMode* match = MatchDisplayMode(modes, width, height, bits);
  PixelFormat format;
  if (match == nullptr || !PageFormatOf(*match, &format)) return refuse();
  m.chain.SetMode(*match, format);  // pages of the old mode have the wrong size and format
  if (actual) *actual = *match;
  m.Note(Record::Kind::ModeSet, text);
  return true;
}

bool HeadlessPlatform::CreatePages(int pageCount) {
  Impl& m = *impl_;
  if (m.config.faults.maxPages > 0 && pageCount > m.config.faults.maxPages) return false;
  if (!m.chain.Create(pageCount, m.config.extraPitchBytes)) return false;
  // Reached on success only; a refused count leaves no record.
  m.Note(Record::Kind::PagesCreated, {}, pageCount);
  return true;
}

void HeadlessPlatform::ReleasePages() { impl_->chain.Release(); }

void HeadlessPlatform::RestoreMode() {
  if (impl_->chain.ClearMode()) impl_->Note(Record::Kind::ModeRestored);
}

bool HeadlessPlatform::Lock(Surface* out) {
  // Callers get false both before pages exist and while they are lost, and must then leave *out
  // alone.
  if (impl_->chain.PageCount() == 0 || impl_->CheckLost()) return false;
  return impl_->chain.Back(out);
}

// Pages are plain memory, so there is nothing to give back after drawing.
void HeadlessPlatform::Unlock() {}

void HeadlessPlatform::Flip() {
  Impl& m = *impl_;
  // The stride is added before the flip, so its record has the later time: with a stride of 16 ms,
  // a flip asked for at 100 ms is noted at 116 ms. Sound is mixed up to that time as well.
  if (m.config.frameStrideMs > 0) AdvanceUs(MsToUs(m.config.frameStrideMs));
  if (!m.chain.Flip()) {
    // A flip that shows no page is still noted, with CRC 0.
    m.Note(Record::Kind::Flip);
    return;
  }
  m.Note(Record::Kind::Flip, {}, 0, 0, m.config.flipCrc ? SurfaceCrc(m.chain.Front()) : 0);
}

bool HeadlessPlatform::IsLost() { return impl_->CheckLost(); }

void HeadlessPlatform::Restore() {
  // Uses up a loss that is due but that nobody has asked about yet; without this it would show up
  // right after the restore.
  impl_->CheckLost();
  impl_->lost = false;
}

void HeadlessPlatform::SetPalette(int first, int count, const uint8_t* rgb) {
  // In this record a is the first entry and b the number of entries.
  impl_->Note(Record::Kind::Palette, {}, first, count);
  impl_->chain.SetPalette(first, count, rgb);
}

void HeadlessPlatform::GetSystemPalette(uint8_t rgbx[256 * 4]) { posix::SystemPalette(rgbx); }

// --- hand-over ----------------------------------------------------------------------------------

void HeadlessPlatform::BeginHandOver() {
  impl_->chain.BeginHandOver();
  impl_->Note(Record::Kind::HandOverBegin);
}

void HeadlessPlatform::PresentHandOver() {}

void HeadlessPlatform::EndHandOver() {
  impl_->chain.EndHandOver();
  impl_->Note(Record::Kind::HandOverEnd);
}

bool HeadlessPlatform::NextDialogAnswer(std::string* answer) {
  // A dialog may ask before anything polled since its answer came due.
  impl_->RunDueEntries();
  if (impl_->answers.empty()) return false;
  *answer = std::move(impl_->answers.front());
  impl_->answers.pop_front();
  return true;
}

void HeadlessPlatform::DialogStep(const DialogView* views, int count, uint32_t timeoutMs,
                                  std::vector<DialogInput>* out) {
  if (count <= 0 || views == nullptr) return;
  Impl& m = *impl_;
  // out may already hold inputs of the caller, so only growth beyond this size counts as something
  // done in this step.
  const size_t before = out->size();
  Event e;
  // Takes every waiting event. Those dropped below have still passed through PollEvent, so key,
  // button and cursor state stays current during a dialog.
  while (PollEvent(&e)) {
    DialogInput in;
    if (e.type == EventType::KeyDown && (e.vk == kVkReturn || e.vk == kVkEscape)) {
      in.kind = e.vk == kVkReturn ? DialogInput::Kind::Default : DialogInput::Kind::Cancel;
    } else if (e.type == EventType::FocusGained || e.type == EventType::FocusLost ||
               e.type == EventType::Close) {
      in.kind = DialogInput::Kind::Event;
      in.event = e;
    } else {
      continue;  // the dialog's own mouse and keys are the script's answers
    }
    out->push_back(std::move(in));
  }
  // Inputs from events go back to the program first; a scripted answer waits for a later step,
  // when the dialog may have changed or closed.
  if (out->size() > before) return;
  // The last view is the dialog in front, and answers apply to that one alone.
  const DialogView& front = views[count - 1];
  std::string answer;
  if (NextDialogAnswer(&answer)) {
    m.Note(Record::Kind::DialogAnswer, std::string(front.name) + ": " + answer);
    // The answer is used up even when it does not fit; the program then gets NoAnswer with the
    // reason.
    out->push_back(AnswerDialog(answer, front));
    return;
  }
  bool answersLeft = false;
  // The search starts at nextEntry, because the queue of answers already due was just found empty.
  for (size_t i = m.nextEntry; i < m.config.script.size() && !answersLeft; ++i)
    answersLeft = m.config.script[i].kind == ScriptEvent::Kind::DialogAnswer;
  if (answersLeft) {
    // The event was taken out by the wait, so it goes back to the head of the queue to stay before
    // later ones. Taking it again only sets the same key, button or cursor state once more.
    if (WaitEvent(&e, timeoutMs)) m.pending.push_front(e);  // the next step takes it
    return;
  }
  DialogInput none;
  none.kind = DialogInput::Kind::NoAnswer;
  none.text = std::string("dialog ") + front.name + ": the script holds no answer for it";
  out->push_back(std::move(none));
}

// --- input --------------------------------------------------------------------------------------

const uint8_t* HeadlessPlatform::KeyboardState() { return impl_->keys.data(); }

bool HeadlessPlatform::OpenKeyboard() { return !impl_->config.faults.noKeyboard; }

void HeadlessPlatform::SetTextInput(bool on) { impl_->textInput = on; }

int HeadlessPlatform::JoystickCount() { return 0; }

bool HeadlessPlatform::ReadJoystick(int, JoystickReading*) { return false; }

void HeadlessPlatform::GetCursor(int* x, int* y) {
  *x = impl_->cursorX;
  *y = impl_->cursorY;
}

void HeadlessPlatform::WarpCursor(int x, int y) {
  // The cursor jumps without a MouseMove event; callers see the new place through GetCursor and
  // the Warp record.
  impl_->cursorX = x;
  impl_->cursorY = y;
  impl_->Note(Record::Kind::Warp, {}, x, y);
}

uint32_t HeadlessPlatform::MouseButtonsHeld() { return impl_->mouseButtons; }

// --- clock --------------------------------------------------------------------------------------

uint32_t HeadlessPlatform::TickCountMs() {
  // Cut to 32 bits, so the count starts again at 0 after 4294967295; differences between two ticks
  // stay right across that point in unsigned arithmetic.
  return static_cast<uint32_t>(impl_->config.bootTickMs + impl_->nowUs / kUsPerMs);
}

bool HeadlessPlatform::CounterFrequency(int64_t* ticksPerSecond) {
  if (impl_->config.faults.noCounter) {
    *ticksPerSecond = 0;
    return false;
  }
  *ticksPerSecond = 1'000'000'000;
  return true;
}

// Nanoseconds, to match the 1'000'000'000 ticks per second that CounterFrequency reports; the two
// must change together. The clock's microseconds make it move in steps of 1000.
int64_t HeadlessPlatform::Counter() { return static_cast<int64_t>(impl_->nowUs * 1000); }

// Returns at once with the clock moved on and the sound mixed. Script entries passed over wait for
// the next poll or request for a dialog answer.
void HeadlessPlatform::Sleep(uint32_t ms) { AdvanceUs(MsToUs(ms)); }

// --- process ------------------------------------------------------------------------------------

std::string HeadlessPlatform::InstallPath() { return impl_->config.installPath; }

const FileFaults* HeadlessPlatform::InjectedFileFaults() const { return &impl_->config.faults.files; }

LockResult HeadlessPlatform::AcquireInstanceLock(const std::string& folder) {
  Impl& m = *impl_;
  // Stays Acquired when the lock is already held by this object, or when neither the lock file nor
  // a fault is in use.
  LockResult result = LockResult::Acquired;
  // A second flock from this process on a fresh descriptor would collide with its own lock.
  if (!m.lockHeld) {
    // The real lock takes precedence, so the two lock faults count only without it.
    if (m.config.realInstanceLock) {
      result = posix::AcquireLock(posix::InstanceLockPath(folder), &m.lockFd, nullptr);
    } else if (m.config.faults.lockHeld) {
      result = LockResult::Held;
    } else if (m.config.faults.lockUnavailable) {
      result = LockResult::Unavailable;
    }
  }
  // Unavailable falls through both branches and leaves no record; the caller learns of it from the
  // result alone.
  if (result == LockResult::Acquired) {
    m.lockHeld = true;
    m.Note(Record::Kind::LockAcquired);
  } else if (result == LockResult::Held) {
    m.Note(Record::Kind::LockHeld);
  }
  return result;
}

void HeadlessPlatform::ReleaseInstanceLock() {
  Impl& m = *impl_;
  if (!m.lockHeld) return;
  posix::ReleaseLock(&m.lockFd);
  m.lockHeld = false;
  m.Note(Record::Kind::LockReleased);
}

bool HeadlessPlatform::SpawnSelf(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) {
    if (!text.empty()) text += ' ';
    text += a;
  }
  // Starts no process: the request is noted, and the fault decides only what the caller is told.
  impl_->Note(Record::Kind::Spawn, text);
  return !impl_->config.faults.spawnFails;
}

bool HeadlessPlatform::OpenUrl(const std::string& url) {
  impl_->Note(Record::Kind::OpenUrl, url);
  return !impl_->config.faults.urlFails;
}

// --- audio --------------------------------------------------------------------------------------

bool HeadlessPlatform::OpenAudio(AudioMixFn mix, void* user) {
  Impl& m = *impl_;
  // A set audioMix marks the device as open, so a second open fails until CloseAudio.
  if (m.config.faults.noAudio || m.audioMix != nullptr || mix == nullptr) return false;
  m.audioMix = mix;
  m.audioUser = user;
  // Frames are counted from here, so time that passed before opening is not mixed.
  m.audioOpenedUs = m.nowUs;
  m.audioFrames = 0;
  m.audioLocks = 0;
  m.audioSink.clear();
  return true;
}

// The mix runs only inside the clock's advance, so the lock needs no mutex: it only holds the
// catch-up back until the last unlock.
void HeadlessPlatform::LockAudio() { ++impl_->audioLocks; }

void HeadlessPlatform::UnlockAudio() {
  // An unlock without a lock is ignored. The last one mixes what came due in the meantime.
  if (impl_->audioLocks > 0 && --impl_->audioLocks == 0) impl_->MixAudioToNow();
}

void HeadlessPlatform::CloseAudio() {
  // The sink and the frame count are left alone, so both can still be read after closing; the next
  // OpenAudio clears them.
  impl_->audioMix = nullptr;
  impl_->audioUser = nullptr;
  impl_->audioLocks = 0;
}

bool HeadlessPlatform::AudioOpen() const { return impl_->audioMix != nullptr; }

// Leaves an empty sink behind, which gives the mix room for another audioSinkFrames frames.
std::vector<int16_t> HeadlessPlatform::TakeAudio() { return std::exchange(impl_->audioSink, {}); }

uint64_t HeadlessPlatform::AudioFramesMixed() const { return impl_->audioFrames; }

// --- test controls ------------------------------------------------------------------------------

uint64_t HeadlessPlatform::NowUs() const { return impl_->nowUs; }

void HeadlessPlatform::AdvanceUs(uint64_t us) {
  impl_->nowUs = AddClamped(impl_->nowUs, us);
  impl_->MixAudioToNow();
}

// Skips the scaling that script entries get and joins the end of the queue; like any event, it
// changes the input state once it is polled.
void HeadlessPlatform::Inject(const Event& event) { impl_->pending.push_back(event); }

const std::vector<Record>& HeadlessPlatform::Records() const { return impl_->records; }

std::vector<Record> HeadlessPlatform::RecordsOf(Record::Kind kind) const {
  std::vector<Record> out;
  for (const Record& r : impl_->records)
    if (r.kind == kind) out.push_back(r);
  return out;
}

Surface HeadlessPlatform::FrontPage() const { return impl_->chain.Front(); }

const uint8_t* HeadlessPlatform::Palette() const { return impl_->chain.Palette(); }

bool HeadlessPlatform::HandedOver() const { return impl_->chain.HandedOver(); }

const Surface& HeadlessPlatform::HandOverSnapshot() const { return impl_->chain.Snapshot(); }

const std::string& HeadlessPlatform::ShotError() const { return impl_->shotError; }

// --- scripted runs ------------------------------------------------------------------------------

namespace {

bool ReadScriptFile(const std::string& path, std::string* text, std::string* why) {
  // Only regular files: a FIFO or a device would block or never end.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *why = ec ? ec.message() : "not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "cannot be opened";
    return false;
  }
  char buf[8192];
  // The last read usually comes up short and fails, but gcount still tells how many bytes it got,
  // so they are kept. The read after it gets 0 and ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0)
    text->append(buf, static_cast<size_t>(in.gcount()));
  // Running into the end of the file sets other flags than bad, so only a true read error counts
  // here.
  if (in.bad()) {
    *why = "cannot be read";
    return false;
  }
  return true;
}

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset, so the default applies.
  return (v != nullptr && v[0] != '\0') ? v : nullptr;
}

}  // namespace

std::unique_ptr<HeadlessPlatform> CreateHeadlessFromEnvironment(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  HeadlessConfig config;
  if (const char* path = Env("TUMBCROP_SCRIPT")) {
    std::string text, why;
    if (!ReadScriptFile(path, &text, &why))
      return fail(std::string("TUMBCROP_SCRIPT ") + path + ": " + why);
    if (!ParseScript(text, &config.script, &why))
      return fail(std::string("TUMBCROP_SCRIPT ") + path + ": " + why);
  }
  if (const char* dir = Env("TUMBCROP_FRAMES")) {
    std::error_code made, checked;
    std::filesystem::create_directories(dir, made);
    // What counts is whether the folder is there in the end, not what making it returned. If it is
    // not, the error from making it is preferred, as it tells more.
    if (!std::filesystem::is_directory(dir, checked)) {
      std::error_code ec = made ? made : checked;
      return fail(std::string("TUMBCROP_FRAMES ") + dir + ": " +
                  (ec ? ec.message() : "not a folder"));
    }
    config.framesDir = dir;
  }
  config.budgetMs = kDefaultBudgetMs;
  if (const char* budget = Env("TUMBCROP_BUDGET_MS")) {
    const char* end = budget + std::char_traits<char>::length(budget);
    uint64_t ms = 0;
    auto [ptr, ec] = std::from_chars(budget, end, ms);
    // The whole value must be a number, and one that still fits when turned into microseconds. 0
    // is accepted and switches the limit off.
    if (ec != std::errc{} || ptr != end ||
        ms > std::numeric_limits<uint64_t>::max() / kUsPerMs) {
      return fail(std::string("TUMBCROP_BUDGET_MS: not a number of milliseconds: '") + budget +
                  "'");
    }
    config.budgetMs = ms;
  }
  if (const char* stride = Env("TUMBCROP_FRAME_MS")) {
    const char* end = stride + std::char_traits<char>::length(stride);
    uint32_t ms = 0;
    auto [ptr, ec] = std::from_chars(stride, end, ms);
    // 0 to 1000 is accepted; at 0 a flip takes no virtual time.
    if (ec != std::errc{} || ptr != end || ms > kMaxFrameStrideMs)
      return fail(std::string("TUMBCROP_FRAME_MS: not a number of milliseconds up to ") +
                  std::to_string(kMaxFrameStrideMs) + ": '" + stride + "'");
    config.frameStrideMs = ms;
  }
  config.installPath = posix::DefaultInstallPath();
  config.realInstanceLock = true;
  config.flipCrc = false;  // nobody reads the records of a scripted run
  config.audioSinkFrames = 0;  // nor its sound
  config.bootTickMs = posix::MonotonicTickMs();
  return std::make_unique<HeadlessPlatform>(std::move(config));
}

}  // namespace tc::plat
