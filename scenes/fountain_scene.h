// The eighth scene: a ball with its top cut off flat on a wobbling floor
// inside a textured dome, under a fountain of sprites from a circling
// emitter.
#pragma once

#include <cstdint>

#include "gfx2d/tracks.h"
#include "shell/scene.h"
#include "tracer/vec3.h"

class CsgNode;
class Light;
class Plane;
class Sphere;

inline constexpr uint32_t kFountainEnd = 0x1B00;

// The emitter at play time m (raw song milliseconds): it circles above
// the ball once every 11.2 seconds.
Vec3 fountainEmitter(float m);

class FountainScene : public Scene {
 public:
  FountainScene();
  ~FountainScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  Plane* floor = nullptr;
  Sphere* dome = nullptr;
  Sphere* ball = nullptr;
  Plane* cut = nullptr;
  CsgNode* cutBall = nullptr;
  Light* light = nullptr;
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;
  VectorTrack eyeTrack{5};
  VectorTrack targetTrack{5};
  float startTime = 0.0f;

 private:
  void deleteObjects();
};
