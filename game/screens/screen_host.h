// The rules' way out on screen: the GameHost that answers them with the sprite objects, the
// effect pool, the text layers, the board's animations and field, the road map's transition,
// the end of a game, the sound layer and the pointer of the game record. Set at start-up with
// InstallScreenHost.
#pragma once

#include "game/rules/game_host.h"

namespace tc {

class ScreenHost final : public GameHost {
 public:
  void HideObject(int32_t object) override;
  int32_t ObjectPixel(int32_t object, int32_t x, int32_t y) override;
  void ObjectPosition(int32_t object, int32_t* x, int32_t* y) override;
  int32_t ObjectLayer(int32_t object) override;
  void ShowHeroFrame(int32_t frame) override;
  double DisplayScale() override;
  void ClearEffects() override;
  void HideTextLayer(int32_t layer) override;
  void DrawFieldBackground() override;
  void StartRoadMapTransition(uint32_t units) override;
  int32_t MenuShown() override;
  void FinishGame() override;
  void SetObjectFrame(int32_t object, int32_t frame) override;
  void ShowObject(int32_t object, int32_t slot, int32_t x, int32_t y, int32_t layer) override;
  int32_t SpawnEffect(int32_t kind, int32_t x, int32_t y, int32_t depth,
                      uint32_t delayMs) override;
  int32_t IsEffectKindActive(int32_t kind) override;
  int32_t IsEffectActive(int32_t index) override;
  int32_t EffectFrame(int32_t index) override;
  void StartCellAnimation(int32_t r, int32_t c, int32_t anim) override;
  void StartPieceAnimation(Cell* piece, int32_t anim) override;
  void SetTip(int32_t tip, int32_t restart) override;
  void PlaySoundAt(int32_t slot, int32_t x, int32_t y, int32_t ignored, int32_t restart,
                   int32_t loop) override;
  int32_t IsSoundPlaying(int32_t slot) override;
  void DefaultSoundPosition(int32_t* x, int32_t* y) override;
  void PointerPosition(int32_t* x, int32_t* y) override;
};

// Makes the screen host the rules' host for the rest of the run.
void InstallScreenHost();

}  // namespace tc
