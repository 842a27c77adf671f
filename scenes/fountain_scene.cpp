/*
 * Traces a flat-topped ball on a moving floor while sprites pour from an emitter circling above
 * it. start builds the shapes and lists them with the main tracer; render moves the camera, floor
 * and emitter, advances the sprites and then traces. finish unlists everything, but the objects
 * live on until the next start or the destructor.
 */
#include "scenes/fountain_scene.h"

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

// Scene time in seconds.
constexpr VectorKey kEyeKeys[5] = {
    {3.582f, 51.077f, 44.924f, 0.0f},    {12.373f, 82.169f, 31.471f, 5.0f},
    {38.128f, 119.661f, -15.648f, 10.0f}, {51.227f, 95.595f, -39.611f, 15.0f},
    {65.465f, 49.294f, -65.66f, 20.0f},
};
constexpr VectorKey kTargetKeys[5] = {
    {-25.762f, -52.712f, 89.833f, 0.0f}, {-23.145f, -8.198f, 96.45f, 5.0f},
    {-9.045f, 56.6f, 70.654f, 10.0f},    {4.053f, 32.534f, 46.691f, 15.0f},
    {40.601f, -32.837f, 13.626f, 20.0f},
};

// Shared by the ball and the bounding sphere of the cut ball, which have to stay together.
constexpr Vec3 kBallCentre{0.0f, 0.0f, 50.0f};

}  // namespace

// A circle of radius 20 about the ball's axis, 25 above its flat top; m = 0 gives (-20, 50, 50).
Vec3 fountainEmitter(float m) {
  const float a = m * 0.0005589715f;
  return {-20.0f * std::cos(a), 50.0f, 50.0f - 20.0f * std::sin(a)};
}

FountainScene::FountainScene() {
  eyeTrack.setKeys(kEyeKeys);
  targetTrack.setKeys(kTargetKeys);
}

FountainScene::~FountainScene() { deleteObjects(); }

void FountainScene::start(int32_t, int32_t milliseconds) {
  deleteObjects();
  floor = makeTexturedFloor(0.0f, 5);

  ball = new Sphere;
  ball->setPosition(kBallCentre);
  ball->setDirection({0.0f, 0.0f, 0.0f});
  ball->radius = 50.0f;
  ball->setTexture(sceneTexture(10));
  ball->setTextureScale(2.0f, 2.0f);

  // Everything below y = 25.
  cut = new Plane;
  cut->setPosition({0.0f, 25.0f, 50.0f});
  cut->setTexture(sceneTexture(10));
  cut->setTextureScale(3.0f, 3.0f);
  cut->setTextureAxisU({1.0f, 0.0f, 0.0f});
  cut->setTextureAxisV({0.0f, 0.0f, 1.0f});

  // The intersection keeps the part of the ball on the plane's inner side, with a flat face of
  // radius about 43.3 (the root of 50² - 25²). It can never reach outside the ball, so the ball's
  // own centre and radius serve as bounds; a larger ball needs a larger bound.
  cutBall = new CsgNode(ball, '*', cut);
  cutBall->setBoundingSphere(kBallCentre, 50.0f);

  dome = makeDome();

  light = makeWhiteLight({99.0f, 69.0f, -25.0f});

  gMainTracer->addShape(floor);
  gMainTracer->addShape(cutBall);
  gMainTracer->addShape(dome);
  gMainTracer->addLight(light);
  gMainTracer->drawMisses = true;
  setGreyFog(*gMainTracer);

  setOpeningCamera(eye, target, roll);

  startSceneClock(*this, milliseconds, startTime);
}

bool FountainScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kFountainEnd)) return false;
  const float t = sceneLocalTime(milliseconds, startTime);

  followTracks(eyeTrack, targetTrack, t, roll, eye, target, *gMainCamera);
  floor->setDirection(floorWobble(t));
  addFountainSprites(*gMainTracer, fountainEmitter(static_cast<float>(milliseconds)));

  // The difference is the time since the last frame, doubled. gSceneClock must therefore be
  // updated after this line, not before.
  gMainTracer->updateSprites((t - gSceneClock) * 2.0f);
  gMainTracer->render(gFrame);

  blackenLetterbox();
  gSceneClock = t;
  darkenEdgeStrip();
  return true;
}

void FountainScene::finish() {
  gMainTracer->removeShape(floor);
  gMainTracer->removeShape(cutBall);
  gMainTracer->removeShape(dome);
  gMainTracer->clearSprites();
  gMainTracer->removeLight(light);
}

void FountainScene::deleteObjects() {
  // The node goes before the ball and plane it was built from. Clearing the pointers afterwards
  // lets start and the destructor both call this.
  delete cutBall;
  delete floor;
  delete dome;
  delete ball;
  delete cut;
  delete light;
  cutBall = nullptr;
  floor = cut = nullptr;
  dome = ball = nullptr;
  light = nullptr;
}
