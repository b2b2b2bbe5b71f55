// The sprite files of the data set: the table they are drawn from against the game's sprite list
// and the frames the game indexes, every staged file read back with the game's reader and
// loaded with LoadSprite in every display mode, and the fruits told apart by colour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/rules/hero.h"
#include "game/screens/loading.h"
#include "graphics/frame_storage.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/sprite.h"
#include "graphics/sprite_file.h"
#include "tests/graphics/object_fixture.h"
#include "tools/sprite_table.h"

namespace tc {
namespace {

constexpr char kPalettePath[] = "RES\\TABLES\\P_FIELD.PAL";

// The fewest frames the game's code steps through or indexes in each row of the game's sprite
// list, in its order, then in the loading picture (exact where the game wraps the animation at
// the file's end and relies on where it wraps).
struct FrameNeed {
  int32_t minFrames;
  bool exact;
};
constexpr FrameNeed kFrameNeeds[] = {
    {144, false},  // RES\ANIM\JOKER_R.IMG: walk frames 0-143; id 3 runs 0-42
    {230, false},  // RES\ANIM\TOMATO_R.IMG: appear 218-229
    {144, false},  // RES\ANIM\CUCUMB_R.IMG
    {144, false},  // RES\ANIM\PUMPKI_R.IMG
    {144, false},  // RES\ANIM\BJAN_R.IMG
    {228, false},  // RES\ANIM\CARROT_R.IMG: path ghost 227
    {144, false},  // RES\ANIM\SVEKLA_R.IMG
    {144, false},  // RES\ANIM\CABBAD_R.IMG
    {2, false},  // RES\ANIM\BONUSES\BLACK.IMG
    {160, false},  // RES\ANIM\BONUSES\COIN.IMG: 16 sparkle frames for each of 10 values
    {2, false},  // RES\ANIM\BONUSES\B_FLASH.IMG
    {2, false},  // RES\ANIM\BONUSES\B_MSTICK.IMG
    {2, false},  // RES\ANIM\BONUSES\B_STAR.IMG
    {2, false},  // RES\ANIM\BONUSES\B_WATCH.IMG
    {2, false},  // RES\ANIM\BONUSES\B_HAMMER.IMG
    {2, false},  // RES\ANIM\BONUSES\ROSE.IMG
    {2, false},  // RES\ANIM\BONUSES\WHITE.IMG
    {2, false},  // RES\CHARS\ROAD_M.IMG
    {2, false},  // RES\CHARS\HORSE_M.IMG
    {2, false},  // RES\CHARS\TAVI_M.IMG
    {3, false},  // RES\CHARS\IW_RUFO.IMG: title word frames 0-2
    {2, false},  // RES\CHARS\IW_TUMBL.IMG
    {2, false},  // RES\CHARS\IW_CROP.IMG
    {11, false},  // RES\CHARS\I_RUFO.IMG: the story steps the hero to frame 10
    {30, false},  // RES\CHARS\I_MIRE.IMG: the intro steps the princess to frame 29
    {14, false},  // RES\CHARS\I_GORAN.IMG: to frame 13
    {2, false},  // RES\CHARS\I_HEART.IMG
    {2, false},  // RES\CHARS\I_GOLD.IMG
    {2, false},  // RES\CHARS\I_HBEAT.IMG
    {19, false},  // RES\CHARS\LOVE.IMG: the ending steps it to frame 18
    {68, false},  // RES\CHARS\EMOTION.IMG
    {2, false},  // RES\CHARS\LC_MIRE.IMG
    {21, false},  // RES\CHARS\LC_RUFO.IMG: the mascot runs frames 1-20
    {5, false},  // RES\ANIM\L_DOTS.IMG: dots 0, 2, 4
    {24, false},  // RES\ANIM\LC_COIN.IMG: blink 0-7, reached 8-15, locked 16-23
    {29, true},  // RES\CHARS\TEAR.IMG: holds on 28, ends when it wraps to 0
    {2, false},  // RES\CHARS\MOON.IMG
    {10, false},  // RES\CHARS\STAR1.IMG: twinkle 0-1, launch 2-5, flight 6-9
    {10, false},  // RES\CHARS\STAR2.IMG
    {10, false},  // RES\CHARS\STAR3.IMG
    {10, false},  // RES\CHARS\STAR4.IMG
    {25, false},  // RES\CHARS\STARS_W.IMG: the glow's burst ends on frame 24
    {2, false},  // RES\ANIM\LEVEL.IMG
    {6, false},  // RES\ANIM\WATER.IMG: the water steps to 5 and back to 4
    {6, false},  // RES\ANIM\WATER_Y.IMG
    {6, false},  // RES\ANIM\WATER_R.IMG
    {2, false},  // RES\ANIM\W_WATER.IMG
    {13, false},  // RES\ANIM\MOVE_DIG.IMG: the mark and the set's bomb countdown 1-12
    {28, false},  // RES\UI\MENU.IMG: seven buttons of four frames
    {12, false},  // RES\UI\DIFFICUL.IMG: three difficulties of four frames
    {2, false},  // RES\UI\GAMEOVER.IMG
    {4, false},  // RES\UI\M_MENU.IMG: animated items: base + 0..3
    {4, false},  // RES\UI\M_SCORE.IMG
    {28, true},  // RES\ANIM\DIGITS_S.IMG: digit d at 3(d - 1), 0 at 27, rolling
    {10, false},  // RES\UI\HEART.IMG: a lost life's frames 0-9
    {2, false},  // RES\ANIM\DIGIT.IMG
    {2, false},  // RES\ANIM\EXPLS\EXPLOS.IMG
    {2, false},  // RES\ANIM\EXPLS\EXPLOS1.IMG
    {2, false},  // RES\ANIM\EXPLS\FLASH.IMG
    {2, false},  // RES\ANIM\EXPLS\FLASH1.IMG
    {2, false},  // RES\ANIM\EXPLS\SPLASHS.IMG
    {2, false},  // RES\ANIM\EXPLS\SPLASHS.IMG
    {16, false},  // RES\ANIM\EXPLS\STARS_R.IMG: the star bonus waits for frame 15
    {8, false},  // RES\ANIM\EXPLS\HAMMER.IMG
    {2, false},  // RES\UI\M_LOAD.IMG: the loading picture, outside the list
};
constexpr size_t kListRows = kGameSpriteCount;
static_assert(std::size(kFrameNeeds) == kListRows + 1);

struct ListRow {
  const char* path;
  int32_t slot;
  int32_t minFrames;
  bool exact;
};
// Row i of the list as the game loads it (the loading picture after the last).
ListRow SpriteListRow(size_t i) {
  static const LoadingState fresh{};
  const FrameNeed need = kFrameNeeds[i];
  if (i < kListRows)
    return {kGameSpriteList[i].path, kGameSpriteList[i].slot, need.minFrames, need.exact};
  return {fresh.path, fresh.spriteSlot, need.minFrames, need.exact};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<SpriteTableRow> Table() {
  std::vector<SpriteTableRow> rows;
  std::string error;
  EXPECT_TRUE(ParseSpriteTable(ReadFile(TC_SPRITE_TABLE), &rows, &error)) << error;
  return rows;
}

// The table names the game's rows in the game's order, with enough frames for each.
TEST(SpriteTable, MatchesTheSpriteListAndItsFrameCounts) {
  const std::vector<SpriteTableRow> rows = Table();
  ASSERT_EQ(rows.size(), kListRows + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const ListRow want = SpriteListRow(i);
    SCOPED_TRACE(want.path);
    EXPECT_EQ(rows[i].path, want.path);
    EXPECT_EQ(rows[i].slot, want.slot);
    if (want.exact)
      EXPECT_EQ(rows[i].frames, want.minFrames);
    else
      EXPECT_GE(rows[i].frames, std::max(want.minFrames, 2));
  }
  // The hero's emotion sprite against the action table the game plays it by.
  int32_t lastHeroFrame = 0;
  for (const HeroActionFrames& a : kHeroActions) lastHeroFrame = std::max(lastHeroFrame, a.last);
  EXPECT_GE(rows[30].frames, lastHeroFrame + 1);
  // A path that fills two slots is one file: its rows must describe the same drawing.
  for (const SpriteTableRow& a : rows)
    for (const SpriteTableRow& b : rows)
      if (a.path == b.path) {
        EXPECT_EQ(a.frames, b.frames) << a.path;
        EXPECT_EQ(a.recipe, b.recipe) << a.path;
        EXPECT_EQ(a.args, b.args) << a.path;
      }
}

TEST(SpriteTable, RefusesMalformedRows) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"RES\\A.IMG 1 2 10 10 0 0\n", "recipe"},
      {"RES\\A.IMG x 2 10 10 0 0 fruit 1\n", "not a number"},
      {"RES\\A.IMG 512 2 10 10 0 0 fruit 1\n", "slot"},
      {"RES\\A.IMG 1 0 10 10 0 0 fruit 1\n", "at least 1"},
      {"RES\\A.IMG 1 2 10 -3 0 0 fruit 1\n", "at least 1"},
      {"RES\\A.IMG 1 2 1O 10 0 0 fruit 1\n", "not a number"},
      {"RES\\AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.IMG 1 2 10 10 0 0 "
       "fruit 1\n",
       "64"},
  };
  for (const Case& c : cases) {
    std::vector<SpriteTableRow> rows;
    std::string error;
    EXPECT_FALSE(ParseSpriteTable(std::string("# a comment\n\n") + c.text, &rows, &error))
        << c.text;
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  std::vector<SpriteTableRow> rows;
  std::string error;
  ASSERT_TRUE(
      ParseSpriteTable("RES\\A.IMG 7 3 10 12 -4 5 panel NEW_GAME EXIT # note\n", &rows, &error));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].hotX, -4);
  EXPECT_EQ(rows[0].args, (std::vector<std::string>{"NEW GAME", "EXIT"}));
}

