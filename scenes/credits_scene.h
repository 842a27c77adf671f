// The tenth scene: three metaballs rolling inside a bowl carved from three
// spheres, a camera circling as it rises, four swaying dark bars, the
// heading "kisses to" and eleven credit lines in black on two rows.
#pragma once

#include <cstdint>

#include "scenes/scene_kit.h"
#include "shell/scene.h"
#include "tracer/vec3.h"

class Blob;
class CsgNode;
class Light;
class Plane;
class Sphere;

inline constexpr uint32_t kCreditsEnd = 0x1F00;
inline constexpr int kCreditCount = 11;
extern const char* const kCreditLines[kCreditCount];
// "kisses to", growing from size 5 while it fades over five seconds.
extern const TextWindow kCreditsHeading;

// Line k opens at k + 1 seconds for three seconds, on the upper row
// (y = 165) when k is even and the lower row (y = 195) when odd, growing
// from size 5 to 20 while it fades out. Drawn in black.
TextWindow creditWindow(int k);

// The camera's eye at local time t.
Vec3 creditsEye(float t);

// The three metaball centres at local time t, in the lower part of the bowl.
struct CreditsCentres {
  Vec3 c[3];
};
CreditsCentres creditsCentres(float t);

class CreditsScene : public Scene {
 public:
  ~CreditsScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  Blob* blob = nullptr;
  Plane* floor = nullptr;
  Sphere* outer = nullptr;
  Sphere* upperCut = nullptr;
  Sphere* innerCut = nullptr;
  CsgNode* rim = nullptr;
  CsgNode* bowl = nullptr;
  Light* light = nullptr;
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;
  float startTime = 0.0f;

 private:
  void deleteObjects();
};
