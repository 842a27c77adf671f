// The scenes on the shared tracers: where they end, what their frames
// leave black, what they attach and detach, and the settings they leave.
// The textures are not generated here (they stay black), which changes
// colours but none of the logic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "scenes/bouncing_balls_scene.h"
#include "scenes/cube_scene.h"
#include "scenes/loader_scene.h"
#include "scenes/phrases_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/scene_props.h"
#include "scenes/shared_resources.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"
#include "shell/frame_buffers.h"
#include "texgen/random.h"
#include "tracer/box.h"
#include "tracer/camera.h"
#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"
#include "tests/scenes/frame_checks.h"
#include "tests/scenes/shared_tracers_fixture.h"

namespace {

using SceneLifecycle = SharedTracersTest;

// Titles, phrases, cube, tunnel and balls in playing order; the cube needs
// the pillars the phrases scene leaves.
struct Presentation {
  TitleScene title;
  PhrasesScene phrases;
  CubeScene cube;
  TunnelScene tunnel;
  BouncingBallsScene balls;
  // Each row gives the name, the scene, its start position and start time in milliseconds, its end
  // position and how many columns of the lower bar stay black. The tunnel has only 200, because
  // its ball is drawn over the right of that bar. The rows point into this object, so it must
  // outlive the list.
  std::vector<Staged> staged() {
    return {{"title", &title, 0x0000, 19, kTitleEnd, 320},
            {"phrases", &phrases, 0x0600, 38000, kPhrasesEnd, 320},
            {"cube", &cube, 0x0A00, 64000, kCubeEnd, 320},
            {"tunnel", &tunnel, 0x0C00, 77000, kTunnelEnd, 200},
            {"balls", &balls, 0x1000, 103000, kBouncingBallsEnd, 320}};
  }
};

// Runs the scenes in playing order on the same tracers and probes both sides of each end position.
TEST_F(SceneLifecycle, EachSceneRendersUntilItsEndPositionAndThenDrawsNothing) {
  Presentation p;
  for (const Staged& s : p.staged()) {
    SCOPED_TRACE(s.name);
    s.scene->start(s.startPosition, s.startMs);
    EXPECT_EQ(s.scene->output, gFrame);
    // The time is the same for the accepted and the refused frames, so the position alone decides
    // where a scene ends.
    const int32_t ms = s.startMs + 4000;
    // The end is exclusive: the position just before it still draws, the end itself is refused.
    EXPECT_TRUE(s.scene->render(static_cast<int32_t>(s.end) - 1, ms));
    // Only the low 16 bits of the position count.
    EXPECT_TRUE(s.scene->render(0x10000 + s.startPosition, ms));

    // Marks the frame after the accepted renders have drawn into it. A refused render that wrote a
    // pixel of any other colour would break the pattern.
    std::fill(gFrame, gFrame + kBaseFrameWidth * kBaseFrameHeight, 0x123456u);
    EXPECT_FALSE(s.scene->render(static_cast<int32_t>(s.end), ms));
    EXPECT_FALSE(s.scene->render(static_cast<int32_t>(s.end) + 0x100, ms));
    EXPECT_TRUE(std::all_of(gFrame, gFrame + kBaseFrameWidth * kBaseFrameHeight,
                            [](uint32_t v) { return v == 0x123456u; }));
    // Must come before the next start, since the scenes share the tracers and the cube relies on
    // the pillars that the phrases scene's finish leaves attached.
    s.scene->finish();
  }
}

TEST_F(SceneLifecycle, FramesEndWithTheLetterboxAndTheEdgeStripBlack) {
  Presentation p;
  for (const Staged& s : p.staged()) {
    SCOPED_TRACE(s.name);
    s.scene->start(s.startPosition, s.startMs);
    // Covers the first moments, the middle and a late time. For the tunnel, 11000 ms also lies
    // past the point at 10.5 s where the ball's pulse stops.
    for (int32_t dt : {40, 5000, 11000}) {
      // White everywhere, so a black bar or strip can only come from this render and not from an
      // earlier frame.
      std::fill(gFrame, gFrame + kBaseFrameWidth * kBaseFrameHeight, 0xFFFFFFu);
      ASSERT_TRUE(s.scene->render(s.startPosition + 0x104, s.startMs + dt));
      EXPECT_TRUE(allBlack(0, kLetterboxTopRows, 0, kBaseFrameWidth)) << dt;
      // The lower bar is checked only as far as the scene leaves it black, which for the tunnel is
      // columns 0 to 199.
      EXPECT_TRUE(allBlack(kLetterboxBottomRow, kBaseFrameHeight, 0, s.bottomBarColumns)) << dt;
      // The edge strip is columns 312 to 319 over the full height, including the picture rows
      // between the two bars.
      EXPECT_TRUE(allBlack(0, kBaseFrameHeight, 312, kBaseFrameWidth)) << dt;
      // The picture itself was traced over the white fill.
      EXPECT_FALSE(std::all_of(gFrame + 100 * kBaseFrameWidth, gFrame + 101 * kBaseFrameWidth,
                               [](uint32_t v) { return v == 0xFFFFFFu; }))
          << dt;
    }
    s.scene->finish();
  }
}

// Plays the scenes in a row without resetting the tracer between them, so every scene starts from
// what the one before left. A changed start or finish can therefore show up in the rows of later
// scenes as well.
TEST_F(SceneLifecycle, SettingsEachSceneLeavesForTheNext) {
  // The main tracer as each finish leaves it, in playing order.
  struct Left {
    uint32_t highlight;
    int flareElements;
    int gridStep;
    bool flares;
    bool fog;
    uint32_t background;
  };
  // Start from the settings the loader gives the main tracer.
  Tracer& main = *gMainTracer;
  main.setHighlightThreshold(16);
  setFiveFlares(main);
  main.gridStep = 8;
  main.flaresEnabled = true;
  main.fogEnabled = true;
  main.backgroundColor = 0x404040;

  Presentation p;
  // The rows follow the order of staged(). A value that a scene does not touch is carried over
  // from the row above, such as the highlight threshold of 32 from the phrases scene onwards.
  const Left expected[] = {
      {1, 5, 8, true, true, 0x404040},    // title: highlight threshold 1
      {32, 1, 8, true, true, 0x404040},   // phrases: 32 and a single flare element
      {32, 5, 8, true, true, 0x404040},   // cube: the five elements again
      {32, 5, 4, true, false, 0x404040},  // tunnel: grid 4 and no fog stay
      {32, 5, 8, false, true, 0},         // balls: grid 8, black fog, no flares
  };
  int i = 0;
  for (const Staged& s : p.staged()) {
    SCOPED_TRACE(s.name);
    s.scene->start(s.startPosition, s.startMs);
    // Draws one frame between start and finish, so the checks also cover what rendering adds to
    // the tracers, such as sprites.
    ASSERT_TRUE(s.scene->render(s.startPosition + 0x100, s.startMs + 3000));
    s.scene->finish();
    // The index moves in step with the scene list, so a scene added to staged() needs a row in
    // expected[] at the same place.
    const Left& e = expected[i++];
    EXPECT_EQ(gMainTracer->highlightThreshold, e.highlight * 0x10001u);
    EXPECT_EQ(gMainTracer->flare.elementCount, e.flareElements);
    EXPECT_EQ(gMainTracer->gridStep, e.gridStep);
    EXPECT_EQ(gMainTracer->flaresEnabled, e.flares);
    EXPECT_EQ(gMainTracer->fogEnabled, e.fog);
    EXPECT_EQ(gMainTracer->backgroundColor, e.background);
    EXPECT_EQ(spriteCount(*gMainTracer), 0);
    EXPECT_EQ(gMainTracer->lightCount, 0);
    // The phrases scene is the only one to leave shapes behind: its pillars stay for the cube
    // scene, whose own finish then removes them.
    EXPECT_EQ(gMainTracer->shapeCount, s.scene == &p.phrases ? kPillarCount : 0);
    EXPECT_EQ(gOverlayTracer->lightCount, 0);
  }
  // Fog the way the bouncing balls left it.
  EXPECT_FLOAT_EQ(gMainTracer->fogFar, 500.0f);
  // The reciprocal of the far distance, 1 / 500.
  EXPECT_FLOAT_EQ(gMainTracer->fogScale, 0.002f);
}

TEST_F(SceneLifecycle, TitleDipsToBlackAtTheFadeCentres) {
  TitleScene title;
  title.start(0, 0);
  // Times in milliseconds. The scene starts at 0, so they equal its own time; the dip at 12600
  // hides the camera's cut just after 12.6 s.
  for (int32_t ms : {0, 6600, 12600, 18600, 26600}) {
    // The white fill proves that the black is written by the render, even where the picture has
    // faded out completely.
    std::fill(gFrame, gFrame + kBaseFrameWidth * kBaseFrameHeight, 0xFFFFFFu);
    // The position stays at order 3 while the time jumps, so the fades must depend on the time
    // alone. This order is also late enough for the ring to be drawn.
    ASSERT_TRUE(title.render(0x0300, ms));
    EXPECT_TRUE(allBlack(0, kBaseFrameHeight, 0, kBaseFrameWidth)) << ms;
  }
  EXPECT_EQ(gMainTracer->highlightThreshold, 0x10001u);
  EXPECT_EQ(spriteCount(*gMainTracer), 0);  // the ring lives for one frame
  title.finish();
  EXPECT_EQ(gMainTracer->lightCount, 0);
}

// The random number that follows `draws` numbers after seeding with `seed`.
int numberAfter(uint32_t seed, int draws) {
  // A generator of its own, so computing the expected number does not move the global one that the
  // scenes draw from.
  RandomState r;
  seedRandom(r, seed);
  // Throws away the numbers the scene should have used. With 0 draws the very first number after
  // seeding is returned.
  for (int i = 0; i < draws; ++i) nextRandom(r);
  return nextRandom(r);
}

// Checks the seed and the number of draws together: after a frame, the next global number must be
// the one that follows the scene's seed by exactly the expected count.
TEST_F(SceneLifecycle, TitleAndTunnelReseedEveryFrameAndDrawTheirJitter) {
  struct Case {
    Scene* scene;
    int32_t startPosition;
    int32_t position;
    uint32_t seed;
    // Random numbers used by one frame: two for each ring sprite of the title, three for each
    // comet spark of the tunnel. A change to how the jitter is drawn changes this count.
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
      // Gives the global generator a different state before each of the two frames. A scene that
      // did not reseed would carry it on and miss the expected number.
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
  // Seven shapes: the floor, the sky, the lens and the four pillars.
  EXPECT_EQ(gMainTracer->shapeCount, 7);
  EXPECT_EQ(gMainTracer->lightCount, 1);
  EXPECT_EQ(gMainTracer->flare.elementCount, 1);
  EXPECT_EQ(gMainTracer->highlightThreshold, 32u * 0x10001u);
  for (int frame = 1; frame <= 3; ++frame) {
    ASSERT_TRUE(phrases.render(0x0601, 38000 + frame * 40));
    // Five new particles join per frame and the earlier ones stay, giving 5, 10 and 15 sprites.
    EXPECT_EQ(spriteCount(*gMainTracer), 5 * frame);  // particles persist
  }
  // Three frames of 40 ms make 0.12 s. The scene clock counts seconds from the scene's start, not
  // from the start of the music.
  EXPECT_NEAR(gSceneClock, 0.12f, 1e-4f);
  // The fountain takes the play time in milliseconds, 38000 + 3 * 40 = 38120, and not the scene
  // clock.
  EXPECT_EQ(phrases.lamp->position, phrasesFountainSource(38120.0f));
  phrases.finish();
  // The finish detaches the scene's own floor, sky and lens and keeps the pillars.
  EXPECT_EQ(gMainTracer->shapeCount, kPillarCount);
  EXPECT_EQ(gMainTracer->lightCount, 0);
  EXPECT_EQ(spriteCount(*gMainTracer), 0);

  cube.start(0x0A00, 64000);
  // The four pillars already attached, plus the cube scene's floor and cube.
  EXPECT_EQ(gMainTracer->shapeCount, kPillarCount + 2);
  // The phrases scene left a single flare element, so the cube scene has to set up the full five
  // again; the last of them is 226 wide.
  EXPECT_EQ(gMainTracer->flare.elementCount, 5);
  EXPECT_EQ(gMainTracer->flare.elementWidths[4], 226);
  ASSERT_TRUE(cube.render(0x0A01, 66000));
  // The first frame adds five sprites, and none of the phrases scene's fifteen remain.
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
  // The tunnel halves the grid step from the loader's 8 and turns off flares and fog. Its finish
  // restores only the flares.
  EXPECT_EQ(gMainTracer->gridStep, 4);
  EXPECT_FALSE(gMainTracer->flaresEnabled);
  EXPECT_FALSE(gMainTracer->fogEnabled);
  EXPECT_EQ(gOverlayTracer->shapeCount, 1);
  EXPECT_EQ(gMainTracer->lightCount, 3);

  // The position holds the order in its high byte and the row in the low byte. Row 4 swells the
  // ball from its resting radius of 30 to 40, and row 5 below finds it at 30 again.
  ASSERT_TRUE(tunnel.render(0x0D04, 77000 + 3240));
  EXPECT_FLOAT_EQ(tunnel.ball->radius, 40.0f);
  EXPECT_EQ(tunnel.comets[0]->color, 0u);  // nearly black before its relaunch
  EXPECT_EQ(spriteCount(*gMainTracer), 0);  // glows and sparks last one frame
  // Only 10 ms later the first comet has been relaunched: its colour jumps from black to bright
  // and it starts 100 units behind the eye.
  ASSERT_TRUE(tunnel.render(0x0D05, 77000 + 3250));
  EXPECT_FLOAT_EQ(tunnel.ball->radius, 30.0f);
  EXPECT_EQ(tunnel.comets[0]->color, 0x63C2FEu);
  EXPECT_FLOAT_EQ(tunnel.comets[0]->position.z, tunnel.eye.z - 100.0f);
  EXPECT_FLOAT_EQ(tunnel.ball->direction.y, gSceneClock);

  ASSERT_TRUE(tunnel.render(0x0E04, 77000 + 10600));  // frozen from 10.5 on
  // Row 4 gave a radius of 40 at 3.24 s; at 10.6 s the same row leaves the ball at 30.
  EXPECT_FLOAT_EQ(tunnel.ball->radius, 30.0f);
  tunnel.finish();
  EXPECT_TRUE(gMainTracer->flaresEnabled);
  // The later scenes inherit this value, so a scene that needs another step has to set it in its
  // own start, as the bouncing balls do with 8.
  EXPECT_EQ(gMainTracer->gridStep, 4);  // stays for the later scenes
  EXPECT_EQ(gMainTracer->lightCount, 0);
  EXPECT_EQ(gOverlayTracer->lightCount, 0);
}

// The balls move by a count of frames and not by the clock, so how often render is called decides
// where they are.
TEST_F(SceneLifecycle, BallsBounceOncePerFrameWhateverTheTime) {
  BouncingBallsScene balls;
  balls.start(0x1000, 103000);
  EXPECT_EQ(gMainTracer->gridStep, 8);
  EXPECT_TRUE(gMainTracer->fogEnabled);
  EXPECT_FLOAT_EQ(gMainTracer->fogFar, 500.0f);
  EXPECT_EQ(gMainTracer->backgroundColor, 0u);
  ASSERT_TRUE(balls.render(0x1000, 103000));
  EXPECT_FLOAT_EQ(balls.ball1->position.y, 24.0f);
  // Six seconds pass between the two renders, yet the first ball moves by a single frame's step,
  // from 24 to 22.
  ASSERT_TRUE(balls.render(0x1001, 109000));
  EXPECT_FLOAT_EQ(balls.ball1->position.y, 22.0f);
  // The third ball starts at a height of -20 and its z stays at the starting value of -100 while
  // it moves.
  EXPECT_FLOAT_EQ(balls.ball3->position.y, -28.0f);
  EXPECT_FLOAT_EQ(balls.ball3->position.z, -100.0f);
  balls.finish();
  EXPECT_EQ(gMainTracer->lightCount, 0);
}

// What each start puts into the tracers, object by object.

// A material as the scenes give it: flat colour, texture k (0: none), the
// highlight power (0: none), the reflection grey (0: not reflective),
// shadows and the texture scale.
struct Material {
  uint32_t color;
  int texture;
  int power;
  uint32_t reflection;
  bool castsShadow;
  // The defaults let the rows that use an unscaled texture leave out both scales.
  float scaleU = 1.0f;
  float scaleV = 1.0f;
};

// Compares a shape with the short description above. The flat colour is checked even on textured
// shapes, while the texture and the reflection level are compared only where the shape uses them.
void expectMaterial(const Shape& s, const Material& m) {
  EXPECT_EQ(s.color, m.color);
  EXPECT_EQ(s.textured, m.texture != 0);
  if (m.texture != 0) {
    EXPECT_EQ(s.texture, sceneTexture(m.texture));
  }
  // A highlight of power n has entry 1000 = trunc((1000/1024)^n * 255).
  const uint32_t grey =
      m.power > 0 ? static_cast<uint32_t>(std::pow(1000.0 / 1024.0, m.power) * 255.0) : 0u;
  // Power 32 gives (1000 / 1024)^32 * 255 = 119.4, cut to 119 or 0x77, and the factor 0x010101
  // copies it into all three channels: 0x777777. Power 0 must leave the entry black.
  EXPECT_EQ(s.specularTable[1000], grey * 0x010101u) << "power " << m.power;
  EXPECT_EQ(s.reflective, m.reflection != 0);
  if (m.reflection != 0) {
    EXPECT_EQ(s.reflectionLevel, m.reflection);
  }
  // None of the materials checked here is transparent, so the description has no field for it.
  EXPECT_FALSE(s.transparent);
  EXPECT_EQ(s.castsShadow, m.castsShadow);
  EXPECT_FLOAT_EQ(s.texScaleU, m.scaleU);
  EXPECT_FLOAT_EQ(s.texScaleV, m.scaleV);
}

// Compares each component on its own. The default tolerance suits normalized vectors; camera
// positions read from a track need a wider one.
void expectNear(Vec3 got, Vec3 want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// Walks the linked list from its head, so the result keeps the list's order and the tests can
// compare order as well as content. An empty list gives an empty vector, and the pointers stay
// owned elsewhere.
template <class T>
std::vector<const T*> listed(const ObjectList<T>& list) {
  std::vector<const T*> items;
  for (auto* n = list.head; n; n = n->next) items.push_back(n->item);
  return items;
}

// Eye and target are compared exactly, which works for values set directly. Positions computed by
// a track go through expectNear.
void expectCamera(const Camera& c, Vec3 eye, Vec3 target, float roll) {
  EXPECT_EQ(c.eye, eye);
  EXPECT_EQ(c.target, target);
  EXPECT_FLOAT_EQ(c.roll, roll);
}

// Callers may give the normal and the texture axes at any length, since they are normalized here:
// {1, 0, 1} is compared as about {0.7071, 0, 0.7071}.
void expectPlane(const Plane& p, Vec3 position, Vec3 normal, Vec3 axisU, Vec3 axisV) {
  EXPECT_EQ(p.position, position);
  expectNear(p.direction, normalize(normal));
  expectNear(p.tangentU, normalize(axisU));
  expectNear(p.tangentV, normalize(axisV));
}

// A template because spheres and cylinders are both described by a position, a direction and a
// radius.
template <class S>
void expectRound(const S& s, Vec3 position, Vec3 direction, float radius) {
  EXPECT_EQ(s.position, position);
  EXPECT_EQ(s.direction, direction);
  EXPECT_FLOAT_EQ(s.radius, radius);
}

// An inner angle of 0 stands for a light that is no spot, and the outer angle is then ignored.
// Angles are in radians, while the light keeps their cosines, so an inner angle of 0.2618 is
// compared as about 0.9659.
void expectLight(const Light& l, Vec3 position, float inner, float outer) {
  EXPECT_EQ(l.color, 0xFFFFFFu);
  EXPECT_EQ(l.position, position);
  EXPECT_EQ(l.isSpot, inner > 0.0f);
  if (inner > 0.0f) {
    EXPECT_FLOAT_EQ(l.cosInner, std::cos(inner));
    EXPECT_FLOAT_EQ(l.cosOuter, std::cos(outer));
  }
}

const Vec3 kUp{0.0f, 1.0f, 0.0f};  // the direction a shape is constructed with
const Vec3 kNone{0.0f, 0.0f, 0.0f};

TEST_F(SceneLifecycle, LoaderBuildsTheStillWorld) {
  LoaderScene loader;
  loader.start(0, 0);
  SCOPED_TRACE("loader");
  // Only whole objects are in the list. The rods and balls belong to the three combined shapes and
  // must not be attached on their own.
  EXPECT_EQ(listed(gStillTracer->shapes),
            (std::vector<const Shape*>{loader.floor, loader.wall, loader.core, loader.crossX,
                                       loader.crossY}));
  EXPECT_EQ(listed(gStillTracer->lights),
            (std::vector<const Light*>{loader.light1, loader.light2, loader.light3}));

  // The two texture axes are not perpendicular: the second lies at 45 degrees to the first, so the
  // floor's texture is sheared.
  expectPlane(*loader.floor, kNone, kUp, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f});
  expectMaterial(*loader.floor, {0x8080A0, 8, 0, 0x666666, true});
  expectRound(*loader.wall, {0.0f, 0.0f, 50.0f}, kUp, 200.0f);
  // The eye stands inside the wall, about 81 units from its centre line against a radius of 200.
  EXPECT_TRUE(loader.wall->inverted);
  expectMaterial(*loader.wall, {0x404080, 9, 64, 0, true, 5.0f, 0.3f});

  const Vec3 centre{0.0f, 25.0f, 50.0f};
  const Material mirror{0x8080A0, 0, 0, 0xFFFFFF, true};
  const Shape* rods[] = {loader.rodX1, loader.rodY1, loader.rodZ1, loader.rodX2, loader.rodY2};
  expectRound(*loader.rodX1, centre, kNone, 10.0f);
  expectRound(*loader.rodY1, centre, kNone, 10.0f);
  expectRound(*loader.rodZ1, centre, kNone, 10.0f);
  expectRound(*loader.rodX2, centre, kNone, 10.0f);
  expectRound(*loader.rodY2, centre, kNone, 10.0f);
  expectRound(*loader.ball1, centre, kNone, 20.0f);
  expectRound(*loader.ball2, centre, kNone, 20.0f);
  for (const Shape* r : rods) expectMaterial(*r, mirror);
  expectMaterial(*loader.ball1, mirror);
  expectMaterial(*loader.ball2, mirror);

  // core = (rodX1 * rodY1) * rodZ1; the crosses are rods minus balls.
  ASSERT_NE(loader.core->left, nullptr);
  EXPECT_EQ(loader.core->op, '*');
  EXPECT_EQ(loader.core->left->op, '*');
  EXPECT_EQ(loader.core->left->left->leaf, loader.rodX1);
  EXPECT_EQ(loader.core->left->right->leaf, loader.rodY1);
  EXPECT_EQ(loader.core->right->leaf, loader.rodZ1);
  for (const CsgNode* cross : {loader.crossX, loader.crossY}) EXPECT_EQ(cross->op, '-');
  EXPECT_EQ(loader.crossX->left->leaf, loader.rodX2);
  EXPECT_EQ(loader.crossX->right->leaf, loader.ball1);
  EXPECT_EQ(loader.crossY->left->leaf, loader.rodY2);
  EXPECT_EQ(loader.crossY->right->leaf, loader.ball2);

  // 15 and 30 degrees in radians, shared by all three spots.
  const float inner = 0.2617994f;
  const float outer = 0.5235988f;
  expectLight(*loader.light1, {75.0f, 50.0f, -25.0f}, inner, outer);
  expectLight(*loader.light2, {-50.0f, 50.0f, -50.0f}, inner, outer);
  expectLight(*loader.light3, {10.0f, 25.0f, -50.0f}, inner, outer);
  EXPECT_EQ(loader.light1->target, (Vec3{-25.0f, 100.0f, 50.0f}));
  EXPECT_EQ(loader.light2->target, (Vec3{25.0f, 50.0f, 50.0f}));
  EXPECT_EQ(loader.light3->target, (Vec3{0.0f, 75.0f, 50.0f}));
  expectCamera(*gStillCamera, {30.0f, 50.0f, -25.0f}, {0.0f, 30.0f, 50.0f}, 0.0f);
  loader.finish();
  EXPECT_EQ(gStillTracer->shapeCount, 0);
  EXPECT_EQ(gStillTracer->lightCount, 0);
}

TEST_F(SceneLifecycle, TitleBuildsItsWorld) {
  TitleScene title;
  // Starts at 19 ms and not at 0, so the checks below can tell play time from the time since the
  // start.
  title.start(0, 19);
  EXPECT_EQ(listed(gMainTracer->shapes),
            (std::vector<const Shape*>{title.floor, title.ball, title.stub}));
  EXPECT_EQ(listed(gMainTracer->lights),
            (std::vector<const Light*>{title.light1, title.light2}));
  // The normal leans 30 degrees from the vertical towards +x: 0.5 and 0.8660254 are the sine and
  // cosine of 30 degrees.
  expectPlane(*title.floor, kNone, {0.5f, 0.8660254f, 0.0f}, {1.0f, 0.0f, 0.0f},
              {1.0f, 0.0f, 1.0f});
  expectMaterial(*title.floor, {0x80C0FF, 4, 0, 0, false});
  expectRound(*title.ball, {0.0f, 50.0f, 50.0f}, kUp, 15.0f);
  expectMaterial(*title.ball, {0x404080, 0, 0, 0, true});
  expectRound(*title.rod, {0.0f, 50.0f, 50.0f}, kUp, 5.0f);
  expectMaterial(*title.rod, {0x404080, 2, 64, 0, true});
  expectRound(*title.cap, {0.0f, 27.5f, 50.0f}, kUp, 10.0f);
  expectMaterial(*title.cap, {0x202040, 2, 64, 0, true});
  EXPECT_EQ(title.stub->op, '*');
  EXPECT_EQ(title.stub->left->leaf, title.rod);
  EXPECT_EQ(title.stub->right->leaf, title.cap);
  EXPECT_TRUE(title.stub->hasBounds);
  // The bounds repeat the cap's centre and radius, so moving or resizing the cap needs the same
  // change to the bounds.
  EXPECT_EQ(title.stub->boundsCentre, (Vec3{0.0f, 27.5f, 50.0f}));
  EXPECT_FLOAT_EQ(title.stub->boundsRadius, 10.0f);
  // Both spots use 20 degrees for the inner and 45 degrees for the outer angle.
  expectLight(*title.light1, {-25.0f, 75.0f, 25.0f}, 0.34906584f, 0.7853981f);
  expectLight(*title.light2, {25.0f, 75.0f, 25.0f}, 0.34906584f, 0.7853981f);
  expectCamera(*gMainCamera, {30.0f, 50.0f, -25.0f}, {0.0f, 30.0f, 50.0f}, -0.5235988f);
  EXPECT_FLOAT_EQ(title.startTime, 0.019f);

  // The camera follows play time; the lights sway with it.
  ASSERT_TRUE(title.render(0x0300, 15700));
  // 15.7 s is a key time of the track, so the eye must sit on that key. The track is read at play
  // time and not at the scene clock, which is 0.019 s behind.
  expectNear(gMainCamera->eye, {-11.202f, 47.576f, -2.042f}, 1e-3f);
  expectNear(gMainCamera->target, {1.916f, 18.22f, 74.712f}, 1e-3f);
  // The expected targets come from the same function of play time, in milliseconds, so this checks
  // that the scene feeds it the right time and gives each light its own result.
  EXPECT_EQ(title.light1->target, titleSpotTargets(15700.0f).light1);
  EXPECT_EQ(title.light2->target, titleSpotTargets(15700.0f).light2);
  EXPECT_NEAR(gSceneClock, 15.7f - 0.019f, 1e-5f);
  title.finish();
}

// A cut is made by repeated keys: the eye reaches one key exactly and a millisecond later
// continues from a different one, without travelling between them.
TEST_F(SceneLifecycle, TitleCameraCutsAfterTheRepeatedKeys) {
  TitleScene title;
  struct Case {
    float t;
    Vec3 eye;
    float tolerance;  // 0: exactly the key
  } cases[] = {
      {-0.1f, {375.01f, 137.721f, -840.703f}, 0.0f},
      {12.6f, {61.012f, 57.885f, -98.322f}, 0.0f},     // arrives at key 1
      {12.601f, {-25.862f, 30.297f, 36.165f}, 0.05f},  // cut: starts from key 4
      {15.7f, {-11.202f, 47.576f, -2.042f}, 0.0f},
      {18.8f, {11.053f, 66.162f, -80.488f}, 0.0f},     // arrives at key 6
      {18.801f, {27.785f, 13.438f, 48.992f}, 0.05f},   // cut: starts from key 9
      {26.8f, {59.202f, -4.941f, 104.03f}, 0.0f},
  };
  for (const Case& c : cases) {
    // Reads the track directly; the scene does not have to be started for this.
    const Vec3 e = title.eyeTrack.evaluate(c.t);
    // Even an exact key gets 0.001 for rounding. Just after a cut the allowance is 0.051, because
    // the camera has already moved a little away from the key.
    EXPECT_NEAR(e.x, c.eye.x, c.tolerance + 1e-3f) << c.t;
    EXPECT_NEAR(e.y, c.eye.y, c.tolerance + 1e-3f) << c.t;
    EXPECT_NEAR(e.z, c.eye.z, c.tolerance + 1e-3f) << c.t;
  }
  // The roll changes from about -30 to +30 degrees between these two times.
  EXPECT_FLOAT_EQ(title.rollTrack.evaluate(18.8f), -0.524f);
  EXPECT_FLOAT_EQ(title.rollTrack.evaluate(26.8f), 0.524f);
}

TEST_F(SceneLifecycle, PhrasesBuildTheirWorld) {
  PhrasesScene phrases;
  phrases.start(0x0600, 38000);
  EXPECT_EQ(listed(gMainTracer->shapes),
            (std::vector<const Shape*>{phrases.floor, phrases.sky, phrases.lens, gPillars[0],
                                       gPillars[1], gPillars[2], gPillars[3]}));
  EXPECT_EQ(listed(gMainTracer->lights), (std::vector<const Light*>{phrases.lamp}));
  expectPlane(*phrases.floor, kNone, kUp, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  expectMaterial(*phrases.floor, {0x80C0FF, 4, 32, 0, false});
  expectRound(*phrases.sky, {0.0f, 0.0f, 100.0f}, kNone, 200.0f);
  expectMaterial(*phrases.sky, {0x404080, 6, 0, 0, false, 3.0f, 3.0f});
  expectRound(*phrases.core, {0.0f, 30.0f, 50.0f}, kUp, 30.0f);
  expectMaterial(*phrases.core, {0x404080, 5, 64, 0, true});
  // The cutters' centres lie 30 to either side of the core's centre at z 50, with a radius of 35,
  // so they reach 5 past it: 80 - 35 = 45 and 20 + 35 = 55. Together they open a hole through the
  // middle, and in the plane z = 50 it is about 18 in radius, the root of 35 * 35 - 30 * 30.
  expectRound(*phrases.cutterA, {0.0f, 30.0f, 80.0f}, kUp, 35.0f);
  expectRound(*phrases.cutterB, {0.0f, 30.0f, 20.0f}, kUp, 35.0f);
  for (const Sphere* c : {phrases.cutterA, phrases.cutterB}) {
    expectMaterial(*c, {0x202040, 5, 64, 0, true});
    EXPECT_TRUE(c->inverted);  // subtracted
  }
  // Only the subtracted operands are inverted; the core that they cut into keeps its normal
  // orientation.
  EXPECT_FALSE(phrases.core->inverted);
  // The lens is built in two steps, (core - cutterA) - cutterB, with the first difference as the
  // left branch.
  EXPECT_EQ(phrases.lens->op, '-');
  EXPECT_EQ(phrases.lens->left, phrases.coreMinusA);
  EXPECT_EQ(phrases.lens->right->leaf, phrases.cutterB);
  EXPECT_EQ(phrases.coreMinusA->left->leaf, phrases.core);
  EXPECT_EQ(phrases.coreMinusA->right->leaf, phrases.cutterA);
  EXPECT_TRUE(phrases.lens->hasBounds);
  EXPECT_EQ(phrases.lens->boundsCentre, (Vec3{0.0f, 30.0f, 50.0f}));
  // Subtracting can only remove material, so the core's own centre and radius are enough to
  // enclose the lens.
  EXPECT_FLOAT_EQ(phrases.lens->boundsRadius, 30.0f);
  const Vec3 pillarPlaces[] = {
      {-50.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {-50.0f, 0.0f, 100.0f}, {50.0f, 0.0f, 100.0f}};
  for (int i = 0; i < kPillarCount; ++i) {
    expectRound(*gPillars[i], pillarPlaces[i], {0.0f, -1.0f, 0.0f}, 10.0f);
    expectMaterial(*gPillars[i], {0x404040, 6, 0, 0, true});
  }
  // The lamp follows the fountain, so its own position is passed in and only the colour and the
  // kind of light are tested here.
  expectLight(*phrases.lamp, phrases.lamp->position, 0.0f, 0.0f);
  EXPECT_EQ(gMainTracer->flare.elementTextures[0], sceneTexture(11));
  EXPECT_FLOAT_EQ(gMainTracer->flare.elementOffsets[0], 0.0f);
  EXPECT_EQ(gMainTracer->flare.elementWidths[0], 190);
  EXPECT_EQ(gMainTracer->flare.elementHeights[0], 190);
  expectCamera(*gOverlayCamera, kNone, {0.0f, 0.0f, 50.0f}, 0.0f);
  expectCamera(*gMainCamera, {30.0f, 50.0f, -50.0f}, {0.0f, 30.0f, 50.0f}, 0.0f);

  // Roll keys have their own times: 15 s is a roll key, not a path key.
  ASSERT_TRUE(phrases.render(0x0700, 38000 + 15000));
  EXPECT_NEAR(gMainCamera->roll, -0.118f, 1e-5f);
  // The time steps back from 15 s to 12 s, which works because the camera is computed from the
  // given time and not from the frame before.
  ASSERT_TRUE(phrases.render(0x0700, 38000 + 12000));
  expectNear(gMainCamera->eye, {3.602f, 53.958f, 39.802f}, 1e-3f);
  EXPECT_NEAR(gMainCamera->roll, 0.0f, 1e-5f);
  // Has to happen before the cube scene starts, and leaves the pillars attached for it.
  phrases.finish();

  CubeScene cube;
  cube.start(0x0A00, 64000);
  // The pillars come first because they were attached before the cube scene added its floor and
  // cube.
  EXPECT_EQ(listed(gMainTracer->shapes),
            (std::vector<const Shape*>{gPillars[0], gPillars[1], gPillars[2], gPillars[3],
                                       cube.floor, cube.cube}));
  EXPECT_EQ(listed(gMainTracer->lights), (std::vector<const Light*>{cube.lamp}));
  expectPlane(*cube.floor, kNone, kUp, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  expectMaterial(*cube.floor, {0x80C0FF, 4, 32, 0, false});
  EXPECT_EQ(cube.cube->position, (Vec3{0.0f, 20.0f, 50.0f}));
  EXPECT_FLOAT_EQ(cube.cube->size, 25.0f);
  expectMaterial(*cube.cube, {0x80C0FF, 5, 4, 0, true});
  expectLight(*cube.lamp, {0.0f, 100.0f, -100.0f}, 0.0f, 0.0f);
  expectCamera(*gOverlayCamera, kNone, {0.0f, 0.0f, 50.0f}, 0.0f);
  expectCamera(*gMainCamera, {-30.0f, 50.0f, -50.0f}, {0.0f, 0.0f, 50.0f}, 0.0f);
  ASSERT_TRUE(cube.render(0x0A10, 64000 + 6500));  // passes through key 1
  expectNear(gMainCamera->eye, {-7.634f, 64.286f, -87.928f}, 1e-3f);
  expectNear(gMainCamera->target, {-1.737f, 17.036f, 17.584f}, 1e-3f);
  // The cube's turn is computed from the scene clock, 6.5 s at this point, and is not added up
  // from frame to frame.
  EXPECT_EQ(cube.cube->direction, cubeTurn(gSceneClock));
  EXPECT_NEAR(gSceneClock, 6.5f, 1e-5f);
  EXPECT_EQ(cube.lamp->position, (Vec3{0.0f, 100.0f, -100.0f}));
  cube.finish();
}

// The scene is split between two tracers: the tube and the comets are in the main one, the ball
// and its light in the overlay. The comets therefore do not light the ball.
TEST_F(SceneLifecycle, TunnelBuildsItsWorld) {
  TunnelScene tunnel;
  tunnel.start(0x0C00, 77000);
  EXPECT_EQ(listed(gMainTracer->shapes), (std::vector<const Shape*>{tunnel.tunnel}));
  EXPECT_EQ(listed(gMainTracer->lights),
            (std::vector<const Light*>{tunnel.comets[0], tunnel.comets[1], tunnel.comets[2]}));
  EXPECT_EQ(listed(gOverlayTracer->shapes), (std::vector<const Shape*>{tunnel.ball}));
  EXPECT_EQ(listed(gOverlayTracer->lights), (std::vector<const Light*>{tunnel.ballLight}));
  expectRound(*tunnel.tunnel, kNone, kNone, 50.0f);
  // The camera travels inside this cylinder, starting at the origin on its axis.
  EXPECT_TRUE(tunnel.tunnel->inverted);
  expectMaterial(*tunnel.tunnel, {0, 7, 32, 0, false, 1.0f, 0.1f});
  for (const Light* c : tunnel.comets) {
    // Until the first render the comets wait at the origin; their real places depend on the clock
    // and on the eye.
    EXPECT_EQ(c->position, kNone);
    EXPECT_FALSE(c->isSpot);
  }
  expectRound(*tunnel.ball, {80.0f, -60.0f, 100.0f}, kUp, 30.0f);
  expectMaterial(*tunnel.ball, {0x404080, 2, 16, 0, true});
  EXPECT_TRUE(tunnel.ball->bumped);
  // The height map carries the same number as the ball's texture, so the relief and the colours
  // come from the same generated texture.
  EXPECT_EQ(tunnel.ball->bumpMap, sceneHeightMap(2));
  expectLight(*tunnel.ballLight, {0.0f, 0.0f, 100.0f}, 0.0f, 0.0f);
  expectCamera(*gOverlayCamera, kNone, {0.0f, 0.0f, 50.0f}, 0.0f);
  expectCamera(*gMainCamera, kNone, {0.0f, 0.0f, 50.0f}, 0.0f);

  ASSERT_TRUE(tunnel.render(0x0C20, 77000 + 6000));
  // The camera runs at about 200 units per second here.
  expectNear(gMainCamera->eye, {1.103f, 1.267f, 1377.572f}, 0.01f);
  // About minus pi, so the camera is upside down at this time.
  EXPECT_NEAR(gMainCamera->roll, -3.142f, 1e-5f);
  const float tau = gSceneClock;
  EXPECT_NEAR(tau, 6.0f, 1e-5f);
  for (int i = 0; i < kCometCount; ++i) {
    // The phase start has to be found first, since both the position and the brightness of a comet
    // are measured from it.
    const float p = cometPhaseStart(kComets[i], tau);
    // The place is computed relative to the eye's z, so the scene must update the eye before it
    // places the comets.
    EXPECT_EQ(tunnel.comets[i]->position, cometPosition(kComets[i], tau, p, tunnel.eye.z)) << i;
    EXPECT_EQ(tunnel.comets[i]->color, scaleColor(kComets[i].color, cometLevel(p, tau))) << i;
  }
  tunnel.finish();
}

TEST_F(SceneLifecycle, BouncingBallsBuildTheirWorld) {
  BouncingBallsScene balls;
  balls.start(0x1000, 103000);
  EXPECT_EQ(listed(gMainTracer->shapes),
            (std::vector<const Shape*>{balls.floor, balls.wallX, balls.wallZ, balls.ball1,
                                       balls.ball2, balls.ball3}));
  EXPECT_EQ(listed(gMainTracer->lights), (std::vector<const Light*>{balls.lamp}));
  // The three planes pass through this one corner, which puts the floor at y = -100 and the walls
  // at x = 100 and z = 100. Their normals point back into the room.
  const Vec3 corner{100.0f, -100.0f, 100.0f};
  const Material room{0xFF8040, 7, 0, 0, false, 0.390625f, 0.390625f};
  expectPlane(*balls.floor, corner, kUp, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  expectPlane(*balls.wallX, corner, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
              {0.0f, -1.0f, 0.0f});
  expectPlane(*balls.wallZ, corner, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f},
              {0.0f, 1.0f, 0.0f});
  for (const Plane* p : {balls.floor, balls.wallX, balls.wallZ}) expectMaterial(*p, room);
  // These are the places given by start; the first render already moves the balls, so they must be
  // checked before it.
  expectRound(*balls.ball1, {-100.0f, -30.0f, 50.0f}, kNone, 30.0f);
  expectRound(*balls.ball2, {50.0f, 10.0f, 50.0f}, kNone, 30.0f);
  expectRound(*balls.ball3, {50.0f, -20.0f, -100.0f}, kNone, 30.0f);
  for (const Sphere* b : {balls.ball1, balls.ball2, balls.ball3}) {
    // The reflection grey 0xB2 is 178 of 255, so the balls mirror about 70 percent of what they
    // reflect.
    expectMaterial(*b, {0, 3, 64, 0xB2B2B2, true});
  }
  expectLight(*balls.lamp, {50.0f, 49.0f, -49.0f}, 0.0f, 0.0f);
  expectCamera(*gMainCamera, {-69.0f, 69.0f, -69.0f}, kNone, 0.0f);
  // Unlike the tunnel, this scene does not turn the flares on again when it finishes.
  EXPECT_FALSE(gMainTracer->flaresEnabled);
  EXPECT_FLOAT_EQ(gMainTracer->fogNear, 0.0f);
  EXPECT_FLOAT_EQ(gMainTracer->fogScale, 0.002f);
  // A single render 9 s after the start is enough to reach this view: the camera follows the time,
  // while the balls have moved by only one frame.
  ASSERT_TRUE(balls.render(0x1010, 103000 + 9000));
  expectNear(gMainCamera->eye, {-96.666f, 130.605f, -194.26f}, 1e-3f);
  expectNear(gMainCamera->target, {-36.304f, 69.474f, -111.18f}, 1e-3f);
  balls.finish();
}

}  // namespace
