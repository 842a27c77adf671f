// The greetings, fountain, carved ball, credits and end scenes on the
// shared tracers: where they end, what their frames leave black, what they
// attach and detach, and what the end scene shows by position. The
// textures are not generated here (they stay black), which changes colours
// but none of the logic.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scenes/carved_ball_scene.h"
#include "scenes/credits_scene.h"
#include "scenes/end_scene.h"
#include "scenes/fountain_scene.h"
#include "scenes/greetings_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/scene_props.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "tracer/blob.h"
#include "tracer/camera.h"
#include "tracer/csg_node.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"
#include "tests/scenes/frame_checks.h"
#include "tests/scenes/shared_tracers_fixture.h"

namespace {

constexpr int kPixels = kBaseFrameWidth * kBaseFrameHeight;

using LateScenes = SharedTracersTest;

void fillFrame(uint32_t v) { std::fill(gFrame, gFrame + kPixels, v); }

struct LateHalf {
  GreetingsScene greetings;
  FountainScene fountain;
  CarvedBallScene carved;
  CreditsScene credits;
  EndScene ending;
  std::vector<Staged> staged() {
    // The end positions are the orders and rows the music gives each scene.
    return {{"greetings", &greetings, 0x1400, 89000, 0x1600},
            {"fountain", &fountain, 0x1600, 101000, 0x1B00},
            {"carved ball", &carved, 0x1B00, 121000, 0x1D00},
            {"credits", &credits, 0x1D00, 132000, 0x1F00},
            {"end", &ending, 0x1F00, 144000, 0x1F38}};
  }
};

TEST_F(LateScenes, EachRendersUntilItsEndPositionAndThenDrawsNothing) {
  LateHalf p;
  for (const Staged& s : p.staged()) {
    SCOPED_TRACE(s.name);
    s.scene->start(s.startPosition, s.startMs);
    EXPECT_EQ(s.scene->output, gFrame);
    EXPECT_EQ(gSceneClock, 0.0f);
    const int32_t ms = s.startMs + 3000;
    EXPECT_TRUE(s.scene->render(static_cast<int32_t>(s.end) - 1, ms));
    EXPECT_NEAR(gSceneClock, 3.0f, 1e-3f);
    // Only the low 16 bits of the position count.
    EXPECT_TRUE(s.scene->render(0x10000 + s.startPosition, ms));

    fillFrame(0x123456u);
    EXPECT_FALSE(s.scene->render(static_cast<int32_t>(s.end), ms));
    EXPECT_FALSE(s.scene->render(static_cast<int32_t>(s.end) + 0x100, ms));
    EXPECT_TRUE(std::all_of(gFrame, gFrame + kPixels, [](uint32_t v) { return v == 0x123456u; }));
    s.scene->finish();
  }
}

TEST_F(LateScenes, FramesEndWithTheLetterboxAndTheEdgeStripBlack) {
  LateHalf p;
  for (const Staged& s : p.staged()) {
    SCOPED_TRACE(s.name);
    // The overlay camera as the earlier scenes leave it; the carved ball's
    // resting flyer covers the right of the lower bar.
    placeCamera(*gOverlayCamera, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f}, 0.0f);
    const int bottomColumns = s.scene == &p.carved ? 200 : kBaseFrameWidth;
    s.scene->start(s.startPosition, s.startMs);
    for (int32_t dt : {0, 40, 5000, 9000}) {
      fillFrame(0xFFFFFFu);
      ASSERT_TRUE(s.scene->render(s.startPosition + 0x02, s.startMs + dt));
      EXPECT_TRUE(allBlack(0, kLetterboxTopRows, 0, kBaseFrameWidth)) << dt;
      EXPECT_TRUE(allBlack(kLetterboxBottomRow, kBaseFrameHeight, 0, bottomColumns)) << dt;
      EXPECT_TRUE(allBlack(0, kBaseFrameHeight, 312, kBaseFrameWidth)) << dt;
    }
    s.scene->finish();
  }
}

