// The second scene: a flying camera over a tilted floor with a ball and a
// rounded stub under two swaying spot lights, a ring of glowing sprites
// from order 2, the title, the group and three members' handles.
#pragma once

#include <cstdint>

#include "gfx2d/tracks.h"
#include "scenes/scene_kit.h"
#include "shell/scene.h"
#include "tracer/vec3.h"

class CsgNode;
class CylinderY;
class Light;
class Plane;
class Sphere;

inline constexpr uint32_t kTitleEnd = 0x0600;
inline constexpr uint32_t kTitleRingFrom = 0x0200;
inline constexpr int kTitleRingSprites = 128;
inline constexpr uint32_t kTitleSeed = 6532;
// Height of the spot lights' targets: the level of the objects.
inline constexpr float kTitleSpotTargetHeight = 40.0f;

inline constexpr int kTitleTextCount = 5;
extern const TextWindow kTitleTexts[kTitleTextCount];

// The local time: max(t, 0.001) - startTime, with t the play time in seconds.
float titleLocalTime(int32_t milliseconds, float startTime);

// The fade level of the picture at local time tau; false when no fade
// window contains tau (the picture is left as traced).
bool titleFadeLevel(float tau, int* level);

// Spot targets of the two lights at play time m (milliseconds).
struct TitleSpotTargets {
  Vec3 light1;
  Vec3 light2;
};
TitleSpotTargets titleSpotTargets(float m);

class Tracer;
// The ring of kTitleRingSprites glows at height 20 around (0, 20, 50),
// turned by 0.1 radian per second of play time m (milliseconds); each
// sprite is jittered in x and z by two numbers of the shared random
// sequence, x first.
void addTitleRing(Tracer& tracer, float m);

class TitleScene : public Scene {
 public:
  TitleScene();
  ~TitleScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  Plane* floor = nullptr;
  Sphere* ball = nullptr;
  CylinderY* rod = nullptr;
  Sphere* cap = nullptr;
  CsgNode* stub = nullptr;
  Light* light1 = nullptr;
  Light* light2 = nullptr;
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;
  VectorTrack eyeTrack{12};
  VectorTrack targetTrack{12};
  ScalarTrack rollTrack{4};
  float startTime = 0.0f;

 private:
  void deleteObjects();
};
