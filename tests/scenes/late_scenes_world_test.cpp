// What the greetings, fountain, carved ball and credits scenes build at
// start, object by object; the sprites their fountains emit; and which
// settings of the shared tracers each start changes and which it leaves as
// the earlier scenes set them. The textures are not generated here: each
// generator's buffer still has its own address, which is what is compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "scenes/carved_ball_scene.h"
#include "scenes/credits_scene.h"
#include "scenes/fountain_scene.h"
#include "scenes/greetings_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "texgen/random.h"
#include "tracer/blob.h"
#include "tracer/camera.h"
#include "tracer/csg_node.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"
#include "tests/scenes/shared_tracers_fixture.h"

namespace {

constexpr float kPhase1 = 2.094395066666667f;
constexpr float kPhase2 = 4.188790133333334f;

using LateWorlds = SharedTracersTest;

// A textured surface as a scene's start leaves it. radius < 0: not a
// sphere; texture 0: untextured; axes are checked for planes only.
struct Surface {
  const char* name;
  const Shape* shape;
  Vec3 position;
  Vec3 direction;
  float radius;
  int texture;
  float scaleU, scaleV;
  bool inverted;
  bool castsShadow;
};

void expectSurfaces(const Surface* table, int count) {
  for (int i = 0; i < count; ++i) {
    const Surface& s = table[i];
    SCOPED_TRACE(s.name);
    ASSERT_NE(s.shape, nullptr);
    EXPECT_EQ(s.shape->position, s.position);
    EXPECT_NEAR(s.shape->direction.x, s.direction.x, 1e-6f);
    EXPECT_NEAR(s.shape->direction.y, s.direction.y, 1e-6f);
    EXPECT_NEAR(s.shape->direction.z, s.direction.z, 1e-6f);
    if (s.radius >= 0.0f) {
      const auto* sphere = dynamic_cast<const Sphere*>(s.shape);
      ASSERT_NE(sphere, nullptr);
      EXPECT_FLOAT_EQ(sphere->radius, s.radius);
    }
    EXPECT_EQ(s.shape->textured, s.texture != 0);
    EXPECT_EQ(s.shape->texture, s.texture ? sceneTexture(s.texture) : nullptr);
    EXPECT_FLOAT_EQ(s.shape->texScaleU, s.scaleU);
    EXPECT_FLOAT_EQ(s.shape->texScaleV, s.scaleV);
    EXPECT_EQ(s.shape->inverted, s.inverted);
    EXPECT_EQ(s.shape->castsShadow, s.castsShadow);
    if (dynamic_cast<const Plane*>(s.shape)) {
      EXPECT_EQ(s.shape->tangentU, Vec3(1.0f, 0.0f, 0.0f));
      EXPECT_EQ(s.shape->tangentV, Vec3(0.0f, 0.0f, 1.0f));
    }
  }
}

// A white point light at place.
void expectWhiteLight(const Light* light, Vec3 place) {
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->position, place);
  EXPECT_EQ(light->color, 0xFFFFFFu);
  EXPECT_EQ(light->colorRamp[256], 0xFFFFFFu);
  EXPECT_FALSE(light->isSpot);
}

void expectBlob(const Blob* blob, float weight, float threshold) {
  ASSERT_NE(blob, nullptr);
  ASSERT_EQ(blob->count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(blob->weights[i], weight) << i;
  EXPECT_FLOAT_EQ(blob->threshold, threshold);
  EXPECT_EQ(blob->marchSteps, 7);
  EXPECT_EQ(blob->refineSteps, 5);
}

void expectCamera(const Camera& camera, Vec3 eye, Vec3 target) {
  EXPECT_EQ(camera.eye, eye);
  EXPECT_EQ(camera.target, target);
  EXPECT_FLOAT_EQ(camera.roll, 0.0f);
}

void expectNodeBounds(const CsgNode* node) {
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->hasBounds);
  EXPECT_EQ(node->boundsCentre, Vec3(0.0f, 0.0f, 50.0f));
  EXPECT_FLOAT_EQ(node->boundsRadius, 50.0f);
}

