/*
 * Traces a turning cube under sprites from a circling source while the camera follows two key
 * tracks. The tracks and the cube's angles run on scene time, the sprite source on raw play time.
 * The scene adds its own floor, cube and lamp to the main tracer, and on finish also unlists the
 * pillars it found there.
 */
#include "scenes/cube_scene.h"

#include <cmath>

#include "scenes/scene_kit.h"
#include "scenes/scene_props.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "tracer/box.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/tracer.h"

namespace {

// Scene time in seconds.
constexpr VectorKey kEyeKeys[3] = {
    {-30.0f, 50.0f, -50.0f, -0.1f},
    {-7.634f, 64.286f, -87.928f, 6.5f},
    {122.308f, 125.656f, -145.067f, 13.0f},
};
// The keys share their times with the eye keys. The first lies at -0.1, so scene time 0 already
// falls between two keys.
constexpr VectorKey kTargetKeys[3] = {
    {0.0f, 0.0f, 50.0f, -0.1f},
    {-1.737f, 17.036f, 17.584f, 6.5f},
    {69.923f, 72.94f, -56.315f, 13.0f},
};

}  // namespace

Vec3 cubeTurn(float tau) { return {0.87f * tau, 0.53f * tau, 0.71f * tau}; }

// A circle of radius 50 around the cube's axis, 10 above its centre, with one lap in about 11.2 s;
// m = 0 gives (-50, 30, 50).
Vec3 cubeFountainSource(float m) {
  const float b = m * 0.0005589715f;
  return {-50.0f * std::cos(b), 30.0f, 50.0f - 50.0f * std::sin(b)};
}

CubeScene::CubeScene() {
  eyeTrack.setKeys(kEyeKeys);
  targetTrack.setKeys(kTargetKeys);
}

CubeScene::~CubeScene() { deleteObjects(); }

void CubeScene::start(int32_t, int32_t milliseconds) {
  deleteObjects();
  floor = makeShinyFloor();

  cube = new Box;
  cube->position = {0.0f, 20.0f, 50.0f};
  cube->size = 25.0f;
  cube->setColor(0x80C0FF);
  cube->setTextureSpecular(sceneTexture(5), 4);

  lamp = new Light;
  lamp->position = {0.0f, 100.0f, -100.0f};
  lamp->setColor(0xFFFFFF);

  // The pillars are still listed from the phrases scene.
  gMainTracer->addShape(floor);
  gMainTracer->addShape(cube);
  gMainTracer->addLight(lamp);
  setFiveFlares(*gMainTracer);

  placeCamera(*gOverlayCamera, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f}, 0.0f);
  eye = {-30.0f, 50.0f, -50.0f};
  target = {0.0f, 0.0f, 50.0f};
  roll = 0.0f;
  placeCamera(*gMainCamera, eye, target, roll);

  startSceneClock(*this, milliseconds, startTime);
}

bool CubeScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kCubeEnd)) return false;
  const float tau = sceneLocalTime(milliseconds, startTime);
  const float m = static_cast<float>(milliseconds);

  followTracks(eyeTrack, targetTrack, tau, 0.0f, eye, target, *gMainCamera);

  cube->direction = cubeTurn(tau);
  addFountainSprites(*gMainTracer, cubeFountainSource(m));

  // gSceneClock still holds the previous frame's time here, so it may be overwritten only after
  // this call. Sprites run at double speed: a step from 3.00 to 3.02 s advances them by 0.04.
  gMainTracer->updateSprites(2.0f * (tau - gSceneClock));
  gMainTracer->render(gFrame);

  blackenLetterbox();
  gSceneClock = tau;
  darkenEdgeStrip();
  return true;
}

void CubeScene::finish() {
  gMainTracer->removeShape(floor);
  // This is where the pillars leave the tracer; they are not this scene's to delete, so
  // deleteObjects leaves them out.
  for (CylinderY* p : gPillars) gMainTracer->removeShape(p);
  gMainTracer->removeShape(cube);
  gMainTracer->removeLight(lamp);
  gMainTracer->clearSprites();
}

void CubeScene::deleteObjects() {
  delete floor;
  delete cube;
  delete lamp;
  floor = nullptr;
  cube = nullptr;
  lamp = nullptr;
}
