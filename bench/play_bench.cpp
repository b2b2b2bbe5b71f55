// The game's frames on the data set, each beside memcpy of one frame of its display mode: a play
// frame (the tick and the render) with every cell holding a fruit and a line of removed fruits
// flying to the money counter, in every display format (1024x768 in 15, 16, 24 and 32 bits, and
// 640x480x8, "/0"), with what the sprites hold in memory; a steady frame of the level select (the
// road re-applied and the render); and the field background (the field picture, its elements and
// stones into the background) against the plain copy of the picture that starts it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/program.h"
#include "bench/beside_memcpy.h"
#include "game/board/board.h"
#include "game/rules/game_state.h"
#include "game/rules/geometry.h"
#include "game/rules/pieces.h"
#include "game/screens/game_frame.h"
#include "game/screens/hud.h"
#include "game/screens/road_map.h"
#include "game/screens/screen_flags.h"
#include "graphics/objects.h"
#include "graphics/prepared_frames.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "platform/headless/headless.h"

namespace {

using tc::bench::BesideMemcpy;

constexpr uint64_t kPickMs = 2000, kPointerAwayMs = 2500, kMeasureMs = 5000;

// Where the measurement runs: the level select the restarted program comes to, or level 1
// picked from it.
enum class Screen { kLevelSelect, kLevelOne };

// The headless backend running one measurement between two frames once the screen is up.
class BenchPlatform : public tc::plat::HeadlessPlatform {
 public:
  BenchPlatform(tc::plat::HeadlessConfig c, Screen at, std::function<void()> measure)
      : HeadlessPlatform(std::move(c)),
        measure_(std::move(measure)),
        step_(at == Screen::kLevelSelect ? 2 : 0) {}
  bool PollEvent(tc::plat::Event* out) override {
    const uint64_t ms = NowUs() / 1000;
    if (step_ == 0 && ms >= kPickMs) {
      ++step_;  // a click on the first point of the level select starts level 1
      Mouse(tc::plat::EventType::MouseDown, 98, 456);
      Mouse(tc::plat::EventType::MouseUp, 98, 456);
    } else if (step_ == 1 && ms >= kPointerAwayMs) {
      ++step_;  // the pointer off the field, so no piece under it stirs
      Mouse(tc::plat::EventType::MouseMove, 1000, 20);
    } else if (step_ == 2 && ms >= kMeasureMs) {
      ++step_;
      measure_();
    }
    return HeadlessPlatform::PollEvent(out);
  }

