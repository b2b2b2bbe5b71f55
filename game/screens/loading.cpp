/*
 * Loads the game's pictures, tuning, sprites, fonts and sounds in one start-up pass while a small
 * picture keeps moving, and can also draw a progress bar. LoadResources puts the title up first
 * and then runs the loaders, which call TickLoadingScreen between steps; the picture moves only
 * through those calls. Failures take two paths: those added to a FatalNotes make LoadResources
 * return 0, while unreadable pictures, levels and sounds are only traced. The state is shared
 * through gLoading, whose pictureSlot decides whether the loading picture is an SPR24 slot or a
 * sprite object. The progress bar keeps its own slot there and needs LoadProgressSprite before
 * DrawProgress.
 */
#include "game/screens/loading.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "audio/sound_decodes.h"
#include "core/format_constants.h"
#include "core/tuning.h"
#include "game/board/board.h"
#include "game/rules/game_rules.h"
#include "game/rules/level_start.h"
#include "game/rules/levels.h"
#include "game/screens/game_frame.h"
#include "game/screens/hud.h"
#include "game/screens/scenes.h"
#include "game/ui/button_menu.h"
#include "graphics/effects/effect_pool.h"
#include "graphics/objects.h"
#include "graphics/pictures/image.h"
#include "graphics/pictures/spr24.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"
#include "platform/platform.h"

