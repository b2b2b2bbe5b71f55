/*
 * Checks the game palette and the inverse colour table, a cube of 32 x 32 x 32 bytes that turns a
 * colour into a palette index. Lookups read the live cube, and a saved second cube can be copied
 * back over it. Cubes come from a file or from one of several builders, which the tests compare
 * with each other and with a direct nearest-colour search. Entries 0 to 9 and 246 to 255 are
 * system colours that no builder may choose, so test colours start at entry 10. The palette state
 * is global, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "graphics/palette/game_palette.h"
#include "graphics/palette/inverse_colour_table.h"

namespace tc {
namespace {

// Red takes the highest five bits of the cell number and blue the lowest: Cell(1, 2, 3) is 1024 +
// 64 + 3 = 1091.
int Cell(int r5, int g5, int b5) { return r5 * 1024 + g5 * 32 + b5; }

// The casts keep the low 8 bits, so values outside 0 to 255 wrap around.
void SetEntry(uint8_t* palette, int i, int r, int g, int b) {
  palette[i * 3] = static_cast<uint8_t>(r);
  palette[i * 3 + 1] = static_cast<uint8_t>(g);
  palette[i * 3 + 2] = static_cast<uint8_t>(b);
}

// A palette of scattered colours from a fixed LCG.
std::vector<uint8_t> ScatteredPalette(uint32_t seed) {
  std::vector<uint8_t> p(768);
  for (uint8_t& v : p) {
    seed = seed * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of a generator modulo a power of two repeat after
    // short periods.
    v = static_cast<uint8_t>(seed >> 24);
  }
  return p;
}

// Gives each test its own temporary folder and a clean program state. Files made through WriteFile
// are recorded in files_ so that TearDown can delete them.
class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    std::string tmpl = ::testing::TempDir() + "tc_palette_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer, and
    // the final name is known only after the call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    ResetProgram();
    // The files go first because rmdir removes only an empty folder.
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  // A file of `size` bytes, byte i = (i * 13 + 5) & 255.
  std::string WriteFile(const char* name, size_t size) {
    std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    for (size_t i = 0; i < size; ++i) std::fputc(static_cast<int>((i * 13 + 5) & 255), f);
    std::fclose(f);
    files_.push_back(path);
    return path;
  }
  // Repeats the formula of WriteFile so that tests can predict any byte: byte 1 is 18 and byte 999
  // is 192.
  static uint8_t FileByte(size_t i) { return static_cast<uint8_t>((i * 13 + 5) & 255); }

  std::string dir_;
  std::vector<std::string> files_;
};

// --- files ----------------------------------------------------------------------------------

TEST_F(PaletteTest, PaletteFileReadsUpTo768Bytes) {
  struct Case {
    const char* name;
    int size;  // -1: no file
    int want;
  };
  const Case cases[] = {
      {"missing", -1, 0}, {"empty", 0, 0},     {"short", 500, 0},
      {"exact", 768, 1},   {"longer", 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path =
        c.size < 0 ? dir_ + "/none.pal" : WriteFile(c.name, static_cast<size_t>(c.size));
    std::vector<uint8_t> palette(768 + 16, 0xEE);  // a guard past the end
    EXPECT_EQ(LoadPaletteFile(path.c_str(), palette.data()), c.want);
    // A short file makes the load return 0, yet the bytes it did hold are expected in the buffer.
    // For 500 bytes, entries 0 to 499 come from the file and the rest stay 0xEE. The 1000-byte
    // file must stop at 768 and leave the guard alone.
    size_t read = c.size < 0 ? 0 : std::min<size_t>(static_cast<size_t>(c.size), 768);
    for (size_t i = 0; i < palette.size(); ++i)
      ASSERT_EQ(palette[i], i < read ? FileByte(i) : 0xEE) << i;
  }
  EXPECT_EQ(LoadPaletteFile(nullptr, gPalette.gamePalette), 0);
  EXPECT_EQ(LoadPaletteFile(WriteFile("x", 768).c_str(), nullptr), 0);
}

TEST_F(PaletteTest, ReadyCubeFile) {
  // Even a missing file leaves an allocated live cube behind, although the call reports failure.
  EXPECT_EQ(LoadInverseColourTable((dir_ + "/none.cube").c_str()), 0);
  ASSERT_NE(gPalette.inverseColourTable, nullptr);
  EXPECT_EQ(gPalette.inverseColourTable[123], 0);  // a new cube starts zero-filled

  // A short cube file also returns 0 but keeps what was read: byte 999 is the file's last, and
  // byte 1000 is still zero from the allocation.
  EXPECT_EQ(LoadInverseColourTable(WriteFile("short", 1000).c_str()), 0);
  EXPECT_EQ(gPalette.inverseColourTable[999], FileByte(999));
  EXPECT_EQ(gPalette.inverseColourTable[1000], 0);

  EXPECT_EQ(LoadInverseColourTable(WriteFile("cube", 32768).c_str()), 1);
  EXPECT_EQ(LookupInverseColourTable(255, 255, 255), FileByte(32767));
  // Blue 8 is five-bit 1, so this reads cell 1.
  EXPECT_EQ(LookupInverseColourTable(0, 0, 8), FileByte(1));
}

// --- the two cubes --------------------------------------------------------------------------

TEST_F(PaletteTest, NoCubeMeansIndexZero) {
  // Without a live cube the lookup falls back to index 0, and with no saved cube there is nothing
  // to restore.
  EXPECT_EQ(LookupInverseColourTable(10, 20, 30), 0);
  EXPECT_EQ(RestoreInverseColourTable(), 0);
  ASSERT_EQ(AllocInverseColourTables(), 1);
  ASSERT_NE(gPalette.inverseColourTable, nullptr);
  ASSERT_NE(gPalette.savedInverseColourTable, nullptr);
  // The two cubes need separate memory, or overwriting the live one would also destroy the copy
  // meant to bring it back.
  EXPECT_NE(gPalette.inverseColourTable, gPalette.savedInverseColourTable);
  uint8_t* live = gPalette.inverseColourTable;
  EXPECT_EQ(AllocInverseColourTables(), 1);  // present tables are kept
  EXPECT_EQ(gPalette.inverseColourTable, live);
}

TEST_F(PaletteTest, LookupAddressesTheCellOfTheTopFiveBits) {
  ASSERT_EQ(AllocInverseColourTables(), 1);
  gPalette.inverseColourTable[32767] = 77;
  gPalette.inverseColourTable[Cell(1, 2, 3)] = 55;
  EXPECT_EQ(LookupInverseColourTable(255, 255, 255), 77);
  EXPECT_EQ(LookupInverseColourTable(248, 248, 248), 77);
  // 247 >> 3 is 30, one cell below 31 in red, and that cell was never filled.
  EXPECT_EQ(LookupInverseColourTable(247, 255, 255), 0);
  EXPECT_EQ(LookupInverseColourTable(511, 255 + 256, 255), 77);  // only the low 8 bits count
  EXPECT_EQ(LookupInverseColourTable(8, 16, 24), 55);
  // The highest colour of the same cell: 15, 23 and 31 shift down to 1, 2 and 3, just as 8, 16 and
  // 24 do.
  EXPECT_EQ(LookupInverseColourTable(15, 23, 31), 55);
}

TEST_F(PaletteTest, StartUpCubeMapsPrimariesAndRestoresAfterASwap) {
  std::vector<uint8_t> palette(768, 128);
  SetEntry(palette.data(), 10, 255, 0, 0);
  SetEntry(palette.data(), 11, 0, 255, 0);
  SetEntry(palette.data(), 12, 0, 0, 255);
  SetEntry(palette.data(), 13, 0, 0, 0);
  SetEntry(palette.data(), 14, 255, 255, 255);
  ASSERT_EQ(AllocInverseColourTables(), 1);
  // Builds into the saved cube only, so lookups see the result after RestoreInverseColourTable has
  // copied it to the live one.
  BuildInverseColourTableFast(palette.data(), gPalette.savedInverseColourTable);
  ASSERT_EQ(RestoreInverseColourTable(), 1);
  EXPECT_EQ(LookupInverseColourTable(255, 0, 0), 10);
  EXPECT_EQ(LookupInverseColourTable(0, 255, 0), 11);
  EXPECT_EQ(LookupInverseColourTable(0, 0, 255), 12);
  EXPECT_EQ(LookupInverseColourTable(0, 0, 0), 13);
  EXPECT_EQ(LookupInverseColourTable(255, 255, 255), 14);
  // Entries 0 to 9 and 15 to 255 are all this grey. The system ones are passed over, and 15 is the
  // first that remains.
  EXPECT_EQ(LookupInverseColourTable(128, 128, 128), 15);

  // A sprite file's own cube stands in for one load, then the saved one comes back.
  std::memset(gPalette.inverseColourTable, 200, kInverseTableBytes);
  EXPECT_EQ(LookupInverseColourTable(255, 0, 0), 200);
  ASSERT_EQ(RestoreInverseColourTable(), 1);
  EXPECT_EQ(LookupInverseColourTable(255, 0, 0), 10);
}

TEST_F(PaletteTest, SystemEntriesAreNeverChosen) {
  // Game colours all equal and far away; the system entries match cells exactly.
  std::vector<uint8_t> palette(768, 0);
  for (int i = 10; i <= 245; ++i) SetEntry(palette.data(), i, 100, 60, 200);
  // These reds and the colours in the next loop sit exactly on the low corners of cells, so a
  // builder that considered system entries would pick them there. As all game colours are equal,
  // the first of them, 10, must fill the whole cube.
  for (int i = 0; i < 10; ++i) SetEntry(palette.data(), i, i * 8, 0, 0);
  for (int i = 246; i < 256; ++i) SetEntry(palette.data(), i, 248, 248, (i - 246) * 8);
  std::vector<uint8_t> fast(kInverseTableBytes, 0), exact(kInverseTableBytes, 0);
  BuildInverseColourTableFast(palette.data(), fast.data());
  BuildInverseColourTableInto(palette.data(), exact.data());
  for (int i = 0; i < kInverseTableBytes; ++i) {
    ASSERT_EQ(fast[i], 10) << i;
    ASSERT_EQ(exact[i], 10) << i;
  }

  // Whatever the colours, every cell holds a game colour.
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::vector<uint8_t> scattered = ScatteredPalette(seed);
    BuildInverseColourTableFast(scattered.data(), fast.data());
    for (int i = 0; i < kInverseTableBytes; ++i) {
      ASSERT_GE(fast[i], 10) << i;
      ASSERT_LE(fast[i], 245) << i;
    }
  }
}

// Entry 200 repeats the black of entry 12, so it can tie with it but never be closer. An index of
// 200 anywhere would mean that a later equal entry had replaced an earlier one.
TEST_F(PaletteTest, TheFirstOfTwoEqualColoursWins) {
  std::vector<uint8_t> palette = ScatteredPalette(7);
  SetEntry(palette.data(), 12, 0, 0, 0);
  SetEntry(palette.data(), 200, 0, 0, 0);
  std::vector<uint8_t> fast(kInverseTableBytes), exact(kInverseTableBytes);
  BuildInverseColourTableFast(palette.data(), fast.data());
  BuildInverseColourTableInto(palette.data(), exact.data());
  EXPECT_EQ(fast[0], 12);
  EXPECT_EQ(exact[0], 12);
  for (int i = 0; i < kInverseTableBytes; ++i) {
    ASSERT_NE(fast[i], 200) << i;
    ASSERT_NE(exact[i], 200) << i;
  }
  // Steps of 5 include both 0 and 255 and give 52 values per channel, which keeps the direct
  // search to 140608 calls.
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 5)
        ASSERT_NE(FindNearestPaletteIndex(r, g, b, palette.data()), 200);
}

// Distance is the sum of the absolute channel differences. For (20, 7, 0), entry 11 gives 13 + 7 +
// 0 = 20 and entry 13 gives 10 + 7 + 3 = 20, so the lower index wins. Squared differences would
// give 218 against 158 and choose 13 instead.
TEST_F(PaletteTest, NearestSearchOnEightBitValues) {
  std::vector<uint8_t> palette(768, 255);
  SetEntry(palette.data(), 10, 0, 0, 0);
  SetEntry(palette.data(), 11, 7, 0, 0);
  SetEntry(palette.data(), 12, 20, 20, 20);
  SetEntry(palette.data(), 13, 30, 0, 3);   // ties with entry 11 for (20, 7, 0)
  SetEntry(palette.data(), 0, 7, 7, 7);     // system: never a candidate
  struct Case {
    int r, g, b, want;
  };
  const Case cases[] = {
      {0, 0, 0, 10},    {7, 0, 0, 11},    {4, 0, 0, 11},  // |4-7| = 3 beats |4-0| = 4
      {3, 0, 0, 10},    {7, 7, 7, 11},    {20, 18, 21, 12},
      {20, 7, 0, 11},   {250, 250, 250, 14},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindNearestPaletteIndex(c.r, c.g, c.b, palette.data()), c.want)
        << c.r << "," << c.g << "," << c.b;
}

TEST_F(PaletteTest, ExactCubeUsesEachCellsLowCorner) {
  std::vector<uint8_t> palette(768, 255);
  SetEntry(palette.data(), 10, 0, 0, 0);
  SetEntry(palette.data(), 11, 7, 0, 0);  // nearer to r 4..7 of the first cell, not to its corner
  // No cube was allocated beforehand, so this call must create the live one itself.
  ASSERT_EQ(BuildInverseColourTable(palette.data()), 1);
  ASSERT_NE(gPalette.inverseColourTable, nullptr);
  // The whole cell shares the answer for its corner (0, 0, 0), which is black, although entry 11
  // matches (7, 0, 0) exactly.
  EXPECT_EQ(LookupInverseColourTable(7, 0, 0), 10);
  EXPECT_EQ(LookupInverseColourTable(8, 0, 0), 11);  // cell r5 1: corner 8 is nearer 7
  std::vector<uint8_t> into(kInverseTableBytes);
  BuildInverseColourTableInto(palette.data(), into.data());
  EXPECT_TRUE(std::equal(into.begin(), into.end(), gPalette.inverseColourTable));
}

TEST_F(PaletteTest, FastCubeCanDifferFromTheNearestSearch) {
  // On 6-bit values (3, 3, 0) becomes (0, 0, 0), an exact match for the black cell, while on
  // 8-bit values (4, 0, 0) is nearer.
  std::vector<uint8_t> palette(768, 255);
  SetEntry(palette.data(), 10, 4, 0, 0);
  SetEntry(palette.data(), 11, 3, 3, 0);
  std::vector<uint8_t> fast(kInverseTableBytes), exact(kInverseTableBytes);
  BuildInverseColourTableFast(palette.data(), fast.data());
  BuildInverseColourTableInto(palette.data(), exact.data());
  // Dropping two bits turns entry 10 into (1, 0, 0) and entry 11 into (0, 0, 0), so the fast
  // builder takes 11. In full values the distances are 4 and 6, so the exact builder takes 10.
  EXPECT_EQ(fast[Cell(0, 0, 0)], 11);
  EXPECT_EQ(exact[Cell(0, 0, 0)], 10);
  EXPECT_EQ(FindNearestPaletteIndex(0, 0, 0, palette.data()), 10);
}

TEST_F(PaletteTest, FastCubeIsTheOneOfTheEntryByEntrySearch) {
  // Ties everywhere (all game colours one value, two runs of equal entries), the extremes of
  // each channel (the largest distances), the last game colour as the only near one, and
  // scattered palettes.
  std::vector<std::vector<uint8_t>> palettes;
  palettes.push_back(std::vector<uint8_t>(768, 0));
  palettes.push_back(std::vector<uint8_t>(768, 255));
  std::vector<uint8_t> runs = ScatteredPalette(11);
  // Integer division gives seven runs, for i / 40 from 0 to 6. In the last one SetEntry wraps 300
  // to 44 and -45 to 211.
  for (int i = 10; i <= 245; ++i) SetEntry(runs.data(), i, (i / 40) * 50, 255 - (i / 40) * 50, 0);
  palettes.push_back(runs);
  std::vector<uint8_t> extremes(768, 0);
  // The low three bits of i pick one of the eight corners of the colour cube, so the same eight
  // colours repeat through the game entries.
  for (int i = 10; i <= 245; ++i)
    SetEntry(extremes.data(), i, i & 1 ? 255 : 0, i & 2 ? 255 : 0, i & 4 ? 255 : 0);
  palettes.push_back(extremes);
  std::vector<uint8_t> last(768, 255);
  // Only the last game entry is black, so a search that ended one entry early would answer dark
  // cells with white.
  SetEntry(last.data(), 245, 0, 0, 0);
  palettes.push_back(last);
  for (uint32_t seed : {1u, 2u, 3u, 4u}) palettes.push_back(ScatteredPalette(seed));
  std::vector<uint8_t> fast(kInverseTableBytes), portable(kInverseTableBytes);
  for (size_t p = 0; p < palettes.size(); ++p) {
    BuildInverseColourTableFast(palettes[p].data(), fast.data());
    BuildInverseColourTableFastPortable(palettes[p].data(), portable.data());
    // The two builders must agree byte for byte, including which entry wins a tie.
    ASSERT_EQ(fast, portable) << "palette " << p;
  }
}

TEST_F(PaletteTest, CachedCubeIsThePlainCubeOfThatPalette) {
  // More distinct palettes than the cache keeps, revisited after they were pushed out, and one
  // that differs from another only in its last byte.
  std::vector<uint8_t> nearTwin = ScatteredPalette(1);
  nearTwin[767] ^= 0xFF;
  const std::vector<std::vector<uint8_t>> palettes = {
      ScatteredPalette(1), ScatteredPalette(2), ScatteredPalette(1), nearTwin,
      ScatteredPalette(3), ScatteredPalette(4), ScatteredPalette(5), ScatteredPalette(1),
      nearTwin,            ScatteredPalette(2),
  };
  std::vector<uint8_t> plain(kInverseTableBytes), cached(kInverseTableBytes);
  for (size_t i = 0; i < palettes.size(); ++i) {
    BuildInverseColourTableFast(palettes[i].data(), plain.data());
    // Clears the previous result, so a call that wrote nothing could not pass on leftover bytes.
    std::fill(cached.begin(), cached.end(), 0);
    BuildInverseColourTableCached(palettes[i].data(), cached.data());
    ASSERT_EQ(cached, plain) << "palette " << i;
  }
  // The cached cubes are part of the program state too, so a reset must leave no pointer to them.
  ResetProgram();
  for (const CachedCube& c : gPalette.cachedCubes) EXPECT_EQ(c.cube, nullptr);
}

// Each field gets a value other than its cleared one first, so the checks after ResetProgram can
// tell that it was reset.
TEST_F(PaletteTest, ResetFreesTheCubesAndClearsThePalette) {
  ASSERT_EQ(AllocInverseColourTables(), 1);
  gPalette.gamePalette[5] = 9;
  gPalette.gamePalettePtr = gPalette.gamePalette;
  gPalette.remapToGamePalette = 1;
  ResetProgram();
  EXPECT_EQ(gPalette.inverseColourTable, nullptr);
  EXPECT_EQ(gPalette.savedInverseColourTable, nullptr);
  EXPECT_EQ(gPalette.gamePalette[5], 0);
  EXPECT_EQ(gPalette.gamePalettePtr, nullptr);
  EXPECT_EQ(gPalette.remapToGamePalette, 0);
}

}  // namespace
}  // namespace tc
