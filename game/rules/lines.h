// Lines of pieces on the board: finding and marking them (with the colour-bomb rule), moving
// the marked pieces to the removal grid where their removal animations play, and scoring a
// removal. Everything works on gGameState; outside effects go through the game host.
#pragma once

#include <cstdint>

namespace tc {

// Removal animations started on a line's fruits.
constexpr int32_t kAnimLineFruit = 30, kAnimLineSelected = 33;
constexpr int32_t kHeroActionRemoval = 5;  // the hero's reaction to a removal
constexpr int32_t kSoundAddScore = 1;
// Sprite objects of a cell: the piece and its overlay, at base + 14 r + c.
constexpr int32_t kPieceObjectBase = 392, kOverlayObjectBase = 588;

// 1 when a line of at least MinComboLength cells passes through Board (r, c); marks the other
// cells of each such line (not (r, c) itself). Only a fruit, coin or bonus of non-zero value
// starts a line.
int32_t MarkLinesThrough(int32_t r, int32_t c);
// Marks every line on the Board (and, in bomb levels with BombTime < 1, every fruit of a
// bomb's colour) and returns the number of cells marked by lines. With animate set it also
// starts the removal animations and the combo voice; without it no host call is made.
int32_t FindCombos(int32_t animate);
void ClearPlacedFlags();  // Placed = 0 on every valid Board cell
// Empties the RemovalGrid, then moves every marked Board cell to it, emptying the Board cell.
void MoveCombosToRemoval();
// After FindCombos(1) found lines: hero reaction, turn idle, pieces to the RemovalGrid, a new
// pending, unscored removal.
void StartRemoval();
// Scores the marked pieces of the RemovalGrid: goal counters, money, score, combo chain,
// popup text, arcade time and the score sound.
void ScoreRemovedPieces();
void AddScore(int64_t points);  // Score += points (saturating), ShownScore = Score
// The fruit voice of a move from (r1, c1) to (r2, c2) (slot 101 + 10 * colour), played only when
// the move would make no line; the Board is tried on and restored unchanged.
void PlayMoveVoice(int32_t r1, int32_t c1, int32_t r2, int32_t c2);

}  // namespace tc
