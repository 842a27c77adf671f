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
#include "tracer/camera.h"
#include "tracer/tracer.h"

namespace {

// The still tracer's window is rows 15..464; reduced, rows 8..231 are
// wholly traced.
constexpr int kTracedBegin = 8 * kBaseFrameWidth;
// The end is exclusive, one past row 231. Reduced row 7 would mix source rows 14 and 15 and row
// 232 would mix 464 and 465, so both hold a row from outside the window.
constexpr int kTracedEnd = 232 * kBaseFrameWidth;

// Reads the shared frame row by row, so pixel(30, 115) is entry 115 * 320 + 30 = 36830. Nothing
// checks the range; x and y must lie inside the frame.
uint32_t pixel(int x, int y) { return gFrame[y * kBaseFrameWidth + x]; }

TEST(SharedTracers, ConfiguredPerTracer) {
  // This has to run before the table below, which copies the tracer and camera pointers out of the
  // globals when it is built.
  createSharedTracers(false);
  struct Case {
    const char* name;
    const Tracer* tracer;
    const Camera* camera;
    int width, height, rows, gridStep;  // height of the picture, rows of the buffers
    // Levels are given once here, while the tracer keeps the same value in both 16-bit halves: 16
    // * 0x10001 = 0x100010.
    uint32_t colour, light, highlight;
    int maxDepth;
    bool fog;
    // The scale is the reciprocal of the far distance: 1 / 500 = 0.002 and 1 / 2000 = 0.0005. The
    // overlay's zeros are not compared, because its fog is off.
    float fogFar, fogScale;
    uint32_t background;
    int left, top, right, bottom;
    bool drawMisses, brighten;
    int flares;
  } cases[] = {
      {"main", gMainTracer, gMainCamera, 320, 240, 240, 8, 16, 32, 16, 2, true, 500.0f, 0.002f,
       0x404040, 0, 30, 320, 210, true, true, 5},
      {"overlay", gOverlayTracer, gOverlayCamera, 320, 240, 240, 8, 16, 32, 16, 2, false, 0.0f,
       0.0f, 0, 0, 0, 320, 240, false, false, 0},
      {"still", gStillTracer, gStillCamera, 640, 480, kStillStripRows, 1, 0, 0, 0, 5, true,
       2000.0f, 0.0005f, 0x404040, 0, 15, 640, 465, true, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Tracer& t = *c.tracer;
    EXPECT_EQ(t.camera, c.camera);
    EXPECT_EQ(t.width, c.width);
    EXPECT_EQ(t.pictureHeight, c.height);
    EXPECT_EQ(t.height, c.rows);
    EXPECT_FLOAT_EQ(t.focalLength, 192.0f);
    EXPECT_EQ(t.ambientColor, 0x202020u);
    EXPECT_EQ(t.gridStep, c.gridStep);
    EXPECT_EQ(t.colorThreshold, c.colour * 0x10001u);
    EXPECT_EQ(t.lightThreshold, c.light * 0x10001u);
    EXPECT_EQ(t.highlightThreshold, c.highlight * 0x10001u);
    EXPECT_EQ(t.maxDepth, c.maxDepth);
    EXPECT_EQ(t.fogEnabled, c.fog);
    if (c.fog) {
      EXPECT_FLOAT_EQ(t.fogNear, 0.0f);
      EXPECT_FLOAT_EQ(t.fogFar, c.fogFar);
      EXPECT_FLOAT_EQ(t.fogScale, c.fogScale);
    }
    EXPECT_EQ(t.backgroundColor, c.background);
    EXPECT_EQ(t.windowLeft, c.left);
    EXPECT_EQ(t.windowTop, c.top);
    EXPECT_EQ(t.windowRight, c.right);
    EXPECT_EQ(t.windowBottom, c.bottom);
    EXPECT_FALSE(t.render2x2);
    EXPECT_EQ(t.drawMisses, c.drawMisses);
    EXPECT_EQ(t.brighten, c.brighten);
    EXPECT_TRUE(t.flaresEnabled);
    // An assertion, because the loop below indexes the element arrays up to this count. With the
    // overlay's count of 0 the loop does not run.
    ASSERT_EQ(t.flare.elementCount, c.flares);
    const float places[] = {0.0f, 0.6f, 0.9f, 1.2f, 2.0f};
    const int sizes[] = {190, 104, 72, 96, 226};
    for (int i = 0; i < c.flares; ++i) {
      EXPECT_EQ(t.flare.elementTextures[i], sceneTexture(11 + i)) << i;
      EXPECT_FLOAT_EQ(t.flare.elementOffsets[i], places[i]) << i;
      EXPECT_EQ(t.flare.elementWidths[i], sizes[i]) << i;
      EXPECT_EQ(t.flare.elementHeights[i], sizes[i]) << i;
    }
  }
  // The still tracer holds a strip of its picture, which keeps its buffers
  // a fraction of a frame tracer's at every frame scale: whole, they would
  // be four times as large.
  EXPECT_LE(3 * gStillTracer->pixelBufferBytes(), gMainTracer->pixelBufferBytes());
  // The frame tracers see through the same eye rays: one table for both.
  EXPECT_EQ(gMainTracer->rayTable, gOverlayTracer->rayTable);
}

TEST(LoaderRun, SixtyFramesThenStillsInTableOrder) {
  ASSERT_TRUE(allocateFrameBuffers());
  LoaderScene loader;
  // Constructed: texture 5 is finished, the others only loaded.
  EXPECT_TRUE(textureGenerator(5)->finished());
  EXPECT_FALSE(textureGenerator(1)->finished());
  // Stops the test on a null pointer, which the lines below would dereference.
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
  // Position and time stay 0 through the whole loop, so the work and the bar advance by the number
  // of calls and not by the clock.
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
  // With 60 calls, 59 true results and a false last one mean that the scene refuses exactly at its
  // final step, after the work of that step is done.
  EXPECT_EQ(trues, 59);
  EXPECT_FALSE(last);
  // The frame of step 59 shows the full bar: 255 columns of texture 5.
  const uint32_t* bar = sceneTexture(5);
  for (int k = 0; k < 255; ++k) EXPECT_EQ(pixel(32 + k, 117), bar[k]) << k;
  // The bar fills columns 32 to 286, so column 287 is the gap before the frame's right edge at
  // 288.
  EXPECT_EQ(pixel(287, 117), 0u);
  for (int k = 1; k <= 19; ++k) EXPECT_TRUE(textureGenerator(k)->finished()) << k;

  // Each still is the one its view gives, traced in strips as the whole
  // picture at once would be: traced again here whole, out of order.
  const int32_t pixels = (2 * kBaseFrameWidth) * (2 * kBaseFrameHeight);
  std::unique_ptr<uint32_t[]> again(new uint32_t[pixels]);
  // Takes all 480 rows in one buffer where the shared still tracer holds only a strip. It looks
  // through the same gStillCamera, so placing that camera below aims this tracer too.
  std::unique_ptr<Tracer> whole(newStillTracer(gStillCamera, 2 * kBaseFrameHeight, false));
  // The shapes and lights still belong to the running scene, so this comparison has to come before
  // loader.finish().
  for (Shape* s : loader.stillShapes()) whole->addShape(s);
  for (Light* l : loader.stillLights()) whole->addLight(l);
  // Going from still 3 back to still 0 shows that a picture depends on its view alone and not on
  // the one traced before it.
  for (int still : {3, 0}) {
    placeCamera(*gStillCamera, kStillViews[still].eye, kStillViews[still].target, 0.0f);
    // Clears what the previous pass left, both its traced pixels and the reduced picture at the
    // front of the buffer.
    std::fill(again.get(), again.get() + pixels, 0u);
    whole->render(again.get());
    // Source and target are the same buffer. The 640 by 480 picture shrinks into its first 320 *
    // 240 entries, which is why only those are compared.
    downsample2x2(again.get(), again.get(), kBaseFrameWidth, kBaseFrameHeight);
    EXPECT_TRUE(std::equal(again.get(), again.get() + kBaseFrameWidth * kBaseFrameHeight,
                           gStills[still]))
        << still;
  }
  // Compares the ten pairs of the five stills on their wholly traced rows only, so a difference
  // has to come from the traced picture and not from the rows around it.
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
  // A writable array and not a string constant, because mkdtemp replaces the six X characters in
  // place.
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
    // A PNG file opens with an 8-byte signature whose bytes 1 to 3 are the letters PNG; byte 0 is
    // not a printable character.
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    EXPECT_EQ(head[3], 'G');
    // Each file has to go first, since rmdir removes only an empty folder.
    std::remove(path.c_str());
  }
  rmdir(folder);
  EXPECT_FALSE(exportStills("/nonexistent-folder/for-stills"));
}

}  // namespace