// The main tracer lists exactly these shapes, in order, and this light.
void expectAttached(std::initializer_list<const Shape*> shapes, const Light* light) {
  int i = 0;
  for (const Shape* s : shapes) EXPECT_EQ(listed(gMainTracer->shapes, i++), s) << i;
  EXPECT_EQ(listed(gMainTracer->shapes, i), nullptr);
  EXPECT_EQ(listed(gMainTracer->lights, 0), light);
  EXPECT_EQ(listed(gMainTracer->lights, 1), nullptr);
}

const Vec3 kZero{0.0f, 0.0f, 0.0f};
const Vec3 kUp{0.0f, 1.0f, 0.0f};
const Vec3 kOpeningEye{25.0f, 75.0f, -50.0f};
const Vec3 kOpeningTarget{0.0f, 20.0f, 50.0f};

TEST_F(LateWorlds, GreetingsBuildTheBlobTheFloorAndTheLight) {
  GreetingsScene g;
  g.start(0x1400, 89000);
  const Surface surfaces[] = {
      {"floor", g.floor, kZero, kUp, -1.0f, 4, 1.0f, 1.0f, false, false},
      {"blob", g.blob, kZero, kUp, -1.0f, 3, 1.0f, 1.0f, false, true},
  };
  expectSurfaces(surfaces, 2);
  expectBlob(g.blob, 10.0f, 2.0f);
  expectWhiteLight(g.light, {49.0f, 49.0f, -25.0f});
  expectAttached({g.blob, g.floor}, g.light);
  expectCamera(*gMainCamera, kOpeningEye, kOpeningTarget);
  g.finish();
}

TEST_F(LateWorlds, FountainBuildsTheCutBallTheDomeAndTheFloor) {
  FountainScene f;
  f.start(0x1600, 101000);
  const Vec3 centre{0.0f, 0.0f, 50.0f};
  const Surface surfaces[] = {
      {"floor", f.floor, kZero, kUp, -1.0f, 5, 1.0f, 1.0f, false, false},
      {"ball", f.ball, centre, kZero, 50.0f, 10, 2.0f, 2.0f, false, true},
      {"cut", f.cut, {0.0f, 25.0f, 50.0f}, kUp, -1.0f, 10, 3.0f, 3.0f, false, true},
      {"dome", f.dome, centre, kZero, 150.0f, 6, 3.0f, 3.0f, true, true},
  };
  expectSurfaces(surfaces, 4);
  expectNodeBounds(f.cutBall);
  EXPECT_EQ(f.cutBall->op, '*');
  EXPECT_EQ(f.cutBall->left->leaf, f.ball);
  EXPECT_EQ(f.cutBall->right->leaf, f.cut);
  expectWhiteLight(f.light, {99.0f, 69.0f, -25.0f});
  expectAttached({f.floor, f.cutBall, f.dome}, f.light);
  expectCamera(*gMainCamera, kOpeningEye, kOpeningTarget);
  f.finish();
}