// The stage is the current folder, so the loaders find every file by its archive path.
class DataSpritesTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(TC_DATA_STAGE), 0) << TC_DATA_STAGE;
  }
  void TearDown() override {
    EngineTest::TearDown();
    ASSERT_EQ(chdir(saved_), 0);
  }
  char saved_[PATH_MAX] = {};
};

// Each staged file as the game's reader sees it: the table's frames, size and hot spot, the
// game palette, ink only in the game colours around key 0, and delta storage for its frames.
TEST_F(DataSpritesTest, FilesHoldTheTablesFramesInTheGameColours) {
  const std::string palette = ReadFile(StagePath(kPalettePath));
  ASSERT_EQ(palette.size(), static_cast<size_t>(kPaletteBytes));
  for (const SpriteTableRow& row : Table()) {
    SCOPED_TRACE(row.path);
    const std::string bytes = ReadFile(StagePath(row.path));
    Sprite sprite{};
    ASSERT_EQ(ParseSprite(&sprite, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              1);
    EXPECT_EQ(sprite.frameCount, row.frames);
    EXPECT_EQ(sprite.storageMode,
              row.frames >= 2 ? formats::kSpriteStorageDelta : formats::kSpriteStoragePacked);
    EXPECT_EQ(std::memcmp(sprite.palette, palette.data(), kPaletteBytes), 0);
    for (int32_t f = 0; f < sprite.frameCount; ++f) {
      const SpriteFrame& fr = sprite.frames[f];
      ASSERT_EQ(fr.width, row.width);
      ASSERT_EQ(fr.height, row.height);
      EXPECT_EQ(fr.hotX, row.hotX);
      EXPECT_EQ(fr.hotY, row.hotY);
      EXPECT_EQ(fr.key, 0);
      ASSERT_EQ(DecodeSpriteFrame(sprite, f), 1);
      const uint8_t* px = FramePixels(sprite, f);
      int ink = 0, outside = 0;
      for (int32_t i = 0; i < fr.width * fr.height; ++i) {
        if (px[i] == 0) continue;
        ++ink;
        if (px[i] < kFirstGameColour || px[i] > kLastGameColour) ++outside;
      }
      EXPECT_GT(ink, 0) << "frame " << f << " is empty";
      EXPECT_EQ(outside, 0) << "frame " << f;
    }
    FreeSprite(&sprite);
  }
}

// The seven fruits and the joker differ in colour at rest: the mean colour of their ink in
// frame 0 lies far apart for every pair, in the palette every mode draws them with.
TEST_F(DataSpritesTest, FruitsDifferInColour) {
  const std::string palette = ReadFile(StagePath(kPalettePath));
  ASSERT_EQ(palette.size(), static_cast<size_t>(kPaletteBytes));
  std::vector<std::array<double, 3>> means;
  for (int kind = 0; kind < 8; ++kind) {
    const std::string bytes = ReadFile(StagePath(SpriteListRow(kind).path));
    Sprite sprite{};
    ASSERT_EQ(ParseSprite(&sprite, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              1);
    ASSERT_EQ(DecodeSpriteFrame(sprite, 0), 1);
    const uint8_t* px = FramePixels(sprite, 0);
    std::array<double, 3> sum{};
    int n = 0;
    for (int32_t i = 0; i < sprite.frames[0].width * sprite.frames[0].height; ++i) {
      if (px[i] == 0) continue;
      for (int c = 0; c < 3; ++c) sum[c] += static_cast<uint8_t>(palette[px[i] * 3 + c]);
      ++n;
    }
    ASSERT_GT(n, 0);
    for (double& v : sum) v /= n;
    means.push_back(sum);
    FreeSprite(&sprite);
  }
  for (int a = 0; a < 8; ++a)
    for (int b = a + 1; b < 8; ++b) {
      double d = 0;
      for (int c = 0; c < 3; ++c) d += (means[a][c] - means[b][c]) * (means[a][c] - means[b][c]);
      EXPECT_GT(d, 30.0 * 30.0) << SpriteListRow(a).path << " vs " << SpriteListRow(b).path;
    }
}

// The tool gives the same bytes from the same table and palette: files drawn again now equal
// the staged ones. A path the table does not name is refused without writing anything.
TEST_F(DataSpritesTest, DrawingAgainGivesTheSameBytes) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tc_sprites_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto run = [&](const std::string& path, const std::filesystem::path& out) {
    const std::string command = std::string("\"") + TC_SPRITE_TOOL + "\" \"" + TC_SPRITE_TABLE +
                                "\" \"" + path + "\" \"" + out.string() + "\" --palette \"" +
                                StagePath(kPalettePath) + "\" 2>/dev/null";
    return std::system(command.c_str());
  };
  for (const char* path : {"RES\\ANIM\\TOMATO_R.IMG", "RES/ANIM/BONUSES/COIN.IMG",
                           "RES\\UI\\MENU.IMG", "RES\\CHARS\\EMOTION.IMG"}) {
    SCOPED_TRACE(path);
    const std::filesystem::path out = dir / "again.IMG";
    ASSERT_EQ(run(path, out), 0);
    EXPECT_TRUE(ReadFile(out.string()) == ReadFile(StagePath(path)));
  }
  const std::filesystem::path missing = dir / "missing.IMG";
  EXPECT_NE(run("RES\\ANIM\\NOSUCH.IMG", missing), 0);
  EXPECT_FALSE(std::filesystem::exists(missing));
  std::filesystem::remove_all(dir);
}

struct Mode {
  int width, colourMode;
};
void PrintTo(const Mode& m, std::ostream* os) { *os << m.width << " wide, mode " << m.colourMode; }
class SpritesInEveryMode : public DataSpritesTest, public ::testing::WithParamInterface<Mode> {
 protected:
  // The engine on width x (3/4 width) in the colour mode, set up as start-up sets it there.
  void SetUp() override {
    DataSpritesTest::SetUp();
    const Mode m = GetParam();
    StartEngine(m.width, m.width * 3 / 4, m.colourMode);
    ASSERT_EQ(AllocInverseColourTables(), 1);
    ASSERT_EQ(LoadPaletteFile(kPalettePath, gPalette.gamePalette), 1);
    gPalette.gamePalettePtr = gPalette.gamePalette;
    BuildInverseColourTableFast(gPalette.gamePalette, gPalette.savedInverseColourTable);
    RestoreInverseColourTable();
    gPalette.remapToGamePalette = m.colourMode == 0 ? 1 : 0;
    gSprites.colourCubeOnLoad = m.colourMode == 0 ? 0 : 1;
  }
};

// The whole list loads as start-up loads it, the loading picture as its screen loads it, and
// every frame of every slot decodes in the display's size.
TEST_P(SpritesInEveryMode, TheListAndTheLoadingPictureLoad) {
  const std::vector<SpriteTableRow> rows = Table();
  ASSERT_EQ(rows.size(), kListRows + 1);
  std::vector<SpriteFileEntry> list(kGameSpriteList, kGameSpriteList + kListRows);
  EXPECT_EQ(LoadSpriteList(list.data(), static_cast<int32_t>(kListRows)), 1);
  const ListRow loadingRow = SpriteListRow(kListRows);
  EXPECT_EQ(LoadSprite(&gSprites.table[loadingRow.slot], loadingRow.path), 1);
  const double scale = gVideo.displayInfo.Scale;
  for (const SpriteTableRow& row : rows) {
    SCOPED_TRACE(row.path);
    Sprite& s = gSprites.table[row.slot];
    ASSERT_NE(s.frames, nullptr);
    EXPECT_EQ(s.frameCount, row.frames);
    for (int32_t f = 0; f < s.frameCount; ++f) {
      // The rescale keeps the frame within a pixel or two of the layout size times the scale.
      EXPECT_NEAR(s.frames[f].width, row.width * scale, 2.0);
      EXPECT_NEAR(s.frames[f].height, row.height * scale, 2.0);
      ASSERT_EQ(DecodeSpriteFrame(s, f), 1) << "frame " << f;
    }
  }
}

std::vector<Mode> AllModes() {
  std::vector<Mode> modes;
  for (int width : {640, 800, 1024})
    for (int mode = 0; mode <= 4; ++mode) modes.push_back({width, mode});
  return modes;
}

INSTANTIATE_TEST_SUITE_P(Modes, SpritesInEveryMode, ::testing::ValuesIn(AllModes()),
                         [](const ::testing::TestParamInfo<Mode>& i) {
                           return std::to_string(i.param.width) + "_mode" +
                                  std::to_string(i.param.colourMode);
                         });

}  // namespace
}  // namespace tc