TEST_F(LateScenes, FramesAtOrBeforeTheStartMillisecondRenderAtAMillisecond) {
  LateHalf p;
  for (const Staged& s : p.staged()) {
    SCOPED_TRACE(s.name);
    s.scene->start(s.startPosition, s.startMs);
    for (int32_t ms : {s.startMs, s.startMs - 1, s.startMs - 700}) {
      gSceneClock = -1.0f;
      ASSERT_TRUE(s.scene->render(s.startPosition, ms)) << ms;
      EXPECT_FLOAT_EQ(gSceneClock, 0.001f) << ms;
    }
    s.scene->finish();
  }
}

TEST_F(LateScenes, TracedScenesDrawTheirPictureOverTheWholeArea) {
  LateHalf p;
  for (const Staged& s : p.staged()) {
    if (s.scene == &p.ending) continue;
    SCOPED_TRACE(s.name);
    s.scene->start(s.startPosition, s.startMs);
    fillFrame(0xFFFFFFu);
    ASSERT_TRUE(s.scene->render(s.startPosition + 0x10, s.startMs + 4000));
    int untouched = 0;
    for (int i = kPictureTopRow * kBaseFrameWidth; i < kLetterboxBottomRow * kBaseFrameWidth; ++i) {
      untouched += gFrame[i] == 0xFFFFFFu;
    }
    // Texts may be white; the traced picture covers the rest.
    EXPECT_LT(untouched, 2000);
    s.scene->finish();
  }
}

TEST_F(LateScenes, GreetingsAttachTheBlobAndFloorAndDrawTheirSky) {
  GreetingsScene g;
  g.start(0x1400, 89000);
  EXPECT_EQ(gMainTracer->shapeCount, 2);
  EXPECT_EQ(gMainTracer->lightCount, 1);
  EXPECT_TRUE(gMainTracer->drawMisses);
  EXPECT_TRUE(gMainTracer->fogEnabled);
  EXPECT_FLOAT_EQ(gMainTracer->fogFar, 500.0f);
  EXPECT_FLOAT_EQ(gMainTracer->fogScale, 0.002f);
  EXPECT_EQ(gMainTracer->backgroundColor, 0x404040u);
  EXPECT_EQ(g.blob->count, 3);
  EXPECT_FLOAT_EQ(g.blob->weights[2], 10.0f);
  EXPECT_FALSE(g.floor->castsShadow);
  // The first frame at the start's own millisecond renders as at 0.001.
  ASSERT_TRUE(g.render(0x1400, 89000));
  EXPECT_FLOAT_EQ(gSceneClock, 0.001f);
  EXPECT_EQ(gMainCamera->eye, g.eye);
  EXPECT_NEAR(g.eye.x, -15.616f, 0.01f);
  EXPECT_NEAR(g.target.z, 74.122f, 0.01f);
  ASSERT_TRUE(g.render(0x1401, 89000 + 6500));
  EXPECT_NEAR(g.eye.y, 56.021f, 1e-3f);
  EXPECT_EQ(g.blob->centres[1], greetingsCentres(gSceneClock).c[1]);
  ASSERT_TRUE(g.render(0x1402, 89000 + 13000));
  EXPECT_NEAR(g.eye.x, 60.506f, 1e-3f);
  EXPECT_NEAR(g.target.y, 45.616f, 1e-3f);
  // Past the last key the last segment's cubic goes on (u = 2): the eye
  // is 5 key1 - 4 key2 + (key2 - key0).
  ASSERT_TRUE(g.render(0x15FF, 89000 + 19500));
  EXPECT_NEAR(g.eye.x, -72.272f, 2e-3f);
  EXPECT_NEAR(g.eye.y, -81.406f, 2e-3f);
  EXPECT_NEAR(g.eye.z, 172.007f, 2e-3f);
  // Late in the scene the camera sees past the fog: no pixel of the traced
  // area may keep what the frame held before.
  constexpr uint32_t kStale = 0x123456;
  std::fill(gFrame, gFrame + kBaseFrameWidth * kBaseFrameHeight, kStale);
  ASSERT_TRUE(g.render(0x1501, 89000 + 12000));
  int stale = 0;
  for (int y = kPictureTopRow; y < kLetterboxBottomRow; ++y) {
    for (int x = 0; x < 312; ++x) stale += gFrame[y * kBaseFrameWidth + x] == kStale;
  }
  EXPECT_EQ(stale, 0);
  g.finish();
}

