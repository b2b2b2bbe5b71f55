// The display modes the game knows: three sizes in five depths. Both backends offer them and the
// video layer picks among them, all through this one table.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "platform/surface.h"

namespace tc::plat {

struct DisplaySize {
  int width, height;
};
// Indexed by the resolution index of the settings (0..2).
inline constexpr DisplaySize kDisplaySizes[] = {{640, 480}, {800, 600}, {1024, 768}};

struct DisplayDepth {
  int bits;          // what SetMode is asked for: 8, 15, 16, 24, 32
  int reportedBits;  // what the mode reports: 5-5-5 is a 16-bit mode
  uint32_t redMask, greenMask, blueMask;
  PixelFormat format;  // the pixel format of its pages
};
// Indexed by the depth index of the settings, which is the PixelFormat number.
inline constexpr DisplayDepth kDisplayDepths[] = {
    {8, 8, 0, 0, 0, PixelFormat::Indexed8},
    {15, 16, 0x7C00, 0x3E0, 0x1F, PixelFormat::Rgb555},
    {16, 16, 0xF800, 0x7E0, 0x1F, PixelFormat::Rgb565},
    {24, 24, 0xFF0000, 0xFF00, 0xFF, PixelFormat::Bgr24},
    {32, 32, 0xFF0000, 0xFF00, 0xFF, PixelFormat::Bgrx32},
};
inline constexpr int kDisplaySizeCount = static_cast<int>(std::size(kDisplaySizes));
inline constexpr int kDisplayDepthCount = static_cast<int>(std::size(kDisplayDepths));

// All 15 modes, size by size. Within a size 16-bit 5-6-5 comes before 5-5-5, so that a request
// for 16 bits (the first 16-bit mode, see MatchDisplayMode) gives 5-6-5 and neither is
// unreachable.
std::vector<DisplayMode> StandardDisplayModes();

// The first mode of `modes` that a SetMode(width, height, bits) request means: 15 bits is the
// 5-5-5 layout of a 16-bit mode, any other count must equal the mode's bits. nullptr when none.
const DisplayMode* MatchDisplayMode(std::span<const DisplayMode> modes, int width, int height,
                                    int bits);

// The pixel format of a mode's pages; false for a bit count no page format has.
bool PageFormatOf(const DisplayMode& mode, PixelFormat* format);

}  // namespace tc::plat
