// The fourth scene: a textured cube tumbling above the shiny floor among
// the pillars the phrases scene left, with a sprite fountain.
#pragma once

#include <cstdint>

#include "gfx2d/tracks.h"
#include "shell/scene.h"
#include "tracer/vec3.h"

class Box;
class Light;
class Plane;

inline constexpr uint32_t kCubeEnd = 0x0C00;

// The cube's Euler angles at local time tau.
Vec3 cubeTurn(float tau);
// The fountain's source at play time m (milliseconds).
Vec3 cubeFountainSource(float m);

class CubeScene : public Scene {
 public:
  CubeScene();
  ~CubeScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  Plane* floor = nullptr;
  Box* cube = nullptr;
  Light* lamp = nullptr;
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;
  VectorTrack eyeTrack{3};
  VectorTrack targetTrack{3};
  float startTime = 0.0f;

 private:
  void deleteObjects();
};
