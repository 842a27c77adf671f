/*
 * Traces a ball with three pulsing spheres cut out of it, standing with a fountain of sprites on a
 * wobbling floor under a dome, while a second tracer draws a flying sphere over the finished
 * picture. Camera, floor, cutters and flyer are computed from the scene time alone, so they do not
 * depend on the frame rate; the sprites advance by the time since the previous frame. Finishing
 * unlists the objects from both tracers, and they are freed only at the next start or on
 * destruction.
 */
#include "scenes/carved_ball_scene.h"

#include <cmath>

#include "scenes/scene_kit.h"
#include "scenes/scene_props.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "tracer/csg_node.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

// The cutters sit and pulse evenly spaced round the ball.
constexpr float kPhases[kCutterCount] = {0.0f, kThirdTurn, kTwoThirdsTurn};

constexpr Vec3 kBallCentre{0.0f, 0.0f, 50.0f};
constexpr Vec3 kFlyerRest{80.0f, -60.0f, 100.0f};
constexpr Vec3 kSpriteSource{0.0f, 100.0f, 50.0f};
constexpr float kSpriteFall = -20.0f;

Sphere* makeSphere(Vec3 place, float radius, int texture) {
  Sphere* s = new Sphere;
  s->setPosition(place);
  s->setDirection({0.0f, 0.0f, 0.0f});
  s->radius = radius;
  s->setTexture(sceneTexture(texture));
  return s;
}

}  // namespace

// Circles the y axis at radius 75 while sinking. From (75, 75, 0) at t = 0 it makes a quarter turn
// and drops 25 in 13 seconds, reaching about (0, 50, -75).
Vec3 carvedBallEye(float t) {
  constexpr float kTurnRate = 0.12083048461538462f;
  return {75.0f * std::cos(kTurnRate * t), 75.0f - 1.9230769f * t,
          75.0f * std::sin(-kTurnRate * t)};
}

// Swings between 30 and 50 with a period of about 9.1 seconds, each cutter a third of a turn apart
// from the others.
float cutterRadius(int k, float t) { return 10.0f * std::sin(0.69f * t + kPhases[k]) + 40.0f; }

// At launch the formula gives exactly kFlyerRest, so the flyer leaves without a jump; one second
// later it is at (30, -20, 60).
Vec3 flyerPlace(float t) {
  if (t < kFlyerLaunch) return kFlyerRest;
  const float h = t - kFlyerLaunch;
  return {80.0f - 50.0f * h, 40.0f * h - 60.0f, 100.0f - 40.0f * h};
}

CarvedBallScene::~CarvedBallScene() { deleteObjects(); }

void CarvedBallScene::start(int32_t, int32_t milliseconds) {
  deleteObjects();
  floor = makeTexturedFloor(0.0f, 5);
  ball = makeSphere(kBallCentre, 50.0f, 4);
  for (int k = 0; k < kCutterCount; ++k) {
    // Cutter 0 lands at (0, 50, 90). Each centre is about 64 from the ball's centre, so even at
    // radius 30 a cutter bites into the ball of radius 50, and at 50 it stops short of the centre.
    const Vec3 place{40.0f * std::sin(kPhases[k]), 50.0f, 40.0f * std::cos(kPhases[k]) + 50.0f};
    cutters[k] = makeSphere(place, 40.0f, 4);
  }
  // ((ball - cutter 0) - cutter 1) - cutter 2; the differences invert the cutters.
  carving[0] = new CsgNode(ball, '-', cutters[0]);
  carving[1] = new CsgNode(carving[0], '-', cutters[1]);
  carving[2] = new CsgNode(carving[1], '-', cutters[2]);
  // Subtraction only removes material, so the ball's own sphere bounds the result however the
  // cutters pulse.
  carving[2]->setBoundingSphere(kBallCentre, 50.0f);

  dome = makeDome();
  light = makeWhiteLight({-99.0f, 69.0f, -25.0f});

  flyer = new Sphere;
  flyer->setPosition(kFlyerRest);
  flyer->radius = 30.0f;
  flyer->setColor(0x404080);
  flyer->setTexture(sceneTexture(2));
  flyer->bumped = true;
  flyer->bumpMap = sceneHeightMap(2);
  flyerLight = makeWhiteLight({0.0f, 60.0f, 0.0f});

  gMainTracer->addShape(floor);
  // Only the outermost node is listed; the ball, the cutters and the inner nodes are reached
  // through it.
  gMainTracer->addShape(carving[2]);
  gMainTracer->addShape(dome);
  gMainTracer->addLight(light);
  gOverlayTracer->addShape(flyer);
  gOverlayTracer->addLight(flyerLight);
  gMainTracer->drawMisses = true;
  setGreyFog(*gMainTracer);

  setOpeningCamera(eye, target, roll);

  startSceneClock(*this, milliseconds, startTime);
}

bool CarvedBallScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kCarvedBallEnd)) return false;
  const float t = sceneLocalTime(milliseconds, startTime);

  target = {0.0f, 25.0f, 50.0f};
  roll = 0.0f;
  eye = carvedBallEye(t);
  placeCamera(*gMainCamera, eye, target, roll);

  floor->setDirection(floorWobble(t));
  for (int k = 0; k < kCutterCount; ++k) cutters[k]->radius = cutterRadius(k, t);
  addFountainSprites(*gMainTracer, kSpriteSource, kSpriteFall);

  flyer->setDirection({0.0f, t, 0.0f});
  if (t >= kFlyerLaunch) flyer->setPosition(flyerPlace(t));

  // Must run before gSceneClock is set to t below, or the step would be zero. With the clock at
  // 4.00 and t at 4.04 the sprites advance by 0.08.
  gMainTracer->updateSprites((t - gSceneClock) * 2.0f);
  gMainTracer->render(gFrame);
  blackenLetterbox();
  // The overlay's misses leave the picture as it is: the flyer crosses
  // the picture and the bars.
  gOverlayTracer->render(gFrame);

  gSceneClock = t;
  darkenEdgeStrip();
  return true;
}

void CarvedBallScene::finish() {
  gMainTracer->removeShape(floor);
  gMainTracer->removeShape(carving[2]);
  gMainTracer->removeShape(dome);
  gMainTracer->clearSprites();
  gMainTracer->removeLight(light);
  gOverlayTracer->removeShape(flyer);
  gOverlayTracer->removeLight(flyerLight);
}

void CarvedBallScene::deleteObjects() {
  // Each node borrows the one before it.
  for (int k = kCutterCount - 1; k >= 0; --k) {
    delete carving[k];
    carving[k] = nullptr;
  }
  // The reference makes the null reach the array itself, so a second call deletes nothing twice.
  for (Sphere*& s : cutters) {
    delete s;
    s = nullptr;
  }
  delete floor;
  delete dome;
  delete ball;
  delete light;
  delete flyer;
  delete flyerLight;
  floor = nullptr;
  dome = ball = flyer = nullptr;
  light = flyerLight = nullptr;
}
