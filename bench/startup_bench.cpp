// Start-up on the data set: the headless program from its start to the first frame of the level
// select, beside the work no start-up can skip, timed in the same iterations: every byte of the
// archive read through the file layer, every sound of the sound table decoded and every sprite
// file of the game's sprite list (and the loading picture) parsed with its frames unpacked once.
// The counter vs_floor is the ratio of the two; one benchmark per display mode.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/program.h"
#include "audio/mpeg/decoder.h"
#include "audio/sound.h"
#include "core/file_layer.h"
#include "core/memory.h"
#include "game/screens/loading.h"
#include "game/screens/screen_flags.h"
#include "graphics/frame_storage.h"
#include "graphics/sprite.h"
#include "graphics/sprite_file.h"
#include "platform/headless/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The headless backend on the wall clock (so that the loading screen steps as often as it would
// on a display), noting when the message loop first asks for events (the loading is over) and
// the frame that first shows the level select, then closing the program. Between the two the
// restarted program holds its title for ten timer ticks: a wait, not work, so only the level
// select's own frame is counted from that stretch.
class StartPlatform : public tc::plat::HeadlessPlatform {
 public:
  explicit StartPlatform(tc::plat::HeadlessConfig c)
      : HeadlessPlatform(std::move(c)), start_(Clock::now()) {}
  uint32_t TickCountMs() override {
    return 1000 + static_cast<uint32_t>(Seconds(start_, Clock::now()) * 1000);
  }
  void Flip() override {
    HeadlessPlatform::Flip();
    ++flips_;
    if (!shown_ && tc::gScreenFlags.levelSelectShown) {
      shown_ = true;
      frame_ = Seconds(lastFlip_, Clock::now());
    }
    lastFlip_ = Clock::now();
  }
  bool PollEvent(tc::plat::Event* out) override {
    if (loaded_ < 0) {
      loaded_ = Seconds(start_, Clock::now());
      loadingFlips_ = flips_;
    }
    if (shown_ && !closed_) {
      closed_ = true;
      *out = tc::plat::Event{};
      out->type = tc::plat::EventType::Close;
      return true;
    }
    return HeadlessPlatform::PollEvent(out);
  }
  // Seconds of start-up work, or < 0 when the level select never showed.
  double Work() const { return shown_ && loaded_ >= 0 ? loaded_ + frame_ : -1.0; }
  int loadingFlips() const { return loadingFlips_; }

 private:
  Clock::time_point start_, lastFlip_ = Clock::now();
  bool shown_ = false, closed_ = false;
  double loaded_ = -1.0, frame_ = 0;
  int flips_ = 0, loadingFlips_ = 0;
};

// Seconds of start-up work to the first frame of the level select; < 0 when it never came.
double StartToLevelSelect(const tc::plat::DisplayMode& mode, bool safeVideo, int* flips) {
  tc::plat::HeadlessConfig c;
  c.flipCrc = false;
  c.budgetMs = 60000;
  c.modes = {mode};
  StartPlatform platform(c);
  const std::vector<std::string> args =
      safeVideo ? std::vector<std::string>{"/R", "/0"} : std::vector<std::string>{"/R"};
  tc::RunProgram(args, platform);
  tc::ResetProgram();
  tc::plat::SetCurrent(nullptr);
  *flips = platform.loadingFlips();
  return platform.Work();
}

