// The board's sprites: the per-colour cell animation tables and how a cell's animation starts
// and advances, the per-frame animation pass over the board, the removal grid and the preview,
// the placing of every cell, marker, path ghost and preview sprite object, the flight of removed
// pieces to the money counter, and the field elements and stones stamped into the background.
// The bridge from the rules' records to the renderer's objects.
#pragma once

#include <cstdint>

#include "game/rules/game_state.h"
#include "game/rules/lines.h"

namespace tc {

struct ImageBuffer;

// Sprite objects, from the cell (r, c) as n = 14 r + c.
constexpr int32_t kBoardPieceObjects = 0, kBoardMarkerObjects = 196;
constexpr int32_t kRemovalPieceObjects = kPieceObjectBase;                  // 392
constexpr int32_t kRemovalMarkerObjects = kOverlayObjectBase;               // 588
constexpr int32_t kPreviewPieceObjects = 784, kPreviewMarkerObjects = 794;  // + i, i = 0..7
// Sprite slots: fruit colour k is slot k; bonus b is slot b + 21.
constexpr int32_t kMarkerSlot = 10;  // frame 0 the fixed-fruit mark, n a bomb's countdown n
constexpr int32_t kCoinSlot = 30;    // frame 16 * value + sparkle
constexpr int32_t kBonusSlotOffset = 21;
// Picture slots of the field: the element under every cell, then the six stone shapes.
constexpr int32_t kFieldElementPicture = 0, kFirstStonePicture = 1, kStoneShapes = 6;
constexpr int32_t kSoundFlightAway = 2;  // a removed fruit starts its flight

// One row of a cell animation table (48 bytes; the last five words are 0 in the tables).
struct AnimationEntry {
  int32_t id, first, last, end, loops;
  float frameSeconds, holdSeconds;
  int32_t unused[5];
};
static_assert(sizeof(AnimationEntry) == 48);

// Cell animation ids the board's chains start (the rules start the others).
enum CellAnimationId : int32_t {
  kAnimRest = 1,
  kAnimLeavePreview = 5,
  kAnimSelected = 11,
  kAnimSelectedLoop = 12,
  kAnimSelectedLoop2 = 13,
  kAnimSelectedLoop3 = 14,
  kAnimHoverStart = 20,
  kAnimHoverLoop = 21,
  kAnimHoverLoop2 = 22,
  kAnimHoverLoop3 = 23,
  kAnimHoverLoop4 = 24,
  kAnimHoverEnd = 25,
  kAnimRemovalSecond = 31,
  kAnimRemovalWait = 32,
  kAnimBeforeFlight = 34,
  kAnimFlight = 35,
  kAnimRemoved = 36,
  kAnimRefused = 40,
  kAnimRefused2 = 41,
  kAnimRefused3 = 42,
  kAnimPathGhost = 100,
};

// Everything the board changes while it runs. The field picture comes from the screens above:
// they install `showBackdrop` (it copies `fieldPicture`, which may be null before loading, into
// the background and asks for every cell sprite to be placed again) at start-up; without it
// DrawFieldBackground only asks for the re-placing.
struct BoardState {
  float coinSparkleTimer = 0.0f, bonusSparkleTimer = 0.0f;  // seconds
  int32_t coinFlightCapture = 0, coinFlightActive = 0;
  float coinFlightT = 0.0f;  // where on its arc the first flying fruit is, 0..1
  int32_t coinFlightLayerAdd = 0;
  int32_t (*showBackdrop)(const ImageBuffer* picture) = nullptr;
  const ImageBuffer* fieldPicture = nullptr;
};
extern BoardState gBoard;

// The row with that id in the colour's table (a colour outside 0..7 uses colour 1's), or null.
const AnimationEntry* FindCellAnimation(int32_t id, int32_t colour);
// Starts animation id on the cell (id 1's row when the colour lacks id); 1 when it has id.
int32_t StartCellAnimation(Cell* cell, int32_t id);
// The same on Board cell (r, c); 0 and nothing done outside the grid.
int32_t StartCellAnimation(int32_t r, int32_t c, int32_t id);
// Advances the cell's animation by `seconds`; 1 once it has ended (after its hold).
int32_t AdvanceCellAnimation(Cell* cell, float seconds);
void AnimateBoard();  // the per-frame animation pass
// Places the piece object pieceBase + 14 r + c and the marker object markerBase + 14 r + c of
// the cell; with showPath an empty cell on the previewed path shows the path ghost.
void PlaceCellSprites(Cell* cell, int32_t r, int32_t c, int32_t pieceBase, int32_t markerBase,
                      int32_t showPath);
void PlaceBoardSprites();    // the per-frame placement pass
void DrawFieldBackground();  // the field picture, elements and stones into the background

}  // namespace tc
