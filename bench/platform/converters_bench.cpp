// The three pixel converters over one 320x240 frame (once per presented
// frame). Items per second are frames per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/pixel_converters.h"

namespace {

// bytesPerPixel must match what convert writes, since it alone sets the pitch and the size of out:
// 3 gives 960-byte rows and 230400 bytes.
void runConverter(benchmark::State& state, PixelConverter convert, int bytesPerPixel) {
  std::vector<uint32_t> frame(320 * 240);
  // Scatters the index over the low 24 bits, top byte clear, the same on each run: pixel 1 is
  // 0x3779B1.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const int pitch = 320 * bytesPerPixel;
  std::vector<uint8_t> out(static_cast<size_t>(pitch) * 240);
  for (auto _ : state) {
    convert(out.data(), frame.data(), 320, 240, pitch);
    // Lets the pointer escape, so that the clobber below forces the converted bytes to be really
    // written.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Convert32(benchmark::State& state) { runConverter(state, convertFrame32, 4); }
void BM_Convert24(benchmark::State& state) { runConverter(state, convertFrame24, 3); }
void BM_Convert16(benchmark::State& state) { runConverter(state, convertFrame16, 2); }
BENCHMARK(BM_Convert32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
