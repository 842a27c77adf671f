// The eighth scene: a ball with its top cut off flat on a wobbling floor
// inside a textured dome, under a fountain of sprites from a circling
// emitter. Its floor, dome and fog are shared by the later traced scenes.
#pragma once

#include <cstdint>

#include "gfx2d/tracks.h"
#include "shell/scene.h"
#include "tracer/vec3.h"

class CsgNode;
class Light;
class Plane;
class Sphere;
class Tracer;

inline constexpr uint32_t kFountainEnd = 0x1B00;

// The emitter at play time m (raw song milliseconds): it circles above
// the ball once every 11.2 seconds.
Vec3 fountainEmitter(float m);

// The wobbling floor's (unnormalised) normal at local time t.
Vec3 floorWobble(float t);

// The textured floor plane y = height, texture axes x and z; it casts no
// shadow.
Plane* makeTexturedFloor(float height, int texture);

// The inverted sphere of radius 150 around (0, 0, 50) with texture 6 at
// scale 3, seen from inside.
Sphere* makeDome();

// Fog from 0 to 500 fading to the grey background 0x404040.
void setGreyFog(Tracer& tracer);

// A white point light.
Light* makeWhiteLight(Vec3 place);

// The main camera's place until a scene's first render replaces it: eye
// (25, 75, -50) looking at (0, 20, 50), no roll.
void setOpeningCamera(Vec3& eye, Vec3& target, float& roll);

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