TEST_F(LateWorlds, CarvedBallBuildsTheCarvingTheDomeAndTheFlyer) {
  CarvedBallScene c;
  c.start(0x1B00, 121000);
  const Vec3 centre{0.0f, 0.0f, 50.0f};
  const Vec3 cutter1{40.0f * std::sin(kPhase1), 50.0f, 40.0f * std::cos(kPhase1) + 50.0f};
  const Vec3 cutter2{40.0f * std::sin(kPhase2), 50.0f, 40.0f * std::cos(kPhase2) + 50.0f};
  // The flyer is not turned until the first frame: the shape's default.
  const Surface surfaces[] = {
      {"floor", c.floor, kZero, kUp, -1.0f, 5, 1.0f, 1.0f, false, false},
      {"ball", c.ball, centre, kZero, 50.0f, 4, 1.0f, 1.0f, false, true},
      {"cutter 0", c.cutters[0], {0.0f, 50.0f, 90.0f}, kZero, 40.0f, 4, 1.0f, 1.0f, true, true},
      {"cutter 1", c.cutters[1], cutter1, kZero, 40.0f, 4, 1.0f, 1.0f, true, true},
      {"cutter 2", c.cutters[2], cutter2, kZero, 40.0f, 4, 1.0f, 1.0f, true, true},
      {"dome", c.dome, centre, kZero, 150.0f, 6, 3.0f, 3.0f, true, true},
      {"flyer", c.flyer, {80.0f, -60.0f, 100.0f}, kUp, 30.0f, 2, 1.0f, 1.0f, false, true},
  };
  expectSurfaces(surfaces, 7);
  EXPECT_NEAR(cutter1.x, 34.641f, 1e-3f);
  EXPECT_NEAR(cutter2.z, 30.0f, 1e-3f);
  // ((ball - cutter 0) - cutter 1) - cutter 2, bounded at the outer node.
  EXPECT_EQ(c.carving[0]->left->leaf, c.ball);
  for (int k = 0; k < kCutterCount; ++k) {
    EXPECT_EQ(c.carving[k]->op, '-') << k;
    EXPECT_EQ(c.carving[k]->right->leaf, c.cutters[k]) << k;
    if (k > 0) {
      EXPECT_EQ(c.carving[k]->left, c.carving[k - 1]) << k;
    }
  }
  expectNodeBounds(c.carving[2]);
  EXPECT_FALSE(c.carving[0]->hasBounds);
  EXPECT_FALSE(c.carving[1]->hasBounds);
  // The flyer's colour stays under its texture, bumped by generator 2.
  EXPECT_EQ(c.flyer->color, 0x404080u);
  EXPECT_EQ(c.flyer->colorRamp[256], 0x404080u);
  EXPECT_TRUE(c.flyer->bumped);
  EXPECT_EQ(c.flyer->bumpMap, sceneHeightMap(2));
  expectWhiteLight(c.light, {-99.0f, 69.0f, -25.0f});
  expectWhiteLight(c.flyerLight, {0.0f, 60.0f, 0.0f});
  expectAttached({c.floor, c.carving[2], c.dome}, c.light);
  EXPECT_EQ(listed(gOverlayTracer->shapes, 0), c.flyer);
  EXPECT_EQ(listed(gOverlayTracer->lights, 0), c.flyerLight);
  expectCamera(*gMainCamera, kOpeningEye, kOpeningTarget);
  c.finish();
}

TEST_F(LateWorlds, CreditsBuildTheBowlAndAShinyBlobAndLeaveTheFloorOut) {
  CreditsScene c;
  c.start(0x1D00, 132000);
  const Surface surfaces[] = {
      {"floor", c.floor, {0.0f, -75.0f, 0.0f}, kUp, -1.0f, 5, 1.0f, 1.0f, false, false},
      {"outer", c.outer, {0.0f, -50.0f, 50.0f}, kZero, 100.0f, 5, 1.0f, 1.0f, false, true},
      {"upper cut", c.upperCut, {0.0f, 100.0f, 50.0f}, kZero, 125.0f, 5, 1.0f, 1.0f, true, true},
      {"inner cut", c.innerCut, {0.0f, -25.0f, 50.0f}, kZero, 85.0f, 5, 1.0f, 1.0f, true, true},
      {"blob", c.blob, kZero, kUp, -1.0f, 9, 1.0f, 1.0f, false, true},
  };
  expectSurfaces(surfaces, 5);
  for (const Sphere* s : {c.outer, c.upperCut, c.innerCut}) {
    EXPECT_EQ(s->color, 0xFF8080u);
    EXPECT_EQ(s->colorRamp[128], 0x7F4040u);
  }
  expectBlob(c.blob, 30.0f, 2.0f);
  // A highlight of power 64 on texture 9.
  Shape shiny;
  shiny.setTextureSpecular(sceneTexture(9), 64);
  EXPECT_EQ(c.blob->specularTable, shiny.specularTable);
  EXPECT_NE(c.blob->specularTable, Shape().specularTable);

  EXPECT_EQ(c.rim->left->leaf, c.outer);
  EXPECT_EQ(c.rim->right->leaf, c.upperCut);
  EXPECT_EQ(c.bowl->left, c.rim);
  EXPECT_EQ(c.bowl->right->leaf, c.innerCut);
  EXPECT_EQ(c.rim->op, '-');
  EXPECT_EQ(c.bowl->op, '-');
  expectWhiteLight(c.light, {40.0f, 60.0f, 0.0f});
  expectAttached({c.blob, c.bowl}, c.light);
  expectCamera(*gMainCamera, {-12.0f, 82.0f, -48.0f}, {0.0f, -19.0f, 40.0f});
  c.finish();
}

