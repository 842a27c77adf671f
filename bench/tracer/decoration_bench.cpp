// The drawing of the decorations alone on a frame K times finer than the
// picture (320K x 240K, magnification K): five flare elements, forty
// sprites of 256x256 canvas pixels, the brightening of the whole frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tracer/lens_flare.h"
#include "tracer/sprite.h"
#include "tracer/tracer.h"

namespace {

// A texture of smooth ramps. The drawing has no branch on colours, so that
// frames saturated by the earlier iterations cost the same.
std::vector<uint32_t> rampTexture() {
  std::vector<uint32_t> t(256 * 256);
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) t[y * 256 + x] = x << 16 | y << 8 | ((x + y) & 255);
  }
  return t;
}

std::vector<uint32_t> greyFrame(int k) {
  return std::vector<uint32_t>(size_t(320 * k * 240 * k), 0x303030);
}

void BM_FlareElements(benchmark::State& state) {
  const int k = int(state.range(0));
  const std::vector<uint32_t> texture = rampTexture();
  std::vector<uint32_t> frame = greyFrame(k);
  LensFlare flare;
  flare.canvas = frame.data();
  flare.canvasWidth = 320 * k;
  flare.canvasHeight = 240 * k;
  flare.magnification = k;
  flare.lightX = 60 * k;
  flare.lightY = 50 * k;
  const int sizes[5] = {256, 160, 96, 64, 200};
  const float offsets[5] = {0.0f, 0.5f, 0.8f, 1.3f, 2.0f};
  flare.elementCount = 5;
  for (int i = 0; i < 5; ++i) {
    flare.elementTextures[i] = texture.data();
    flare.elementOffsets[i] = offsets[i];
    flare.setElementSize(i, sizes[i], sizes[i]);
  }
  for (auto _ : state) {
    flare.draw();
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_FlareElements)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_Sprites(benchmark::State& state) {
  const int k = int(state.range(0));
  const std::vector<uint32_t> texture = rampTexture();
  std::vector<uint32_t> frame = greyFrame(k);
  Sprite s;
  s.lifeSpan = 1.0f;
  s.life = 1.0f;
  s.texture = texture.data();
  s.setSize(64, 64);
  s.canvas = frame.data();
  s.canvasWidth = 320 * k;
  s.canvasHeight = 240 * k;
  for (auto _ : state) {
    // Scale 4 / k, magnified k times: 256x256 canvas pixels each.
    for (int i = 0; i < 40; ++i) s.draw((i % 8) * 40 * k, (i / 8) * 48 * k, 4.0f / float(k), k);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_Sprites)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_Brighten(benchmark::State& state) {
  const int k = int(state.range(0));
  Tracer tracer(320 * k, 240 * k);
  std::vector<uint32_t> frame = greyFrame(k);
  for (auto _ : state) {
    tracer.brightenFrame(frame.data());
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_Brighten)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