// The work that cannot be skipped, in seconds: the archive's bytes, its sounds, the sprites'
// frames once.
double Floor() {
  const auto start = Clock::now();
  if (!tc::OpenArchive("TUMBCROP.DAT")) return -1.0;
  std::vector<tc::ArchiveEntryInfo> entries;
  if (!tc::ReadArchiveDirectory("TUMBCROP.DAT", &entries)) return -1.0;
  for (const tc::ArchiveEntryInfo& e : entries) {
    int32_t size = 0;
    void* bytes = tc::LoadFileToMemory(e.name.c_str(), &size);
    benchmark::DoNotOptimize(bytes);
    tc::MemFree(bytes);
  }
  for (const tc::SoundTableEntry& row : tc::kSoundTable) {
    if (row.name[0] == '\0' || !row.decode) continue;
    tc::DecodedSoundInfo info{};
    tc::DecodeWacToPcm(row.name, &info, 0);
    benchmark::DoNotOptimize(info.pcm);
    tc::MemFree(info.pcm);
  }
  std::vector<std::string> sprites;
  for (const tc::SpriteFileEntry& row : tc::kGameSpriteList) sprites.emplace_back(row.path);
  sprites.emplace_back(tc::LoadingState{}.path);
  for (const std::string& path : sprites) {
    int32_t size = 0;
    auto* data = static_cast<uint8_t*>(tc::LoadFileToMemory(path.c_str(), &size));
    tc::Sprite s{};
    if (data != nullptr && tc::ParseSprite(&s, data, static_cast<size_t>(size)) &&
        s.storageMode != tc::formats::kSpriteStorageRaw)
      tc::UnpackAllFrames(s);
    benchmark::DoNotOptimize(s.frames);
    tc::FreeSprite(&s);
    tc::MemFree(data);
  }
  const double seconds = Seconds(start, Clock::now());
  tc::ResetProgram();
  return seconds;
}

struct Mode {
  const char* name;
  tc::plat::DisplayMode mode;
  bool safeVideo;  // 640x480x8 is the safe video mode
};
const Mode kModes[] = {
    {"1024x768x32", {1024, 768, 32, 0xFF0000, 0xFF00, 0xFF}, false},
    {"1024x768x24", {1024, 768, 24, 0xFF0000, 0xFF00, 0xFF}, false},
    {"1024x768x16", {1024, 768, 16, 0xF800, 0x7E0, 0x1F}, false},
    {"800x600x32", {800, 600, 32, 0xFF0000, 0xFF00, 0xFF}, false},
    {"800x600x24", {800, 600, 24, 0xFF0000, 0xFF00, 0xFF}, false},
    {"800x600x16", {800, 600, 16, 0xF800, 0x7E0, 0x1F}, false},
    {"800x600x15", {800, 600, 16, 0x7C00, 0x3E0, 0x1F}, false},
    {"640x480x32", {640, 480, 32, 0xFF0000, 0xFF00, 0xFF}, false},
    {"640x480x24", {640, 480, 24, 0xFF0000, 0xFF00, 0xFF}, false},
    {"640x480x16", {640, 480, 16, 0xF800, 0x7E0, 0x1F}, false},
    {"640x480x15", {640, 480, 16, 0x7C00, 0x3E0, 0x1F}, false},
    {"640x480x8", {640, 480, 8, 0, 0, 0}, true},
};

void BM_StartUp(benchmark::State& state) {
  const Mode& m = kModes[state.range(0)];
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return state.SkipWithError("no current folder");
  std::string dir = (std::filesystem::temp_directory_path() / "tc-start-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0)
    return state.SkipWithError("no temporary folder");
  std::filesystem::copy_file(TC_DATA_ARCHIVE, std::filesystem::path(dir) / "TUMBCROP.DAT");
  double program = 0, floor = 0;
  int flips = 0;
  bool failed = false;
  for (auto _ : state) {
    const double p = StartToLevelSelect(m.mode, m.safeVideo, &flips);
    const double f = Floor();
    if (p < 0 || f < 0) {
      failed = true;
      break;
    }
    program += p;
    floor += f;
    state.SetIterationTime(p);
  }
  if (chdir(cwd) != 0) state.SkipWithError("cannot return to the folder");
  std::filesystem::remove_all(dir);
  if (failed) return state.SkipWithError("the level select never showed");
  state.counters["floor_ms"] = floor * 1000 / static_cast<double>(state.iterations());
  state.counters["vs_floor"] = floor > 0 ? program / floor : 0;
  state.counters["loading_flips"] = flips;
  state.SetLabel(m.name);
}
BENCHMARK(BM_StartUp)->DenseRange(0, static_cast<int>(std::size(kModes)) - 1)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