// The first two frames at the start's own millisecond: the first moves its
// sprites by dt = 0.002, the second by 0, so the second frame's five
// sprites are exactly as they were born.
struct FountainCase {
  const char* name;
  Scene* scene;
  int32_t position;
  int32_t ms;
  Vec3 source;
  float rise;
};

TEST_F(LateWorlds, FountainsEmitFiveParticlesAFrameFromTheirSource) {
  FountainScene fountain;
  CarvedBallScene carved;
  // The emitter's angle at the fountain's start, from the raw song time.
  const double a = 101000.0 * 0.0005589715;
  const FountainCase cases[] = {
      {"fountain", &fountain, 0x1600, 101000,
       {static_cast<float>(-20.0 * std::cos(a)), 50.0f, static_cast<float>(50.0 - 20.0 * std::sin(a))},
       10.0f},
      {"carved ball", &carved, 0x1B00, 121000, {0.0f, 100.0f, 50.0f}, -20.0f},
  };
  for (const FountainCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.scene->start(c.position, c.ms);
    ASSERT_TRUE(c.scene->render(c.position, c.ms));
    for (int i = 0; i < 5; ++i) {
      const Sprite* s = gMainTracer->sprites[i];
      ASSERT_NE(s, nullptr);
      EXPECT_FLOAT_EQ(s->life, 20.0f - 0.002f) << i;
    }
    seedRandom(4711);
    RandomState expected;
    seedRandom(expected, 4711);
    ASSERT_TRUE(c.scene->render(c.position, c.ms));
    for (int i = 5; i < 10; ++i) {
      const Sprite* s = gMainTracer->sprites[i];
      ASSERT_NE(s, nullptr) << i;
      const float r1 = static_cast<float>(nextRandom(expected)) / 32767.0f;
      const float r2 = static_cast<float>(nextRandom(expected)) / 32767.0f;
      const float r3 = static_cast<float>(nextRandom(expected)) / 32767.0f;
      const Vec3 v{(r1 - 0.5f) * 5.0f, (r2 - 0.5f) * 5.0f + c.rise, (r3 - 0.5f) * 5.0f};
      EXPECT_EQ(s->velocity, v) << i;
      EXPECT_NEAR(s->position.x, c.source.x, 2e-3f) << i;
      EXPECT_FLOAT_EQ(s->position.y, c.source.y) << i;
      EXPECT_NEAR(s->position.z, c.source.z, 2e-3f) << i;
      EXPECT_EQ(s->acceleration, Vec3(0.0f, -9.8f, 0.0f)) << i;
      EXPECT_FLOAT_EQ(s->lifeSpan, 20.0f);
      EXPECT_FLOAT_EQ(s->life, 20.0f);
      EXPECT_EQ(s->texture, sceneTexture(16));
      EXPECT_EQ(s->regionWidth, 28);
      EXPECT_EQ(s->regionHeight, 28);
    }
    EXPECT_EQ(gMainTracer->sprites[10], nullptr);
    c.scene->finish();
    EXPECT_EQ(gMainTracer->sprites[0], nullptr) << "finish clears the sprites";
  }
}

