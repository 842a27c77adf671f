/*
 * Draws a keyed camera flight over a tilted floor, a ball and a stub lit by two moving spot
 * lights. start builds the objects and lends them to gMainTracer; each render moves the camera and
 * the light targets, adds the sprite ring, traces into gFrame and lays text, bars and fade over
 * it. finish only takes the objects back from the tracer; the scene owns them and frees them at
 * the next start or on destruction. The camera runs on play time, while texts and fades run on
 * local time.
 */
#include "scenes/title_scene.h"

#include <cmath>

#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "texgen/random.h"
#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

// Play time in seconds; repeated keys make the camera cut.
constexpr VectorKey kEyeKeys[12] = {
    {375.01f, 137.721f, -840.703f, -0.1f}, {61.012f, 57.885f, -98.322f, 12.6f},
    {61.012f, 57.885f, -98.322f, 12.6f},   {-25.862f, 30.297f, 36.165f, 12.6f},
    {-25.862f, 30.297f, 36.165f, 12.6f},   {-11.202f, 47.576f, -2.042f, 15.7f},
    {11.053f, 66.162f, -80.488f, 18.8f},   {11.053f, 66.162f, -80.488f, 18.8f},
    {27.785f, 13.438f, 48.992f, 18.8f},    {27.785f, 13.438f, 48.992f, 18.8f},
    {44.494f, 64.711f, 31.975f, 22.8f},    {59.202f, -4.941f, 104.03f, 26.8f},
};
constexpr VectorKey kTargetKeys[12] = {
    {342.751f, 129.519f, -764.433f, -0.1f}, {28.753f, 49.683f, -22.052f, 12.6f},
    {28.753f, 49.683f, -22.052f, 12.6f},    {-24.987f, -11.821f, 107.931f, 12.6f},
    {-24.987f, -11.821f, 107.931f, 12.6f},  {1.916f, 18.22f, 74.712f, 15.7f},
    {40.111f, 48.284f, -4.587f, 18.8f},     {40.111f, 48.284f, -4.587f, 18.8f},
    {-43.953f, 55.478f, 45.639f, 18.8f},    {-43.953f, 55.478f, 45.639f, 18.8f},
    {-36.819f, 53.264f, 18.475f, 22.8f},    {9.872f, 31.335f, 57.677f, 26.8f},
};
constexpr ScalarKey kRollKeys[4] = {
    {-0.524f, -0.1f}, {-0.524f, 18.8f}, {0.0f, 22.8f}, {0.524f, 26.8f}};

constexpr float kThirdRate = 21845.333f;  // 65536 / 3: fades over three seconds
constexpr float kHalfRate = 32768.0f;     // over two seconds

// A fade window of the picture: level = trunc((tau - centre) * slope),
// taken as its absolute value where the picture dips to black and back.
struct FadeWindow {
  float open;
  float close;
  float centre;
  float slope;
  bool dip;
};
constexpr float kBelowAll = -1e9f;
constexpr float kAboveAll = 1e9f;
constexpr FadeWindow kFades[] = {
    {kBelowAll, 3.0f, 0.0f, 85.0f, false},  // fade in from black
    {4.6f, 8.6f, 6.6f, 127.5f, true},
    {10.6f, 14.6f, 12.6f, 127.5f, true},
    {16.6f, 20.6f, 18.6f, 127.5f, true},
    {22.6f, kAboveAll, 26.6f, 63.75f, true},  // black at 26.6, about when the scene ends
};

const Vec3 kObjectCentre{0.0f, 50.0f, 50.0f};

}  // namespace

// In each entry the rate times the length of its time window is 65536: three seconds with
// kThirdRate, two with kHalfRate. Change both together.
const TextWindow kTitleTexts[kTitleTextCount] = {
    {"lumvora", 9.6f, 12.6f, 0.0f, 110.0f, 10.0f, 5.0f, kThirdRate, true},
    {"quorvel", 15.6f, 18.6f, 0.0f, 110.0f, 10.0f, 5.0f, kThirdRate, true},
    {"jox", 20.6f, 22.6f, 40.0f, 60.0f, 5.0f, 5.0f, kHalfRate, false},
    {"mivu", 21.6f, 23.6f, 40.0f, 120.0f, 5.0f, 5.0f, kHalfRate, false},
    {"talzo", 22.6f, 24.6f, 40.0f, 180.0f, 5.0f, 5.0f, kHalfRate, false},
};

float titleLocalTime(int32_t milliseconds, float startTime) {
  const float t = static_cast<float>(milliseconds) * 0.001f;
  // The lower bound applies to the play time, before startTime is taken off, so the result can
  // still be zero or negative.
  return (t > 0.001f ? t : 0.001f) - startTime;
}

bool titleFadeLevel(float tau, int* level) {
  for (const FadeWindow& f : kFades) {
    if (!insideWindow(tau, f.open, f.close)) continue;
    // In the second window, tau = 5.6 gives -1 * 127.5, cut to -127 and turned to 127 by the dip;
    // at 6.6 the level is 0.
    const int v = static_cast<int>((tau - f.centre) * f.slope);
    *level = clampLevel(f.dip && v < 0 ? -v : v);
    return true;
  }
  // *level is left unset here, so callers must test the result before reading it.
  return false;
}

TitleSpotTargets titleSpotTargets(float m) {
  // a stays within -25..25 and b within -1..1, so the first target keeps to x -50..0 and the
  // second to x 0..50, both with z 25..75. At m = 0 they are at x -25 and 25, z 50.
  const float a = 25.0f * std::sin(m * 0.00051679584f) * std::sin(m * 0.00042426813f);
  const float b = std::sin(m * 0.00045934774f) * std::sin(m * 0.00034352456f);
  return {{a - 25.0f, kTitleSpotTargetHeight, 25.0f * b + 50.0f},
          {(b + 1.0f) * 25.0f, kTitleSpotTargetHeight, a + 50.0f}};
}

