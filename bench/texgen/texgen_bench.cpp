// Generation time of each embedded texture (all three stages) and of all
// nineteen in a row, on one core.
#include <benchmark/benchmark.h>

#include <memory>

#include "texgen/texture_generator.h"

namespace {

void generateTexture(int number, RandomState& random) {
  auto g = std::make_unique<TextureGenerator>(random);
  g->loadScript(textureScript(number));
  g->generate(kStageAll);
  benchmark::DoNotOptimize(g->texture()[0]);
}

void BM_Texture(benchmark::State& state) {
  RandomState random;
  const int number = int(state.range(0));
  for (auto _ : state) generateTexture(number, random);
}
BENCHMARK(BM_Texture)->DenseRange(1, kTextureCount)->Unit(benchmark::kMillisecond);

// One stage alone (1 layers, 2 combine, 4 finish), as the loader runs them
// one per frame; the earlier stages run untimed.
void BM_Stage(benchmark::State& state) {
  RandomState random;
  const int number = int(state.range(0));
  const uint8_t stage = uint8_t(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<TextureGenerator>(random);
    g->loadScript(textureScript(number));
    g->generate(uint8_t(stage - 1));
    state.ResumeTiming();
    g->generate(stage);
    benchmark::DoNotOptimize(g->texture()[0]);
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Stage)
    ->ArgsProduct({benchmark::CreateDenseRange(1, kTextureCount, 1), {1, 2, 4}})
    ->Unit(benchmark::kMillisecond);

void BM_AllNineteen(benchmark::State& state) {
  RandomState random;
  for (auto _ : state) {
    for (int k = 1; k <= kTextureCount; ++k) generateTexture(k, random);
  }
}
BENCHMARK(BM_AllNineteen)->Unit(benchmark::kMillisecond);

}  // namespace