// The settings of both shared tracers as the bouncing balls scene leaves
// them, and what each later start changes.
struct Settings {
  int32_t gridStep;
  int32_t maxDepth;
  bool drawMisses;
  bool brighten;
  bool flaresEnabled;
  bool fogEnabled;
  float fogNear, fogFar, fogScale;
  uint32_t backgroundColor;
  int32_t flareElements;
  Vec3 eye;
  Vec3 target;
};

Settings settingsOf(const Tracer& t) {
  return {t.gridStep,   t.maxDepth, t.drawMisses, t.brighten, t.flaresEnabled,
          t.fogEnabled, t.fogNear,  t.fogFar,     t.fogScale, t.backgroundColor,
          t.flare.elementCount, t.camera->eye, t.camera->target};
}

void apply(Tracer& t, const Settings& s) {
  t.gridStep = s.gridStep;
  t.maxDepth = s.maxDepth;
  t.drawMisses = s.drawMisses;
  t.brighten = s.brighten;
  t.flaresEnabled = s.flaresEnabled;
  t.fogEnabled = s.fogEnabled;
  t.fogNear = s.fogNear;
  t.fogFar = s.fogFar;
  t.fogScale = s.fogScale;
  t.backgroundColor = s.backgroundColor;
  t.camera->eye = s.eye;
  t.camera->target = s.target;
}

void expectSettings(const Settings& got, const Settings& want) {
  EXPECT_EQ(got.gridStep, want.gridStep);
  EXPECT_EQ(got.maxDepth, want.maxDepth);
  EXPECT_EQ(got.drawMisses, want.drawMisses);
  EXPECT_EQ(got.brighten, want.brighten);
  EXPECT_EQ(got.flaresEnabled, want.flaresEnabled);
  EXPECT_EQ(got.fogEnabled, want.fogEnabled);
  EXPECT_FLOAT_EQ(got.fogNear, want.fogNear);
  EXPECT_FLOAT_EQ(got.fogFar, want.fogFar);
  EXPECT_FLOAT_EQ(got.fogScale, want.fogScale);
  EXPECT_EQ(got.backgroundColor, want.backgroundColor);
  EXPECT_EQ(got.flareElements, want.flareElements);
  EXPECT_EQ(got.eye, want.eye);
  EXPECT_EQ(got.target, want.target);
}

TEST_F(LateWorlds, EachStartSetsOnlyItsOwnTracerSettings) {
  const int32_t flares = gMainTracer->flare.elementCount;
  const Settings overlay = settingsOf(*gOverlayTracer);
  // The bouncing balls leave a black fog background and no flares; the
  // opening camera is what the greetings, fountain and carved ball place.
  const Settings left{8, 2, true, true, false, true, 0.0f, 500.0f, 0.002f, 0, flares,
                      {1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}};
  const Settings grey{8, 2, true, true, false, true, 0.0f, 500.0f, 0.002f, 0x404040, flares,
                      kOpeningEye, kOpeningTarget};
  Settings credits = grey;
  credits.flaresEnabled = true;
  credits.eye = {-12.0f, 82.0f, -48.0f};
  credits.target = {0.0f, -19.0f, 40.0f};

  GreetingsScene greetings;
  FountainScene fountain;
  CarvedBallScene carved;
  CreditsScene creditsScene;
  struct Case {
    const char* name;
    Scene* scene;
    Settings before;
    Settings after;
  } cases[] = {
      {"greetings", &greetings, left, grey},
      {"fountain", &fountain, left, grey},
      {"carved ball", &carved, left, grey},
      // The carved ball leaves misses drawn; the credits keep that.
      {"credits", &creditsScene, left, credits},
  };
  Settings noMisses = left;
  noMisses.drawMisses = false;
  Settings creditsNoMisses = credits;
  creditsNoMisses.drawMisses = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    apply(*gMainTracer, c.before);
    c.scene->start(0x1400, 90000);
    expectSettings(settingsOf(*gMainTracer), c.after);
    expectSettings(settingsOf(*gOverlayTracer), overlay);
    c.scene->finish();
    expectSettings(settingsOf(*gMainTracer), c.after);
  }
  apply(*gMainTracer, noMisses);
  creditsScene.start(0x1D00, 132000);
  expectSettings(settingsOf(*gMainTracer), creditsNoMisses);
  creditsScene.finish();
  apply(*gMainTracer, grey);
  gMainTracer->flaresEnabled = true;
}

}  // namespace

