// Any bytes as a depth image, a depth set and a float depth file, on an unscaled and a scaled
// display: refused with the record zeroed, or a record whose size matches its depths.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "graphics/effects/depth_buffer.h"
#include "graphics/video/video.h"

namespace {

bool Zero(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

void Check(const tc::DepthBuffer& d, int ok) {
  if (!ok) {
    if (!Zero(&d, sizeof d)) std::abort();
    return;
  }
  if (d.ByteSize != static_cast<uint32_t>(d.Width) * static_cast<uint32_t>(d.Height) * 2u)
    std::abort();
  tc::TouchDepthBuffer(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int width : {1024, 640}) {
    tc::gVideo.displayInfo.Width = width;
    tc::gVideo.displayInfo.Height = width * 3 / 4;
    tc::InitDisplayInfo(&tc::gVideo.displayInfo);
    tc::DepthBuffer d{};
    Check(d, tc::ParseZBuffer(data, size, &d));
    tc::FreeDepthBuffer(&d);
    float lowest = 0;
    Check(d, tc::ConvertFloatDepths(data, size, &d, &lowest));
    tc::FreeDepthBuffer(&d);
    tc::DepthBufferSet s{};
    if (tc::ParseZBufferSet(data, size, &s)) {
      if (s.Count < 1 || s.Count > 64 || s.Frames[s.Count - 1] == nullptr) std::abort();
      tc::TouchDepthSet(s);
    } else if (!Zero(&s, sizeof s)) {
      std::abort();
    }
    tc::FreeDepthBufferSet(&s);
  }
  return 0;
}
