// The level points along the road of the level select, in layout pixels (point i is level
// index i), and the chapters the road is cut into. The game places its road objects on them and
// the data tools draw the road of the menu backdrop through them, so both read this one table.
#pragma once

#include <cstdint>

namespace tc {

struct RoadMapPoint {
  int32_t x, y;  // layout pixels
};

inline constexpr int32_t kRoadMapPointCount = 117;

// clang-format off
inline constexpr RoadMapPoint kRoadMapPoints[kRoadMapPointCount] = {
    // Chapter 1: levels 0..6.
    {98, 456}, {114, 480}, {130, 504}, {144, 530}, {162, 556}, {180, 582}, {194, 608},
    // Chapter 2: 7..16.
    {226, 376}, {242, 400}, {258, 424}, {272, 450}, {290, 476}, {308, 502}, {322, 528},
    {348, 512}, {374, 496}, {400, 478},
    // Chapter 3: 17..34.
    {400, 374}, {388, 346}, {384, 316}, {394, 288}, {414, 266}, {438, 252}, {468, 248},
    {494, 258}, {516, 278}, {534, 302}, {548, 328}, {554, 356}, {546, 384}, {526, 404},
    {498, 420}, {470, 424}, {440, 418}, {418, 398},
    // Chapter 4: 35..47.
    {522, 192}, {544, 210}, {568, 228}, {592, 248}, {616, 268}, {642, 286}, {670, 302},
    {672, 268}, {666, 240}, {660, 210}, {654, 180}, {648, 152}, {642, 122},
    // Chapter 5: 48..65.
    {790, 32}, {766, 48}, {738, 62}, {712, 76}, {686, 92}, {702, 116}, {718, 140},
    {732, 166}, {750, 192}, {768, 218}, {782, 244}, {808, 228}, {834, 212}, {860, 194},
    {884, 178}, {756, 148}, {780, 132}, {806, 116},
    // Chapter 6: 66..77.
    {330, 590}, {356, 602}, {386, 612}, {414, 626}, {440, 638}, {458, 662}, {474, 686},
    {488, 710}, {448, 612}, {450, 582}, {452, 554}, {456, 524},
    // Chapter 7: 78..95.
    {542, 568}, {530, 540}, {526, 510}, {536, 482}, {556, 460}, {580, 446}, {610, 442},
    {636, 452}, {658, 472}, {676, 496}, {690, 522}, {696, 550}, {688, 578}, {668, 598},
    {640, 614}, {612, 618}, {582, 612}, {560, 592},
    // Chapter 8: 96..110.
    {680, 382}, {696, 406}, {710, 430}, {726, 454}, {742, 478}, {762, 500}, {794, 508},
    {826, 496}, {850, 474}, {856, 446}, {848, 418}, {834, 392}, {818, 368}, {802, 342},
    {786, 318},
    // Chapter 9: 111..116.
    {850, 280}, {868, 304}, {884, 328}, {898, 354}, {916, 380}, {938, 418},
};
// clang-format on

// Chapter k holds the levels kChapterStarts[k] up to kChapterStarts[k + 1] - 1; each chapter
// is a road of its own.
inline constexpr int32_t kRoadMapChapters = 9;
inline constexpr int32_t kChapterStarts[kRoadMapChapters + 1] = {0,  7,  17, 35,  48,
                                                                 66, 78, 96, 111, 117};

}  // namespace tc
