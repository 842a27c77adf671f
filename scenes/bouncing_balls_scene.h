// The sixth scene: three reflective balls bouncing with random strength in
// the corner of a fogged room.
#pragma once

#include <array>
#include <cstdint>

#include "gfx2d/tracks.h"
#include "shell/scene.h"
#include "tracer/vec3.h"

class Light;
class Plane;
class Shape;
class Sphere;

inline constexpr uint32_t kBouncingBallsEnd = 0x1400;
inline constexpr int kBounceCount = 4;  // the fourth moves nothing but draws randoms
inline constexpr float kBounceFloor = -70.0f;

// Heights and speeds (units per frame) of the bounces.
struct BallBounce {
  float heights[kBounceCount] = {25.0f, 0.0f, -25.0f, -50.0f};
  float speeds[kBounceCount] = {};

  void reset();
  // One frame: gravity of one unit per frame; a height below the floor line
  // turns back and is put back above it by a random fraction, up to twice,
  // of the overshoot (drawing from the shared random sequence).
  void step();
};

class BouncingBallsScene : public Scene {
 public:
  BouncingBallsScene();
  ~BouncingBallsScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  Plane* floor = nullptr;
  Plane* wallX = nullptr;
  Plane* wallZ = nullptr;
  Sphere* ball1 = nullptr;
  Sphere* ball2 = nullptr;
  Sphere* ball3 = nullptr;
  Light* lamp = nullptr;
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;
  VectorTrack eyeTrack{6};
  VectorTrack targetTrack{6};
  BallBounce bounce;
  float startTime = 0.0f;

 private:
  // The room and the balls, in the order the main tracer lists them.
  std::array<Shape*, 6> shapes() const;
  void deleteObjects();
};
