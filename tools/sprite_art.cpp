/*
 * Looks up a row's recipe name in a fixed map of functions, checks the arguments that some recipes
 * need, and lets the function found paint the requested frame on the caller's canvas. A problem
 * comes back as text before anything is drawn, so an empty string means that the recipe ran.
 * Separately, an ordered pattern gives the alpha limit for each pixel position, by which soft
 * edges and fades become pixels that are either on or off.
 */
#include "tools/sprite_art.h"

#include <map>
#include <string>

#include "tools/sprite_art_draw.h"
#include "tools/sprite_art_recipes.h"

namespace tc::art {
namespace {

using Recipe = void (*)(const Frame&);

// Built on the first call and kept. A recipe that cannot draw without an argument must also be
// named in the check in DrawSpriteFrame.
const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> recipes = {{"fruit", Fruit},
                                                        {"coin", Coin},
                                                        {"bonus", Bonus},
                                                        {"marker", Marker},
                                                        {"rolldigits", RollDigits},
                                                        {"numerals", Numerals},
                                                        {"heart", Heart},
                                                        {"gauge", Gauge},
                                                        {"water", Water},
                                                        {"surface", Surface},
                                                        {"road", Road},
                                                        {"dots", Dots},
                                                        {"mapcoin", MapCoin},
                                                        {"face", FaceRecipe},
                                                        {"figure", Figure},
                                                        {"traveller", Traveller},
                                                        {"title", Title},
                                                        {"gold", Gold},
                                                        {"tear", Tear},
                                                        {"moon", Moon},
                                                        {"star", Star},
                                                        {"glow", Glow},
                                                        {"panel", Panel},
                                                        {"button", Button},
                                                        {"banner", Banner},
                                                        {"effect", Effect},
                                                        {"hammer", Hammer},
                                                        {"loading", Loading}};
  return recipes;
}

}  // namespace

std::string DrawSpriteFrame(const SpriteTableRow& row, int frame, cairo_t* cr) {
  const auto it = Recipes().find(row.recipe);
  if (it == Recipes().end()) return "unknown recipe \"" + row.recipe + "\"";
  // Panel uses label index / 4, so 9 frames need 3 labels: with two, 2 * 4 = 8 is below 9 and the
  // row is refused.
  if (row.recipe == "panel" && row.args.size() * 4 < static_cast<size_t>(row.frames))
    return "a panel needs a label for every four frames";
  if ((row.recipe == "fruit" || row.recipe == "bonus" || row.recipe == "effect" ||
       row.recipe == "title" || row.recipe == "button" || row.recipe == "banner" ||
       row.recipe == "face" || row.recipe == "traveller") &&
      row.args.empty())
    return "recipe \"" + row.recipe + "\" needs an argument";
  // Recipes such as RollDigits and Hammer leave a clip or a transform behind; the save and restore
  // keep it from the caller's canvas.
  cairo_save(cr);
  it->second(Frame{row, frame, cr});
  cairo_restore(cr);
  return "";
}

int AlphaThreshold(int x, int y) {
  static constexpr int kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The masks repeat the pattern every 4 pixels. At (1, 0) the entry 8 gives 8 + 8 * 15 = 128.
  // Alpha 0 is below every limit and 255 above every one.
  return 8 + kBayer[y & 3][x & 3] * 15;  // 8 .. 233
}

}  // namespace tc::art
