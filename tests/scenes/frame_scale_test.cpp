// The scenes' 2D layers at frame scale k: drawn on a frame k times finer
// and reduced by k x k blocks they give back the picture-scale layers, in
// the same place and of the same size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "gfx2d/pixel_ops.h"
#include "scenes/scene_kit.h"
#include "shell/frame_buffers.h"

namespace {

constexpr uint32_t kGrey = 0x808080;

// gFrame at scale k after draw over grey, reduced to 320x240 by block means.
std::vector<uint32_t> reducedAfter(int k, const std::function<void()>& draw) {
  EXPECT_TRUE(allocateFrameBuffers(k));
  fillPixels(gFrame, kGrey, gFrameWidth, gFrameHeight);
  draw();
  std::vector<uint32_t> out(320 * 240);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint32_t c = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t sum = 0;
        for (int j = 0; j < k; ++j) {
          for (int i = 0; i < k; ++i) {
            sum += gFrame[int64_t{y * k + j} * gFrameWidth + x * k + i] >> shift & 255;
          }
        }
        c |= sum / uint32_t(k * k) << shift;
      }
      out[y * 320 + x] = c;
    }
  }
  return out;
}

struct Ink {
  double mass = 0, x = 0, y = 0;
};

// How far the picture strays from grey, and where.
Ink inkOf(const std::vector<uint32_t>& f) {
  Ink ink;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double v = std::abs(int(f[y * 320 + x] & 255) - 0x80);
      ink.mass += v;
      ink.x += v * x;
      ink.y += v * y;
    }
  }
  if (ink.mass > 0) ink.x /= ink.mass, ink.y /= ink.mass;
  return ink;
}

struct Layer {
  const char* name;
  std::function<void()> draw;
  bool exact;  // whole-pixel bounds: the reduction is the same picture
};

TEST(FrameScale, LayersKeepTheirPlaceAndSize) {
  const TextWindow texts[] = {
      {"lumvora", 0.0f, 9.0f, 0.0f, 110.0f, 10.0f, 5.0f, 1000.0f, true},
      {"jox mivu", 0.0f, 9.0f, 40.0f, 180.0f, 5.0f, 5.0f, 1000.0f, false},
  };
  const Layer layers[] = {
      {"letterbox", [] { blackenLetterbox(); }, true},
      {"edge strip", [] { darkenEdgeStrip(); }, true},
      {"fade", [] { fadePicture(100); }, true},
      {"bands", [] { darkenSwayingBands(12345.0f); }, true},
      {"texts", [&] { drawTextWindows(texts, 2, 3.0f); }, false},
      {"dark text", [&] { drawTextWindows(texts, 2, 3.0f, 0); }, false},
  };
  for (const Layer& layer : layers) {
    const std::vector<uint32_t> one = reducedAfter(1, layer.draw);
    const Ink oneInk = inkOf(one);
    ASSERT_GT(oneInk.mass, 0.0) << layer.name;
    for (int k : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << layer.name << " at scale " << k);
      const std::vector<uint32_t> fine = reducedAfter(k, layer.draw);
      if (layer.exact) {
        EXPECT_TRUE(fine == one);
        continue;
      }
      const Ink fineInk = inkOf(fine);
      EXPECT_NEAR(fineInk.mass / oneInk.mass, 1.0, 0.05);
      EXPECT_NEAR(fineInk.x, oneInk.x, 0.25);
      EXPECT_NEAR(fineInk.y, oneInk.y, 0.25);
    }
  }
  ASSERT_TRUE(allocateFrameBuffers(1));
}

}  // namespace
