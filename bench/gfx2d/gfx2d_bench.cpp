// Per-frame costs of the 2D work the scenes do on every traced frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gfx2d/font.h"
#include "gfx2d/pixel_ops.h"
#include "shell/frame_buffers.h"

namespace {

std::vector<uint32_t> randomPixels(size_t count) {
  std::mt19937 random(7);
  std::vector<uint32_t> pixels(count);
  for (auto& p : pixels) p = random() & 0xFFFFFF;
  return pixels;
}

struct FrameFixture {
  std::vector<uint32_t> frame = randomPixels(kBaseFrameWidth * kBaseFrameHeight);
  FrameFixture() { initRowTable(kBaseFrameWidth, kBaseFrameHeight, frame.data()); }
};

void BM_DrawText20Letters(benchmark::State& state) {
  FrameFixture f;
  for (auto _ : state) {
    drawText("abcdefghijklmnopqrst", 10, 120, 20, 0xFFFFFF, 0xC000);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawText20Letters);

void BM_FillTriangleEdgeStrip(benchmark::State& state) {
  FrameFixture f;
  for (auto _ : state) {
    fillTriangle(312 << 16, 0, 321 << 16, 0, 321 << 16, 240 << 16, 0, 0xFFFF);
    fillTriangle(312 << 16, 0, 312 << 16, 240 << 16, 321 << 16, 240 << 16, 0, 0xFFFF);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillTriangleEdgeStrip);

// A swaying bar: a band of 40 rows across the whole frame, half dark.
void BM_FillTriangleAcrossTheFrame(benchmark::State& state) {
  FrameFixture f;
  for (auto _ : state) {
    fillTriangle(0, 100 << 16, 320 << 16, 100 << 16, 320 << 16, 140 << 16, 0, 0x8000);
    fillTriangle(0, 100 << 16, 0, 140 << 16, 320 << 16, 140 << 16, 0, 0x8000);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 40 * kBaseFrameWidth);
}
BENCHMARK(BM_FillTriangleAcrossTheFrame);

// The fades: rows 30 to 209 of the frame.
void BM_ModulatePictureArea(benchmark::State& state) {
  FrameFixture f;
  for (auto _ : state) {
    modulatePixels(f.frame.data() + 30 * kBaseFrameWidth, 180 * kBaseFrameWidth, 0xF0F0F0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 180 * kBaseFrameWidth);
}
BENCHMARK(BM_ModulatePictureArea);

// The reduction is the same work whatever the buffer holds, so one still
// serves every iteration.
void BM_Downsample2x2Still(benchmark::State& state) {
  std::vector<uint32_t> still = randomPixels((2 * kBaseFrameWidth) * (2 * kBaseFrameHeight));
  for (auto _ : state) {
    downsample2x2(still.data(), still.data(), 320, 240);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBaseFrameWidth * kBaseFrameHeight);
}
BENCHMARK(BM_Downsample2x2Still);

}  // namespace

BENCHMARK_MAIN();
