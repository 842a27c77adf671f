/*
 * Traces three metaballs that wander over the inner wall of a carved bowl, then lays dark bands
 * and timed text over the picture. The eye and the ball centres are worked out afresh from local
 * time on each frame. finish only unlists the objects from the main tracer; the next start or the
 * destructor frees them, so finish has to come first.
 */
#include "scenes/credits_scene.h"

#include <cmath>

#include "scenes/scene_props.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "tracer/blob.h"
#include "tracer/csg_node.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

// p paces the swing away from the bowl's lowest point and q the turn about the vertical; phase
// shifts both, so the balls do not move in step.
struct RollRates {
  float p;
  float q;
  float phase;
};
constexpr RollRates kRollRates[3] = {
    {0.376f, 0.149f, 0.0f},
    {0.198f, 0.277f, kThirdTurn},
    {0.285f, 0.388f, kTwoThirdsTurn},
};

constexpr Vec3 kTarget{0.0f, -19.0f, 40.0f};

// A part of the bowl: colour 0xff8080 under texture 5.
Sphere* makeBowlSphere() {
  Sphere* s = new Sphere;
  s->setColor(0xFF8080);
  s->setTexture(sceneTexture(5));
  return s;
}

void placeBowlSphere(Sphere* s, Vec3 place, float radius) {
  s->setPosition(place);
  s->setDirection({0.0f, 0.0f, 0.0f});
  s->radius = radius;
}

}  // namespace

const char* const kCreditLines[kCreditCount] = {
    "jox       zuq",   "pelk       ovra",  "mivu       tisk", "dramo       kelv",
    "talzo       wibz", "aspo       gret",  "hulm       orbi", "snu       vantz",
    "ilko       murr", "qelo       byrn",  "ezzo       fipa",
};

const TextWindow kCreditsHeading = {"kisses to", 0.0f, 5.0f, 40.0f, 80.0f, 5.0f, 3.0f,
                                    13107.2f,    false};

// For k = 3 the line runs from 4 s to 7 s on the lower row. Fade rate times duration is 65536, as
// in the heading (13107.2 over 5 s), so a new duration needs a new rate.
TextWindow creditWindow(int k) {
  const float open = static_cast<float>(k + 1);
  const float row = (k % 2 == 0) ? 165.0f : 195.0f;
  return {kCreditLines[k], open, open + 3.0f, 0.0f, row, 5.0f, 5.0f, 21845.334f, true};
}

// A circle of radius 75 about x = -4, z = 24, one lap in some 13.4 s; at t = 0 the eye is at (-4,
// 80, -51).
Vec3 creditsEye(float t) {
  const float a = 0.47f * t;
  return {-4.0f - 75.0f * std::sin(a), 4.0f * t + 80.0f, 24.0f - 75.0f * std::cos(a)};
}

CreditsCentres creditsCentres(float t) {
  CreditsCentres g;
  for (int i = 0; i < 3; ++i) {
    const RollRates& r = kRollRates[i];
    // theta stays within 1 radian of pi, which holds y between -110 and about -71. Radius 85 and
    // centre (0, -25, 50) match innerCut, so the centres lie on the bowl's inner surface; change
    // both together.
    const float theta = std::sin(r.p * t + r.phase) + 3.1415926f;
    const float psi = 6.2831852f * std::sin(r.q * t + r.phase);
    g.c[i] = {85.0f * std::sin(theta) * std::sin(psi), 85.0f * std::cos(theta) - 25.0f,
              85.0f * std::sin(theta) * std::cos(psi) + 50.0f};
  }
  return g;
}

CreditsScene::~CreditsScene() { deleteObjects(); }

void CreditsScene::start(int32_t, int32_t milliseconds) {
  deleteObjects();
  blob = new Blob(3);
  blob->setTextureSpecular(sceneTexture(9), 64);
  blob->threshold = 2.0f;
  for (int i = 0; i < 3; ++i) blob->weights[i] = 30.0f;
  blob->marchSteps = 7;
  blob->refineSteps = 5;

  floor = makeTexturedFloor(-75.0f, 5);

  // The nodes are made before the spheres are placed.
  outer = makeBowlSphere();
  upperCut = makeBowlSphere();
  innerCut = makeBowlSphere();
  // On the axis upperCut removes everything above y = -25 and innerCut hollows down to y = -110.
  // The outer sphere ends at y = -150, leaving 40 of wall at the bottom.
  rim = new CsgNode(outer, '-', upperCut);
  bowl = new CsgNode(rim, '-', innerCut);
  placeBowlSphere(outer, {0.0f, -50.0f, 50.0f}, 100.0f);
  placeBowlSphere(upperCut, {0.0f, 100.0f, 50.0f}, 125.0f);
  placeBowlSphere(innerCut, {0.0f, -25.0f, 50.0f}, 85.0f);

  light = makeWhiteLight({40.0f, 60.0f, 0.0f});

  gMainTracer->addShape(blob);
  gMainTracer->addShape(bowl);
  gMainTracer->addLight(light);
  gMainTracer->flaresEnabled = true;
  setGreyFog(*gMainTracer);

  eye = {-12.0f, 82.0f, -48.0f};
  target = kTarget;
  roll = 0.0f;
  placeCamera(*gMainCamera, eye, target, roll);

  startSceneClock(*this, milliseconds, startTime);
}

bool CreditsScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kCreditsEnd)) return false;
  const float t = sceneLocalTime(milliseconds, startTime);
  const float m = static_cast<float>(milliseconds);

  eye = creditsEye(t);
  placeCamera(*gMainCamera, eye, target, roll);
  const CreditsCentres centres = creditsCentres(t);
  for (int i = 0; i < 3; ++i) blob->centres[i] = centres.c[i];

  gMainTracer->render(gFrame);
  blackenLetterbox();

  // The bars sway with the song time, like the phrases scene's bands.
  darkenSwayingBands(m);

  // Text comes after the bands and letterbox so that they do not paint over it.
  drawTextWindows(&kCreditsHeading, 1, t);
  for (int k = 0; k < kCreditCount; ++k) {
    const TextWindow line = creditWindow(k);
    drawTextWindows(&line, 1, t, 0x000000);
  }

  gSceneClock = t;
  darkenEdgeStrip();
  return true;
}

void CreditsScene::finish() {
  gMainTracer->removeShape(blob);
  gMainTracer->removeShape(bowl);
  gMainTracer->removeLight(light);
  gMainTracer->clearSprites();
}

void CreditsScene::deleteObjects() {
  delete bowl;
  delete rim;
  delete blob;
  delete floor;
  delete outer;
  delete upperCut;
  delete innerCut;
  delete light;
  bowl = rim = nullptr;
  blob = nullptr;
  floor = nullptr;
  outer = upperCut = innerCut = nullptr;
  light = nullptr;
}
