/*
 * Draws a flight through a tunnel with two tracers: the main one traces the tunnel, comets and
 * sparks, and the overlay one puts the ball on top. Both write into gFrame, so their order
 * matters. Each render first moves the camera, because the comets are placed relative to the eye,
 * then seeds the random sequence and adds the sprites. Only the main camera follows the tracks;
 * the overlay camera stays where start put it, which keeps the ball at one place on the screen.
 * The scene owns its objects, and finish only detaches them.
 */
#include "scenes/tunnel_scene.h"

#include <cmath>

#include "scenes/scene_kit.h"
#include "scenes/shared_resources.h"
#include "shell/frame_buffers.h"
#include "texgen/random.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

// Scene time in seconds.
constexpr VectorKey kEyeKeys[10] = {
    {0.0f, 0.0f, 0.0f, -0.1f},
    {13.729f, -16.508f, 583.998f, 1.5f},
    {2.668f, -33.255f, 939.268f, 3.0f},
    {10.496f, -17.563f, 1138.498f, 4.5f},
    {1.103f, 1.267f, 1377.572f, 6.0f},
    {-5.378f, 16.862f, 1669.876f, 7.5f},
    {-5.378f, 16.862f, 1669.876f, 9.0f},
    {-7.733f, 7.754f, 1899.954f, 10.3f},
    {13.401f, -4.844f, 2262.215f, 11.6f},
    {-18.365f, -30.399f, 2536.056f, 13.0f},
};
constexpr VectorKey kTargetKeys[10] = {
    {0.0f, 0.0f, 50.0f, -0.1f},
    {15.692f, -16.508f, 633.959f, 1.5f},
    {4.625f, -29.332f, 989.076f, 3.0f},
    {8.539f, -13.64f, 1188.305f, 4.5f},
    {-0.854f, 5.19f, 1427.379f, 6.0f},
    {-7.335f, 12.939f, 1719.683f, 7.5f},
    {-7.335f, 12.939f, 1719.683f, 9.0f},
    {-9.693f, 10.37f, 1949.847f, 10.3f},
    {13.401f, -8.767f, 2312.061f, 11.6f},
    {-25.511f, -50.736f, 2581.171f, 13.0f},
};
constexpr ScalarKey kRollKeys[9] = {
    {0.0f, -0.1f},   {0.0f, 3.0f},   {-1.335f, 4.5f}, {-3.142f, 6.0f}, {-3.142f, 7.5f},
    {1.394f, 9.0f},  {1.394f, 10.3f}, {-0.55f, 11.6f}, {-0.55f, 13.0f},
};

// Rows of each pattern on which the ball swells.
constexpr int kBeatRows[] = {4, 10, 14, 20, 26, 30};
constexpr uint32_t kPulseUntil = 0x0F00;

constexpr float kPhaseLength = 3.25f;
constexpr float kPhaseFalloff = 0.30769232f;  // 1 / 3.25

}  // namespace

// The comets start one second apart, and each is relaunched every 3.25 seconds, except that the
// last launch comes after 3. That one cuts the fade short at level 19 (0.25 / 3.25 * 255) instead
// of 0.
const CometSetup kComets[kCometCount] = {
    {{0.0f, 3.25f, 6.5f, 9.75f, 12.75f}, 0.0f, 0.1f, 0x64C3FF, 18, 20.0f},
    {{1.0f, 4.25f, 7.5f, 10.75f, 13.75f}, 1.0f, 1.1f, 0xFFD246, 19, 40.0f},
    {{2.0f, 5.25f, 8.5f, 11.75f, 14.75f}, 2.0f, 2.1f, 0x46FF83, 17, 20.0f},
};

// The starts must ascend, as the last one that passes the test wins. Before the first start the
// result lies in the future: for the second comet at tau = 0 it is 1, which puts the comet 250
// units behind the eye at full level.
float cometPhaseStart(const CometSetup& comet, float tau) {
  float p = comet.phaseStarts[0];
  for (int i = 1; i < kCometPhases; ++i) {
    if (comet.phaseStarts[i] <= tau) p = comet.phaseStarts[i];
  }
  return p;
}