 private:
  void Mouse(tc::plat::EventType type, int32_t x, int32_t y) {
    tc::plat::Event e;
    e.type = type;
    e.button = tc::plat::kMouseLeft;
    e.x = static_cast<int>(x * tc::gVideo.displayInfo.Scale);
    e.y = static_cast<int>(y * tc::gVideo.displayInfo.Scale);
    Inject(e);
  }
  std::function<void()> measure_;
  int step_;
};

// The removed pieces on screen, and the board's.
double ShownPieces(int32_t first) {
  int n = 0;
  for (int32_t i = first; i < first + 196; ++i) n += tc::gObjects.table[i].layer > 0;
  return n;
}

// Runs the program in a fresh folder holding the data set and calls measure on the screen.
void OnScreen(benchmark::State& state, int64_t mode, Screen at,
              const std::function<void()>& measure) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return state.SkipWithError("no current folder");
  std::string dir = (std::filesystem::temp_directory_path() / "tc-play-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0)
    return state.SkipWithError("no temporary folder");
  std::filesystem::copy_file(TC_DATA_ARCHIVE, std::filesystem::path(dir) / "TUMBCROP.DAT");
  bool measured = false;
  {
    tc::ResetProgram();
    tc::plat::HeadlessConfig c;
    c.flipCrc = false;
    c.frameStrideMs = 50;
    c.budgetMs = kMeasureMs + 200;
    // The one mode measured: the backend offers only it (the game takes its best mode otherwise).
    static const tc::plat::DisplayMode kModes[] = {{1024, 768, 32, 0xFF0000, 0xFF00, 0xFF},
                                                   {640, 480, 8, 0, 0, 0},
                                                   {1024, 768, 24, 0xFF0000, 0xFF00, 0xFF},
                                                   {1024, 768, 16, 0xF800, 0x7E0, 0x1F},
                                                   {1024, 768, 16, 0x7C00, 0x3E0, 0x1F}};
    c.modes = {kModes[mode]};
    BenchPlatform platform(c, at, [&] {
      if (at == Screen::kLevelSelect ? !tc::gScreenFlags.levelSelectShown
                                     : tc::gGameState.TurnState != tc::kTurnIdle ||
                                           tc::gGameState.GameMode == tc::kGameNotChosen)
        return;
      measured = true;
      measure();
    });
    tc::RunProgram(mode != 1 ? std::vector<std::string>{"/R"}
                             : std::vector<std::string>{"/R", "/0"},
                   platform);
    tc::ResetProgram();
    tc::plat::SetCurrent(nullptr);
  }
  if (chdir(cwd) != 0) state.SkipWithError("cannot return to the folder");
  std::filesystem::remove_all(dir);
  if (!measured)
    state.SkipWithError(at == Screen::kLevelSelect ? "the level select was not up"
                                                   : "level 1 was not in play");
}

void InLevelOne(benchmark::State& state, int64_t mode, const std::function<void()>& measure) {
  OnScreen(state, mode, Screen::kLevelOne, measure);
}

size_t FrameBytes() {
  const tc::DisplayInfo& d = tc::gVideo.displayInfo;
  return static_cast<size_t>(d.Width) * d.Height * d.BytesPerPixel;
}

void Label(benchmark::State& state, const std::string& what) {
  const tc::DisplayInfo& d = tc::gVideo.displayInfo;
  static const char* const kBits[] = {"8", "15", "16", "24", "32"};
  state.SetLabel(what + " at " + std::to_string(d.Width) + "x" + std::to_string(d.Height) + "x" +
                 kBits[std::clamp(d.ColourMode, 0, 4)]);
}

// Every cell a fruit at rest but the middle row's (a board with no free cell would end the
// game), whose fruits were removed and, with `flight`, are on their way to the money counter.
void FillBoard(bool flight) {
  tc::GameState& g = tc::gGameState;
  tc::ForEachValidCell([&](int32_t r, int32_t c) {
    tc::Cell& cell = g.Board[r][c];
    if (cell.Kind != tc::kCellFruit && cell.Kind != tc::kCellEmpty) return;
    cell = tc::Cell{};
    cell.Kind = tc::kCellFruit;
    cell.Value = 1 + (r * 3 + c) % 7;
    tc::StartCellAnimation(&cell, tc::kAnimRest);
    if (r != g.PlaneH / 2) return;
    if (flight) {
      tc::Cell& flying = g.RemovalGrid[r][c];
      flying = cell;
      tc::StartCellAnimation(&flying, tc::kAnimFlight);
    }
    cell = tc::Cell{};
  });
  tc::gBoard.coinFlightCapture = flight ? 1 : 0;
}

// One frame of play: the tick and the render, with the removal in flight (0) or, for
// comparison, every fruit at rest (1). The flight lasts a few frames: every fourth
// frame starts again from the saved state, untimed.
void BM_PlayFrame(benchmark::State& state) {
  InLevelOne(state, state.range(0), [&] {
    const bool flight = state.range(1) == 0;
    FillBoard(flight);
    tc::gPieces.moveMade = 1;
    tc::gGameState.FrameDeltaMs = 20;
    const tc::GameState saved = tc::gGameState;
    const tc::BoardState savedBoard = tc::gBoard;
    for (int i = 0; i < 3; ++i) {
      tc::UpdateGameFrame();
      tc::RenderFrame();
    }
    state.counters["board_pieces"] = ShownPieces(tc::kBoardPieceObjects);
    // What the sprites hold: their stored frames and their frames prepared for drawing.
    double stored = 0, prepared = 0;
    for (const tc::Sprite& s : tc::gSprites.table) {
      for (int32_t f = 0; s.frames != nullptr && f < s.frameCount; ++f)
        stored += s.frames[f].storedSize;
      prepared += static_cast<double>(tc::PreparedBytes(s));
    }
    state.counters["stored_MB"] = stored / 1e6;
    state.counters["prepared_MB"] = prepared / 1e6;
    state.counters["flying"] = ShownPieces(tc::kRemovalPieceObjects);
    int frame = 0;
    BesideMemcpy(
        state, FrameBytes(),
        [] {
          tc::UpdateGameFrame();
          tc::RenderFrame();
        },
        [&] {
          if (frame++ % 4 != 0) return;
          tc::gGameState = saved;
          tc::gBoard = savedBoard;
        });
    Label(state, flight ? "play frame, removal in flight" : "play frame, all at rest");
  });
}
// Modes: 0 1024x768x32, 1 640x480x8, 2 1024x768x24, 3 1024x768x16, 4 1024x768x15.
BENCHMARK(BM_PlayFrame)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->UseManualTime();

// A steady level-select frame: all 117 points re-applied to their objects (which marks nothing
// while nothing changes) and the render of what is dirty. The blink timer is held back so that
// the current coin does not step.
void BM_LevelSelectFrame(benchmark::State& state) {
  OnScreen(state, state.range(0), Screen::kLevelSelect, [&] {
    tc::gGameState.FrameDeltaMs = 20;
    for (int i = 0; i < 4; ++i) {
      tc::UpdateRoadMap();
      tc::RenderFrame();
    }
    const auto frame = [] {
      tc::UpdateRoadMap();
      tc::RenderFrame();
    };
    BesideMemcpy(state, FrameBytes(), frame, [] { tc::gRoadMap.blinkTimer = 0; });
    Label(state, "steady level-select frame");
  });
}
BENCHMARK(BM_LevelSelectFrame)->Arg(0)->Arg(1)->UseManualTime();

// The field background whole, and only the copy of the field picture it starts with.
void BM_FieldBackground(benchmark::State& state) {
  InLevelOne(state, state.range(0), [&] {
    if (state.range(1) == 0)
      BesideMemcpy(state, FrameBytes(), [] { tc::DrawFieldBackground(); });
    else
      BesideMemcpy(state, FrameBytes(), [] { tc::ShowBackdrop(tc::gBoard.fieldPicture); });
    Label(state, state.range(1) == 0 ? "DrawFieldBackground" : "ShowBackdrop copy");
  });
}
BENCHMARK(BM_FieldBackground)->ArgsProduct({{0, 1}, {0, 1}})->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