// The 2D layer of a scene over a grey frame that the tracer leaves alone
// (an empty window): the credits' four quarter-dark bars where the song
// time puts them, their heading in white and credit lines in black, and
// the greetings in white on their two rows.
class OverGrey : public SharedTracersTest {
 protected:
  void SetUp() override {
    savedBottom = gMainTracer->windowBottom;
    savedBrighten = gMainTracer->brighten;
    gMainTracer->windowBottom = gMainTracer->windowTop;
    gMainTracer->brighten = false;
  }
  void TearDown() override {
    gMainTracer->windowBottom = savedBottom;
    gMainTracer->brighten = savedBrighten;
    SharedTracersTest::TearDown();
  }
  // Renders the scene at local time t over grey 0x808080.
  static void renderAt(Scene& scene, int32_t position, float t) {
    std::fill(gFrame, gFrame + kBaseFrameWidth * kBaseFrameHeight, 0x808080u);
    scene.start(position, kStartMs);
    ASSERT_TRUE(scene.render(position + 1, kStartMs + static_cast<int32_t>(t * 1000.0f)));
    scene.finish();
  }
  void renderAt(float t) { renderAt(credits, 0x1D00, t); }
  static uint32_t grey(int x, int y) { return gFrame[y * kBaseFrameWidth + x] & 0xFF; }
  // Darkest and brightest blue byte over a box.
  static void range(int x0, int y0, int x1, int y1, uint32_t* low, uint32_t* high) {
    *low = 255;
    *high = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        *low = std::min(*low, grey(x, y));
        *high = std::max(*high, grey(x, y));
      }
    }
  }
  static constexpr int32_t kStartMs = 132000;
  CreditsScene credits;
  int32_t savedBottom = 0;
  bool savedBrighten = false;
};
using CreditsOverGrey = OverGrey;
using GreetingsOverGrey = OverGrey;

TEST_F(CreditsOverGrey, BarsSwayWithTheSongTimeAndDarkenByAQuarterEach) {
  for (float t : {0.5f, 3.7f, 9.25f}) {
    SCOPED_TRACE(t);
    renderAt(t);
    const float o = static_cast<float>(kStartMs + static_cast<int32_t>(t * 1000.0f)) * 0.0005f;
    int x0[4], x1[4];
    for (int w = 0; w < 4; ++w) {
      const float c = std::cos(o + static_cast<float>(w) * 0.78539815f);
      const float s = std::sin(o + static_cast<float>(w) * 0.78539815f);
      x0[w] = static_cast<int>(30.0f * c + 250.0f);
      x1[w] = static_cast<int>((1.0f - s) * 20.0f + 30.0f * c + 255.0f);
    }
    // Row 120: clear of the texts. Columns next to a bar's edge or to the
    // diagonal its two triangles share are skipped.
    constexpr int kRow = 120;
    int checked = 0;
    for (int x = 0; x < 312; ++x) {
      int covering = 0;
      bool nearEdge = false;
      for (int w = 0; w < 4; ++w) {
        const int diagonal = x0[w] + (x1[w] - x0[w]) * kRow / 240;
        nearEdge |= std::abs(x - x0[w]) <= 1 || std::abs(x - x1[w]) <= 1 ||
                    std::abs(x - diagonal) <= 1;
        covering += x >= x0[w] && x < x1[w];
      }
      if (nearEdge) continue;
      const double expected = 128.0 * std::pow(0.75, covering);
      EXPECT_NEAR(static_cast<double>(grey(x, kRow)), expected, 1.0 + covering) << x;
      ++checked;
    }
    EXPECT_GT(checked, 250);
  }
}