TEST_F(LateScenes, FountainAddsFiveSpritesAFrameAndMovesThemBySceneTime) {
  FountainScene f;
  f.start(0x1600, 101000);
  EXPECT_EQ(gMainTracer->shapeCount, 3);
  EXPECT_EQ(listed(gMainTracer->shapes, 1), f.cutBall);
  EXPECT_TRUE(gMainTracer->drawMisses);
  EXPECT_TRUE(f.dome->inverted);
  ASSERT_TRUE(f.render(0x1601, 101000));
  EXPECT_EQ(spriteCount(*gMainTracer), 5);
  // Born at the emitter and moved by the first frame's dt of 0.002.
  const Vec3 born = gMainTracer->sprites[0]->position;
  EXPECT_LT(length(born - fountainEmitter(101000.0f)), 0.05f);
  // The same time again: dt = 0, sprites are added but nothing moves.
  ASSERT_TRUE(f.render(0x1601, 101000));
  EXPECT_EQ(spriteCount(*gMainTracer), 10);
  EXPECT_EQ(gMainTracer->sprites[0]->position, born);
  ASSERT_TRUE(f.render(0x1602, 101100));
  EXPECT_NE(gMainTracer->sprites[0]->position, born);
  // The floor's normal is the wobble, normalised.
  const Vec3 w = floorWobble(gSceneClock);
  EXPECT_NEAR(f.floor->direction.x, w.x / length(w), 1e-5f);
  EXPECT_NEAR(f.floor->direction.y, 1.0f / length(w), 1e-5f);
  f.finish();
}

TEST_F(LateScenes, FountainKeepsRenderingWhenTheSpriteSlotsAreFull) {
  FountainScene f;
  f.start(0x1600, 101000);
  for (int i = 0; i < kMaxSprites / 5 + 3; ++i) ASSERT_TRUE(f.render(0x1601, 101000));
  EXPECT_EQ(spriteCount(*gMainTracer), kMaxSprites);
  f.finish();
}

TEST_F(LateScenes, CarvedBallPulsesItsCuttersAndLaunchesTheFlyer) {
  CarvedBallScene c;
  c.start(0x1B00, 121000);
  EXPECT_EQ(gMainTracer->shapeCount, 3);
  EXPECT_EQ(listed(gMainTracer->shapes, 1), c.carving[2]);
  EXPECT_EQ(gOverlayTracer->shapeCount, 1);
  EXPECT_EQ(gOverlayTracer->lightCount, 1);
  for (const Sphere* cutter : c.cutters) EXPECT_TRUE(cutter->inverted);
  EXPECT_FALSE(c.ball->inverted);
  EXPECT_TRUE(c.flyer->bumped);
  EXPECT_EQ(c.flyer->bumpMap, sceneHeightMap(2));

  ASSERT_TRUE(c.render(0x1B00, 121000));
  for (int k = 0; k < kCutterCount; ++k) {
    EXPECT_FLOAT_EQ(c.cutters[k]->radius, cutterRadius(k, 0.001f)) << k;
  }
  EXPECT_EQ(spriteCount(*gMainTracer), 5);
  EXPECT_LT(length(gMainTracer->sprites[0]->position - Vec3(0.0f, 100.0f, 50.0f)), 0.06f);
  EXPECT_LT(gMainTracer->sprites[0]->velocity.y, -17.0f);  // falling from above

  ASSERT_TRUE(c.render(0x1C00, 121000 + 10400));
  EXPECT_EQ(c.flyer->position, Vec3(80.0f, -60.0f, 100.0f));
  EXPECT_FLOAT_EQ(c.flyer->direction.y, gSceneClock);
  ASSERT_TRUE(c.render(0x1C01, 121000 + 11500));
  EXPECT_EQ(c.flyer->position, flyerPlace(gSceneClock));
  EXPECT_NEAR(c.flyer->position.x, 30.0f, 1e-3f);
  EXPECT_EQ(gMainCamera->eye, carvedBallEye(gSceneClock));
  EXPECT_EQ(gMainCamera->target, Vec3(0.0f, 25.0f, 50.0f));
  c.finish();
}

