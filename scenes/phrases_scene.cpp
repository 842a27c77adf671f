/*
 * Traces a ball hollowed by two circling cutters, with a moving lamp, and redraws it until the
 * song reaches kPhrasesEnd. start allocates the objects and registers them with gMainTracer,
 * render moves them and lays the 2D passes over the traced picture, and finish unregisters them.
 * Camera and phrases run on local seconds, while cutters, lamp and bands run on play time in
 * milliseconds.
 */
#include "scenes/phrases_scene.h"

#include <cmath>

#include "scenes/scene_props.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

// Scene time in seconds.
constexpr VectorKey kEyeKeys[10] = {
    {38.466f, 55.644f, -78.222f, -0.1f},   {32.671f, 107.781f, -58.903f, 3.25f},
    {18.99f, 157.514f, -13.298f, 6.5f},    {13.481f, 103.826f, 5.064f, 9.0f},
    {3.602f, 53.958f, 39.802f, 12.0f},     {-18.798f, 22.881f, 126.735f, 14.5f},
    {21.858f, 31.353f, 195.617f, 16.5f},   {133.19f, 37.16f, 146.232f, 19.0f},
    {102.482f, 42.382f, 102.424f, 23.0f},  {112.482f, 42.382f, 152.424f, 27.5f},
};
constexpr VectorKey kTargetKeys[10] = {
    {8.466f, 35.644f, 21.778f, -0.1f},     {7.833f, 45.908f, 23.891f, 3.25f},
    {1.184f, 71.14f, 46.053f, 6.5f},       {-3.998f, 36.648f, 63.327f, 9.0f},
    {-19.797f, 23.897f, 130.612f, 12.0f},  {-45.296f, 18.069f, 229.569f, 14.5f},
    {127.594f, 33.496f, 184.875f, 16.5f},  {81.291f, 49.02f, 54.222f, 19.0f},
    {9.594f, 44.526f, 50.778f, 23.0f},     {9.594f, 44.526f, 50.778f, 27.5f},
};
constexpr ScalarKey kRollKeys[10] = {
    {0.0f, -0.1f},    {0.0f, 3.25f},    {0.0f, 6.5f},     {0.0f, 9.0f},   {0.0f, 12.0f},
    {-0.118f, 15.0f}, {-0.579f, 18.0f}, {-0.304f, 21.0f}, {0.059f, 24.0f}, {0.0f, 27.5f},
};

constexpr Vec3 kPillarPlaces[kPillarCount] = {
    {-50.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {-50.0f, 0.0f, 100.0f}, {50.0f, 0.0f, 100.0f}};

// 65536 / 3, so alpha runs out over the 3 seconds each phrase is open: one second in it is 0xFFFF
// - 21845 = 43690.
constexpr float kThirdRate = 21845.333f;

Sphere* makeCutter(Vec3 place) {
  Sphere* s = new Sphere;
  s->position = place;
  s->radius = 35.0f;
  s->setColor(0x202040);
  s->setTextureSpecular(sceneTexture(5), 64);
  return s;
}

}  // namespace

const TextWindow kPhrases[kPhraseCount] = {
    {"light fading off", 13.0f, 16.0f, 0.0f, 60.0f, 5.0f, 5.0f, kThirdRate, true},
    {"extended words", 14.5f, 17.5f, 0.0f, 180.0f, 5.0f, 5.0f, kThirdRate, true},
    {"so much to do", 16.0f, 19.0f, 0.0f, 120.0f, 5.0f, 5.0f, kThirdRate, true},
    {"too little time to do it", 17.5f, 20.5f, 0.0f, 160.0f, 5.0f, 5.0f, kThirdRate, true},
};

// A circle of radius 50 round (0, 50, 50), one turn in about 17.5 seconds; m = 0 gives (-50, 50,
// 50).
Vec3 phrasesFountainSource(float m) {
  const float b = m * 0.00035855145f;
  return {-50.0f * std::cos(b), 50.0f, 50.0f - 50.0f * std::sin(b)};
}

CutterPlaces phrasesCutters(float m) {
  const float a = m * 0.0006333122f - 0.5235988f;
  const float c = 30.0f * std::cos(a);
  const float s = 30.0f * std::sin(a);
  return {{c, 30.0f, s + 50.0f}, {-c, 30.0f, 50.0f - s}};
}

PhrasesScene::PhrasesScene() {
  eyeTrack.setKeys(kEyeKeys);
  targetTrack.setKeys(kTargetKeys);
  rollTrack.setKeys(kRollKeys);
}

PhrasesScene::~PhrasesScene() { deleteObjects(); }

