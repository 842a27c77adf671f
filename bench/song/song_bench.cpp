// One pass of the embedded song (161 s) through the block renderer at
// 44000 Hz. "realtime_x" is seconds of music per second of CPU time.
#include <benchmark/benchmark.h>

#include "music/embedded_song.h"
#include "tools/lumvora-xm/xm_session.h"

namespace {

void renderSongPass(benchmark::State& state) {
  std::unique_ptr<Module> song = loadModuleImage(kSongImage);
  if (!song) {
    state.SkipWithError("the embedded song did not load");
    return;
  }
  int64_t frames = 0, checksum = 0;
  for (auto _ : state) {
    frames += renderModule(*song, 44000, 0.0, [&](const int16_t* f, int32_t n) { checksum += f[n - 1]; });
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["realtime_x"] = benchmark::Counter(double(frames) / 44000.0, benchmark::Counter::kIsRate);
}

BENCHMARK(renderSongPass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
