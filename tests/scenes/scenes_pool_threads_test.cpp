// The busiest scenes (the fountain's particles, the tunnel's and the carved
// ball's overlay, the title's glows and flares, the end's words) on four
// threads give the frames of one thread. The textures are generated, since
// sprites and flares of black textures would add nothing; the stills are
// left black.
// Built a second time at frame scale 2 (FRAME_SCALE), where the sprites and
// flares are magnified, on fewer frames and 1*1 only to keep it short
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scenes/carved_ball_scene.h"
#include "scenes/end_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/fountain_scene.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"
#include "tests/scenes/shared_tracers_fixture.h"
#include "texgen/random.h"
#include "texgen/texture_generator.h"
#include "tracer/worker_pool.h"

#ifndef FRAME_SCALE
#define FRAME_SCALE 1
#define BUSY_SCENES BusyScenes
#else
#define BUSY_SCENES BusyScenesAtFrameScale
#endif

namespace {

constexpr bool kFinerFrame = FRAME_SCALE > 1;

using Frames = std::vector<std::vector<uint32_t>>;

struct Busy {
  const char* name;
  Scene* (*make)();
  int32_t position;
  int32_t startMs;
};

template <class S>
Scene* make() {
  return new S;
}

const Busy kBusy[] = {
    {"title", make<TitleScene>, 0x0000, 0},
    {"tunnel", make<TunnelScene>, 0x0C00, 63311},
    {"fountain", make<FountainScene>, 0x1600, 101463},
    {"carved ball", make<CarvedBallScene>, 0x1B00, 121282},
    // Its words over the stills, with their shadows.
    {"end", make<EndScene>, 0x1F00, 141000},
};

// A fresh scene from its start: a few frames, far enough apart for the
// particles to fill the air and the flyer to come near.
Frames play(const Busy& b, WorkerPool& pool) {
  gMainTracer->pool = &pool;
  gOverlayTracer->pool = &pool;
  seedRandom(1);
  std::unique_ptr<Scene> scene(b.make());
  scene->start(b.position, b.startMs);
  Frames frames;
  static const std::vector<int32_t> kTimes =
      kFinerFrame ? std::vector<int32_t>{0, 2000, 8000}
                  : std::vector<int32_t>{0, 40, 2000, 2040, 5000, 8000};
  for (int32_t dt : kTimes) {
    scene->render(b.position + dt / 160, b.startMs + dt);
    frames.emplace_back(gFrame, gFrame + gFrameWidth * gFrameHeight);
  }
  scene->finish();
  gMainTracer->pool = nullptr;
  gOverlayTracer->pool = nullptr;
  return frames;
}

struct BUSY_SCENES : SharedTracersTest {
  static void SetUpTestSuite() {
    SharedTracersTest::setUpAtFrameScale(FRAME_SCALE);
    loadTextureScripts();
    for (int k = 1; k <= 19; ++k) textureGenerator(k)->generate(kStageAll);
  }
};

TEST_F(BUSY_SCENES, FourThreadsDrawTheFramesOfOne) {
  WorkerPool one(1), four(4);
  for (bool twoByTwo : {false, true}) {
    if (kFinerFrame && twoByTwo) continue;
    gMainTracer->render2x2 = twoByTwo;
    gOverlayTracer->render2x2 = twoByTwo;
    for (const Busy& b : kBusy) {
      const Frames serial = play(b, one);
      const Frames parallel = play(b, four);
      ASSERT_EQ(parallel.size(), serial.size());
      for (size_t i = 0; i < serial.size(); ++i) {
        EXPECT_TRUE(parallel[i] == serial[i]) << b.name << " 2x2 " << twoByTwo << " frame " << i;
      }
    }
  }
  gMainTracer->render2x2 = false;
  gOverlayTracer->render2x2 = false;
}

// The 2D passes over the frame split it into pieces of rows on the frame's
// pool: every row exactly once, whatever the pool and the row count.
TEST_F(BUSY_SCENES, RowPiecesCoverEveryRowOnce) {
  for (int threads : {1, 3, 8}) {
    WorkerPool pool(threads);
    gMainTracer->pool = &pool;
    for (int32_t rows : {0, 1, 7, 31, 960}) {
      std::vector<int> visits(size_t(rows) + 1, 0);
      forRowPieces(rows, [&](int32_t top, int32_t count) {
        for (int32_t r = top; r < top + count; ++r) ++visits[size_t(r)];
      });
      for (int32_t r = 0; r <= rows; ++r) {
        EXPECT_EQ(visits[size_t(r)], r < rows ? 1 : 0) << threads << " threads, row " << r << " of " << rows;
      }
    }
    gMainTracer->pool = nullptr;
  }
}

// The texts over the frame's pool (at frame scale 2; a frame of scale 1 is
// drawn on one thread): each thread's piece of rows gets the blends of the
// whole texts, whatever the thread count. Translucent, overlapping lines,
// across the frame's top and bottom, one grown past the frame.
TEST_F(BUSY_SCENES, TextsOnAnyPoolDrawTheFrameOfOneThread) {
  const TextWindow windows[] = {
      {"greetings to all", 0, 10, 20, 60, 12, 0, 4000, false},
      {"across the top", 0, 10, 0, 4, 16, 0, 6000, true},
      {"and the bottom", 0, 10, 0, 236, 20, 0, 0, true},
      {"over them", 0, 10, 30, 66, 14, 0, 9000, false},
      {"growing", 0, 10, 40, 150, 10, 40, 2000, false},
  };
  auto drawn = [&](int threads) {
    WorkerPool pool(threads);
    gMainTracer->pool = &pool;
    const int64_t pixels = int64_t{gFrameWidth} * gFrameHeight;
    for (int64_t i = 0; i < pixels; ++i) gFrame[i] = uint32_t(i) * 2654435761u & 0xFFFFFFu;
    drawTextWindows(windows, 5, 5.0f, 0xFFE0C0);
    gMainTracer->pool = nullptr;
    return std::vector<uint32_t>(gFrame, gFrame + pixels);
  };
  const std::vector<uint32_t> one = drawn(1);
  size_t written = 0;
  for (size_t i = 0; i < one.size(); ++i) written += one[i] != (uint32_t(i) * 2654435761u & 0xFFFFFFu);
  EXPECT_GT(written, one.size() / 100);
  for (int threads : {2, 3, 8}) EXPECT_TRUE(drawn(threads) == one) << threads << " threads";
}

}  // namespace
