// The scenes on the shared tracers: where they end, what their frames
// leave black, what they attach and detach, and the settings they leave.
// The textures are not generated here (they stay black), which changes
// colours but none of the logic.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "scenes/bouncing_balls_scene.h"
#include "scenes/cube_scene.h"
#include "scenes/phrases_scene.h"
#include "scenes/shared_resources.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"
#include "shell/frame_buffers.h"
#include "texgen/random.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

class SceneLifecycle : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(allocateFrameBuffers());
    createSharedTracers(false);
  }
  void TearDown() override {
    EXPECT_EQ(gMainTracer->shapeCount, 0) << "a test left shapes in the main tracer";
    EXPECT_EQ(gOverlayTracer->shapeCount, 0);
  }
};

int spriteCount(const Tracer& t) {
  return static_cast<int>(std::count_if(std::begin(t.sprites), std::end(t.sprites),
                                        [](const Sprite* s) { return s != nullptr; }));
}

bool rowsBlack(int firstRow, int endRow, int firstColumn, int endColumn) {
  for (int y = firstRow; y < endRow; ++y) {
    for (int x = firstColumn; x < endColumn; ++x) {
      if (gFrame[y * kFrameWidth + x] != 0) return false;
    }
  }
  return true;
}

// A scene with the position and time it starts at in the presentation.
struct Staged {
  const char* name;
  Scene* scene;
  int32_t startPosition;
  int32_t startMs;
  uint32_t end;
  int bottomBarColumns;  // the tunnel's ball covers the right of the lower bar
};

// Titles, phrases, cube, tunnel and balls in playing order; the cube needs
// the pillars the phrases scene leaves.
struct Presentation {
  TitleScene title;
  PhrasesScene phrases;
  CubeScene cube;
  TunnelScene tunnel;
  BouncingBallsScene balls;
  std::vector<Staged> staged() {
    return {{"title", &title, 0x0000, 19, kTitleEnd, 320},
            {"phrases", &phrases, 0x0600, 38000, kPhrasesEnd, 320},
            {"cube", &cube, 0x0A00, 64000, kCubeEnd, 320},
            {"tunnel", &tunnel, 0x0C00, 77000, kTunnelEnd, 200},
            {"balls", &balls, 0x1000, 103000, kBouncingBallsEnd, 320}};
  }
};

TEST_F(SceneLifecycle, EachSceneRendersUntilItsEndPositionAndThenDrawsNothing) {
  Presentation p;
  for (const Staged& s : p.staged()) {
    SCOPED_TRACE(s.name);
    s.scene->start(s.startPosition, s.startMs);
    EXPECT_EQ(s.scene->output, gFrame);
    const int32_t ms = s.startMs + 4000;
    EXPECT_TRUE(s.scene->render(static_cast<int32_t>(s.end) - 1, ms));
    // Only the low 16 bits of the position count.
    EXPECT_TRUE(s.scene->render(0x10000 + s.startPosition, ms));

    std::fill(gFrame, gFrame + kFrameWidth * kFrameHeight, 0x123456u);
    EXPECT_FALSE(s.scene->render(static_cast<int32_t>(s.end), ms));
    EXPECT_FALSE(s.scene->render(static_cast<int32_t>(s.end) + 0x100, ms));
    EXPECT_TRUE(std::all_of(gFrame, gFrame + kFrameWidth * kFrameHeight,
                            [](uint32_t v) { return v == 0x123456u; }));
    s.scene->finish();
  }
}

