/*
 * Pins the byte image of GameState: its size, its initial contents and the place of selected
 * members. Each test turns a record into raw bytes and compares every one of them, so a stray
 * write fails as surely as a missing one. The initial contents are checked by three routes: an
 * explicit initialisation over garbage, the global record and a newly made record. A change to the
 * type that moves a member breaks these tests, and with them the ability to read existing saves.
 */
#include "game/rules/game_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace tc {
namespace {

// Copies the whole object representation, padding included, so the comparisons below cover bytes
// that belong to no member as well.
std::vector<uint8_t> BytesOf(const GameState& state) {
  const auto* p = reinterpret_cast<const uint8_t*>(&state);
  return std::vector<uint8_t>(p, p + sizeof(GameState));
}

// Taken during static initialisation, before any test touches the record.
const std::vector<uint8_t> kRecordAtStart = BytesOf(gGameState);

// The first word holds the record's own size, the next two hold 1 and 5, and the remaining bytes
// are zero. The ASSERTs leave this helper at the first mismatch, so one bad record does not print
// thousands of failures.
void ExpectInitialBytes(const std::vector<uint8_t>& bytes) {
  ASSERT_EQ(bytes.size(), 45312u);
  const uint8_t head[12] = {0x00, 0xB1, 0x00, 0x00, 1, 0, 0, 0, 5, 0, 0, 0};  // 45,312 = 0xB100
  for (size_t i = 0; i < bytes.size(); ++i)
    ASSERT_EQ(bytes[i], i < 12 ? head[i] : 0) << "byte " << i;
}

TEST(GameStateRecord, InitialContentsOverwriteEverything) {
  auto state = std::make_unique<GameState>();
  // A non-zero fill exposes any byte that the initialisation skips; over zeroed memory such a gap
  // would go unnoticed.
  std::memset(static_cast<void*>(state.get()), 0xA5, sizeof(GameState));
  InitGameStateRecord(state.get());
  ExpectInitialBytes(BytesOf(*state));
}

TEST(GameStateRecord, StaticRecordStartsWithTheInitialContents) {
  // Uses the early copy because other tests may have written to gGameState by the time this one
  // runs.
  ExpectInitialBytes(kRecordAtStart);
}

TEST(GameStateRecord, AFreshRecordHoldsTheInitialContents) {
  ExpectInitialBytes(BytesOf(*std::make_unique<GameState>()));
}

// The record is the saved-game format: each member lands at its file offset, little-endian.
TEST(GameStateRecord, MembersLandAtTheirFileOffsets) {
  struct Case {
    const char* member;
    size_t offset;
    std::function<void(GameState&)> set;
    std::vector<uint8_t> bytes;
  };
  // Four different bytes show both a wrong byte order and a shift by a single byte.
  const std::vector<uint8_t> kWord = {0x44, 0x33, 0x22, 0x11};
  const std::vector<uint8_t> kOneF = {0x00, 0x00, 0x80, 0x3F};  // 1.0f
  // The offsets also tie the members together: 14 x 14 cells of 104 bytes take 20,384 bytes, so a
  // Board that starts at 3980 ends at 24364, where RemovalGrid begins. RemovalGrid[2][3] is cell
  // 31, which puts its AnimFrameTime at 24364 + 3224 + 56 = 27644.
  const Case cases[] = {
      {"LevelName[255]", 295, [](GameState& s) { s.LevelName[255] = 'x'; }, {'x'}},
      {"GoalType", 808, [](GameState& s) { s.GoalType = 0x11223344; }, kWord},
      {"BonusEffectGrid[13][13]", 1864,
       [](GameState& s) { s.BonusEffectGrid[13][13] = 0x11223344; }, kWord},
      {"PlaneX0", 1892, [](GameState& s) { s.PlaneX0 = 0x11223344; }, kWord},
      {"PieceW0", 1956, [](GameState& s) { s.PieceW0 = 1.0f; }, kOneF},
      {"PlaneSquare", 2068, [](GameState& s) { s.PlaneSquare = 0x11223344; }, kWord},
      {"ScoreTable[15]", 2160, [](GameState& s) { s.ScoreTable[15] = 0x11223344; }, kWord},
      {"ArcadeSubTimeK[3]", 2212, [](GameState& s) { s.ArcadeSubTimeK[3] = 1.0f; }, kOneF},
      {"NextPieces[7].HeadCol", 3068,
       [](GameState& s) { s.NextPieces[7].HeadCol = 0x11223344; }, kWord},
      {"Board[0][0].Kind", 3980, [](GameState& s) { s.Board[0][0].Kind = 0x11223344; }, kWord},
      {"Board[13][13].HeadCol", 24360,
       [](GameState& s) { s.Board[13][13].HeadCol = 0x11223344; }, kWord},
      {"RemovalGrid[2][3].AnimFrameTime", 24364 + (2 * 14 + 3) * 104 + 56,
       [](GameState& s) { s.RemovalGrid[2][3].AnimFrameTime = 1.0f; }, kOneF},
      {"FrameStartExact", 44784, [](GameState& s) { s.FrameStartExact = 1.0; },
       {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"HoverCol", 44848, [](GameState& s) { s.HoverCol = 0x11223344; }, kWord},
      {"PopupText[63]", 45035, [](GameState& s) { s.PopupText[63] = 'y'; }, {'y'}},
      {"MaxQTipDelay", 45048, [](GameState& s) { s.MaxQTipDelay = 0x11223344; }, kWord},
      {"Checksum", 45308, [](GameState& s) { s.Checksum = 0x11223344; }, kWord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    auto state = std::make_unique<GameState>();
    // Clears the non-zero header a new record starts with, so that the bytes written by set are
    // the only ones that can differ from zero.
    std::memset(static_cast<void*>(state.get()), 0, sizeof(GameState));
    c.set(*state);
    const std::vector<uint8_t> bytes = BytesOf(*state);
    for (size_t i = 0; i < bytes.size(); ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.bytes.size();
      ASSERT_EQ(bytes[i], inside ? c.bytes[i - c.offset] : 0) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace tc
