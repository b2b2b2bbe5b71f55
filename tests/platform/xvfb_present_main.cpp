// Opens the SDL backend in a real window, 640x480 at 32 bits, and shows a page whose left half is
// pure red and right half pure blue, long enough for a screenshot. With an argument, creates that
// file once the picture is on screen.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void FillHalves(const tc::plat::Surface& s) {
  const uint8_t red[4] = {0x00, 0x00, 0xFF, 0x00};  // B, G, R, X
  const uint8_t blue[4] = {0xFF, 0x00, 0x00, 0x00};
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      std::memcpy(s.Row(y) + x * 4, x < s.width / 2 ? red : blue, 4);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tc::plat;
  std::string error;
  std::unique_ptr<Platform> platform = CreateSdlPlatform(SdlOptions{.windowed = true}, &error);
  if (!platform) {
    std::fprintf(stderr, "xvfb_present: %s\n", error.c_str());
    return 1;
  }
  DisplayMode mode;
  if (!platform->CreateWindow("present test", kWidth, kHeight) ||
      !platform->SetMode(kWidth, kHeight, 32, &mode) || !platform->CreatePages(2)) {
    std::fprintf(stderr, "xvfb_present: no window or mode\n");
    return 1;
  }

  // About a second of frames, so that a late map or expose of the window is painted over too.
  for (int frame = 0; frame < 50; ++frame) {
    Event e;
    while (platform->PollEvent(&e)) {
      if (e.type == EventType::Close) return 0;
    }
    Surface s;
    if (!platform->Lock(&s)) {
      if (platform->IsLost()) platform->Restore();
      continue;
    }
    FillHalves(s);
    platform->Unlock();
    platform->Flip();
    if (frame == 5 && argc > 1) {
      if (std::FILE* f = std::fopen(argv[1], "w")) std::fclose(f);
    }
    platform->Sleep(20);
  }
  return 0;
}
