// The rasterisers against their plain step-by-step forms: the same pixels,
// bit for bit, for random primitives inside, across and beyond the frame.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx2d/pixel_ops.h"
#include "tests/gfx2d/guarded_frame.h"
#include "tests/gfx2d/raster_reference.h"

namespace {

class PlainComparison : public ::testing::Test {
 protected:
  static constexpr int kW = 320;
  static constexpr int kH = 240;

  // Mostly around the frame, sometimes up to 300 pixels outside it, with
  // sub-pixel fractions; every tenth a near-degenerate offset of a few units.
  int32_t coordinate(int extent) {
    if (random_() % 10 == 0) return static_cast<int32_t>(random_() % 9) - 4 + (extent / 2 << 16);
    return static_cast<int32_t>(random_() % static_cast<uint32_t>((extent + 600) << 16)) - (300 << 16);
  }

  void expectSameFrames(const GuardedFrame& frame, const std::vector<uint32_t>& plain, int round) {
    for (int i = 0; i < kW * kH; ++i) {
      ASSERT_EQ(frame.at(i % kW, i / kW), plain[i]) << "round " << round << " pixel " << i % kW
                                                    << "," << i / kW;
    }
  }

  std::mt19937 random_{1234};
};

TEST_F(PlainComparison, FillTriangle) {
  GuardedFrame frame(kW, kH, 0x808080);
  std::vector<uint32_t> plain(kW * kH, 0x808080);
  for (int round = 0; round < 400; ++round) {
    const int32_t v[6] = {coordinate(kW), coordinate(kH), coordinate(kW),
                          coordinate(kH), coordinate(kW), coordinate(kH)};
    const uint32_t colour = random_() & 0xFFFFFF;
    const uint32_t alpha = random_();
    fillTriangle(v[0], v[1], v[2], v[3], v[4], v[5], colour, alpha);
    plainFillTriangle({plain.data(), kW, kH}, v[0], v[1], v[2], v[3], v[4], v[5], colour, alpha);
    expectSameFrames(frame, plain, round);
  }
}

TEST_F(PlainComparison, DrawLineAA) {
  GuardedFrame frame(kW, kH, 0x808080);
  std::vector<uint32_t> plain(kW * kH, 0x808080);
  for (int round = 0; round < 2000; ++round) {
    const int32_t v[4] = {coordinate(kW), coordinate(kH), coordinate(kW), coordinate(kH)};
    const uint32_t colour = random_() & 0xFFFFFF;
    const uint32_t alpha = random_() & 0xFFFF;
    drawLineAA(v[0], v[1], v[2], v[3], colour, alpha);
    plainDrawLineAA({plain.data(), kW, kH}, v[0], v[1], v[2], v[3], colour, alpha);
    if (round % 50 == 49) expectSameFrames(frame, plain, round);
  }
  expectSameFrames(frame, plain, 2000);
}

}  // namespace
