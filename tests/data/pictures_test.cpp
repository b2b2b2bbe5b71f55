// The staged fonts, backdrops and field pictures read back with the game's own loaders in every
// display mode, and the field pictures checked against the cells the game stamps them over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/cdata.h"
#include "core/memory.h"
#include "core/tuning.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/levels.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/pictures/image.h"
#include "graphics/pictures/spr24.h"
#include "graphics/pictures/spr24_resample.h"
#include "graphics/text/text_layers.h"
#include "tests/graphics/object_fixture.h"

namespace tc {
namespace {

constexpr const char* kBackdrops[] = {"TITLE", "MENUBACK", "TEAR", "STARS", "P_FIELD", "FLYER"};
// In slot order: the field element, then the stones by shape.
constexpr const char* kFieldPictures[] = {"ELEMENT", "STONE_1", "STONE_3L", "STONE_3R",
                                          "STONE_4", "STONE_4L", "STONE_4R"};
// The transparent value a loaded SPR24 frame holds, by colour mode.
constexpr uint32_t kKeyOfMode[5] = {0, 0x7C1E, 0xF81E, 0x00FF00FE, 0x00FF00FE};
constexpr char kPalettePath[] = "RES\\TABLES\\P_FIELD.PAL";

std::string Path(const char* folder, const char* name, const char* ext) {
  return std::string("RES\\") + folder + "\\" + name + "." + ext;
}

std::vector<uint8_t> StagedBytes(const std::string& archivePath) {
  std::string p = archivePath;
  for (char& c : p)
    if (c == '\\') c = '/';
  std::ifstream in(p, std::ios::binary);
  EXPECT_TRUE(in) << p;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t FramePixel(const Spr24Image& im, int frame, int32_t x, int32_t y) {
  const size_t i = static_cast<size_t>(y) * im.Width + x;
  const uint8_t* f = im.Frames[frame];
  switch (gVideo.displayInfo.ColourMode) {
    case 0: return f[i];
    case 1:
    case 2: return reinterpret_cast<const uint16_t*>(f)[i];
    default: return reinterpret_cast<const uint32_t*>(f)[i];
  }
}

// The stage is the current folder, so the loaders find every file by its archive path.
class DataPicturesTest : public test::EngineTest {
 protected:
  void SetUp() override {
    ResetProgram();
    EngineTest::SetUp();
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(TC_DATA_STAGE), 0) << TC_DATA_STAGE;
  }
  void TearDown() override {
    ResetProgram();
    EngineTest::TearDown();
    ASSERT_EQ(chdir(saved_), 0);
  }

  // The engine on width x (3/4 width) in the colour mode, set up as start-up sets it there.
  void UseMode(int width, int colourMode) {
    ResetProgram();
    ResetAll();
    StartEngine(width, width * 3 / 4, colourMode);
    ASSERT_EQ(AllocInverseColourTables(), 1);
    ASSERT_EQ(LoadPaletteFile(kPalettePath, gPalette.gamePalette), 1);
    gPalette.gamePalettePtr = gPalette.gamePalette;
    BuildInverseColourTableFast(gPalette.gamePalette, gPalette.savedInverseColourTable);
    RestoreInverseColourTable();
    gPalette.remapToGamePalette = colourMode == 0 ? 1 : 0;
    gSprites.colourCubeOnLoad = colourMode == 0 ? 0 : 1;
  }

  char saved_[PATH_MAX] = {};
};

struct Mode {
  int width, colourMode;
};
void PrintTo(const Mode& m, std::ostream* os) { *os << m.width << " wide, mode " << m.colourMode; }
class EveryMode : public DataPicturesTest, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    DataPicturesTest::SetUp();
    UseMode(GetParam().width, GetParam().colourMode);
  }
};

std::vector<Mode> AllModes() {
  std::vector<Mode> modes;
  for (int width : {640, 800, 1024})
    for (int mode = 0; mode <= 4; ++mode) modes.push_back({width, mode});
  return modes;
}

