// The seventh scene: three metaballs floating above a textured floor, a
// gliding camera, and twenty-four greeting lines fading in turn on two rows.
#pragma once

#include <cstdint>

#include "gfx2d/tracks.h"
#include "scenes/scene_kit.h"
#include "shell/scene.h"
#include "tracer/vec3.h"

class Blob;
class Light;
class Plane;

inline constexpr uint32_t kGreetingsEnd = 0x1600;
inline constexpr int kGreetingCount = 24;
extern const char* const kGreetingLines[kGreetingCount];

// Line k opens at k/2 seconds for one second, on the upper row (y = 60)
// when k is even and the lower row (y = 180) when odd, growing from size 5
// to 10 while it fades out.
TextWindow greetingWindow(int k);

// The three metaball centres at local time t.
struct GreetingsCentres {
  Vec3 c[3];
};
GreetingsCentres greetingsCentres(float t);

class GreetingsScene : public Scene {
 public:
  GreetingsScene();
  ~GreetingsScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  Blob* blob = nullptr;
  Plane* floor = nullptr;
  Light* light = nullptr;
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;
  VectorTrack eyeTrack{3};
  VectorTrack targetTrack{3};
  float startTime = 0.0f;

 private:
  void deleteObjects();
};
