// A host for rules tests: records every call in order and answers from plain fields. Each
// object's sprite is an opaque disc filling a size x size square at the object's position.
// It installs itself for its lifetime.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/game_host.h"

namespace tc::test {

// HideObject and ShowObject create an entry on first use, with these defaults. ShowObject never
// touches size, so a test that wants ObjectPixel to hit an object must set its size itself; at
// size 0 no pixel is inside.
struct FakeObject {
  int32_t x = 0, y = 0;  // top-left, screen pixels
  int32_t size = 0;
  int32_t layer = 0;
  bool hidden = false;
};

// A spawned effect; tests move it on by setting its frame or ending it.
struct FakeEffect {
  int32_t kind, x, y, depth;
  // Recorded for comparison only: the fake runs no clock, so an effect counts as active from the
  // moment it is spawned, whatever its delay.
  uint32_t delayMs;
  int32_t frame = 0;
  bool active = true;
};

struct CellAnimation {
  int32_t r, c, anim;
  bool operator==(const CellAnimation&) const = default;
};

struct PlayedSound {
  int32_t slot, x, y, ignored, restart, loop;
  bool operator==(const PlayedSound&) const = default;
};

class FakeHost final : public GameHost {
 public:
  FakeHost() { SetGameHost(this); }
  ~FakeHost() override { SetGameHost(nullptr); }
  // A copy would not be installed, yet its destructor would still clear the installed host, so
  // copying is ruled out.
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // Answers.
  std::map<int32_t, FakeObject> objects;
  std::set<int32_t> playingSlots;
  double scale = 1.0;
  int32_t soundX = 0, soundY = 0;
  int32_t pointerX = 0, pointerY = 0;
  int32_t menuShown = 0;
  size_t effectRecords = 50;  // SpawnEffect answers -1 once this many have been spawned

  // Records.
  std::vector<std::string> calls;  // "Name(arg,arg)" for every call
  std::vector<PlayedSound> sounds;
  std::vector<int32_t> heroFrames;
  std::vector<FakeEffect> effects;  // by record index
  // The last frame set for each object. A missing key means SetObjectFrame was not called for it,
  // which tests check with count().
  std::map<int32_t, int32_t> objectFrames;
  std::vector<CellAnimation> cellAnimations;
  // Every animation in order: "r,c:anim" for a Board cell, "nextI:anim" or "prevI:anim" for
  // preview piece I of NextPieces or PreviousNextPieces ("piece:anim" for any other cell).
  std::vector<std::string> animations;
  std::vector<std::pair<int32_t, int32_t>> tips;  // (tip, restart)