// The pillars belong to gPillars, not to this scene. An old one must leave the tracer before it is
// deleted, or the tracer would keep a dangling pointer.
void PhrasesScene::createPillars() {
  for (int i = 0; i < kPillarCount; ++i) {
    if (gPillars[i]) {
      gMainTracer->removeShape(gPillars[i]);
      delete gPillars[i];
    }
    CylinderY* p = new CylinderY;
    p->position = kPillarPlaces[i];
    p->direction = {0.0f, -1.0f, 0.0f};
    p->radius = 10.0f;
    p->setColor(0x404040);
    p->setTexture(sceneTexture(6));
    gPillars[i] = p;
  }
}

void PhrasesScene::start(int32_t, int32_t milliseconds) {
  deleteObjects();
  floor = makeShinyFloor();

  sky = new Sphere;
  sky->position = {0.0f, 0.0f, 100.0f};
  sky->direction = {0.0f, 0.0f, 0.0f};
  // Large enough to hold the camera path: the eye key at 6.5 seconds lies about 195 from this
  // centre.
  sky->radius = 200.0f;
  sky->setColor(0x404080);
  sky->setTexture(sceneTexture(6));
  sky->setTextureScale(3.0f, 3.0f);
  sky->castsShadow = false;

  core = new Sphere;
  core->position = {0.0f, 30.0f, 50.0f};
  core->radius = 30.0f;
  core->setColor(0x404080);
  core->setTextureSpecular(sceneTexture(5), 64);
  cutterA = makeCutter({0.0f, 30.0f, 80.0f});
  cutterB = makeCutter({0.0f, 30.0f, 20.0f});
  coreMinusA = new CsgNode(core, '-', cutterA);
  lens = new CsgNode(coreMinusA, '-', cutterB);
  // Cutting only takes material away, so the uncut ball's own sphere still bounds the result
  // wherever render moves the cutters.
  lens->setBoundingSphere({0.0f, 30.0f, 50.0f}, 30.0f);

  createPillars();

  lamp = new Light;
  lamp->setColor(0xFFFFFF);

  gMainTracer->addShape(floor);
  gMainTracer->addShape(sky);
  // Only the finished node is registered; the three balls are just its operands.
  gMainTracer->addShape(lens);
  for (CylinderY* p : gPillars) gMainTracer->addShape(p);
  gMainTracer->addLight(lamp);
  gMainTracer->setHighlightThreshold(32);

  // A single flare element; the cube scene restores the five.
  gMainTracer->flare.elementCount = 1;
  gMainTracer->flare.elementTextures[0] = sceneTexture(11);
  gMainTracer->flare.elementOffsets[0] = 0.0f;
  gMainTracer->flare.setElementSize(0, 190, 190);

  placeCamera(*gOverlayCamera, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f}, 0.0f);
  eye = {30.0f, 50.0f, -50.0f};
  target = {0.0f, 30.0f, 50.0f};
  roll = 0.0f;
  placeCamera(*gMainCamera, eye, target, roll);

  startSceneClock(*this, milliseconds, startTime);
}

bool PhrasesScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kPhrasesEnd)) return false;
  const float tau = sceneLocalTime(milliseconds, startTime);
  const float m = static_cast<float>(milliseconds);

  roll = rollTrack.evaluate(tau);
  followTracks(eyeTrack, targetTrack, tau, roll, eye, target, *gMainCamera);

  const CutterPlaces cutters = phrasesCutters(m);
  cutterA->position = cutters.a;
  cutterB->position = cutters.b;

  const Vec3 source = phrasesFountainSource(m);
  addFountainSprites(*gMainTracer, source);
  lamp->position = source;

  // gSceneClock still holds the previous frame's tau here, so sprites run at double speed: a 0.02
  // second frame moves them by 0.04.
  gMainTracer->updateSprites(2.0f * (tau - gSceneClock));
  gMainTracer->render(gFrame);

  // Bands go under the phrases; the letterbox comes after both and covers whatever reaches into
  // the bars.
  darkenSwayingBands(m);

  drawTextWindows(kPhrases, kPhraseCount, tau);
  blackenLetterbox();
  gSceneClock = tau;
  darkenEdgeStrip();
  return true;
}

void PhrasesScene::finish() {
  // The pillars stay for the cube scene.
  gMainTracer->removeShape(floor);
  gMainTracer->removeShape(sky);
  gMainTracer->removeShape(lens);
  gMainTracer->removeLight(lamp);
  gMainTracer->clearSprites();
}

// Nodes go before the balls they refer to. Clearing the pointers lets start and the destructor
// both call this, since deleting null does nothing; finish must have unregistered the objects
// first.
void PhrasesScene::deleteObjects() {
  delete lens;
  delete coreMinusA;
  delete floor;
  delete sky;
  delete core;
  delete cutterA;
  delete cutterB;
  delete lamp;
  lens = coreMinusA = nullptr;
  floor = nullptr;
  sky = core = cutterA = cutterB = nullptr;
  lamp = nullptr;
}