void addTitleRing(Tracer& tracer, float m) {
  for (int i = 0; i < kTitleRingSprites; ++i) {
    // The step of 2 * 0.02454 radian times 128 sprites makes one full turn, so kTitleRingSprites
    // and this constant must change together.
    const float theta = static_cast<float>(i) * 2.0f * 0.0245436921875f + m * 0.0001f;
    const float jx = (randomUnit() - 0.5f) * 10.0f;
    const float jz = (randomUnit() - 0.5f) * 10.0f;
    // The + 1 inside the bracket moves the ring's centre to z = 50; the jitter shifts a sprite by
    // at most 5 in x and z.
    const Vec3 p{jx + 50.0f * std::cos(theta), 20.0f, jz + 50.0f * (std::sin(theta) + 1.0f)};
    tracer.addSprite(20.0f, p, {}, {}, sceneTexture(16), 28, 28);
  }
}

TitleScene::TitleScene() {
  eyeTrack.setKeys(kEyeKeys);
  targetTrack.setKeys(kTargetKeys);
  rollTrack.setKeys(kRollKeys);
}

TitleScene::~TitleScene() { deleteObjects(); }

void TitleScene::start(int32_t, int32_t milliseconds) {
  // The tracer refers to these objects until finish removes them, so finish must run before a
  // second start or the destructor.
  deleteObjects();
  floor = new Plane;
  floor->position = {0.0f, 0.0f, 0.0f};
  // A unit normal leaning 30 degrees from the vertical towards +x.
  floor->setDirection({0.5f, 0.8660254f, 0.0f});
  floor->setColor(0x80C0FF);
  floor->setTexture(sceneTexture(4));
  floor->setTextureAxisU({1.0f, 0.0f, 0.0f});
  floor->setTextureAxisV({1.0f, 0.0f, 1.0f});
  floor->castsShadow = false;

  ball = new Sphere;
  ball->position = kObjectCentre;
  ball->radius = 15.0f;
  ball->setColor(0x404080);

  rod = new CylinderY;
  rod->position = kObjectCentre;
  rod->radius = 5.0f;
  rod->setColor(0x404080);
  rod->setTextureSpecular(sceneTexture(2), 64);

  cap = new Sphere;
  cap->position = {0.0f, 27.5f, 50.0f};
  cap->radius = 10.0f;
  cap->setColor(0x202040);
  cap->setTextureSpecular(sceneTexture(2), 64);

  // The node works on rod and cap but does not own them, and neither is added to the tracer by
  // itself. The intersection cannot reach outside the cap, so the cap's own centre and radius
  // serve as the bounding sphere.
  stub = new CsgNode(rod, '*', cap);
  stub->setBoundingSphere({0.0f, 27.5f, 50.0f}, 10.0f);

  light1 = new Light;
  light2 = new Light;
  for (Light* l : {light1, light2}) {
    l->setColor(0xFFFFFF);
    // 20 and 45 degrees, in radians.
    l->setSpotCone(0.34906584f, 0.7853981f);
  }
  light1->position = {-25.0f, 75.0f, 25.0f};
  light2->position = {25.0f, 75.0f, 25.0f};

  gMainTracer->addShape(floor);
  gMainTracer->addShape(ball);
  gMainTracer->addShape(stub);
  gMainTracer->addLight(light1);
  gMainTracer->addLight(light2);
  gMainTracer->setHighlightThreshold(1);

  eye = {30.0f, 50.0f, -25.0f};
  target = {0.0f, 30.0f, 50.0f};
  roll = -0.5235988f;
  placeCamera(*gMainCamera, eye, target, roll);

  startSceneClock(*this, milliseconds, startTime);
}

bool TitleScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kTitleEnd)) return false;
  const float t = static_cast<float>(milliseconds) * 0.001f;
  const float tau = titleLocalTime(milliseconds, startTime);
  const float m = static_cast<float>(milliseconds);

  // The camera path is keyed in play time, not in local time.
  roll = rollTrack.evaluate(t);
  followTracks(eyeTrack, targetTrack, t, roll, eye, target, *gMainCamera);

  const TitleSpotTargets spots = titleSpotTargets(m);
  light1->target = spots.light1;
  light2->target = spots.light2;

  // The same seed every frame: the ring's jitter repeats.
  seedRandom(kTitleSeed);
  if (positionReached(position, kTitleRingFrom)) addTitleRing(*gMainTracer, m);

  gMainTracer->render(gFrame);
  // Sprites are added anew each frame; without this the rings would pile up.
  gMainTracer->clearSprites();

  drawTextWindows(kTitleTexts, kTitleTextCount, tau);
  // After the texts, so that the bars cover whatever reaches into them, and before the fade.
  blackenLetterbox();
  int level;
  if (titleFadeLevel(tau, &level)) fadePicture(level);
  gSceneClock = tau;
  darkenEdgeStrip();
  return true;
}

void TitleScene::finish() {
  gMainTracer->removeShape(floor);
  gMainTracer->removeShape(ball);
  gMainTracer->removeShape(stub);
  gMainTracer->removeLight(light1);
  gMainTracer->removeLight(light2);
  gMainTracer->clearSprites();
}

void TitleScene::deleteObjects() {
  // The node goes before its two operands. Nulling the pointers afterwards lets start and the
  // destructor both call this at any time, even before the first start.
  delete stub;
  delete floor;
  delete ball;
  delete rod;
  delete cap;
  delete light1;
  delete light2;
  stub = nullptr;
  floor = nullptr;
  ball = cap = nullptr;
  rod = nullptr;
  light1 = light2 = nullptr;
}
