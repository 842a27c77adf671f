/*
 * Traces three bouncing balls in a fogged corner formed by three planes and lit by one lamp.
 * Starting builds the objects and lists them with the main tracer; each rendered frame moves the
 * camera along its tracks, advances the bounce one step and copies the heights into the balls
 * before tracing. Finishing takes the objects off the tracer but keeps them allocated. They are
 * freed at the next start or on destruction, so finish must come first, or the tracer would still
 * list freed objects.
 */
#include "scenes/bouncing_balls_scene.h"

#include "scenes/scene_kit.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "texgen/random.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

// Scene time in seconds.
constexpr VectorKey kEyeKeys[6] = {
    {-69.384f, -80.681f, -59.235f, 0.0f},  {-69.153f, 9.127f, -65.094f, 3.0f},
    {-54.874f, 75.893f, -115.725f, 6.0f},  {-96.666f, 130.605f, -194.26f, 9.0f},
    {-197.461f, 239.71f, -281.794f, 11.0f}, {-227.886f, 287.737f, -431.494f, 14.0f},
};
// The last number of each key is its time; both tracks use the same times, so eye and target reach
// their keys together.
constexpr VectorKey kTargetKeys[6] = {
    {-69.689f, -199.939f, -51.454f, 0.0f},  {-89.231f, -84.745f, 6.094f, 3.0f},
    {-75.505f, 20.22f, -12.005f, 6.0f},     {-36.304f, 69.474f, -111.18f, 9.0f},
    {-120.005f, 168.179f, -225.519f, 11.0f}, {-127.337f, 234.851f, -394.4f, 14.0f},
};

constexpr float kPutBackScale = 0.00006103702f;  // 2 / 32767
const Vec3 kRoomCorner{100.0f, -100.0f, 100.0f};

// Each plane passes through the same corner point, and the normals given in start point into the
// room.
Plane* makeRoomPlane(Vec3 normal, Vec3 axisU, Vec3 axisV) {
  Plane* p = new Plane;
  p->position = kRoomCorner;
  p->setDirection(normal);
  p->setColor(0xFF8040);
  p->setTexture(sceneTexture(7));
  p->setTextureScale(0.390625f, 0.390625f);
  p->setTextureAxisU(axisU);
  p->setTextureAxisV(axisV);
  p->castsShadow = false;
  return p;
}

Sphere* makeBall(Vec3 place) {
  Sphere* s = new Sphere;
  s->position = place;
  s->direction = {0.0f, 0.0f, 0.0f};
  // With the floor at y = -100, a ball of radius 30 touches it when its centre is at -70, which is
  // kBounceFloor.
  s->radius = 30.0f;
  s->setTextureSpecular(sceneTexture(3), 64);
  s->setReflection(0.7f);
  return s;
}

}  // namespace

void BallBounce::reset() { *this = BallBounce{}; }

void BallBounce::step() {
  // A random number is drawn only when an entry crosses the floor line. Dropping the fourth entry
  // would therefore shift the shared sequence for everything that draws later.
  for (int k = 0; k < kBounceCount; ++k) {
    speeds[k] -= 1.0f;
    heights[k] += speeds[k];
    // The first entry falls from 25 to -80 on its 14th step, with speed -14. The speed becomes 14,
    // and a draw of 16384 scales the overshoot of 10 by about 1, giving a height near -60.
    if (heights[k] < kBounceFloor) {
      speeds[k] = -speeds[k];
      const float r = static_cast<float>(nextRandom());
      heights[k] = kBounceFloor - r * (heights[k] - kBounceFloor) * kPutBackScale;
    }
  }
}

BouncingBallsScene::BouncingBallsScene() {
  eyeTrack.setKeys(kEyeKeys);
  targetTrack.setKeys(kTargetKeys);
}

BouncingBallsScene::~BouncingBallsScene() { deleteObjects(); }

void BouncingBallsScene::start(int32_t, int32_t milliseconds) {
  deleteObjects();
  gMainTracer->gridStep = frameGridStep(8);
  gMainTracer->flaresEnabled = false;
  gMainTracer->fogEnabled = true;
  gMainTracer->fogNear = 0.0f;
  gMainTracer->fogFar = 500.0f;
  // One over the fog range, 1 / (500 - 0); the three fog values belong together.
  gMainTracer->fogScale = 0.002f;
  gMainTracer->backgroundColor = 0;

  floor = makeRoomPlane({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  wallX = makeRoomPlane({-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f});
  wallZ = makeRoomPlane({0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  ball1 = makeBall({-100.0f, -30.0f, 50.0f});
  ball2 = makeBall({50.0f, 10.0f, 50.0f});
  ball3 = makeBall({50.0f, -20.0f, -100.0f});
  lamp = new Light;
  lamp->position = {50.0f, 49.0f, -49.0f};
  lamp->setColor(0xFFFFFF);

  for (Shape* s : shapes()) gMainTracer->addShape(s);
  gMainTracer->addLight(lamp);

  eye = {-69.0f, 69.0f, -69.0f};
  target = {0.0f, 0.0f, 0.0f};
  roll = 0.0f;
  placeCamera(*gMainCamera, eye, target, roll);
  bounce.reset();

  startSceneClock(*this, milliseconds, startTime);
}

bool BouncingBallsScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kBouncingBallsEnd)) return false;
  const float tau = sceneLocalTime(milliseconds, startTime);

  followTracks(eyeTrack, targetTrack, tau, 0.0f, eye, target, *gMainCamera);

  // Whole frames, not play time: a slow machine bounces more slowly.
  bounce.step();
  // Only y changes; x and z repeat the places given in start. The heights given there are replaced
  // before the first trace, which shows 24, -1 and -26.
  ball1->position = {-100.0f, bounce.heights[0], 50.0f};
  ball2->position = {50.0f, bounce.heights[1], 50.0f};
  ball3->position = {50.0f, bounce.heights[2], -100.0f};

  gMainTracer->render(gFrame);
  blackenLetterbox();
  gSceneClock = tau;
  darkenEdgeStrip();
  return true;
}

void BouncingBallsScene::finish() {
  for (const Shape* s : shapes()) gMainTracer->removeShape(s);
  gMainTracer->removeLight(lamp);
}

std::array<Shape*, 6> BouncingBallsScene::shapes() const {
  return {floor, wallX, wallZ, ball1, ball2, ball3};
}

void BouncingBallsScene::deleteObjects() {
  delete floor;
  delete wallX;
  delete wallZ;
  delete ball1;
  delete ball2;
  delete ball3;
  delete lamp;
  // Nulling the pointers lets this run again harmlessly, from a restart and then the destructor.
  floor = wallX = wallZ = nullptr;
  ball1 = ball2 = ball3 = nullptr;
  lamp = nullptr;
}