namespace tc {

LoadingState gLoading;

const SpriteFileEntry kGameSpriteList[kGameSpriteCount] = {
    {"RES\\ANIM\\JOKER_R.IMG", 0, 0},           {"RES\\ANIM\\TOMATO_R.IMG", 1, 0},
    {"RES\\ANIM\\CUCUMB_R.IMG", 2, 0},          {"RES\\ANIM\\PUMPKI_R.IMG", 3, 0},
    {"RES\\ANIM\\BJAN_R.IMG", 4, 0},            {"RES\\ANIM\\CARROT_R.IMG", 5, 0},
    {"RES\\ANIM\\SVEKLA_R.IMG", 6, 0},          {"RES\\ANIM\\CABBAD_R.IMG", 7, 0},
    {"RES\\ANIM\\BONUSES\\BLACK.IMG", 20, 0},   {"RES\\ANIM\\BONUSES\\COIN.IMG", 30, 0},
    {"RES\\ANIM\\BONUSES\\B_FLASH.IMG", 31, 0}, {"RES\\ANIM\\BONUSES\\B_MSTICK.IMG", 32, 0},
    {"RES\\ANIM\\BONUSES\\B_STAR.IMG", 33, 0},  {"RES\\ANIM\\BONUSES\\B_WATCH.IMG", 34, 0},
    {"RES\\ANIM\\BONUSES\\B_HAMMER.IMG", 35, 0}, {"RES\\ANIM\\BONUSES\\ROSE.IMG", 36, 0},
    {"RES\\ANIM\\BONUSES\\WHITE.IMG", 37, 0},   {"RES\\CHARS\\ROAD_M.IMG", 100, 0},
    {"RES\\CHARS\\HORSE_M.IMG", 101, 0},        {"RES\\CHARS\\TAVI_M.IMG", 102, 0},
    {"RES\\CHARS\\IW_RUFO.IMG", 103, 0},        {"RES\\CHARS\\IW_TUMBL.IMG", 104, 0},
    {"RES\\CHARS\\IW_CROP.IMG", 105, 0},        {"RES\\CHARS\\I_RUFO.IMG", 140, 0},
    {"RES\\CHARS\\I_MIRE.IMG", 141, 0},         {"RES\\CHARS\\I_GORAN.IMG", 142, 0},
    {"RES\\CHARS\\I_HEART.IMG", 143, 0},        {"RES\\CHARS\\I_GOLD.IMG", 144, 0},
    {"RES\\CHARS\\I_HBEAT.IMG", 145, 0},        {"RES\\CHARS\\LOVE.IMG", 146, 0},
    {"RES\\CHARS\\EMOTION.IMG", 110, 0},        {"RES\\CHARS\\LC_MIRE.IMG", 111, 0},
    {"RES\\CHARS\\LC_RUFO.IMG", 112, 0},        {"RES\\ANIM\\L_DOTS.IMG", 120, 0},
    {"RES\\ANIM\\LC_COIN.IMG", 121, 0},         {"RES\\CHARS\\TEAR.IMG", 122, 0},
    {"RES\\CHARS\\MOON.IMG", 130, 0},           {"RES\\CHARS\\STAR1.IMG", 131, 0},
    {"RES\\CHARS\\STAR2.IMG", 132, 0},          {"RES\\CHARS\\STAR3.IMG", 133, 0},
    {"RES\\CHARS\\STAR4.IMG", 134, 0},          {"RES\\CHARS\\STARS_W.IMG", 135, 0},
    {"RES\\ANIM\\LEVEL.IMG", 441, 0},           {"RES\\ANIM\\WATER.IMG", 442, 0},
    {"RES\\ANIM\\WATER_Y.IMG", 443, 0},         {"RES\\ANIM\\WATER_R.IMG", 444, 0},
    {"RES\\ANIM\\W_WATER.IMG", 445, 0},         {"RES\\ANIM\\MOVE_DIG.IMG", 10, 0},
    {"RES\\UI\\MENU.IMG", 50, 0},               {"RES\\UI\\DIFFICUL.IMG", 51, 0},
    {"RES\\UI\\GAMEOVER.IMG", 55, 0},           {"RES\\UI\\M_MENU.IMG", 52, 0},
    {"RES\\UI\\M_SCORE.IMG", 53, 0},            {"RES\\ANIM\\DIGITS_S.IMG", 440, 0},
    {"RES\\UI\\HEART.IMG", 449, 0},             {"RES\\ANIM\\DIGIT.IMG", 446, 0},
    {"RES\\ANIM\\EXPLS\\EXPLOS.IMG", 450, 0},   {"RES\\ANIM\\EXPLS\\EXPLOS1.IMG", 451, 0},
    {"RES\\ANIM\\EXPLS\\FLASH.IMG", 452, 0},    {"RES\\ANIM\\EXPLS\\FLASH1.IMG", 453, 0},
    {"RES\\ANIM\\EXPLS\\SPLASHS.IMG", 454, 0},  {"RES\\ANIM\\EXPLS\\SPLASHS.IMG", 455, 0},
    {"RES\\ANIM\\EXPLS\\STARS_R.IMG", 456, 0},  {"RES\\ANIM\\EXPLS\\HAMMER.IMG", 457, 0},
};

namespace {

// Indexed by the Backdrop enum, so both must keep the same order.
constexpr const char* kBackdropPaths[kBackdropCount] = {
    "RES\\TGA\\TITLE.JPG", "RES\\TGA\\MENUBACK.JPG", "RES\\TGA\\TEAR.JPG",
    "RES\\TGA\\STARS.JPG", "RES\\TGA\\P_FIELD.JPG",  "RES\\TGA\\FLYER.JPG",
};
// SPR24 slot 0 the field element under each cell, 1..6 the stones by shape.
constexpr const char* kFieldPicturePaths[] = {
    "RES\\FIELD\\ELEMENT.J24", "RES\\FIELD\\STONE_1.J24",  "RES\\FIELD\\STONE_3L.J24",
    "RES\\FIELD\\STONE_3R.J24", "RES\\FIELD\\STONE_4.J24", "RES\\FIELD\\STONE_4L.J24",
    "RES\\FIELD\\STONE_4R.J24",
};
// Serves the trace message only; LoadTuningFile is not given a name from here.
constexpr const char* kTuningFileName = "TUMBCROP.DAC";
constexpr uint32_t kLoadingStepMs = 100;
constexpr int32_t kLoadingLayer = 1;
// The hero's emotions and the two mascots keep their objects for the whole run.
struct FixedObject {
  int32_t slot, object;
};
constexpr FixedObject kFixedObjects[] = {{110, 851}, {111, 852}, {112, 853}};

// Start-up failures that end the program: only the first is printed, with the count of the
// others, so a broken data set gives one line.
struct FatalNotes {
  std::string first;
  int more = 0;
  void Add(const std::string& what) {
    if (first.empty())
      first = what;
    else
      ++more;
  }
};

void Trace(const std::string& text) { DebugTrace(text.c_str()); }

// The buffer is created on first use and then kept, so the pointer is set even when the read that
// follows fails.
ImageBuffer* Picture(Backdrop which) {
  ImageBuffer*& p = gLoading.backdrops[which];
  if (p == nullptr) p = new ImageBuffer();
  return p;
}

// One backdrop: read, then converted to the display. A failure leaves it without pixels, so
// ShowBackdrop refuses it.
void LoadBackdrop(Backdrop which, bool dither, bool ticks) {
  ImageBuffer* picture = Picture(which);
  const char* path = kBackdropPaths[which];
  const int read = LoadJpegImage(picture, path);
  if (!read) Trace(std::string("cannot read the picture ") + path);
  if (ticks) TickLoadingScreen();
  if (read && !ConvertImage(picture, gVideo.displayInfo, dither)) {
    Trace(std::string("cannot convert the picture ") + path);
    FreeImageBuffer(picture);
  }
  if (ticks) TickLoadingScreen();
}

// A tick follows each picture but the last: seven pictures give six ticks. A picture that fails is
// traced and the others still load.
void LoadFieldPictures(bool dither) {
  constexpr int32_t count = static_cast<int32_t>(std::size(kFieldPicturePaths));
  for (int32_t slot = 0; slot < count; ++slot) {
    if (!LoadSpr24Image(&gSpr24.slots[slot], kFieldPicturePaths[slot], nullptr, 0, 0, dither))
      Trace(std::string("cannot read the picture ") + kFieldPicturePaths[slot]);
    if (slot + 1 < count) TickLoadingScreen();
  }
}

// The tuning file's level lines, naming each script that cannot be read (the level is left out).
void LevelLineHook(const char* name, int32_t levelNumber, float value) {
  // A script that was taken raises gLevels.count, so comparing the count before and after the call
  // is how a failed one is noticed.
  const int32_t before = gLevels.count;
  OnTuningLevelLine(name, levelNumber, value);
  if (name == nullptr || std::strcmp(name, formats::kTuningLevel) != 0) return;
  // No message when the level was added, when the table was already full, or when the value cannot
  // be a script number. The negated range test also turns away NaN and keeps the cast below within
  // int32_t.
  if (gLevels.count != before || before >= kLevelSlots || !(value >= 0.0f && value < 1e6f)) return;
  char path[64];
  // Adding 0.5 rounds to the nearest number, so 11.9999 names script 12, not 11.
  std::snprintf(path, sizeof path, formats::kLevelScriptPath, static_cast<int32_t>(value + 0.5f));
  Trace(std::string("cannot read the level script ") + path);
}

void LoadTuning(FatalNotes* fatal) {
  // Set before the file is read, because the level lines reach OnTuningLevelLine through this
  // hook.
  gTuning.unknownKeyHook = LevelLineHook;
  if (!RegisterTuningKeys()) fatal->Add("cannot register the tuning keys");
  if (!LoadTuningFile())
    Trace(std::string("cannot read the tuning file ") + kTuningFileName);
  else if (gLevels.count == 0)
    Trace("the tuning file names no level");
}

void LoadSprites(FatalNotes* fatal) {
  // The constant table is copied because the loader marks each row as loaded; the rows still
  // unmarked afterwards are the ones reported.
  std::memcpy(gLoading.spriteList, kGameSpriteList, sizeof gLoading.spriteList);
  // Lets the loading picture move during the long sprite list, not just after it.
  gSprites.listTickHook = &TickLoadingScreen;
  if (!LoadSpriteList(gLoading.spriteList, kGameSpriteCount)) {
    for (const SpriteFileEntry& row : gLoading.spriteList)
      if (!row.loaded) fatal->Add(std::string("cannot load the sprite file ") + row.path);
  }
  TickLoadingScreen();
}

// LoadFonts gives one result for fonts and text layers together. A font without strip pixels is
// named as the cause; when all four have theirs, the text layers are blamed.
void LoadTextFonts(FatalNotes* fatal) {
  if (LoadFonts()) return;
  const Font* fonts[] = {&gText.font1G, &gText.font1W, &gText.msgFont, &gText.font5x5};
  bool named = false;
  for (const Font* f : fonts)
    if (f->stripPixels == nullptr) {
      fatal->Add(std::string("cannot load the font ") + f->fileName);
      named = true;
    }
  if (!named) fatal->Add("cannot make the text layers");
}

void LoadSounds() {
  if (!SoundInit()) {
    // The decodes were started before the sound device was tried, so they have to be finished here
    // too, although nothing will play them.
    FinishSoundDecodes();
    Trace("no sound device: the game runs silent");
    return;
  }
  LoadAllSounds(&TickLoadingScreen);
  for (const SoundTableEntry& row : kSoundTable) {
    // Rows without a name or with a slot outside the table are passed over, which also keeps the
    // index below in range.
    if (row.name[0] == '\0' || row.slot < 0 || row.slot >= kSoundSlots) continue;
    const SoundSlot& s = gSound.slots[row.slot];
    // A sound counts as loaded if it has either a device buffer or a copy in memory.
    if (s.buffer == nullptr && s.memoryCopy == nullptr)
      Trace(std::string("cannot load the sound ") + row.name);
  }
}

bool LoadingSpriteValid() {
  return gLoading.spriteSlot >= 0 && gLoading.spriteSlot < kSpriteSlots &&
         gLoading.spriteObject >= 0 && gLoading.spriteObject < kObjectCount;
}
bool LoadingPictureSlot() {
  return gLoading.pictureSlot >= 0 && gLoading.pictureSlot < kSpr24Slots;
}

}  // namespace

// The steps depend on their order: the title must be shown before the loading picture goes over
// it, and sprites must be loaded before objects are attached to them. A fatal failure does not
// stop the pass, so later failures are still counted.
int LoadResources() {
  FatalNotes fatal;
  // The sounds decode on worker threads while everything else loads; LoadSounds takes them.
  StartSoundDecodes();
  gRenderer.backgroundRedrawHook = [](const plat::Surface& page) { RedrawMarkedSpr24Slots(page); };

  // The title is converted without the dither: it is the first thing on screen, and flat.
  gGameRules.ditherEnabled = 0;
  // No ticks for the title: the loading picture they would step is only loaded by
  // ShowLoadingScreen further down.
  LoadBackdrop(kTitleBackdrop, false, false);
  gGameRules.ditherEnabled = 1;
  ShowBackdrop(gLoading.backdrops[kTitleBackdrop]);
  UpdateGameFrame();
  PresentLoadingFrame();
  ShowLoadingScreen();

  for (Backdrop b : {kMenuBackdrop, kTearBackdrop, kStarsBackdrop, kFieldBackdrop, kFlyerBackdrop})
    LoadBackdrop(b, true, true);
  // The board stamps its field over this picture.
  gBoard.showBackdrop = &ShowBackdrop;
  // gLoading still owns this picture and ReleaseLoading deletes it, so the board must not use it
  // after that.
  gBoard.fieldPicture = gLoading.backdrops[kFieldBackdrop];
  LoadFieldPictures(true);
  LoadTuning(&fatal);
  LoadSprites(&fatal);
  if (!LoadButtonMenu()) fatal.Add("cannot load the field's buttons");
  if (!InitEffects()) fatal.Add("cannot start the sprite effects");
  TickLoadingScreen();
  LoadTextFonts(&fatal);
  // Slots 110..112 come from the EMOTION, LC_MIRE and LC_RUFO rows of the sprite list, hence after
  // LoadSprites.
  for (const FixedObject& f : kFixedObjects)
    AttachSprite(&gSprites.table[f.slot], &gObjects.table[f.object]);
  LoadSounds();
  NewGame();

  if (fatal.first.empty()) return 1;
  std::string line = "tumblecrop: " + fatal.first;
  // With three failures the line names the first and ends in "(and 2 more)".
  if (fatal.more > 0) line += " (and " + std::to_string(fatal.more) + " more)";
  std::fprintf(stderr, "%s\n", line.c_str());
  return 0;
}

void PresentLoadingFrame() {
  if (gLoading.present != nullptr)
    gLoading.present();
  else
    RenderFrame();
}

// Null means an index out of range or a buffer not yet created. After a failed load the buffer
// exists without pixels, so a non-null result does not prove there is a picture.
const ImageBuffer* BackdropPicture(Backdrop which) {
  if (which < 0 || which >= kBackdropCount) return nullptr;
  return gLoading.backdrops[which];
}

const ImageBuffer* MenuBackdropPicture() { return BackdropPicture(kMenuBackdrop); }
const ImageBuffer* FlyerPicture() { return BackdropPicture(kFlyerBackdrop); }

// In slot mode the picture is only loaded here, and the first step in TickLoadingScreen draws it.
// In sprite mode the object is centred in the layout at once. A failed load is traced and start-up
// goes on.
void ShowLoadingScreen() {
  if (LoadingPictureSlot()) {
    if (!LoadSpr24Image(&gSpr24.slots[gLoading.pictureSlot], gLoading.path, nullptr, 0, 0))
      Trace(std::string("cannot read the picture ") + gLoading.path);
    return;
  }
  if (!LoadingSpriteValid()) return;
  Sprite* sprite = &gSprites.table[gLoading.spriteSlot];
  SpriteObject* object = &gObjects.table[gLoading.spriteObject];
  if (!LoadSprite(sprite, gLoading.path))
    Trace(std::string("cannot load the loading picture ") + gLoading.path);
  AttachSprite(sprite, object);
  PlaceObject(object, gVideo.layoutWidth / 2, gVideo.layoutHeight / 2, kLoadingLayer);
}

void TickLoadingScreen() {
  plat::Platform* platform = plat::Current();
  const uint32_t now = platform != nullptr ? platform->TickCountMs() : 0;
  // The difference stays right across the wrap: from 0xFFFFFFF0 to 0x60 is 112 ms, which steps.
  // Exactly 100 ms does not step yet.
  if (now - gLoading.lastTick <= kLoadingStepMs) return;  // unsigned: the tick count wraps
  if (LoadingPictureSlot()) {
    Spr24Image* image = &gSpr24.slots[gLoading.pictureSlot];
    // Steps between frames 1 and 2; frame 0 is kept for FinishLoadingScreen.
    SetSpr24Frame(image, image->CurrentFrame == 1 ? 2 : 1);
    DrawSpr24Image(image);
  } else if (LoadingSpriteValid()) {
    NextFrame(&gObjects.table[gLoading.spriteObject]);
  }
  gVideo.redrawFrames = 3;
  PresentLoadingFrame();
  // Stores the time read on entry, so the time spent presenting counts towards the next step.
  gLoading.lastTick = now;
}

// An SPR24 picture is left showing its frame 0, while a sprite object is hidden. Neither is freed
// here.
void FinishLoadingScreen() {
  if (LoadingPictureSlot()) {
    Spr24Image* image = &gSpr24.slots[gLoading.pictureSlot];
    SetSpr24Frame(image, 0);
    DrawSpr24Image(image);
  } else if (LoadingSpriteValid()) {
    HideObject(&gObjects.table[gLoading.spriteObject]);
  }
  gVideo.redrawFrames = 3;
  PresentLoadingFrame();
}

int LoadProgressSprite(const char* path, int32_t slot) {
  gLoading.progressSlot = slot;
  // At least 1 away from any value in 0..100, so the first DrawProgress in that range is never
  // skipped as unchanged.
  gLoading.lastProgress = -1.0f;
  if (slot < 0 || slot >= kSpr24Slots) return 0;
  Spr24Image* image = &gSpr24.slots[slot];
  if (!LoadSpr24Image(image, path, nullptr, 0, 0)) {
    gLoading.progressSlot = -1;
    return 0;
  }
  // The bar needs an empty frame, a full frame and a work frame to compose in; a picture with
  // fewer is freed and the slot forgotten, so DrawProgress does nothing.
  if (image->FrameCount < 3) {
    FreeSpr24Image(image);
    gLoading.progressSlot = -1;
    return 0;
  }
  return 1;
}

// Composes the bar in the work frame: the base frame is copied whole, then the left part of every
// row is overwritten from the fill frame. Unless force is set, a value within 0.001 of the last
// one is not redrawn.
void DrawProgress(float value, int32_t force, int32_t reverse, int32_t colourByLevel) {
  const int32_t slot = gLoading.progressSlot;
  if (slot < 0 || slot >= kSpr24Slots) return;
  if (!force && std::fabs(gLoading.lastProgress - value) < 0.001f) return;
  Spr24Image* image = &gSpr24.slots[slot];
  // The work frame is the last one, so a five-frame picture composes in frame 4 and its frames
  // 0..3 stay untouched.
  const int32_t work = image->FrameCount - 1 < 2 ? 2 : image->FrameCount - 1;
  if (value <= 0.0f) value = 0.0f;
  if (value >= 100.0f) value = 100.0f;
  gLoading.lastProgress = value;
  int32_t base = 0, fill = 1;
  // Reversed, the full bar is the base and the empty one covers it from the left. A value of 30
  // becomes 70, so the right-hand 30 percent stays filled.
  if (reverse) {
    base = 1;
    fill = 0;
    value = 100.0f - value;
  }
  if (colourByLevel) {
    // Takes the stored value because value itself may have been turned round above. Below 25 the
    // full bar is replaced by frame 3, below 50 by frame 2; this needs at least five frames to
    // keep both apart from the work frame.
    const float shown = gLoading.lastProgress;
    const int32_t warning = shown < 25.0f ? 3 : shown < 50.0f ? 2 : -1;
    if (warning >= 0) (reverse ? base : fill) = warning;
  }
  SetSpr24Frame(image, work);
  const int32_t w = image->Width, h = image->Height;
  // Gives null for an index the picture does not have; the composing is then skipped and the work
  // frame is drawn as it stands.
  auto frame = [&](int32_t f) {
    return f >= 0 && f < image->FrameCount && f < kSpr24MaxFrames ? image->Frames[f] : nullptr;
  };
  uint8_t *baseBits = frame(base), *fillBits = frame(fill), *workBits = frame(work);
  if (baseBits != nullptr && fillBits != nullptr && workBits != nullptr && w > 0 && h > 0) {
    // SPR24 frames keep 24-bit pixels in 4 bytes.
    const int32_t mode = gVideo.displayInfo.ColourMode;
    const size_t bpp = static_cast<size_t>(mode == 3 ? 4 : BytesPerPixelOfMode(mode));
    const size_t row = static_cast<size_t>(w) * bpp;
    std::memmove(workBits, baseBits, row * static_cast<size_t>(h));
    // Rounded to the nearest pixel column: a width of 200 at 37.4 gives 74.8 and so 75 columns
    // from the fill frame.
    const int32_t split = static_cast<int32_t>(w * 0.01 * value + 0.5);
    if (split > 0) {
      const size_t bytes = static_cast<size_t>(split < w ? split : w) * bpp;
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(workBits + row * static_cast<size_t>(y),
                    fillBits + row * static_cast<size_t>(y), bytes);
    }
  }
  DrawSpr24Image(image);
}

// Clearing each pointer makes a second call harmless and lets Picture create a new buffer later.
void ReleaseLoading() {
  for (ImageBuffer*& p : gLoading.backdrops) {
    delete p;
    p = nullptr;
  }
}

}  // namespace tc