// Each strip loads whole: glyph list width x line height, the game palette, ink only in the
// game colours, every glyph inked and no two glyphs alike (a font without a glyph draws the
// same placeholder for each, which this catches).
TEST_P(EveryMode, FontsLoadWithEveryGlyphDrawn) {
  std::vector<uint8_t> palette = StagedBytes(kPalettePath);
  ASSERT_EQ(palette.size(), static_cast<size_t>(kPaletteBytes));
  for (Font* font : {&gText.msgFont, &gText.font1G, &gText.font1W, &gText.font5x5}) {
    SCOPED_TRACE(font->fileName);
    ASSERT_EQ(LoadFont(font), 1);
    CharEntry table[256];
    EXPECT_EQ(font->stripWidth, BuildCharTable(font->glyphList, table));
    EXPECT_EQ(font->stripHeight, font->lineHeight);
    EXPECT_EQ(std::memcmp(font->palette, palette.data(), kPaletteBytes), 0);

    std::set<std::vector<uint8_t>> seen;
    for (const GlyphRow* g = font->glyphList; g->code != 0; ++g) {
      const CharEntry& e = font->charTable[g->code];
      std::vector<uint8_t> cell;
      int ink = 0;
      for (int y = 0; y < font->stripHeight; ++y)
        for (uint32_t x = e.x; x < e.x + e.width; ++x) {
          const uint8_t v = font->stripPixels[y * font->stripWidth + x];
          cell.push_back(v);
          if (v == 0) continue;
          ++ink;
          EXPECT_TRUE(v >= kFirstGameColour && v <= kLastGameColour) << int(v);
        }
      EXPECT_GE(ink, 2) << "glyph " << g->code;  // a full stop: a dot and its shadow
      EXPECT_TRUE(seen.insert(cell).second) << "glyph " << g->code << " repeats another";
    }
  }
}

// Every backdrop decodes at the layout size and converts to the display's size and format.
TEST_P(EveryMode, BackdropsConvertToTheDisplay) {
  for (const char* name : kBackdrops) {
    SCOPED_TRACE(name);
    ImageBuffer image;
    ASSERT_EQ(LoadJpegImage(&image, Path("TGA", name, "JPG").c_str()), 1);
    EXPECT_EQ(image.Width, 1024);
    EXPECT_EQ(image.Height, 768);
    ASSERT_EQ(ConvertImage(&image, gVideo.displayInfo, std::strcmp(name, "TITLE") != 0), 1);
    EXPECT_EQ(image.Width, gVideo.displayInfo.Width);
    EXPECT_EQ(image.Height, gVideo.displayInfo.Height);
    EXPECT_EQ(image.Format, gVideo.displayInfo.ColourMode);
  }
}