TEST_F(LateScenes, CreditsCarveTheBowlAndLightTheFlares) {
  gMainTracer->flaresEnabled = false;
  CreditsScene c;
  c.start(0x1D00, 132000);
  EXPECT_TRUE(gMainTracer->flaresEnabled);
  EXPECT_EQ(gMainTracer->shapeCount, 2);
  EXPECT_EQ(listed(gMainTracer->shapes, 0), c.blob);
  EXPECT_EQ(listed(gMainTracer->shapes, 1), c.bowl);
  EXPECT_TRUE(c.upperCut->inverted);
  EXPECT_TRUE(c.innerCut->inverted);
  EXPECT_FALSE(c.outer->inverted);
  EXPECT_FLOAT_EQ(c.innerCut->radius, 85.0f);
  EXPECT_EQ(c.upperCut->position, Vec3(0.0f, 100.0f, 50.0f));
  EXPECT_FLOAT_EQ(c.blob->weights[0], 30.0f);
  ASSERT_TRUE(c.render(0x1D01, 132000 + 2000));
  EXPECT_EQ(gMainCamera->eye, creditsEye(2.0f));
  EXPECT_EQ(gMainCamera->target, Vec3(0.0f, -19.0f, 40.0f));
  EXPECT_EQ(c.blob->centres[2], creditsCentres(2.0f).c[2]);
  c.finish();
}

// The end scene copies the top 180 rows of the chosen still into rows
// 30..209; pixel (x, y) of the frame shows pixel (x, y - 30) of the still.
TEST_F(LateScenes, EndShowsTheStillsAndWordsByPosition) {
  for (int i = 0; i < kStillCount; ++i) {
    std::fill(gStills[i], gStills[i] + kBaseFrameWidth * kBaseFrameHeight, 0x100000u * (i + 1));
  }
  EndScene e;
  e.start(0x1F00, 144000);
  struct Case {
    int32_t position;
    uint32_t picture;  // 0x777777: the previous frame is left
    bool we;
    bool superior;
  } cases[] = {
      {0x1EF0, 0x777777, false, false}, {0x1F00, 0x100000, false, false},
      {0x1F05, 0x200000, true, false},  {0x1F08, 0x300000, true, false},
      {0x1F0B, 0x400000, true, false},  {0x1F0C, 0x500000, true, true},
      {0x1F37, 0x500000, true, true},
  };
  // Pixels of the area of a word's box that the strokes cross.
  auto anyBrightIn = [](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if ((gFrame[y * kBaseFrameWidth + x] & 0xFF) > 0x80) return true;
      }
    }
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.position);
    fillFrame(0x777777u);
    ASSERT_TRUE(e.render(c.position, 150000));
    EXPECT_EQ(gFrame[200 * kBaseFrameWidth + 10], c.picture);
    EXPECT_EQ(gFrame[35 * kBaseFrameWidth + 300], c.picture);
    // "quorvel" at (40, 60), size 20, always; "we" at (240, 90), size 13.
    EXPECT_TRUE(anyBrightIn(40, 30, 180, 62));
    EXPECT_EQ(anyBrightIn(240, 75, 280, 92), c.we);
    EXPECT_EQ(anyBrightIn(160, 165, 300, 182), c.superior);
    EXPECT_TRUE(allBlack(0, kLetterboxTopRows, 0, kBaseFrameWidth));
    EXPECT_TRUE(allBlack(kLetterboxBottomRow, kBaseFrameHeight, 0, kBaseFrameWidth));
    EXPECT_TRUE(allBlack(0, kBaseFrameHeight, 312, kBaseFrameWidth));
  }
  e.finish();
}

}  // namespace
