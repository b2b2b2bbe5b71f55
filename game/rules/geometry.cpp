#include "game/rules/geometry.h"

#include <cstdint>
#include <limits>

#include "core/maths.h"
#include "game/rules/game_host.h"

namespace tc {
namespace {

constexpr int32_t kFruitVoiceBase = 100;   // slot of colour k's first voice: 100 + 10k
constexpr int32_t kFruitVoiceColours = 8;  // colours 0..7 have voices
constexpr int32_t kSelectVoice = 0, kComboVoice = 2;  // offsets inside a colour's slots
constexpr int32_t kFruitVoicesPerColour = 3;

bool IsOddColumn(int32_t c) { return (c & 1) != 0; }

// Truncation toward zero that stays defined for values a damaged record may hold: NaN gives 0,
// values beyond the i32 range give its ends.
template <class F>
int32_t TruncateToInt(F v) {
  if (v != v) return 0;
  if (v >= F(2147483648.0)) return std::numeric_limits<int32_t>::max();
  if (v < F(-2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t ClampToInt(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The voice of the cell's fruit colour, unless the cell holds no voiced value or a voice
// already sounds. Values outside 0..7 would address slots of other sounds: they stay silent.
void PlayFruitVoice(int32_t offset, int32_t r, int32_t c) {
  if (!IsValidCell(r, c)) return;
  const int32_t value = gGameState.Board[r][c].Value;
  if (value < 0 || value >= kFruitVoiceColours) return;
  if (FruitVoicePlaying()) return;
  PlayCellSound(kFruitVoiceBase + 10 * value + offset, r, c);
}

}  // namespace

int32_t CellUp(int32_t r, int32_t c, int32_t* r2, int32_t* c2) {
  return CellNeighbour(kStepUp, r, c, r2, c2);
}
int32_t CellDown(int32_t r, int32_t c, int32_t* r2, int32_t* c2) {
  return CellNeighbour(kStepDown, r, c, r2, c2);
}
int32_t CellUpLeft(int32_t r, int32_t c, int32_t* r2, int32_t* c2) {
  return CellNeighbour(kStepUpLeft, r, c, r2, c2);
}
int32_t CellUpRight(int32_t r, int32_t c, int32_t* r2, int32_t* c2) {
  return CellNeighbour(kStepUpRight, r, c, r2, c2);
}
int32_t CellDownLeft(int32_t r, int32_t c, int32_t* r2, int32_t* c2) {
  return CellNeighbour(kStepDownLeft, r, c, r2, c2);
}
int32_t CellDownRight(int32_t r, int32_t c, int32_t* r2, int32_t* c2) {
  return CellNeighbour(kStepDownRight, r, c, r2, c2);
}

// Positions are formed in single precision and rounded by adding 0.5 and truncating toward
// zero; the row height uses the constant 0.866. Saved layouts depend on these exact pixels.
int32_t CellScreenX(int32_t, int32_t c) {
  const GameState& g = gGameState;
  const float x = static_cast<float>(g.PlaneX0) + 1.5f * g.PieceW0 * static_cast<float>(c);
  return TruncateToInt(x + 0.5f);
}

int32_t CellScreenY(int32_t r, int32_t c) {
  const GameState& g = gGameState;
  const float h = 0.866f * g.PieceW0;
  const float rise = 2.0f * h * static_cast<float>(r) + (IsOddColumn(c) ? h : 0.0f);
  const float y = static_cast<float>(g.PlaneY0) + g.PlaneKY * rise;
  return TruncateToInt(y + 0.5f);
}

int32_t NearestCell(int32_t x, int32_t y, int32_t* r, int32_t* c) {
  *r = *c = -1;
  float best = 10000000.0f;
  int32_t bestR = -1, bestC = -1;
  ForEachValidCell([&](int32_t cr, int32_t cc) {
    const float dx = static_cast<float>(CellScreenX(cr, cc)) - static_cast<float>(x);
    const float dy = static_cast<float>(CellScreenY(cr, cc)) - static_cast<float>(y);
    const float dist = SqrtF(dx * dx + dy * dy);
    if (dist < best) {  // the first of equally near cells stays
      best = dist;
      bestR = cr;
      bestC = cc;
    }
  });
  if (bestR < 0 || !(best <= gGameState.PieceW0)) return 0;
  *r = bestR;
  *c = bestC;
  return 1;
}

int32_t PieceUnderPoint(int32_t x, int32_t y, int32_t* r, int32_t* c) {
  GameHost& host = CurrentGameHost();
  const double scale = host.DisplayScale();
  const int64_t sx = TruncateToInt(x * scale + 0.5);
  const int64_t sy = TruncateToInt(y * scale + 0.5);
  *r = *c = -1;
  int32_t bestLayer = 0, bestR = -1, bestC = -1;
  ForEachValidCell([&](int32_t cr, int32_t cc) {
    if (gGameState.Board[cr][cc].Kind != kCellFruit) return;
    const int32_t object = cr * kGridSize + cc;
    int32_t ox = 0, oy = 0;
    host.ObjectPosition(object, &ox, &oy);
    if (host.ObjectPixel(object, ClampToInt(sx - ox), ClampToInt(sy - oy)) <= 0) return;
    const int32_t layer = host.ObjectLayer(object);
    if (layer > bestLayer) {  // an equal layer keeps the earlier hit
      bestLayer = layer;
      bestR = cr;
      bestC = cc;
    }
  });
  if (bestLayer <= 0) return 0;
  *r = bestR;
  *c = bestC;
  return 1;
}

int32_t MoveDirection(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  const int32_t y1 = CellScreenY(r1, c1), y2 = CellScreenY(r2, c2);
  if (c2 == c1) return y1 < y2 ? kDirDown : kDirUp;
  if (c2 < c1) return y1 < y2 ? kDirDownLeft : kDirUpLeft;
  return y1 >= y2 ? kDirUpRight : kDirDownRight;
}

void PlayCellSound(int32_t slot, int32_t r, int32_t c) {
  const GameState& g = gGameState;
  GameHost& host = CurrentGameHost();
  int32_t baseX = 0, baseY = 0;
  host.DefaultSoundPosition(&baseX, &baseY);
  const int32_t midR = g.PlaneH / 2, midC = g.PlaneW / 2;
  const int64_t x = int64_t{CellScreenX(r, c)} + baseX - CellScreenX(midR, midC);
  const int64_t y = int64_t{CellScreenY(r, c)} + baseY - CellScreenY(midR, midC);
  host.PlaySoundAt(slot, ClampToInt(x), ClampToInt(y), 0, 0, 0);
}

int32_t FruitVoicePlaying() {
  GameHost& host = CurrentGameHost();
  for (int32_t k = 0; k < kFruitVoiceColours; ++k)
    for (int32_t v = 0; v < kFruitVoicesPerColour; ++v)
      if (host.IsSoundPlaying(kFruitVoiceBase + 10 * k + v)) return 1;
  return 0;
}

void PlaySelectVoice(int32_t r, int32_t c) { PlayFruitVoice(kSelectVoice, r, c); }
void PlayComboVoice(int32_t r, int32_t c) { PlayFruitVoice(kComboVoice, r, c); }

void CheckFruitVoice(int32_t r, int32_t c) {
  if (!IsValidCell(r, c)) return;
  const int32_t value = gGameState.Board[r][c].Value;
  if (value < 0 || value >= kFruitVoiceColours) return;
  (void)FruitVoicePlaying();  // the answer has no use yet
}

}  // namespace tc
