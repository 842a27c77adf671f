// The decoration passes at 320x240: 1024 small sprites, 20 full-size glows,
// the five-element flare for three lights, and one particle update.
#include <benchmark/benchmark.h>

#include <vector>

#include "tools/lumvora-preview/preview_worlds.h"

namespace {

// Everything a pass needs is built once in the constructor, so a benchmark pays for it before its
// timed loop starts. Members are initialised in declaration order and destroyed in reverse, so the
// tracer goes away before the world that was installed into it. The frame holds 320 * 240 words to
// match the tracer setup chosen below; the two have to change together.
struct Stage {
  std::unique_ptr<PreviewWorld> world;
  std::unique_ptr<Tracer> tracer;
  std::vector<uint32_t> frame = std::vector<uint32_t>(320 * 240, 0);
  explicit Stage(const char* name)
      : world(makePreviewWorld(name)), tracer(makePreviewTracer(PreviewSetup::kAdaptive320)) {
    world->install(*tracer);
    // Runs after install, so it sees the installed world. Whoever adds lights later has to call it
    // again, as BM_FlarePass3Lights does.
    tracer->prepareFrame();
  }
};

// Deterministic positions in a box in front of the fountain's camera.
Vec3 scatter(uint32_t& seed, float spread, float height, float depth) {
  // Each draw takes bits 16 to 30 of the new seed and divides by 32767, giving 0 to 1 with both
  // ends included. From seed 7 the first draw is 19564 / 32767, about 0.597, so with spread 60 the
  // first x is about 5.8.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return float(seed >> 16 & 0x7fff) / 32767.0f;
  };
  // x and z are centred on zero while y starts at zero: 60, 50, 40 gives x in -30..30, y in 0..50
  // and z in -20..20.
  float x = (next() - 0.5f) * spread;
  float y = next() * height;
  float z = (next() - 0.5f) * depth;
  return {x, y, z};
}

void BM_SpritePass1024Small(benchmark::State& state) {
  Stage s("fountain");
  uint32_t seed = 7;
  for (int i = 0; i < kMaxSprites; ++i) {
    s.tracer->addSprite(8.0f, scatter(seed, 60.0f, 50.0f, 40.0f), {}, {},
                        previewTextures().particle.data(), 28, 28);
  }
  for (auto _ : state) {
    s.tracer->drawSprites(s.frame.data());
    benchmark::DoNotOptimize(s.frame.data());
  }
  s.tracer->clearSprites();
}
BENCHMARK(BM_SpritePass1024Small)->Unit(benchmark::kMicrosecond);

void BM_SpritePass20Glows(benchmark::State& state) {
  Stage s("flare");
  // At camera depth focalLength/4 the glows are drawn at 256x256.
  for (int i = 0; i < 20; ++i) {
    // Five columns by four rows in camera space: x runs from -16 to 16 in steps of 8, y from -12
    // to 6 in steps of 6, all at depth 48.
    Vec3 at = s.tracer->camera->cameraToWorld.transformPoint(float(i % 5 - 2) * 8.0f,
                                                              float(i / 5 - 2) * 6.0f, 48.0f);
    s.tracer->addSprite(1.0f, at, {}, {}, previewTextures().glow.data(), 256, 256);
  }
  for (auto _ : state) {
    s.tracer->drawSprites(s.frame.data());
    benchmark::DoNotOptimize(s.frame.data());
  }
  s.tracer->clearSprites();
}
BENCHMARK(BM_SpritePass20Glows)->Unit(benchmark::kMicrosecond);

void BM_FlarePass3Lights(benchmark::State& state) {
  Stage s("flare");
  Light more[2];
  more[0].position = {-4.0f, 4.0f, 16.0f};
  more[1].position = {1.0f, 6.0f, 20.0f};
  for (Light& l : more) {
    l.setColor(0xffffff);
    s.tracer->addLight(&l);
  }
  // The constructor's prepareFrame ran before these two lights were added, so it is repeated here,
  // still outside the timing.
  s.tracer->prepareFrame();
  for (auto _ : state) {
    s.tracer->drawFlares(s.frame.data());
    benchmark::DoNotOptimize(s.frame.data());
  }
}
BENCHMARK(BM_FlarePass3Lights)->Unit(benchmark::kMicrosecond);

void BM_UpdateSprites1024(benchmark::State& state) {
  Stage s("fountain");
  uint32_t seed = 11;
  for (int i = 0; i < kMaxSprites; ++i) {
    s.tracer->addSprite(1e6f, scatter(seed, 60.0f, 50.0f, 40.0f), scatter(seed, 10.0f, 10.0f, 10.0f),
                        {0.0f, -9.8f, 0.0f}, previewTextures().particle.data(), 28, 28);
  }
  // Only the update is timed; nothing is drawn, and the sprites are added once beforehand.
  for (auto _ : state) s.tracer->updateSprites(0.0f);
  s.tracer->clearSprites();
}
BENCHMARK(BM_UpdateSprites1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
