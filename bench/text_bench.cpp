// The quick-tip hint line as the game redraws it: clear the 1024 x 30 layer, draw one centred
// line in the large font with letter spacing and upper-casing.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/program.h"
#include "graphics/renderer.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"

namespace {

void BM_ClearAndDrawHintLine(benchmark::State& state) {
  using namespace tc;
  gVideo.displayInfo = {};
  gVideo.displayInfo.Width = 1024;
  gVideo.displayInfo.Height = 768;
  gVideo.displayInfo.ColourMode = 4;
  InitDisplayInfo(&gVideo.displayInfo);
  if (!InitGraphics()) {
    state.SkipWithError("no engine");
    return;
  }
  gVideo.redrawFrames = 0;

  // A strip of solid glyphs with a hollow middle, as the real strips are mostly ink and holes.
  const int32_t width = BuildCharTable(gText.font1G.glyphList, gText.font1G.charTable);
  std::vector<uint8_t> strip(static_cast<size_t>(width) * gText.font1G.lineHeight);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = (i % 3) ? 40 : 0;
  gText.font1G.stripWidth = width;
  gText.font1G.stripHeight = gText.font1G.lineHeight;
  gText.font1G.stripPixels = strip.data();
  if (!CreateTextLayer(&gText.hintTextLayer)) {
    state.SkipWithError("no layer");
    return;
  }
  const char* hint = "Swap two neighbouring stones to make a line of three or more!";
  for (auto _ : state) {
    ClearTextLayer(&gText.hintTextLayer);
    DrawTextToLayer(&gText.hintTextLayer, 512, 1, hint, kAlignCentre, 1, 1);
    benchmark::DoNotOptimize(gText.hintTextLayer.pixels[1024 * 10 + 512]);
  }
  gText.font1G.stripPixels = nullptr;
  ResetProgram();
}
BENCHMARK(BM_ClearAndDrawHintLine);

}  // namespace

BENCHMARK_MAIN();
