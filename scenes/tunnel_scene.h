// The fifth scene: a flight down a textured tunnel past three coloured
// comets, with a bump-mapped ball, pulsing on the beat, drawn over it by
// the overlay tracer.
#pragma once

#include <cstdint>

#include "gfx2d/tracks.h"
#include "shell/scene.h"
#include "tracer/vec3.h"

class CylinderZ;
class Light;
class Sphere;

inline constexpr uint32_t kTunnelEnd = 0x1000;
inline constexpr uint32_t kTunnelSeed = 2436;
inline constexpr int kCometCount = 3;
inline constexpr int kCometPhases = 5;
inline constexpr int kCometSparks = 16;
// From this local time on the ball keeps the radius it had.
inline constexpr float kBallFreezeTime = 10.5f;

// What tells the three comets apart.
struct CometSetup {
  float phaseStarts[kCometPhases];  // seconds of local time
  float wobbleX;
  float wobbleY;
  uint32_t color;
  int glowTexture;
  float glowLife;
};
extern const CometSetup kComets[kCometCount];

// The latest phase start not above tau; the first one before the second.
float cometPhaseStart(const CometSetup& comet, float tau);
// The light level trunc(g * 255) of a comet launched at p, kept within
// 0..255, with g falling from 1 at p to 0 after 3.25 seconds.
int cometLevel(float phaseStart, float tau);
// Each channel of color scaled by level / 256.
uint32_t scaleColor(uint32_t color, int level);
// The comet's position: launched 100 units behind the camera, overtaking
// it at 150 units per second.
Vec3 cometPosition(const CometSetup& comet, float tau, float phaseStart, float eyeZ);
// Spark k (0, 5, .., 75) of the trail behind a comet at `comet`: k units
// back, jittered by r1..r3 (each rand() / 32767) with a strength that
// breathes with tau. Each jitter is (r - 0.5) * 13 * sine, multiplied in
// that order.
Vec3 cometSparkPosition(Vec3 comet, int k, float r1, float r2, float r3, float tau);

// The ball's radius on this frame: 40 on the beat rows before order 15,
// else 30; from kBallFreezeTime on, `current` unchanged.
float tunnelBallRadius(int32_t position, float tau, float current);

class TunnelScene : public Scene {
 public:
  TunnelScene();
  ~TunnelScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  CylinderZ* tunnel = nullptr;
  Light* comets[kCometCount] = {};
  Sphere* ball = nullptr;
  Light* ballLight = nullptr;
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;
  VectorTrack eyeTrack{10};
  VectorTrack targetTrack{10};
  ScalarTrack rollTrack{9};
  float startTime = 0.0f;

 private:
  // Places the comet's light and glow and adds its trail, whose jitter
  // draws from the shared random sequence.
  void moveComet(int index, float tau);
  void deleteObjects();
};
