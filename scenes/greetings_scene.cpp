/*
 * Traces three drifting metaballs over a floor and draws the greeting lines on top, each visible
 * only in its own time window. Camera, ball centres and text all follow from local time, so no
 * motion is carried from frame to frame. start lists the objects with the main tracer and finish
 * unlists them; they are deleted at the next start or in the destructor, by which time they must
 * be unlisted.
 */
#include "scenes/greetings_scene.h"

#include <cmath>

#include "scenes/scene_props.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "tracer/blob.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/tracer.h"

namespace {

// Scene time in seconds.
constexpr VectorKey kEyeKeys[3] = {
    {-15.616f, 35.909f, 10.664f, 0.0f},
    {18.726f, 56.021f, -19.483f, 6.5f},
    {60.506f, 108.534f, -93.362f, 13.0f},
};
constexpr VectorKey kTargetKeys[3] = {
    {-104.7f, -5.166f, 74.122f, 0.0f},
    {-44.919f, -1.659f, 59.715f, 6.5f},
    {25.57f, 45.616f, -1.325f, 13.0f},
};

// The rates of each centre's sines in x, y and z, and its phase.
struct Drift {
  float x;
  float y;
  float z;
  float phase;
};
constexpr Drift kDrifts[3] = {
    {0.76f, 0.49f, 0.65f, 0.0f},
    {0.98f, 0.77f, 0.91f, kThirdTurn},
    {0.85f, 0.88f, 0.65f, kTwoThirdsTurn},
};

}  // namespace

const char* const kGreetingLines[kGreetingCount] = {
    "brivantu own us",   "oxmelda own us",    "kadrosk own us",   "velnippa own us",
    "tromquist own us",  "zuberat own us",    "plinkosaur own us", "hexwaddle own us",
    "grommelin own us",  "yttravo own us",    "snekvold own us",  "ulmbrisk own us",
    "fadderqua own us",  "jostrevik own us",  "mirrowisp own us", "naldrupa own us",
    "kwellenor own us",  "sobrazine own us",  "trundlefax own us", "vexmoria own us",
    "crater wisp own us", "carbulot own us",  "wendraxi own us",  "lurpington own us",
};

TextWindow greetingWindow(int k) {
  const float open = static_cast<float>(k) * 0.5f;
  const float row = (k % 2 == 0) ? 60.0f : 180.0f;
  return {kGreetingLines[k], open, open + 1.0f, 0.0f, row, 5.0f, 5.0f, 65536.0f, true};
}

// The sines keep x within 25 of 0, y between 15 and 35 and z between 40 and 60, so the centres
// stay above the floor at y = 0. At t = 0 the first centre is (0, 25, 50).
GreetingsCentres greetingsCentres(float t) {
  GreetingsCentres g;
  for (int i = 0; i < 3; ++i) {
    const Drift& d = kDrifts[i];
    g.c[i] = {25.0f * std::sin(d.x * t + d.phase), 10.0f * std::sin(d.y * t + d.phase) + 25.0f,
              10.0f * std::sin(d.z * t + d.phase) + 50.0f};
  }
  return g;
}

GreetingsScene::GreetingsScene() {
  eyeTrack.setKeys(kEyeKeys);
  targetTrack.setKeys(kTargetKeys);
}

GreetingsScene::~GreetingsScene() { deleteObjects(); }

void GreetingsScene::start(int32_t, int32_t milliseconds) {
  deleteObjects();
  blob = new Blob(3);
  blob->setTexture(sceneTexture(3));
  for (int i = 0; i < 3; ++i) blob->weights[i] = 10.0f;
  blob->threshold = 2.0f;
  blob->marchSteps = 7;
  blob->refineSteps = 5;

  floor = makeTexturedFloor(0.0f, 4);

  light = makeWhiteLight({49.0f, 49.0f, -25.0f});

  gMainTracer->addShape(blob);
  gMainTracer->addShape(floor);
  gMainTracer->addLight(light);
  // Distant floor beyond the fog counts as a miss; drawing misses gives it
  // the fog colour. Left undrawn, that sky would keep earlier frames and be
  // brightened again on every frame until it saturates.
  gMainTracer->drawMisses = true;
  setGreyFog(*gMainTracer);

  setOpeningCamera(eye, target, roll);

  startSceneClock(*this, milliseconds, startTime);
}

bool GreetingsScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kGreetingsEnd)) return false;
  const float t = sceneLocalTime(milliseconds, startTime);

  followTracks(eyeTrack, targetTrack, t, roll, eye, target, *gMainCamera);
  const GreetingsCentres centres = greetingsCentres(t);
  // start leaves the centres unset, so they have to be filled before the trace.
  for (int i = 0; i < 3; ++i) blob->centres[i] = centres.c[i];

  gMainTracer->render(gFrame);

  // Every line is offered on every frame and its window decides whether it shows. The letterbox is
  // blackened afterwards, so text that grows past the picture does not show on the bars.
  for (int k = 0; k < kGreetingCount; ++k) {
    const TextWindow line = greetingWindow(k);
    drawTextWindows(&line, 1, t);
  }

  blackenLetterbox();
  darkenEdgeStrip();
  gSceneClock = t;
  return true;
}

void GreetingsScene::finish() {
  gMainTracer->removeShape(blob);
  gMainTracer->removeShape(floor);
  gMainTracer->removeLight(light);
}

void GreetingsScene::deleteObjects() {
  delete blob;
  delete floor;
  delete light;
  blob = nullptr;
  floor = nullptr;
  light = nullptr;
}
