// The loader's whole run: generation, the five stills, the progress bar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gfx2d/pixel_ops.h"
#include "scenes/loader_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/shared_resources.h"
#include "scenes/stills_export.h"
#include "shell/frame_buffers.h"
#include "texgen/texture_generator.h"
#include "tracer/tracer.h"

namespace {

// The still tracer's window is rows 15..464; reduced, rows 8..231 are
// wholly traced (the rest keep what the buffer held).
constexpr int kTracedBegin = 8 * kFrameWidth;
constexpr int kTracedEnd = 232 * kFrameWidth;

uint32_t pixel(int x, int y) { return gFrame[y * kFrameWidth + x]; }

TEST(LoaderRun, SixtyFramesThenStillsInTableOrder) {
  ASSERT_TRUE(allocateFrameBuffers());
  LoaderScene loader;
  // Constructed: texture 5 is finished, the others only loaded.
  EXPECT_TRUE(textureGenerator(5)->finished());
  EXPECT_FALSE(textureGenerator(1)->finished());
  ASSERT_NE(gMainTracer, nullptr);
  EXPECT_EQ(gStillTracer->width, 640);
  EXPECT_EQ(gStillTracer->gridStep, 1);
  EXPECT_EQ(gMainTracer->camera, gMainCamera);
  EXPECT_EQ(gMainTracer->windowTop, 30);
  EXPECT_EQ(gMainTracer->windowBottom, 210);
  EXPECT_FALSE(gOverlayTracer->drawMisses);
  EXPECT_EQ(gOverlayTracer->flare.elementCount, 0);
  EXPECT_EQ(gStillTracer->flare.elementCount, 5);
  EXPECT_FLOAT_EQ(gStillTracer->flare.elementOffsets[4], 2.0f);

  loader.start(0, 0);
  EXPECT_EQ(loader.output, gFrame);
  EXPECT_EQ(gStillTracer->shapeCount, 5);
  EXPECT_EQ(gStillTracer->lightCount, 3);

  int trues = 0;
  bool last = true;
  for (int frame = 0; frame < kLoaderSteps; ++frame) {
    last = loader.render(0, 0);
    if (frame == 0) {
      // Step 0: the empty bar's frame only.
      EXPECT_EQ(pixel(30, 115), 0xFFFFFFu);
      EXPECT_EQ(pixel(288, 123), 0xFFFFFFu);
      EXPECT_EQ(pixel(32, 117), 0u);
      EXPECT_EQ(pixel(100, 60), 0u);
    }
    if (last) ++trues;
  }
  EXPECT_EQ(trues, 59);
  EXPECT_FALSE(last);
  // The frame of step 59 shows the full bar: 255 columns of texture 5.
  const uint32_t* bar = sceneTexture(5);
  for (int k = 0; k < 255; ++k) EXPECT_EQ(pixel(32 + k, 117), bar[k]) << k;
  EXPECT_EQ(pixel(287, 117), 0u);
  for (int k = 1; k <= 19; ++k) EXPECT_TRUE(textureGenerator(k)->finished()) << k;

  // Each still is the one its view gives: traced again here out of order.
  std::unique_ptr<uint32_t[]> again(new uint32_t[kStillWidth * kStillHeight]);
  for (int still : {3, 0}) {
    placeCamera(*gStillCamera, kStillViews[still].eye, kStillViews[still].target, 0.0f);
    gStillTracer->render(again.get());
    downsample2x2(again.get());
    EXPECT_TRUE(std::equal(again.get() + kTracedBegin, again.get() + kTracedEnd,
                           gStills[still] + kTracedBegin))
        << still;
  }
  for (int a = 0; a < kStillCount; ++a) {
    for (int b = a + 1; b < kStillCount; ++b) {
      EXPECT_FALSE(std::equal(gStills[a] + kTracedBegin, gStills[a] + kTracedEnd,
                              gStills[b] + kTracedBegin))
          << a << b;
    }
  }
  loader.finish();
  EXPECT_EQ(gStillTracer->shapeCount, 0);
  EXPECT_EQ(loader.core, nullptr);
}

}  // namespace

namespace {

TEST(StillsExport, WritesFivePngFilesOrFailsOnAMissingFolder) {
  char folder[] = "/tmp/lumvora-stills-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  ASSERT_TRUE(exportStills(folder));
  for (int i = 0; i < kStillCount; ++i) {
    const std::string path = std::string(folder) + "/still" + std::to_string(i) + ".png";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    unsigned char head[8] = {};
    EXPECT_EQ(std::fread(head, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    EXPECT_EQ(head[3], 'G');
    std::remove(path.c_str());
  }
  rmdir(folder);
  EXPECT_FALSE(exportStills("/nonexistent-folder/for-stills"));
}

}  // namespace
