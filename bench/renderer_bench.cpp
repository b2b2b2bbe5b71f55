// The renderer's hot paths, each beside memcpy of the same bytes: kernels, copies, decodes.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
