/*
 * Answers questions about display modes from the header's tables: one function spreads them into a
 * flat list, one picks the entry a request means, and one turns that entry into a page format.
 * Both 16-bit layouts report the same bit count, so the colour masks tell them apart.
 */
#include "platform/display_modes.h"

#include <bit>

namespace tc::plat {
namespace {

int MaskBits(const DisplayMode& m) { return std::popcount(m.redMask | m.greenMask | m.blueMask); }

// Depth indices in the order a size lists them.
constexpr int kListOrder[] = {0, 2, 1, 3, 4};
// Only the counts are compared, so a depth added to the table must also be given its place in the
// list.
static_assert(std::size(kListOrder) == std::size(kDisplayDepths));

}  // namespace

std::vector<DisplayMode> StandardDisplayModes() {
  std::vector<DisplayMode> modes;
  for (const DisplaySize& s : kDisplaySizes) {
    for (int d : kListOrder) {
      const DisplayDepth& depth = kDisplayDepths[d];
      modes.push_back(DisplayMode{s.width, s.height, depth.reportedBits, depth.redMask,
                                  depth.greenMask, depth.blueMask});
    }
  }
  return modes;
}

// The result points into modes, so the caller must keep that list alive while using it.
const DisplayMode* MatchDisplayMode(std::span<const DisplayMode> modes, int width, int height,
                                    int bits) {
  for (const DisplayMode& d : modes) {
    if (d.width != width || d.height != height) continue;
    if (bits == 15 ? d.bits == 16 && MaskBits(d) == 15 : d.bits == bits) return &d;
  }
  return nullptr;
}

bool PageFormatOf(const DisplayMode& m, PixelFormat* format) {
  switch (m.bits) {
    case 8: *format = PixelFormat::Indexed8; return true;
    case 16: *format = MaskBits(m) == 15 ? PixelFormat::Rgb555 : PixelFormat::Rgb565; return true;
    case 24: *format = PixelFormat::Bgr24; return true;
    case 32: *format = PixelFormat::Bgrx32; return true;
    // *format stays untouched on this path.
    default: return false;
  }
}

}  // namespace tc::plat