int cometLevel(float phaseStart, float tau) {
  // Halfway, 1.625 seconds after the launch, g is 0.5 and the level 127. Before the launch g
  // exceeds 1, hence the upper clamp.
  const float g = (phaseStart + kPhaseLength - tau) * kPhaseFalloff;
  const float level = g * 255.0f;
  if (level <= 0.0f) return 0;
  if (level >= 255.0f) return 255;
  return static_cast<int>(level);
}

// The shift divides by 256, not 255, so level 255 still turns a channel of 255 into 254. At level
// 127, 0x64C3FF becomes 0x31607E.
uint32_t scaleColor(uint32_t color, int level) {
  const uint32_t l = static_cast<uint32_t>(level);
  const uint32_t r = (((color >> 16) & 0xFF) * l) >> 8;
  const uint32_t g = (((color >> 8) & 0xFF) * l) >> 8;
  const uint32_t b = ((color & 0xFF) * l) >> 8;
  return r << 16 | g << 8 | b;
}

Vec3 cometPosition(const CometSetup& comet, float tau, float phaseStart, float eyeZ) {
  // The comet draws level with the eye two thirds of a second after its launch and is 387.5 units
  // ahead when its light has faded out. The swing of 20 in x and y keeps it inside the tunnel's
  // radius of 50.
  return {20.0f * std::cos(0.87f * tau + comet.wobbleX),
          20.0f * std::sin(0.85f * tau + comet.wobbleY),
          eyeZ - 100.0f + 150.0f * tau - 150.0f * phaseStart};
}

Vec3 cometSparkPosition(Vec3 comet, int k, float r1, float r2, float r3, float tau) {
  // With r in 0..1 a spark strays at most 6.5 units on an axis. The sines depend on tau alone, so
  // all sparks of a frame draw in together as a sine nears zero.
  return {comet.x + (r1 - 0.5f) * 13.0f * std::sin(3.2f * tau),
          comet.y + (r2 - 0.5f) * 13.0f * std::sin(3.3f * tau),
          comet.z - static_cast<float>(k) + (r3 - 0.5f) * 13.0f * std::sin(3.5f * tau)};
}

float tunnelBallRadius(int32_t position, float tau, float current) {
  if (tau >= kBallFreezeTime) return current;
  // The low byte is the row and the byte above it the order: 0x030A is row 10, a beat, and gives
  // 40, while 0x0F0A is past the pulsing and gives 30.
  const uint16_t p = static_cast<uint16_t>(position);
  if (p >= kPulseUntil) return 30.0f;
  const int row = p & 0xFF;
  for (int beat : kBeatRows) {
    if (row == beat) return 40.0f;
  }
  return 30.0f;
}

TunnelScene::TunnelScene() {
  eyeTrack.setKeys(kEyeKeys);
  targetTrack.setKeys(kTargetKeys);
  rollTrack.setKeys(kRollKeys);
}

TunnelScene::~TunnelScene() { deleteObjects(); }

