// One frame of the options dialog, laid out and drawn over the snapshot on SDL's software
// renderer (dummy video driver), against presenting the snapshot alone in the same run: the
// counter x_snapshot is the frame's time in snapshot presents.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/program.h"
#include "core/score_file.h"
#include "game/ui/dialogs.h"
#include "graphics/video/video.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// The benchmark that the dialog loop is driven by (each turn of the loop is one iteration).
benchmark::State* gRunning = nullptr;

bool OneTurn(uint32_t* nextTickMs) {
  *nextTickMs = 0;  // the step draws its frame and comes back at once
  return gRunning->KeepRunning();
}

// The SDL backend on the dummy driver, 1024x768 at 32 bits, with a frame handed over.
std::unique_ptr<tc::plat::Platform> OpenDisplay(benchmark::State& state) {
  using namespace tc;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ResetProgram();
  std::string error;
  auto platform = plat::CreateSdlPlatform(plat::SdlOptions{.windowed = true}, &error);
  if (!platform) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  plat::SetCurrent(platform.get());
  gVideo.displayInfo.Width = 1024;
  gVideo.displayInfo.Height = 768;
  gVideo.displayInfo.ColourMode = 4;
  EnumerateVideoModes();
  InitDisplayInfo(&gVideo.displayInfo);
  if (!platform->CreateWindow("bench", 1024, 768) || !InitDirectDraw() ||
      !SetVideoMode(1024, 768, 32) || !LockBackBuffer()) {
    state.SkipWithError("no display");
    return nullptr;
  }
  UnlockAndFlip();
  gScoreFile.settings[kSettingResolution] = 2;
  gScoreFile.settings[kSettingColourDepth] = 4;
  return platform;
}

void Close(std::unique_ptr<tc::plat::Platform> platform) {
  tc::ShutdownVideo();
  platform->DestroyWindow();
  tc::plat::SetCurrent(nullptr);
  tc::ResetProgram();
}

void BM_PresentSnapshot(benchmark::State& state) {
  auto platform = OpenDisplay(state);
  if (!platform) return;
  platform->BeginHandOver();
  for (auto _ : state) platform->PresentHandOver();
  platform->EndHandOver();
  Close(std::move(platform));
}
BENCHMARK(BM_PresentSnapshot)->Unit(benchmark::kMicrosecond);

void BM_OptionsFrame(benchmark::State& state) {
  auto platform = OpenDisplay(state);
  if (!platform) return;
  // The snapshot alone, timed first in this same run.
  constexpr int kPresents = 100;
  platform->BeginHandOver();
  const Clock::time_point p0 = Clock::now();
  for (int i = 0; i < kPresents; ++i) platform->PresentHandOver();
  const double present = std::chrono::duration<double>(Clock::now() - p0).count() / kPresents;
  platform->EndHandOver();

  gRunning = &state;
  tc::gDialogHost.hooks.pump = OneTurn;
  const Clock::time_point f0 = Clock::now();
  tc::ui::ShowOptionsDialog(1);  // runs until the benchmark has its iterations
  const double frames = std::chrono::duration<double>(Clock::now() - f0).count();
  gRunning = nullptr;
  if (state.iterations() > 0 && present > 0)
    state.counters["x_snapshot"] = frames / static_cast<double>(state.iterations()) / present;
  Close(std::move(platform));
}
BENCHMARK(BM_OptionsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