  void HideObject(int32_t object) override {
    Log("HideObject", {object});
    objects[object].hidden = true;
  }
  // Takes x and y relative to the object's top-left and samples the pixel's centre. With size 4
  // the radius is 2: pixel (1,0) is at (-0.5,-1.5), squared distance 2.5 against 4, so it answers
  // 255; pixel (0,0) is at (-1.5,-1.5), 4.5, so it answers 0. Hidden and unknown objects are
  // transparent.
  int32_t ObjectPixel(int32_t object, int32_t x, int32_t y) override {
    Log("ObjectPixel", {object, x, y});
    auto it = objects.find(object);
    if (it == objects.end() || it->second.hidden) return 0;
    const double radius = it->second.size / 2.0;
    if (x < 0 || y < 0 || x >= it->second.size || y >= it->second.size) return 0;
    const double dx = x + 0.5 - radius, dy = y + 0.5 - radius;
    return dx * dx + dy * dy <= radius * radius ? 255 : 0;
  }
  // Unlike ObjectPixel this ignores hidden: a hidden object still reports where it was last
  // placed. An unknown one is at 0,0.
  void ObjectPosition(int32_t object, int32_t* x, int32_t* y) override {
    Log("ObjectPosition", {object});
    auto it = objects.find(object);
    *x = it == objects.end() ? 0 : it->second.x;
    *y = it == objects.end() ? 0 : it->second.y;
  }
  int32_t ObjectLayer(int32_t object) override {
    Log("ObjectLayer", {object});
    auto it = objects.find(object);
    return it == objects.end() ? 0 : it->second.layer;
  }
  void ShowHeroFrame(int32_t frame) override {
    Log("ShowHeroFrame", {frame});
    heroFrames.push_back(frame);
  }
  double DisplayScale() override {
    Log("DisplayScale", {});
    return scale;
  }
  void ClearEffects() override { Log("ClearEffects", {}); }
  void HideTextLayer(int32_t layer) override { Log("HideTextLayer", {layer}); }
  void DrawFieldBackground() override { Log("DrawFieldBackground", {}); }
  void StartRoadMapTransition(uint32_t units) override {
    Log("StartRoadMapTransition", {static_cast<int32_t>(units)});
  }
  // Not logged, so polling the menu leaves calls unchanged and tests can compare that list
  // exactly. The effect queries below are silent for the same reason.
  int32_t MenuShown() override { return menuShown; }
  void FinishGame() override {
    Log("FinishGame", {});
    // Showing the menu here is what lets a test run further frames and see that a finished game is
    // not handed over again.
    menuShown = 1;
  }
  void SetObjectFrame(int32_t object, int32_t frame) override {
    Log("SetObjectFrame", {object, frame});
    objectFrames[object] = frame;
  }
  // The slot goes into the log only. Showing an object also undoes an earlier HideObject.
  void ShowObject(int32_t object, int32_t slot, int32_t x, int32_t y, int32_t layer) override {
    Log("ShowObject", {object, slot, x, y, layer});
    FakeObject& o = objects[object];
    o.x = x, o.y = y, o.layer = layer, o.hidden = false;
  }
  int32_t SpawnEffect(int32_t kind, int32_t x, int32_t y, int32_t depth,
                      uint32_t delayMs) override {
    // Logged before the limit is tested, so a refused spawn appears in calls but not in effects.
    // Ended effects keep their place and still count toward the limit; records are not reused, so
    // an index stays valid until the test clears the list.
    Log("SpawnEffect", {kind, x, y, depth, static_cast<int32_t>(delayMs)});
    if (effects.size() >= effectRecords) return -1;
    effects.push_back({kind, x, y, depth, delayMs});
    return static_cast<int32_t>(effects.size() - 1);
  }
  int32_t IsEffectKindActive(int32_t kind) override {
    for (const FakeEffect& e : effects)
      if (e.active && e.kind == kind) return 1;
    return 0;
  }
  int32_t IsEffectActive(int32_t index) override {
    // An index of -1, the answer of a refused spawn, reads as not active, so a caller sees such an
    // effect as already over.
    return index >= 0 && static_cast<size_t>(index) < effects.size() && effects[index].active;
  }
  int32_t EffectFrame(int32_t index) override {
    if (index < 0 || static_cast<size_t>(index) >= effects.size()) return -1;
    // An ended effect still answers its last frame; -1 is kept for an index that has no record.
    return effects[index].frame;
  }
  void EndEffects() {
    for (FakeEffect& e : effects) e.active = false;
  }
  void StartCellAnimation(int32_t r, int32_t c, int32_t anim) override {
    cellAnimations.push_back({r, c, anim});
    animations.push_back(std::to_string(r) + "," + std::to_string(c) + ":" + std::to_string(anim));
  }
  void StartPieceAnimation(Cell* piece, int32_t anim) override {
    // The piece is identified by its address within the two preview arrays. For example, the
    // address of NextPieces[2] with animation 1 is recorded as "next2:1".
    const GameState& s = gGameState;
    std::string name = "piece";
    if (piece >= s.NextPieces && piece < s.NextPieces + kPreviewPieces)
      name = "next" + std::to_string(piece - s.NextPieces);
    else if (piece >= s.PreviousNextPieces && piece < s.PreviousNextPieces + kPreviewPieces)
      name = "prev" + std::to_string(piece - s.PreviousNextPieces);
    animations.push_back(name + ":" + std::to_string(anim));
  }
  void SetTip(int32_t tip, int32_t restart) override { tips.emplace_back(tip, restart); }
  void PlaySoundAt(int32_t slot, int32_t x, int32_t y, int32_t ignored, int32_t restart,
                   int32_t loop) override {
    Log("PlaySoundAt", {slot, x, y, ignored, restart, loop});
    sounds.push_back({slot, x, y, ignored, restart, loop});
  }
  int32_t IsSoundPlaying(int32_t slot) override {
    Log("IsSoundPlaying", {slot});
    return playingSlots.count(slot) ? 1 : 0;
  }
  void DefaultSoundPosition(int32_t* x, int32_t* y) override {
    Log("DefaultSoundPosition", {});
    *x = soundX;
    *y = soundY;
  }
  void PointerPosition(int32_t* x, int32_t* y) override {
    Log("PointerPosition", {});
    *x = pointerX;
    *y = pointerY;
  }

  // Calls whose name is `name`.
  size_t CountExactCalls(const std::string& call) const {  // name and arguments, e.g. "F(1)"
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
  }
  size_t CountCalls(const std::string& name) const {
    size_t n = 0;
    // The opening bracket is part of the compared prefix, so a name that merely begins with the
    // wanted one is not counted.
    for (const std::string& call : calls) n += call.compare(0, name.size() + 1, name + "(") == 0;
    return n;
  }

 private:
  // Joins the arguments with commas and no spaces, the exact form CountExactCalls expects:
  // HideTextLayer with 3 gives "HideTextLayer(3)", and a call without arguments gives
  // "ClearEffects()".
  void Log(const char* name, std::vector<int32_t> args) {
    std::string call = std::string(name) + "(";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + std::to_string(args[i]);
    calls.push_back(call + ")");
  }
};

}  // namespace tc::test