TEST_F(SceneLifecycle, FramesEndWithTheLetterboxAndTheEdgeStripBlack) {
  Presentation p;
  for (const Staged& s : p.staged()) {
    SCOPED_TRACE(s.name);
    s.scene->start(s.startPosition, s.startMs);
    for (int32_t dt : {40, 5000, 11000}) {
      std::fill(gFrame, gFrame + kFrameWidth * kFrameHeight, 0xFFFFFFu);
      ASSERT_TRUE(s.scene->render(s.startPosition + 0x104, s.startMs + dt));
      EXPECT_TRUE(rowsBlack(0, kLetterboxTopRows, 0, kFrameWidth)) << dt;
      EXPECT_TRUE(rowsBlack(kLetterboxBottomRow, kFrameHeight, 0, s.bottomBarColumns)) << dt;
      EXPECT_TRUE(rowsBlack(0, kFrameHeight, 312, kFrameWidth)) << dt;
      // The picture itself was traced over the white fill.
      EXPECT_FALSE(std::all_of(gFrame + 100 * kFrameWidth, gFrame + 101 * kFrameWidth,
                               [](uint32_t v) { return v == 0xFFFFFFu; }))
          << dt;
    }
    s.scene->finish();
  }
}

TEST_F(SceneLifecycle, TitleDipsToBlackAtTheFadeCentres) {
  TitleScene title;
  title.start(0, 0);
  for (int32_t ms : {0, 6600, 12600, 18600, 26600}) {
    std::fill(gFrame, gFrame + kFrameWidth * kFrameHeight, 0xFFFFFFu);
    ASSERT_TRUE(title.render(0x0300, ms));
    EXPECT_TRUE(rowsBlack(0, kFrameHeight, 0, kFrameWidth)) << ms;
  }
  EXPECT_EQ(gMainTracer->highlightThreshold, 0x10001u);
  EXPECT_EQ(spriteCount(*gMainTracer), 0);  // the ring lives for one frame
  title.finish();
  EXPECT_EQ(gMainTracer->lightCount, 0);
}

// The random number that follows `draws` numbers after seeding with `seed`.
int numberAfter(uint32_t seed, int draws) {
  RandomState r;
  seedRandom(r, seed);
  for (int i = 0; i < draws; ++i) nextRandom(r);
  return nextRandom(r);
}

TEST_F(SceneLifecycle, TitleAndTunnelReseedEveryFrameAndDrawTheirJitter) {
  struct Case {
    Scene* scene;
    int32_t startPosition;
    int32_t position;
    uint32_t seed;
    int draws;
  };
  TitleScene title;
  TunnelScene tunnel;
  const Case cases[] = {
      {&title, 0x0000, 0x0100, kTitleSeed, 0},  // no ring before order 2
      {&title, 0x0000, 0x0200, kTitleSeed, 2 * kTitleRingSprites},
      {&tunnel, 0x0C00, 0x0C10, kTunnelSeed, 3 * kCometCount * kCometSparks},
  };
  for (const Case& c : cases) {
    c.scene->start(c.startPosition, 1000);
    for (int frame = 0; frame < 2; ++frame) {
      seedRandom(12345 + frame);
      ASSERT_TRUE(c.scene->render(c.position, 1500 + frame * 40));
      EXPECT_EQ(nextRandom(), numberAfter(c.seed, c.draws)) << std::hex << c.position;
    }
    c.scene->finish();
  }
}

TEST_F(SceneLifecycle, PhrasesLeaveThePillarsAndTheCubeTakesThemAway) {
  PhrasesScene phrases;
  CubeScene cube;
  phrases.start(0x0600, 38000);
  EXPECT_EQ(gSceneClock, 0.0f);
  EXPECT_EQ(gMainTracer->shapeCount, 7);
  EXPECT_EQ(gMainTracer->lightCount, 1);
  EXPECT_EQ(gMainTracer->flare.elementCount, 1);
  EXPECT_EQ(gMainTracer->highlightThreshold, 32u * 0x10001u);
  for (int frame = 1; frame <= 3; ++frame) {
    ASSERT_TRUE(phrases.render(0x0601, 38000 + frame * 40));
    EXPECT_EQ(spriteCount(*gMainTracer), 5 * frame);  // particles persist
  }
  EXPECT_NEAR(gSceneClock, 0.12f, 1e-4f);
  EXPECT_EQ(phrases.lamp->position, phrasesFountainSource(38120.0f));
  phrases.finish();
  EXPECT_EQ(gMainTracer->shapeCount, kPillarCount);
  EXPECT_EQ(gMainTracer->lightCount, 0);
  EXPECT_EQ(spriteCount(*gMainTracer), 0);

  cube.start(0x0A00, 64000);
  EXPECT_EQ(gMainTracer->shapeCount, kPillarCount + 2);
  EXPECT_EQ(gMainTracer->flare.elementCount, 5);
  EXPECT_EQ(gMainTracer->flare.elementWidths[4], 226);
  ASSERT_TRUE(cube.render(0x0A01, 66000));
  EXPECT_EQ(spriteCount(*gMainTracer), 5);
  EXPECT_NEAR(gSceneClock, 2.0f, 1e-4f);
  cube.finish();
  EXPECT_EQ(gMainTracer->shapeCount, 0);
  EXPECT_EQ(gMainTracer->lightCount, 0);
  EXPECT_EQ(spriteCount(*gMainTracer), 0);
}

