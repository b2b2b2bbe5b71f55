// The emulated display both backends share: the pages of the mode in its exact pixel format and
// the order they flip in, the 8-bit palette, and the snapshot dialogs are drawn over while the
// screen is handed over. A backend holds one and adds only what is its own (presenting the
// shown page, recording what happened).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/surface.h"

namespace tc::plat {

class PageChain {
 public:
  // A program holds a handful of pages; more is a caller's mistake, not a reason to exhaust
  // memory.
  static constexpr int kMaxPages = 16;

  // The mode the pages are built for; the pages of an earlier mode go.
  void SetMode(const DisplayMode& mode, PixelFormat format);
  // No mode any more, and no pages; true when a mode was set.
  bool ClearMode();
  bool HasMode() const { return modeSet_; }
  const DisplayMode& Mode() const { return mode_; }
  PixelFormat Format() const { return format_; }

  // pageCount zeroed pages; each row starts on a 4-byte boundary, with rowPadding more bytes
  // after it. False, and no pages, without a mode or for a count outside 1..kMaxPages.
  bool Create(int pageCount, int rowPadding = 0);
  void Release();
  int PageCount() const { return static_cast<int>(pages_.size()); }

  // The back page: the first one at first, then the page after the shown one, so it holds
  // what was drawn pageCount flips earlier. False without pages.
  bool Back(Surface* out);
  // The back page becomes the shown one, the page itself (never a copy). False without pages.
  bool Flip();
  // The page shown now; an empty surface before the first flip.
  Surface Front();
  // A copy of what the display shows: the front page, or a black page of the mode before the
  // first flip. False without a mode.
  bool CopyShown(std::vector<uint8_t>* bits, Surface* out);

  // Out-of-range entries are clipped: see Platform::SetPalette.
  void SetPalette(int first, int count, const uint8_t* rgb);
  const uint8_t* Palette() const { return palette_.data(); }  // 256 R, G, B triples

  // Takes a copy of what is shown now (an empty surface without a mode); the pages are not
  // touched. A second begin takes the copy again.
  void BeginHandOver();
  void EndHandOver();  // drops the copy
  bool HandedOver() const { return handedOver_; }
  const Surface& Snapshot() const { return snapshot_; }

 private:
  Surface Page(size_t index);

  bool modeSet_ = false;
  DisplayMode mode_{};
  PixelFormat format_ = PixelFormat::Indexed8;
  int pitch_ = 0;
  std::vector<std::vector<uint8_t>> pages_;
  size_t back_ = 0;
  size_t front_ = 0;
  bool flipped_ = false;
  std::array<uint8_t, 256 * 3> palette_{};

  bool handedOver_ = false;
  std::vector<uint8_t> snapshotBits_;
  Surface snapshot_;
};

}  // namespace tc::plat
