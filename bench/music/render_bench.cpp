// One minute of a 16-channel song through the block renderer, the path the
// stream thread and the offline renderer share. The counter
// "realtime_x" is minutes of music rendered per minute of CPU time.
#include <benchmark/benchmark.h>

#include "music/offline_render.h"
#include "tests/music/busy_song.h"

namespace {

void renderOneMinute(benchmark::State& state) {
  std::unique_ptr<Module> module = loadSong(sixteenChannelSong());
  if (!module) {
    state.SkipWithError("song did not load");
    return;
  }
  constexpr int32_t kRate = 44000;
  OfflineRenderer renderer;
  int64_t checksum = 0;
  for (auto _ : state) {
    renderer.start(module.get(), kRate);
    int32_t blocks = 60 * kRate / renderer.blockFrames();
    for (int32_t b = 0; b < blocks; ++b) checksum += renderer.renderBlock()[b % 880];
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["realtime_x"] = benchmark::Counter(60.0 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(renderOneMinute)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
