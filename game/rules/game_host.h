// What the game rules need from the rest of the program: sprite objects, effects, text layers,
// the field background, the road-map transition, cell and piece animations, quick tips, sound
// and the pointer. The rules ask for all of it through the host set with SetGameHost and through
// nothing else, so they build and run without the renderer or the sound layer, and tests put a
// recording double in its place.
#pragma once

#include <cstdint>

#include "game/rules/game_state.h"

namespace tc {

constexpr int32_t kHeroObject = 851;  // the hero emotion sprite
// Text layers, by their slot.
enum TextLayerSlot : int32_t {
  kBannerTextLayer = 470, kMainTextLayer = 471, kGoalTextLayer = 473, kHintTextLayer = 475,
};
constexpr int32_t kHeroLayer = 1000;   // the layer it is drawn on

class GameHost {
 public:
  virtual ~GameHost() = default;

  // Sprite objects; pixels and positions read back are in screen pixels.
  virtual void HideObject(int32_t object) = 0;  // the object is no longer drawn
  // Pixel of the object's current frame at (x, y) from its top-left corner; > 0 is opaque.
  virtual int32_t ObjectPixel(int32_t object, int32_t x, int32_t y) = 0;
  virtual void ObjectPosition(int32_t object, int32_t* x, int32_t* y) = 0;  // top-left corner
  virtual int32_t ObjectLayer(int32_t object) = 0;  // drawing layer; higher layers drawn later
  virtual void ShowHeroFrame(int32_t frame) = 0;    // kHeroObject shows it on kHeroLayer
  virtual double DisplayScale() = 0;                // screen pixels per layout pixel

  // Screen.
  virtual void ClearEffects() = 0;                   // ends every running effect
  virtual void HideTextLayer(int32_t layer) = 0;     // the text layer is no longer drawn
  virtual void DrawFieldBackground() = 0;            // the field picture into the background
  // Leaves the field for the road map for `units` stops: 1 after a lost life (the current
  // point), 2 after a completed level (the old point, then the new one).
  virtual void StartRoadMapTransition(uint32_t units) = 0;
  virtual int32_t MenuShown() = 0;                   // 1 while the menu covers the field
  // The game is over: the host finishes the scores and brings up the menu. The rules ask for it
  // in every game-over frame until MenuShown answers 1.
  virtual void FinishGame() = 0;
  virtual void SetObjectFrame(int32_t object, int32_t frame) = 0;
  // The object shows sprite slot `slot` at (x, y) on `layer` (layout pixels).
  virtual void ShowObject(int32_t object, int32_t slot, int32_t x, int32_t y, int32_t layer) = 0;

  // Sprite effects (bonus and hammer animations), by record index; an index below 0 is no
  // record: never active, frame -1.
  virtual int32_t SpawnEffect(int32_t kind, int32_t x, int32_t y, int32_t depth,
                              uint32_t delayMs) = 0;  // the record, or -1 when none was free
  virtual int32_t IsEffectKindActive(int32_t kind) = 0;
  virtual int32_t IsEffectActive(int32_t index) = 0;
  virtual int32_t EffectFrame(int32_t index) = 0;

  // Animations, which the host plays frame by frame: the Board cell (r, c), or a preview piece
  // (an element of NextPieces or PreviousNextPieces), starts animation `anim`.
  virtual void StartCellAnimation(int32_t r, int32_t c, int32_t anim) = 0;
  virtual void StartPieceAnimation(Cell* piece, int32_t anim) = 0;

  // Quick tips: asks for tip `tip`; with `restart` set a tip already shown is shown again.
  virtual void SetTip(int32_t tip, int32_t restart) = 0;

  // Sound. Positions are relative to the listener.
  virtual void PlaySoundAt(int32_t slot, int32_t x, int32_t y, int32_t ignored, int32_t restart,
                           int32_t loop) = 0;
  virtual int32_t IsSoundPlaying(int32_t slot) = 0;  // 1 while the slot sounds
  virtual void DefaultSoundPosition(int32_t* x, int32_t* y) = 0;  // where centred sounds play

  // Pointer.
  virtual void PointerPosition(int32_t* x, int32_t* y) = 0;  // layout pixels
};

// Does nothing and answers nothing drawn or playing, no menu, no opaque pixel, scale 1, positions
// (0, 0), no effect record: the host in use until one is set, and a base for hosts that answer
// only a few calls.
class SilentGameHost : public GameHost {
 public:
  void HideObject(int32_t) override {}
  int32_t ObjectPixel(int32_t, int32_t, int32_t) override { return 0; }
  void ObjectPosition(int32_t, int32_t* x, int32_t* y) override { *x = *y = 0; }
  int32_t ObjectLayer(int32_t) override { return 0; }
  void ShowHeroFrame(int32_t) override {}
  double DisplayScale() override { return 1.0; }
  void ClearEffects() override {}
  void HideTextLayer(int32_t) override {}
  void DrawFieldBackground() override {}
  void StartRoadMapTransition(uint32_t) override {}
  int32_t MenuShown() override { return 0; }
  void FinishGame() override {}
  void SetObjectFrame(int32_t, int32_t) override {}
  void ShowObject(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  int32_t SpawnEffect(int32_t, int32_t, int32_t, int32_t, uint32_t) override { return -1; }
  int32_t IsEffectKindActive(int32_t) override { return 0; }
  int32_t IsEffectActive(int32_t) override { return 0; }
  int32_t EffectFrame(int32_t) override { return -1; }
  void StartCellAnimation(int32_t, int32_t, int32_t) override {}
  void StartPieceAnimation(Cell*, int32_t) override {}
  void SetTip(int32_t, int32_t) override {}
  void PlaySoundAt(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  int32_t IsSoundPlaying(int32_t) override { return 0; }
  void DefaultSoundPosition(int32_t* x, int32_t* y) override { *x = *y = 0; }
  void PointerPosition(int32_t* x, int32_t* y) override { *x = *y = 0; }
};

struct GameHostState {
  GameHost* host = nullptr;  // the host set, nullptr: a SilentGameHost answers
};
extern GameHostState gGameHost;

// The host in use; a SilentGameHost until one is set (or after SetGameHost(nullptr)).
void SetGameHost(GameHost* host);
GameHost& CurrentGameHost();

}  // namespace tc