// The tracers refer to these objects until finish removes them, so finish must run before a second
// start or the destructor.
void TunnelScene::start(int32_t, int32_t milliseconds) {
  deleteObjects();
  tunnel = new CylinderZ;
  tunnel->position = {0.0f, 0.0f, 0.0f};
  tunnel->direction = {0.0f, 0.0f, 0.0f};
  tunnel->radius = 50.0f;
  // The camera flies inside the cylinder, so its inner side has to be the visible one.
  tunnel->inverted = true;
  tunnel->setTextureSpecular(sceneTexture(7), 32);
  tunnel->setTextureScale(1.0f, 0.1f);
  tunnel->castsShadow = false;
  for (Light*& c : comets) c = new Light;

  ball = new Sphere;
  ball->position = {80.0f, -60.0f, 100.0f};
  ball->radius = 30.0f;
  ball->setColor(0x404080);
  ball->setTextureSpecular(sceneTexture(2), 16);
  ball->bumped = true;
  ball->bumpMap = sceneHeightMap(2);

  ballLight = new Light;
  ballLight->position = {0.0f, 0.0f, 100.0f};
  ballLight->setColor(0xFFFFFF);

  gMainTracer->gridStep = frameGridStep(4);
  gMainTracer->flaresEnabled = false;
  gMainTracer->fogEnabled = false;
  gMainTracer->addShape(tunnel);
  for (Light* c : comets) gMainTracer->addLight(c);
  gOverlayTracer->addShape(ball);
  gOverlayTracer->addLight(ballLight);

  eye = {0.0f, 0.0f, 0.0f};
  target = {0.0f, 0.0f, 50.0f};
  roll = 0.0f;
  placeCamera(*gOverlayCamera, eye, target, roll);
  placeCamera(*gMainCamera, eye, target, roll);

  startSceneClock(*this, milliseconds, startTime);
}

void TunnelScene::moveComet(int index, float tau) {
  const CometSetup& setup = kComets[index];
  const float p = cometPhaseStart(setup, tau);
  // Uses the eye of the current frame, so followTracks must have run already.
  const Vec3 place = cometPosition(setup, tau, p, eye.z);
  Light* light = comets[index];
  light->position = place;
  light->setColor(scaleColor(setup.color, cometLevel(p, tau)));
  gMainTracer->addSprite(setup.glowLife, place, {}, {}, sceneTexture(setup.glowTexture), 256,
                         256);

  for (int k = 0; k < kCometSparks * 5; k += 5) {
    // Drawn into named values one by one, because C++ leaves the evaluation order of function
    // arguments open. Each comet takes 48 numbers, so the order of the comets also decides which
    // jitter each one gets.
    const float r1 = randomUnit();
    const float r2 = randomUnit();
    const float r3 = randomUnit();
    gMainTracer->addSprite(20.0f, cometSparkPosition(place, k, r1, r2, r3, tau), {}, {},
                           sceneTexture(16), 28, 28);
  }
}

bool TunnelScene::render(int32_t position, int32_t milliseconds) {
  if (positionReached(position, kTunnelEnd)) return false;
  const float tau = sceneLocalTime(milliseconds, startTime);

  roll = rollTrack.evaluate(tau);
  followTracks(eyeTrack, targetTrack, tau, roll, eye, target, *gMainCamera);

  // The same seed every frame: the sparks' jitter repeats.
  seedRandom(kTunnelSeed);
  for (int i = 0; i < kCometCount; ++i) moveComet(i, tau);

  ball->direction = {0.0f, tau, 0.0f};
  // The old radius is passed back in so that it can hold from kBallFreezeTime on; a ball caught on
  // a beat row stays at 40.
  ball->radius = tunnelBallRadius(position, tau, ball->radius);

  gMainTracer->render(gFrame);
  // Sprites are added anew each frame; without this the old glows and trails would pile up.
  gMainTracer->clearSprites();
  blackenLetterbox();
  // The ball goes over the tunnel and the bars; its misses leave the frame.
  gOverlayTracer->render(gFrame);
  gSceneClock = tau;
  darkenEdgeStrip();
  return true;
}

void TunnelScene::finish() {
  gMainTracer->removeShape(tunnel);
  for (Light* c : comets) gMainTracer->removeLight(c);
  gMainTracer->clearSprites();
  gOverlayTracer->removeShape(ball);
  gOverlayTracer->removeLight(ballLight);
  // Undoes the switch made in start, so that later scenes get their flares back.
  gMainTracer->flaresEnabled = true;
}

// Nulling each pointer lets start and the destructor both call this, even before the first start.
void TunnelScene::deleteObjects() {
  delete tunnel;
  tunnel = nullptr;
  for (Light*& c : comets) {
    delete c;
    c = nullptr;
  }
  delete ball;
  ball = nullptr;
  delete ballLight;
  ballLight = nullptr;
}
