/*
 * Keeps a ring of equally sized pixel buffers for one display mode: drawing goes to the back page,
 * and a flip moves indices instead of pixels. A mode has to be set before pages can be created.
 * The surfaces handed out for pages point straight into the page storage, so they dangle once the
 * pages are released.
 */
#include "platform/page_chain.h"

#include <algorithm>

namespace tc::plat {

void PageChain::SetMode(const DisplayMode& mode, PixelFormat format) {
  Release();
  modeSet_ = true;
  mode_ = mode;
  format_ = format;
}

bool PageChain::ClearMode() {
  Release();
  const bool was = modeSet_;
  modeSet_ = false;
  mode_ = {};
  return was;
}

bool PageChain::Create(int pageCount, int rowPadding) {
  if (!modeSet_ || pageCount < 1 || pageCount > kMaxPages) return false;
  Release();
  // The row is rounded up to 4 bytes before the padding is added: 15 bytes of pixels become 16,
  // plus rowPadding.
  pitch_ = ((mode_.width * BytesPerPixel(format_) + 3) & ~3) + std::max(rowPadding, 0);
  pages_.assign(static_cast<size_t>(pageCount),
                std::vector<uint8_t>(static_cast<size_t>(pitch_) * mode_.height, 0));
  return true;
}

void PageChain::Release() {
  pages_.clear();
  back_ = 0;
  front_ = 0;
  flipped_ = false;
}

Surface PageChain::Page(size_t index) {
  return {pages_[index].data(), mode_.width, mode_.height, pitch_, format_};
}

bool PageChain::Back(Surface* out) {
  if (pages_.empty()) return false;
  *out = Page(back_);
  return true;
}

bool PageChain::Flip() {
  if (pages_.empty()) return false;
  front_ = back_;
  flipped_ = true;
  // With three pages the flips show 0, 1, 2, 0; with one page, back and front stay the same
  // buffer.
  back_ = (back_ + 1) % pages_.size();
  return true;
}

Surface PageChain::Front() { return flipped_ && !pages_.empty() ? Page(front_) : Surface{}; }

bool PageChain::CopyShown(std::vector<uint8_t>* bits, Surface* out) {
  if (!modeSet_) return false;
  if (flipped_ && !pages_.empty()) {
    *bits = pages_[front_];
    *out = Page(front_);
  } else {
    *out = Surface{};
    out->width = mode_.width;
    out->height = mode_.height;
    out->format = format_;
    out->pitch = mode_.width * BytesPerPixel(format_);
    bits->assign(static_cast<size_t>(out->pitch) * mode_.height, 0);
  }
  // Page() pointed at the live page; pointing at the copy instead keeps later drawing out of it.
  out->bits = bits->data();
  return true;
}

void PageChain::SetPalette(int first, int count, const uint8_t* rgb) {
  if (rgb == nullptr || count <= 0) return;
  // Entry first + i comes from rgb[i]; only the entries that exist are taken.
  const int64_t lo = std::max<int64_t>(first, 0);
  // The sum is taken in 64 bits so it cannot overflow. With first -2 and count 5, entries 0 to 2
  // change, starting from the third triple.
  const int64_t hi = std::min<int64_t>(int64_t{first} + count, 256);
  for (int64_t i = lo; i < hi; ++i) std::copy_n(rgb + (i - first) * 3, 3, &palette_[i * 3]);
}

void PageChain::BeginHandOver() {
  if (!CopyShown(&snapshotBits_, &snapshot_)) {
    snapshotBits_.clear();
    snapshot_ = Surface{};
  }
  handedOver_ = true;
}

void PageChain::EndHandOver() {
  snapshotBits_ = {};
  snapshot_ = Surface{};
  handedOver_ = false;
}

}  // namespace tc::plat
