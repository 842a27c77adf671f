// Frame times of the preview worlds: 320x240 with the adaptive sampler
// (grid 8, thresholds 16/32/16, depth 2) and 640x480 traced in full
// (grid 1, depth 5). Reports eye rays traced per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "tools/lumvora-preview/preview_worlds.h"

namespace {

void renderWorld(benchmark::State& state, const char* name, PreviewSetup setup) {
  auto world = makePreviewWorld(name);
  auto tracer = makePreviewTracer(setup);
  world->install(*tracer);
  std::vector<uint32_t> frame(size_t(tracer->width) * tracer->height, 0);
  for (auto _ : state) {
    tracer->render(frame.data());
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["eye_rays"] = tracer->eyeRaysTraced;
}

void registerAll() {
  for (const std::string& name : previewWorldNames()) {
    for (PreviewSetup setup : {PreviewSetup::kAdaptive320, PreviewSetup::kFull640}) {
      std::string label = "Render/" + name +
                          (setup == PreviewSetup::kAdaptive320 ? "/320_grid8" : "/640_full");
      benchmark::RegisterBenchmark(label.c_str(), [name, setup](benchmark::State& s) {
        renderWorld(s, name.c_str(), setup);
      })->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