TEST_F(CreditsOverGrey, HeadingInWhiteThenLinesInBlackOnTheirRows) {
  uint32_t low, high;
  // t = 2.5: "kisses to" at (40, 80), size 12.5, half faded; line 0 on the
  // upper row (size 12.5) and line 1 on the lower row (size 7.5).
  renderAt(2.5f);
  range(40, 55, 200, 82, &low, &high);
  EXPECT_GT(high, 0xB0u);
  EXPECT_GE(low, 0x7Cu) << "the heading is white (blending rounds down)";
  range(0, 150, 220, 167, &low, &high);
  EXPECT_LT(low, 0x60u);
  EXPECT_LE(high, 0x80u) << "credit lines are black";
  range(0, 183, 220, 197, &low, &high);
  EXPECT_LT(low, 0x40u);
  EXPECT_LE(high, 0x80u);
  // t = 0.5: the heading only, no line yet.
  renderAt(0.5f);
  range(0, 140, 220, 207, &low, &high);
  EXPECT_EQ(low, 0x80u);
  EXPECT_EQ(high, 0x80u);
  // t = 5.5: the heading is gone; lines 2, 3 and 4 show.
  renderAt(5.5f);
  range(0, 40, 220, 100, &low, &high);
  EXPECT_EQ(low, 0x80u);
  EXPECT_EQ(high, 0x80u);
  range(0, 140, 220, 207, &low, &high);
  EXPECT_LT(low, 0x60u);
  EXPECT_LE(high, 0x80u);
}

TEST_F(GreetingsOverGrey, LinesInWhiteOnTheUpperRowThenBothRows) {
  GreetingsScene greetings;
  // Above the row's baseline, where the glyphs of sizes 5 to 10 lie.
  struct Case {
    float t;
    bool upper;
    bool lower;
  } cases[] = {{0.25f, true, false}, {0.75f, true, true}, {1.25f, true, true},
               {12.25f, false, true}, {12.6f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    renderAt(greetings, 0x1400, c.t);
    uint32_t low, high;
    range(0, 42, 312, 62, &low, &high);
    EXPECT_GE(low, 0x7Cu) << "greetings are white";
    EXPECT_EQ(high > 0xA0u, c.upper);
    range(0, 162, 312, 182, &low, &high);
    EXPECT_GE(low, 0x7Cu);
    EXPECT_EQ(high > 0xA0u, c.lower);
  }
}

using CarvedBallOverGrey = OverGrey;

// The overlay draws the flyer after the letterbox and before the edge
// strip: over the lower bar, never over the strip, and its misses leave
// the picture as it was. The flyer is painted plain white so that it shows
// without generated textures.
TEST_F(CarvedBallOverGrey, FlyerCoversTheLowerBarButNotTheEdgeStrip) {
  placeCamera(*gOverlayCamera, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f}, 0.0f);
  CarvedBallScene carved;
  std::fill(gFrame, gFrame + kBaseFrameWidth * kBaseFrameHeight, 0x808080u);
  carved.start(0x1B00, kStartMs);
  carved.flyer->setColor(0xFFFFFF);
  ASSERT_TRUE(carved.render(0x1B01, kStartMs + 1000));
  carved.finish();
  uint32_t low, high;
  range(250, kLetterboxBottomRow, 312, kBaseFrameHeight, &low, &high);
  EXPECT_GT(high, 0x20u) << "the resting flyer shows over the lower bar";
  range(0, kLetterboxBottomRow, 200, kBaseFrameHeight, &low, &high);
  EXPECT_EQ(high, 0u);
  range(0, 0, kBaseFrameWidth, kLetterboxTopRows, &low, &high);
  EXPECT_EQ(high, 0u);
  range(312, 0, kBaseFrameWidth, kBaseFrameHeight, &low, &high);
  EXPECT_EQ(high, 0u) << "the strip is drawn over the flyer";
  range(0, kPictureTopRow, 200, kLetterboxBottomRow, &low, &high);
  EXPECT_EQ(low, 0x80u) << "the overlay's misses keep the picture";
  EXPECT_EQ(high, 0x80u);
}