TEST_F(SceneLifecycle, TunnelPulsesTheBallAndRelaunchesTheComets) {
  TunnelScene tunnel;
  tunnel.start(0x0C00, 77000);
  EXPECT_EQ(gMainTracer->gridStep, 4);
  EXPECT_FALSE(gMainTracer->flaresEnabled);
  EXPECT_FALSE(gMainTracer->fogEnabled);
  EXPECT_EQ(gOverlayTracer->shapeCount, 1);
  EXPECT_EQ(gMainTracer->lightCount, 3);

  ASSERT_TRUE(tunnel.render(0x0D04, 77000 + 3240));
  EXPECT_FLOAT_EQ(tunnel.ball->radius, 40.0f);
  EXPECT_EQ(tunnel.comets[0]->color, 0u);  // nearly black before its relaunch
  EXPECT_EQ(spriteCount(*gMainTracer), 0);  // glows and sparks last one frame
  ASSERT_TRUE(tunnel.render(0x0D05, 77000 + 3250));
  EXPECT_FLOAT_EQ(tunnel.ball->radius, 30.0f);
  EXPECT_EQ(tunnel.comets[0]->color, 0x63C2FEu);
  EXPECT_FLOAT_EQ(tunnel.comets[0]->position.z, tunnel.eye.z - 100.0f);
  EXPECT_FLOAT_EQ(tunnel.ball->direction.y, gSceneClock);

  ASSERT_TRUE(tunnel.render(0x0E04, 77000 + 10600));  // frozen from 10.5 on
  EXPECT_FLOAT_EQ(tunnel.ball->radius, 30.0f);
  tunnel.finish();
  EXPECT_TRUE(gMainTracer->flaresEnabled);
  EXPECT_EQ(gMainTracer->gridStep, 4);  // stays for the later scenes
  EXPECT_EQ(gMainTracer->lightCount, 0);
  EXPECT_EQ(gOverlayTracer->lightCount, 0);
}

TEST_F(SceneLifecycle, BallsBounceOncePerFrameWhateverTheTime) {
  BouncingBallsScene balls;
  balls.start(0x1000, 103000);
  EXPECT_EQ(gMainTracer->gridStep, 8);
  EXPECT_TRUE(gMainTracer->fogEnabled);
  EXPECT_FLOAT_EQ(gMainTracer->fogFar, 500.0f);
  EXPECT_EQ(gMainTracer->backgroundColor, 0u);
  ASSERT_TRUE(balls.render(0x1000, 103000));
  EXPECT_FLOAT_EQ(balls.ball1->position.y, 24.0f);
  ASSERT_TRUE(balls.render(0x1001, 109000));
  EXPECT_FLOAT_EQ(balls.ball1->position.y, 22.0f);
  EXPECT_FLOAT_EQ(balls.ball3->position.y, -28.0f);
  EXPECT_FLOAT_EQ(balls.ball3->position.z, -100.0f);
  balls.finish();
  EXPECT_EQ(gMainTracer->lightCount, 0);
}

}  // namespace
