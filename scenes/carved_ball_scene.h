// The ninth scene: a ball carved by three pulsating spheres on a wobbling
// floor inside the dome, sprites falling from above, a camera spiralling
// down, and a bump-mapped sphere of the overlay tracer that flies across
// the view from 10.5 seconds on.
#pragma once

#include <cstdint>

#include "shell/scene.h"
#include "tracer/vec3.h"

class CsgNode;
class Light;
class Plane;
class Sphere;

inline constexpr uint32_t kCarvedBallEnd = 0x1D00;
inline constexpr int kCutterCount = 3;
inline constexpr float kFlyerLaunch = 10.5f;

// The camera's eye at local time t: once round the ball in 52 seconds,
// sinking 1.923 units per second.
Vec3 carvedBallEye(float t);

// The radius of cutter k (0..2) at local time t, between 30 and 50.
float cutterRadius(int k, float t);

// The flyer's centre at local time t: at rest until the launch, then on a
// straight line up and across the view.
Vec3 flyerPlace(float t);

class CarvedBallScene : public Scene {
 public:
  CarvedBallScene() = default;
  ~CarvedBallScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  Plane* floor = nullptr;
  Sphere* dome = nullptr;
  Sphere* ball = nullptr;
  Sphere* cutters[kCutterCount] = {};
  CsgNode* carving[kCutterCount] = {};
  Light* light = nullptr;
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;
  Sphere* flyer = nullptr;
  Light* flyerLight = nullptr;
  float startTime = 0.0f;

 private:
  void deleteObjects();
};
