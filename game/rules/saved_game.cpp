#include "game/rules/saved_game.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "core/crc32.h"
#include "core/format_constants.h"
#include "core/score_file.h"
#include "game/rules/levels.h"

namespace tc {

SavedGameStore gSavedGame;

namespace {

constexpr size_t kChecksumOffset = offsetof(GameState, Checksum);
static_assert(kChecksumOffset + sizeof(uint32_t) == kGameStateSize);

// The scramble depends only on the position, so its bytes are worked out once.
void ScrambleBuffer() {
  static const std::array<uint8_t, kGameStateSize> stream = [] {
    std::array<uint8_t, kGameStateSize> bytes{};
    for (uint32_t i = 0; i < kGameStateSize; ++i)
      bytes[i] = GameStateScrambleByte(i, formats::kGameStateKey);
    return bytes;
  }();
  for (uint32_t i = 0; i < kGameStateSize; ++i) gSavedGame.buffer[i] ^= stream[i];
}

// --- The domain of a record that may be continued ------------------------------------------

constexpr int32_t kLastCell = kGridSize - 1;
constexpr int32_t kMaxPathDistance = kGridSize * kGridSize + 1;
constexpr int32_t kMaxLives = 4;       // the most a new game hands out
constexpr int32_t kMaxColours = 15;    // colours index tables of 16
constexpr int32_t kMaxPieceValue = 15; // the highest value any kind of cell is given
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// count consecutive i32 members from offset, each within [min, max]. (The tuning keys are
// checked against the key table instead.)
struct Domain {
  size_t offset;
  int count;
  int64_t min, max;
};

#define INTS(member, n, lo, hi) {offsetof(GameState, member), n, lo, hi}
#define FLAGS(member, n) INTS(member, n, 0, 1)

constexpr Domain kRecordDomains[] = {
    INTS(Lives, 1, -1, kMaxLives),
    INTS(HeroAction, 2, 0, formats::kGameStateHeroActions - 1),  // and HeroQueuedAction
    INTS(HeroFrame, 1, 0, kIntMax),
    INTS(GoalType, 1, kGoalLines, kGoalMoney),
    INTS(GoalTarget, 1, -1, 1000),
    INTS(GoalParam, 1, -1, kMaxCoinValue),
    FLAGS(RemovalPending, 2),  // and RemovalScored
    INTS(RemovedBonusCount, 64, 0, kGridSize * kGridSize),
    INTS(BonusEffectGrid, kGridSize * kGridSize, -1, formats::kGameStateEffectRecords - 1),
    INTS(Hammers, 2, 0, kIntMax),  // and HammerStrikeFrame
    INTS(HammerStoneRow, 2, 0, kLastCell),  // and HammerStoneCol
    INTS(CoinStepCounter, 2, 0, kIntMax),  // and Money
    INTS(NumColors, 1, 0, kMaxColours),
    INTS(LevelIndex, 1, 0, kLevelSlots - 1),
    INTS(Score, 2, 0, kIntMax),  // and ShownScore
    INTS(FrameDeltaMs, 1, 0, 50),
    INTS(HoverCol, 4, -1, kLastCell),  // HoverRow, HoverCandidateCol, HoverCandidateRow
    INTS(SelCol, 8, -1, kLastCell),    // the selection, queued click, target and preview
    INTS(ClickedCol, 2, -1, kLastCell),
    INTS(Step, 2, 0, kMaxPathDistance),  // and PathLengthPlusOne
    INTS(CurCol, 4, -1, kLastCell),      // CurRow, NextCol, NextRow
    INTS(DirIn, 2, -1, 5),               // and DirOut
    INTS(ComboChain, 1, 0, kIntMax),
    INTS(WantedTip, 2, -1, formats::kGameStateTips - 1),  // and ShownTip
};

#undef INTS
#undef FLAGS

// Floating-point members outside the domains above, each required finite.
struct FloatRun {
  size_t offset;
  int count;
  bool isDouble;
};
constexpr FloatRun kRecordFloats[] = {
    {offsetof(GameState, HeroIdleTime), 1, false},
    {offsetof(GameState, ArcadeTime), 2, false},  // and ArcadeTimeK
    {offsetof(GameState, BarPercent), 2, false},  // and ShownBarPercent
    {offsetof(GameState, FrameStartExact), 3, true},
    {offsetof(GameState, WalkOffsetX), 3, false},  // WalkOffsetY, WalkT
};

template <class T>
T ValueAt(const void* base, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
  return value;
}

bool InDomain(const void* base, const Domain& d) {
  for (int i = 0; i < d.count; ++i) {
    const int64_t value = ValueAt<int32_t>(base, d.offset + 4 * static_cast<size_t>(i));
    if (value < d.min || value > d.max) return false;
  }
  return true;
}

bool FloatsFinite(const void* base, const FloatRun& run) {
  for (int i = 0; i < run.count; ++i) {
    const double value =
        run.isDouble ? ValueAt<double>(base, run.offset + 8 * static_cast<size_t>(i))
                     : ValueAt<float>(base, run.offset + 4 * static_cast<size_t>(i));
    if (!std::isfinite(value)) return false;
  }
  return true;
}

// The tuning keys within the ranges they are registered with. A key the tuning file never set
// holds 0, and such a record is saved too, so 0 always passes. The probabilities that levels set
// and raise each level are only required finite.
bool TuningKeysSound(const GameState& state) {
  constexpr size_t kLevelRaised[] = {offsetof(GameState, WildProb), offsetof(GameState, StaticProb),
                                     offsetof(GameState, BombProb), offsetof(GameState, CoinsProb)};
  size_t count = 0;
  const GameTuningKey* keys = GameTuningKeys(&count);
  for (size_t i = 0; i < count; ++i) {
    const GameTuningKey& k = keys[i];
    if (k.type == kTuningKeyFloat) {
      const float f = ValueAt<float>(&state, k.offset);
      if (!std::isfinite(f)) return false;
      if (std::find(std::begin(kLevelRaised), std::end(kLevelRaised), k.offset) !=
          std::end(kLevelRaised))
        continue;
      // In single precision, as the tuning file clamps the key: a bound such as 0.01 lies
      // between two floats, and the value clamped to it must pass.
      if (f != 0 && (f < static_cast<float>(k.min) || f > static_cast<float>(k.max)))
        return false;
    } else {
      const int32_t value = ValueAt<int32_t>(&state, k.offset);
      if (value != 0 && (value < k.min || value > k.max)) return false;
    }
  }
  return true;
}

bool InRange(int32_t value, int32_t min, int32_t max) { return value >= min && value <= max; }

// The highest Value a cell of each kind can hold, by CellKind (an emptied cell may keep the
// value of what stood there).
constexpr int32_t kMaxValueByKind[] = {kMaxPieceValue, 9, 9, kMaxPieceValue, 9, 9};

bool CellSound(const Cell& cell) {
  if (!InRange(cell.Kind, kCellEmpty, kCellStonePart)) return false;
  if (!InRange(cell.Value, 0, kMaxValueByKind[cell.Kind])) return false;
  for (int32_t flag : {cell.Static, cell.Bomb, cell.Marked, cell.Placed, cell.Finished})
    if (!InRange(flag, 0, 1)) return false;
  if (!InRange(cell.PathDistance, -1, kMaxPathDistance) ||
      !InRange(cell.PathIndex, -1, kMaxPathDistance))
    return false;
  if (!InRange(cell.AnimId, 0, formats::kGameStateAnimations - 1) ||
      !InRange(cell.QueuedAnim, 0, formats::kGameStateAnimations - 1))
    return false;
  if (!InRange(cell.Sparkle, 0, 15) || !InRange(cell.FieldVariant, 0, 2)) return false;
  if (!InRange(cell.HeadRow, 0, kLastCell) || !InRange(cell.HeadCol, 0, kLastCell)) return false;
  for (float f : {cell.AnimFrameTime, cell.AnimHoldTime, cell.FrameTimer, cell.HoldTimer})
    if (!std::isfinite(f)) return false;
  return true;
}

template <size_t N>
bool CellsSound(const Cell (&cells)[N]) {
  for (const Cell& cell : cells)
    if (!CellSound(cell)) return false;
  return true;
}

template <size_t N>
bool Terminated(const char (&text)[N]) {
  return std::memchr(text, '\0', N) != nullptr;
}

// Unscrambles the buffer and takes it as SavedGameState when it is a sound block; a whole,
// checksummed block that fails the soundness check is only "no game to continue".
int TakeBuffer() {
  ScrambleBuffer();
  const uint32_t size = ValueAt<uint32_t>(gSavedGame.buffer, 0);
  const uint32_t stored = ValueAt<uint32_t>(gSavedGame.buffer, kChecksumOffset);
  if (size != kGameStateSize) return kGameBlockRefused;
  if (stored != 0 && stored != Crc32(gSavedGame.buffer, kChecksumOffset, 0))
    return kGameBlockRefused;
  GameState candidate;
  std::memcpy(&candidate, gSavedGame.buffer, sizeof candidate);
  if (!IsGameStateSound(candidate)) return kGameBlockUnsound;
  gSavedGame.state = candidate;
  return kGameBlockSound;
}

// Whatever happens next, nothing is to be continued unless a sound block replaces this.
void StartLoad() {
  gSavedGame.state = gGameState;
  gSavedGame.state.TurnState = kTurnGameOver;
}

}  // namespace

uint8_t GameStateScrambleByte(uint32_t position, uint32_t key) {
  const uint32_t row = position % 4;
  const uint32_t mixed = position ^ (position >> formats::kGameStatePositionShifts[row]) ^
                         ((key >> formats::kGameStateKeyShiftsA[row]) &
                          formats::kGameStateKeyMasksA[row]) ^
                         ((key >> formats::kGameStateKeyShiftsB[row]) &
                          formats::kGameStateKeyMasksB[row]);
  return static_cast<uint8_t>(mixed & 0xFF);
}

int IsGameStateSound(const GameState& state) {
  if (state.RecordSize != kGameStateSize) return 0;
  switch (state.TurnState) {
    case kTurnIdle: case kTurnWindUp: case kTurnWalk: case kTurnNewPieces: case kTurnGameOver:
      break;
    default:
      return 0;
  }
  for (const Domain& d : kRecordDomains)
    if (!InDomain(&state, d)) return 0;
  for (const FloatRun& run : kRecordFloats)
    if (!FloatsFinite(&state, run)) return 0;
  if (!TuningKeysSound(state)) return 0;
  if (!Terminated(state.LevelName) || !Terminated(state.LevelFile) ||
      !Terminated(state.Mission) || !Terminated(state.PopupText))
    return 0;
  if (!CellsSound(state.NextPieces) || !CellsSound(state.PreviousNextPieces)) return 0;
  for (int r = 0; r < kGridSize; ++r)
    if (!CellsSound(state.Board[r]) || !CellsSound(state.RemovalGrid[r])) return 0;
  return 1;
}

int LoadGameState(FILE* file) {
  StartLoad();
  if (file == nullptr) return 0;
  if (std::fread(gSavedGame.buffer, 1, kGameStateSize, file) != kGameStateSize) return 0;
  return TakeBuffer();
}

int LoadGameStateBytes(const void* data, size_t size) {
  StartLoad();
  if (data == nullptr || size < kGameStateSize) return 0;
  std::memcpy(gSavedGame.buffer, data, kGameStateSize);
  return TakeBuffer();
}

int SaveGameState(FILE* file) {
  if (file == nullptr) return 0;
  gGameState.RecordSize = kGameStateSize;
  gGameState.Checksum = Crc32(&gGameState, kChecksumOffset, 0);
  std::memcpy(gSavedGame.buffer, &gGameState, kGameStateSize);
  ScrambleBuffer();
  return std::fwrite(gSavedGame.buffer, 1, kGameStateSize, file) == kGameStateSize;
}

}  // namespace tc
