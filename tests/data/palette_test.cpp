// The game palette of the data set, loaded as start-up loads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>

#include "data_set_fixture.h"
#include "graphics/palette/game_palette.h"

namespace tc {
namespace {

class PaletteFileTest : public test::DataSetTest {};

TEST_F(PaletteFileTest, LoadsWholeWithDistinctGameColours) {
  uint8_t palette[kPaletteBytes] = {};
  ASSERT_EQ(LoadPaletteFile("RES\\TABLES\\P_FIELD.PAL", palette), 1);
  // The system's ends: black first, white last.
  EXPECT_EQ(std::make_tuple(palette[0], palette[1], palette[2]), std::make_tuple(0, 0, 0));
  EXPECT_EQ(std::make_tuple(palette[765], palette[766], palette[767]),
            std::make_tuple(255, 255, 255));
  // A repeated game colour is a lost slot of the 236 that every 8-bit picture shares.
  std::set<std::tuple<uint8_t, uint8_t, uint8_t>> colours;
  for (int i = kFirstGameColour; i <= kLastGameColour; ++i)
    EXPECT_TRUE(colours.insert({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]}).second)
        << "entry " << i << " repeats an earlier game colour";
}

}  // namespace
}  // namespace tc
