// The cell animation tables, one per fruit colour, each ended by a row of id 0. Frames are those
// of the fruit sprites: 0-143 the walk (direction d of MoveDir at 24 d .. 24 d + 23), 144-167
// a hop, 168-191 a turn about the upright axis (168 the front view), 192-215 a shrink and fade,
// 216-239 a growth from nothing. Columns: id, first, last, end frame, loops, seconds a frame,
// seconds the end frame is held.
#include "game/board/cell_animation_tables.h"

namespace tc {
namespace {

// 0: Joker.
constexpr AnimationEntry kColour0[46] = {
    {1, 168, 168, 168, 1, 0.0f, 0.0f, {}},    // at rest: the upright front view
    {2, 218, 229, 229, 1, 0.05f, 0.0f, {}},   // appear: growing from nothing
    {3, 0, 42, 0, 1, 0.0f, 0.0f, {}},         // the first walk frames (never started)
    {4, 229, 239, 239, 1, 0.03f, 0.0f, {}},   // settle: the end of the growth
    {5, 229, 218, 218, 1, 0.05f, 0.0f, {}},   // leave the preview: the growth backwards
    {10, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // picked: a hop
    {11, 168, 178, 178, 1, 0.03f, 0.0f, {}},  // selected: turning away
    {12, 178, 186, 178, 1, 0.03f, 0.5f, {}},  // selected: swinging
    {13, 144, 167, 178, 1, 0.03f, 0.5f, {}},  // selected: a hop
    {14, 168, 191, 178, 1, 0.03f, 0.3f, {}},  // selected: a whole turn
    {15, 178, 168, 168, 1, 0.03f, 0.0f, {}},  // deselected: turning back
    {20, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // pointer rests: a hop
    {21, 168, 191, 168, 1, 0.05f, 1.0f, {}},  // pointer rests: a slow turn
    {22, 144, 167, 168, 2, 0.03f, 0.5f, {}},  // pointer rests: two hops
    {23, 168, 191, 168, 1, 0.03f, 2.0f, {}},  // pointer rests: a quick turn
    {24, 144, 167, 168, 1, 0.05f, 2.0f, {}},  // pointer rests: a slow hop
    {25, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // pointer leaves
    {30, 168, 191, 168, 1, 0.03f, 0.0f, {}},  // removal: a spin
    {31, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal: a hop
    {32, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // removal: waiting
    {33, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal of the moved fruit: a hop
    {34, 192, 195, 195, 1, 0.05f, 0.0f, {}},  // removal: starting to shrink
    {35, 195, 204, 204, 1, 0.05f, 0.0f, {}},  // flight: shrinking and fading
    {36, 215, 215, 215, 1, 0.05f, 0.0f, {}},  // removed
    {40, 168, 172, 172, 1, 0.03f, 0.0f, {}},  // refused: turning aside
    {48, 144, 147, 147, 1, 0.03f, 0.0f, {}},  // wind-up: crouching
    {50, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, start
    {51, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, middle
    {52, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, end
    {53, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, start
    {54, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, middle
    {55, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, end
    {56, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, start
    {57, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, middle
    {58, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, end
    {59, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, start
    {60, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, middle
    {61, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, end
    {62, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, start
    {63, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, middle
    {64, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, end
    {65, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, start
    {66, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, middle
    {67, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, end
    {70, 144, 167, 168, 1, 0.05f, 0.0f, {}},  // a hop (never started)
    {},
};

// 1: Tomato.
constexpr AnimationEntry kColour1[41] = {
    {1, 168, 168, 168, 1, 0.0f, 0.0f, {}},    // at rest: the upright front view
    {2, 218, 229, 229, 1, 0.05f, 0.0f, {}},   // appear: growing from nothing
    {3, 0, 42, 0, 1, 0.0f, 0.0f, {}},         // the first walk frames (never started)
    {4, 229, 239, 239, 1, 0.03f, 0.0f, {}},   // settle: the end of the growth
    {5, 229, 218, 218, 1, 0.05f, 0.0f, {}},   // leave the preview: the growth backwards
    {10, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // picked: a hop
    {11, 168, 178, 178, 1, 0.03f, 0.0f, {}},  // selected: turning away
    {12, 178, 186, 178, 2, 0.03f, 1.0f, {}},  // selected: swinging
    {15, 178, 168, 168, 1, 0.03f, 0.0f, {}},  // deselected: turning back
    {20, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // pointer rests: a hop
    {21, 168, 191, 168, 1, 0.05f, 1.0f, {}},  // pointer rests: a slow turn
    {25, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // pointer leaves
    {30, 168, 191, 168, 1, 0.03f, 0.0f, {}},  // removal: a spin
    {31, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal: a hop
    {32, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // removal: waiting
    {33, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal of the moved fruit: a hop
    {34, 192, 195, 195, 1, 0.05f, 0.0f, {}},  // removal: starting to shrink
    {35, 195, 204, 204, 1, 0.1f, 0.0f, {}},   // flight: shrinking and fading
    {36, 215, 215, 215, 1, 0.05f, 0.0f, {}},  // removed
    {40, 168, 172, 172, 1, 0.03f, 0.0f, {}},  // refused: turning aside
    {48, 144, 147, 147, 1, 0.01f, 0.0f, {}},  // wind-up: crouching
    {50, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, start
    {51, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, middle
    {52, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, end
    {53, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, start
    {54, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, middle
    {55, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, end
    {56, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, start
    {57, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, middle
    {58, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, end
    {59, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, start
    {60, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, middle
    {61, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, end
    {62, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, start
    {63, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, middle
    {64, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, end
    {65, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, start
    {66, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, middle
    {67, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, end
    {70, 144, 167, 168, 1, 0.05f, 0.0f, {}},  // a hop (never started)
    {},
};

// 2: Cucumber.
constexpr AnimationEntry kColour2[41] = {
    {1, 168, 168, 168, 1, 0.0f, 0.0f, {}},    // at rest: the upright front view
    {2, 218, 229, 229, 1, 0.05f, 0.0f, {}},   // appear: growing from nothing
    {3, 0, 42, 0, 1, 0.0f, 0.0f, {}},         // the first walk frames (never started)
    {4, 229, 239, 239, 1, 0.03f, 0.0f, {}},   // settle: the end of the growth
    {5, 229, 218, 218, 1, 0.05f, 0.0f, {}},   // leave the preview: the growth backwards
    {10, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // picked: a hop
    {11, 168, 178, 178, 1, 0.03f, 0.0f, {}},  // selected: turning away
    {12, 178, 186, 178, 1, 0.03f, 0.8f, {}},  // selected: swinging
    {15, 178, 168, 168, 1, 0.03f, 0.0f, {}},  // deselected: turning back
    {20, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // pointer rests: a hop
    {21, 168, 191, 168, 1, 0.05f, 1.0f, {}},  // pointer rests: a slow turn
    {25, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // pointer leaves
    {30, 168, 191, 168, 1, 0.03f, 0.0f, {}},  // removal: a spin
    {31, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal: a hop
    {32, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // removal: waiting
    {33, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal of the moved fruit: a hop
    {34, 192, 195, 195, 1, 0.05f, 0.0f, {}},  // removal: starting to shrink
    {35, 195, 204, 204, 1, 0.1f, 0.0f, {}},   // flight: shrinking and fading
    {36, 215, 215, 215, 1, 0.05f, 0.0f, {}},  // removed
    {40, 168, 172, 172, 1, 0.03f, 0.0f, {}},  // refused: turning aside
    {48, 144, 147, 147, 1, 0.03f, 0.0f, {}},  // wind-up: crouching
    {50, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, start
    {51, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, middle
    {52, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, end
    {53, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, start
    {54, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, middle
    {55, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, end
    {56, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, start
    {57, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, middle
    {58, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, end
    {59, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, start
    {60, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, middle
    {61, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, end
    {62, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, start
    {63, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, middle
    {64, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, end
    {65, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, start
    {66, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, middle
    {67, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, end
    {70, 144, 167, 168, 1, 0.05f, 0.0f, {}},  // a hop (never started)
    {},
};

// 3: Pumpkin.
constexpr AnimationEntry kColour3[45] = {
    {1, 168, 168, 168, 1, 0.0f, 0.0f, {}},    // at rest: the upright front view
    {2, 218, 229, 229, 1, 0.05f, 0.0f, {}},   // appear: growing from nothing
    {3, 0, 42, 0, 1, 0.0f, 0.0f, {}},         // the first walk frames (never started)
    {4, 229, 239, 239, 1, 0.03f, 0.0f, {}},   // settle: the end of the growth
    {5, 229, 218, 218, 1, 0.05f, 0.0f, {}},   // leave the preview: the growth backwards
    {10, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // picked: a hop
    {11, 168, 178, 178, 1, 0.03f, 0.0f, {}},  // selected: turning away
    {12, 178, 186, 178, 2, 0.03f, 0.5f, {}},  // selected: swinging
    {13, 144, 167, 178, 1, 0.03f, 0.5f, {}},  // selected: a hop
    {15, 178, 168, 168, 1, 0.03f, 0.0f, {}},  // deselected: turning back
    {20, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // pointer rests: a hop
    {21, 168, 191, 168, 1, 0.05f, 1.0f, {}},  // pointer rests: a slow turn
    {22, 144, 167, 168, 2, 0.03f, 0.5f, {}},  // pointer rests: two hops
    {25, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // pointer leaves
    {30, 168, 191, 168, 1, 0.03f, 0.0f, {}},  // removal: a spin
    {31, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal: a hop
    {32, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // removal: waiting
    {33, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal of the moved fruit: a hop
    {34, 192, 195, 195, 1, 0.05f, 0.0f, {}},  // removal: starting to shrink
    {35, 195, 204, 204, 3, 0.03f, 0.0f, {}},  // flight: shrinking and fading
    {36, 215, 215, 215, 1, 0.05f, 0.0f, {}},  // removed
    {40, 168, 172, 172, 1, 0.03f, 0.0f, {}},  // refused: turning aside
    {41, 172, 168, 168, 2, 0.03f, 0.0f, {}},  // refused: shaking
    {42, 168, 172, 168, 1, 0.05f, 0.5f, {}},  // refused: a last shake
    {48, 144, 147, 147, 1, 0.03f, 0.0f, {}},  // wind-up: crouching
    {50, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, start
    {51, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, middle
    {52, 120, 143, 120, 1, 0.03f, 0.0f, {}},  // walk down, end
    {53, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, start
    {54, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, middle
    {55, 0, 23, 0, 1, 0.03f, 0.0f, {}},       // walk down-left, end
    {56, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, start
    {57, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, middle
    {58, 24, 47, 24, 1, 0.03f, 0.0f, {}},     // walk up-left, end
    {59, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, start
    {60, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, middle
    {61, 48, 71, 48, 1, 0.03f, 0.0f, {}},     // walk up, end
    {62, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, start
    {63, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, middle
    {64, 72, 95, 72, 1, 0.03f, 0.0f, {}},     // walk up-right, end
    {65, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, start
    {66, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, middle
    {67, 96, 119, 96, 1, 0.03f, 0.0f, {}},    // walk down-right, end
    {70, 144, 167, 168, 1, 0.05f, 0.0f, {}},  // a hop (never started)
    {},
};

// 4: Aubergine.
constexpr AnimationEntry kColour4[45] = {
    {1, 168, 168, 168, 1, 0.0f, 0.0f, {}},    // at rest: the upright front view
    {2, 218, 229, 229, 1, 0.05f, 0.0f, {}},   // appear: growing from nothing
    {3, 0, 42, 0, 1, 0.0f, 0.0f, {}},         // the first walk frames (never started)
    {4, 229, 239, 239, 1, 0.03f, 0.0f, {}},   // settle: the end of the growth
    {5, 229, 218, 218, 1, 0.05f, 0.0f, {}},   // leave the preview: the growth backwards
    {10, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // picked: a hop
    {11, 168, 178, 178, 1, 0.03f, 0.0f, {}},  // selected: turning away
    {12, 178, 186, 178, 1, 0.03f, 1.0f, {}},  // selected: swinging
    {13, 144, 167, 178, 1, 0.03f, 0.5f, {}},  // selected: a hop
    {14, 168, 191, 178, 1, 0.03f, 0.3f, {}},  // selected: a whole turn
    {15, 178, 168, 168, 1, 0.03f, 0.0f, {}},  // deselected: turning back
    {20, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // pointer rests: a hop
    {21, 168, 191, 168, 1, 0.05f, 1.0f, {}},  // pointer rests: a slow turn
    {22, 144, 167, 168, 2, 0.03f, 0.5f, {}},  // pointer rests: two hops
    {23, 168, 191, 168, 1, 0.03f, 2.0f, {}},  // pointer rests: a quick turn
    {25, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // pointer leaves
    {30, 168, 191, 168, 1, 0.03f, 0.0f, {}},  // removal: a spin
    {31, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal: a hop
    {32, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // removal: waiting
    {33, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal of the moved fruit: a hop
    {34, 192, 195, 195, 1, 0.05f, 0.0f, {}},  // removal: starting to shrink
    {35, 195, 204, 204, 1, 0.05f, 0.0f, {}},  // flight: shrinking and fading
    {36, 215, 215, 215, 1, 0.05f, 0.0f, {}},  // removed
    {40, 168, 172, 172, 1, 0.03f, 0.0f, {}},  // refused: turning aside
    {48, 144, 147, 147, 1, 0.03f, 0.0f, {}},  // wind-up: crouching
    {50, 120, 143, 120, 1, 0.05f, 0.0f, {}},  // walk down, start
    {51, 120, 143, 120, 1, 0.05f, 0.0f, {}},  // walk down, middle
    {52, 120, 143, 120, 1, 0.05f, 0.0f, {}},  // walk down, end
    {53, 0, 23, 0, 1, 0.05f, 0.0f, {}},       // walk down-left, start
    {54, 0, 23, 0, 1, 0.05f, 0.0f, {}},       // walk down-left, middle
    {55, 0, 23, 0, 1, 0.05f, 0.0f, {}},       // walk down-left, end
    {56, 24, 47, 24, 1, 0.05f, 0.0f, {}},     // walk up-left, start
    {57, 24, 47, 24, 1, 0.05f, 0.0f, {}},     // walk up-left, middle
    {58, 24, 47, 24, 1, 0.05f, 0.0f, {}},     // walk up-left, end
    {59, 48, 71, 48, 1, 0.05f, 0.0f, {}},     // walk up, start
    {60, 48, 71, 48, 1, 0.05f, 0.0f, {}},     // walk up, middle
    {61, 48, 71, 48, 1, 0.05f, 0.0f, {}},     // walk up, end
    {62, 72, 95, 72, 1, 0.05f, 0.0f, {}},     // walk up-right, start
    {63, 72, 95, 72, 1, 0.05f, 0.0f, {}},     // walk up-right, middle
    {64, 72, 95, 72, 1, 0.05f, 0.0f, {}},     // walk up-right, end
    {65, 96, 119, 96, 1, 0.05f, 0.0f, {}},    // walk down-right, start
    {66, 96, 119, 96, 1, 0.05f, 0.0f, {}},    // walk down-right, middle
    {67, 96, 119, 96, 1, 0.05f, 0.0f, {}},    // walk down-right, end
    {70, 144, 167, 168, 1, 0.05f, 0.0f, {}},  // a hop (never started)
    {},
};

// 5: Carrot.
constexpr AnimationEntry kColour5[45] = {
    {1, 168, 168, 168, 1, 0.0f, 0.0f, {}},     // at rest: the upright front view
    {2, 218, 229, 229, 1, 0.05f, 0.0f, {}},    // appear: growing from nothing
    {3, 0, 42, 0, 1, 0.0f, 0.0f, {}},          // the first walk frames (never started)
    {4, 229, 239, 239, 1, 0.03f, 0.0f, {}},    // settle: the end of the growth
    {5, 229, 218, 218, 1, 0.05f, 0.0f, {}},    // leave the preview: the growth backwards
    {10, 144, 167, 168, 1, 0.03f, 0.0f, {}},   // picked: a hop
    {11, 168, 178, 178, 1, 0.03f, 0.0f, {}},   // selected: turning away
    {12, 178, 186, 178, 2, 0.03f, 0.6f, {}},   // selected: swinging
    {15, 178, 168, 168, 1, 0.03f, 0.0f, {}},   // deselected: turning back
    {20, 144, 167, 168, 1, 0.03f, 0.0f, {}},   // pointer rests: a hop
    {21, 168, 191, 168, 1, 0.05f, 1.0f, {}},   // pointer rests: a slow turn
    {22, 144, 167, 168, 2, 0.03f, 0.5f, {}},   // pointer rests: two hops
    {25, 168, 168, 168, 1, 0.03f, 0.0f, {}},   // pointer leaves
    {30, 168, 191, 168, 1, 0.03f, 0.0f, {}},   // removal: a spin
    {31, 144, 167, 168, 1, 0.03f, 0.0f, {}},   // removal: a hop
    {32, 168, 168, 168, 1, 0.03f, 0.0f, {}},   // removal: waiting
    {33, 144, 167, 168, 1, 0.03f, 0.0f, {}},   // removal of the moved fruit: a hop
    {34, 192, 195, 195, 1, 0.05f, 0.0f, {}},   // removal: starting to shrink
    {35, 195, 204, 204, 1, 0.05f, 0.0f, {}},   // flight: shrinking and fading
    {36, 215, 215, 215, 1, 0.05f, 0.0f, {}},   // removed
    {40, 168, 172, 172, 1, 0.03f, 0.0f, {}},   // refused: turning aside
    {41, 172, 168, 168, 2, 0.03f, 0.0f, {}},   // refused: shaking
    {42, 168, 172, 168, 1, 0.05f, 0.5f, {}},   // refused: a last shake
    {48, 144, 147, 147, 1, 0.03f, 0.0f, {}},   // wind-up: crouching
    {50, 120, 143, 120, 1, 0.05f, 0.0f, {}},   // walk down, start
    {51, 120, 143, 120, 1, 0.05f, 0.0f, {}},   // walk down, middle
    {52, 120, 143, 120, 1, 0.05f, 0.0f, {}},   // walk down, end
    {53, 0, 23, 0, 1, 0.05f, 0.0f, {}},        // walk down-left, start
    {54, 0, 23, 0, 1, 0.05f, 0.0f, {}},        // walk down-left, middle
    {55, 0, 23, 0, 1, 0.05f, 0.0f, {}},        // walk down-left, end
    {56, 24, 47, 24, 1, 0.05f, 0.0f, {}},      // walk up-left, start
    {57, 24, 47, 24, 1, 0.05f, 0.0f, {}},      // walk up-left, middle
    {58, 24, 47, 24, 1, 0.05f, 0.0f, {}},      // walk up-left, end
    {59, 48, 71, 48, 1, 0.05f, 0.0f, {}},      // walk up, start
    {60, 48, 71, 48, 1, 0.05f, 0.0f, {}},      // walk up, middle
    {61, 48, 71, 48, 1, 0.05f, 0.0f, {}},      // walk up, end
    {62, 72, 95, 72, 1, 0.05f, 0.0f, {}},      // walk up-right, start
    {63, 72, 95, 72, 1, 0.05f, 0.0f, {}},      // walk up-right, middle
    {64, 72, 95, 72, 1, 0.05f, 0.0f, {}},      // walk up-right, end
    {65, 96, 119, 96, 1, 0.05f, 0.0f, {}},     // walk down-right, start
    {66, 96, 119, 96, 1, 0.05f, 0.0f, {}},     // walk down-right, middle
    {67, 96, 119, 96, 1, 0.05f, 0.0f, {}},     // walk down-right, end
    {70, 144, 167, 168, 1, 0.05f, 0.0f, {}},   // a hop (never started)
    {100, 227, 227, 227, 1, 0.05f, 0.0f, {}},  // path ghost
    {},
};

// 6: Beetroot.
constexpr AnimationEntry kColour6[42] = {
    {1, 168, 168, 168, 1, 0.0f, 0.0f, {}},    // at rest: the upright front view
    {2, 218, 229, 229, 1, 0.05f, 0.0f, {}},   // appear: growing from nothing
    {3, 0, 42, 0, 1, 0.0f, 0.0f, {}},         // the first walk frames (never started)
    {4, 229, 239, 239, 1, 0.03f, 0.0f, {}},   // settle: the end of the growth
    {5, 229, 218, 218, 1, 0.05f, 0.0f, {}},   // leave the preview: the growth backwards
    {10, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // picked: a hop
    {11, 168, 178, 178, 1, 0.03f, 0.0f, {}},  // selected: turning away
    {12, 178, 186, 178, 1, 0.03f, 0.4f, {}},  // selected: swinging
    {15, 178, 168, 168, 1, 0.03f, 0.0f, {}},  // deselected: turning back
    {20, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // pointer rests: a hop
    {21, 168, 191, 168, 1, 0.05f, 1.0f, {}},  // pointer rests: a slow turn
    {25, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // pointer leaves
    {30, 168, 191, 168, 1, 0.03f, 0.0f, {}},  // removal: a spin
    {31, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal: a hop
    {32, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // removal: waiting
    {33, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal of the moved fruit: a hop
    {34, 192, 195, 195, 1, 0.05f, 0.0f, {}},  // removal: starting to shrink
    {35, 195, 204, 204, 1, 0.1f, 0.0f, {}},   // flight: shrinking and fading
    {36, 215, 215, 215, 1, 0.05f, 0.0f, {}},  // removed
    {40, 168, 172, 172, 1, 0.03f, 0.0f, {}},  // refused: turning aside
    {41, 172, 168, 168, 2, 0.03f, 0.0f, {}},  // refused: shaking
    {48, 144, 147, 147, 1, 0.01f, 0.0f, {}},  // wind-up: crouching
    {50, 120, 143, 120, 1, 0.05f, 0.0f, {}},  // walk down, start
    {51, 120, 143, 120, 1, 0.05f, 0.0f, {}},  // walk down, middle
    {52, 120, 143, 120, 1, 0.05f, 0.0f, {}},  // walk down, end
    {53, 0, 23, 0, 1, 0.05f, 0.0f, {}},       // walk down-left, start
    {54, 0, 23, 0, 1, 0.05f, 0.0f, {}},       // walk down-left, middle
    {55, 0, 23, 0, 1, 0.05f, 0.0f, {}},       // walk down-left, end
    {56, 24, 47, 24, 1, 0.05f, 0.0f, {}},     // walk up-left, start
    {57, 24, 47, 24, 1, 0.05f, 0.0f, {}},     // walk up-left, middle
    {58, 24, 47, 24, 1, 0.05f, 0.0f, {}},     // walk up-left, end
    {59, 48, 71, 48, 1, 0.05f, 0.0f, {}},     // walk up, start
    {60, 48, 71, 48, 1, 0.05f, 0.0f, {}},     // walk up, middle
    {61, 48, 71, 48, 1, 0.05f, 0.0f, {}},     // walk up, end
    {62, 72, 95, 72, 1, 0.05f, 0.0f, {}},     // walk up-right, start
    {63, 72, 95, 72, 1, 0.05f, 0.0f, {}},     // walk up-right, middle
    {64, 72, 95, 72, 1, 0.05f, 0.0f, {}},     // walk up-right, end
    {65, 96, 119, 96, 1, 0.05f, 0.0f, {}},    // walk down-right, start
    {66, 96, 119, 96, 1, 0.05f, 0.0f, {}},    // walk down-right, middle
    {67, 96, 119, 96, 1, 0.05f, 0.0f, {}},    // walk down-right, end
    {70, 144, 167, 168, 1, 0.05f, 0.0f, {}},  // a hop (never started)
    {},
};

// 7: Cabbage.
constexpr AnimationEntry kColour7[42] = {
    {1, 168, 168, 168, 1, 0.0f, 0.0f, {}},    // at rest: the upright front view
    {2, 218, 229, 229, 1, 0.05f, 0.0f, {}},   // appear: growing from nothing
    {3, 0, 42, 0, 1, 0.0f, 0.0f, {}},         // the first walk frames (never started)
    {4, 229, 239, 239, 1, 0.03f, 0.0f, {}},   // settle: the end of the growth
    {5, 229, 218, 218, 1, 0.05f, 0.0f, {}},   // leave the preview: the growth backwards
    {10, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // picked: a hop
    {11, 168, 178, 178, 1, 0.03f, 0.0f, {}},  // selected: turning away
    {12, 178, 186, 178, 1, 0.03f, 0.7f, {}},  // selected: swinging
    {15, 178, 168, 168, 1, 0.03f, 0.0f, {}},  // deselected: turning back
    {20, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // pointer rests: a hop
    {21, 168, 191, 168, 1, 0.05f, 1.0f, {}},  // pointer rests: a slow turn
    {25, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // pointer leaves
    {30, 168, 191, 168, 1, 0.03f, 0.0f, {}},  // removal: a spin
    {31, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal: a hop
    {32, 168, 168, 168, 1, 0.03f, 0.0f, {}},  // removal: waiting
    {33, 144, 167, 168, 1, 0.03f, 0.0f, {}},  // removal of the moved fruit: a hop
    {34, 192, 195, 195, 1, 0.05f, 0.0f, {}},  // removal: starting to shrink
    {35, 195, 204, 204, 1, 0.1f, 0.0f, {}},   // flight: shrinking and fading
    {36, 215, 215, 215, 1, 0.05f, 0.0f, {}},  // removed
    {40, 168, 172, 172, 1, 0.03f, 0.0f, {}},  // refused: turning aside
    {41, 172, 168, 168, 2, 0.03f, 0.0f, {}},  // refused: shaking
    {48, 144, 147, 147, 1, 0.01f, 0.0f, {}},  // wind-up: crouching
    {50, 120, 143, 120, 1, 0.05f, 0.0f, {}},  // walk down, start
    {51, 120, 143, 120, 1, 0.05f, 0.0f, {}},  // walk down, middle
    {52, 120, 143, 120, 1, 0.05f, 0.0f, {}},  // walk down, end
    {53, 0, 23, 0, 1, 0.05f, 0.0f, {}},       // walk down-left, start
    {54, 0, 23, 0, 1, 0.05f, 0.0f, {}},       // walk down-left, middle
    {55, 0, 23, 0, 1, 0.05f, 0.0f, {}},       // walk down-left, end
    {56, 24, 47, 24, 1, 0.05f, 0.0f, {}},     // walk up-left, start
    {57, 24, 47, 24, 1, 0.05f, 0.0f, {}},     // walk up-left, middle
    {58, 24, 47, 24, 1, 0.05f, 0.0f, {}},     // walk up-left, end
    {59, 48, 71, 48, 1, 0.05f, 0.0f, {}},     // walk up, start
    {60, 48, 71, 48, 1, 0.05f, 0.0f, {}},     // walk up, middle
    {61, 48, 71, 48, 1, 0.05f, 0.0f, {}},     // walk up, end
    {62, 72, 95, 72, 1, 0.05f, 0.0f, {}},     // walk up-right, start
    {63, 72, 95, 72, 1, 0.05f, 0.0f, {}},     // walk up-right, middle
    {64, 72, 95, 72, 1, 0.05f, 0.0f, {}},     // walk up-right, end
    {65, 96, 119, 96, 1, 0.05f, 0.0f, {}},    // walk down-right, start
    {66, 96, 119, 96, 1, 0.05f, 0.0f, {}},    // walk down-right, middle
    {67, 96, 119, 96, 1, 0.05f, 0.0f, {}},    // walk down-right, end
    {70, 144, 167, 168, 1, 0.05f, 0.0f, {}},  // a hop (never started)
    {},
};

}  // namespace

const CellAnimationTable kCellAnimationTables[kCellAnimationColours] = {
    {kColour0, std::size(kColour0)}, {kColour1, std::size(kColour1)},
    {kColour2, std::size(kColour2)}, {kColour3, std::size(kColour3)},
    {kColour4, std::size(kColour4)}, {kColour5, std::size(kColour5)},
    {kColour6, std::size(kColour6)}, {kColour7, std::size(kColour7)},
};

}  // namespace tc