// Every field picture loads in its slot with three variants at its scaled size, masked: the
// transparent ring keys the corners while the middle of the picture's first cell is drawn.
TEST_P(EveryMode, FieldPicturesLoadMasked) {
  const uint32_t key = kKeyOfMode[gVideo.displayInfo.ColourMode];
  for (int slot = 0; slot < 7; ++slot) {
    const std::string path = Path("FIELD", kFieldPictures[slot], "J24");
    SCOPED_TRACE(path);
    const std::vector<uint8_t> bytes = StagedBytes(path);
    Spr24Header h{};
    ASSERT_EQ(ParseSpr24Header(bytes.data(), bytes.size(), &h), 1);
    EXPECT_NE(h.maskMode, 0);
    EXPECT_EQ(h.xOffset, 0);
    EXPECT_EQ(h.yOffset, 0);

    Spr24Image& im = gSpr24.slots[slot];
    ASSERT_EQ(LoadSpr24Image(&im, path.c_str(), nullptr, 0, 0), 1);
    EXPECT_EQ(im.FrameCount, 3);
    EXPECT_EQ(im.Width, ScaleLayoutSize(h.width, gVideo.displayInfo));
    EXPECT_EQ(im.Height, ScaleLayoutSize(h.height, gVideo.displayInfo));
    for (int f = 0; f < im.FrameCount; ++f) {
      EXPECT_EQ(FramePixel(im, f, 0, 0), key);
      EXPECT_EQ(FramePixel(im, f, im.Width - 1, im.Height - 1), key);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryMode, ::testing::ValuesIn(AllModes()),
                         [](const ::testing::TestParamInfo<Mode>& i) {
                           return std::to_string(i.param.width) + "_mode" +
                                  std::to_string(i.param.colourMode);
                         });

// With the set's own tuning, at the layout size: the field element stamped at a cell covers
// the cell's middle and its sides, and each stone covers every cell the game's stone placement
// gives its shape, in all three variants.
TEST_F(DataPicturesTest, FieldPicturesLieOverTheirCells) {
  UseMode(1024, 4);  // first: it starts from a fresh program
  int32_t size = 0;
  void* text = LoadCDataFile("TUMBCROP.DAC", &size);
  ASSERT_NE(text, nullptr);
  gGameState = {};
  ASSERT_EQ(RegisterTuningKeys(), 1);
  ASSERT_EQ(LoadTuningText(static_cast<const char*>(text), static_cast<size_t>(size)), 1);
  MemFree(text);
  const GameState& g = gGameState;

  // Layout point (x, y) inside the picture of `slot` stamped with its corner at (x0, y0).
  auto opaque = [&](int slot, double x0, double y0, double x, double y, int frame) {
    const Spr24Image& im = gSpr24.slots[slot];
    const int32_t px = static_cast<int32_t>(x - x0), py = static_cast<int32_t>(y - y0);
    if (px < 0 || py < 0 || px >= im.Width || py >= im.Height) return false;
    return FramePixel(im, frame, px, py) != kKeyOfMode[4];
  };

  const int32_t hr = g.PlaneH / 2, hc = g.PlaneW / 2;  // the middle cell, valid on every plane
  ASSERT_EQ(IsValidCell(hr, hc), 1);
  const double X = CellScreenX(hr, hc), Y = CellScreenY(hr, hc), side = 0.7 * g.PieceW0;
  ASSERT_EQ(
      LoadSpr24Image(&gSpr24.slots[0], Path("FIELD", "ELEMENT", "J24").c_str(), nullptr, 0, 0), 1);
  const double ex = static_cast<int32_t>(X + g.FieldElDX + 0.5);
  const double ey = static_cast<int32_t>(Y + g.FieldElDY + 0.5);
  for (int f = 0; f < 3; ++f)
    for (auto [dx, dy] : {std::pair{0.0, 0.0}, std::pair{-side, 0.0}, std::pair{side, 0.0},
                          std::pair{0.0, -side * 0.8}, std::pair{0.0, side * 0.8}})
      EXPECT_TRUE(opaque(0, ex, ey, X + dx, Y + dy, f)) << "element frame " << f << " at " << dx
                                                        << "," << dy;

  for (int shape = 0; shape < 6; ++shape) {
    const int slot = 1 + shape;
    SCOPED_TRACE(kFieldPictures[slot]);
    ASSERT_EQ(LoadSpr24Image(&gSpr24.slots[slot],
                             Path("FIELD", kFieldPictures[slot], "J24").c_str(), nullptr, 0, 0),
              1);
    const Spr24Image& im = gSpr24.slots[slot];
    const double sx = static_cast<int32_t>(X + g.StoneDX + 0.5 - im.Width * 0.5);
    const double sy = static_cast<int32_t>(Y + g.StoneDY + 0.5 - im.Height * 0.5);
    static Grid grid;
    std::memset(grid, 0, sizeof grid);
    PlaceStone(grid, 1, hc, shape, 0);  // near the top, so every part has a cell below it
    int covered = 0;
    for (int32_t r = 0; r < kGridSize; ++r)
      for (int32_t c = 0; c < kGridSize; ++c) {
        if (grid[r][c].Kind != 2 && grid[r][c].Kind != 5) continue;
        ++covered;
        const double cx = X + CellScreenX(r, c) - CellScreenX(1, hc);
        const double cy = Y + CellScreenY(r, c) - CellScreenY(1, hc);
        for (int f = 0; f < 3; ++f)
          EXPECT_TRUE(opaque(slot, sx, sy, cx, cy, f)) << "cell " << r << "," << c;
      }
    EXPECT_EQ(covered, shape == 0 ? 1 : shape <= 2 ? 3 : 4);
  }
}

}  // namespace
}  // namespace tc
