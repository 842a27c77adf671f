// The third scene: a lens carved from a ball by two circling balls, under
// a sky dome, among four pillars, with a sprite fountain, a riding lamp,
// four swaying dark bands and four phrases.
#pragma once

#include <cstdint>

#include "gfx2d/tracks.h"
#include "scenes/scene_kit.h"
#include "shell/scene.h"
#include "tracer/vec3.h"

class CsgNode;
class Light;
class Plane;
class Sphere;

inline constexpr uint32_t kPhrasesEnd = 0x0A00;
inline constexpr int kPhraseCount = 4;
extern const TextWindow kPhrases[kPhraseCount];

// Where the fountain springs from, and the lamp rides, at play time m.
Vec3 phrasesFountainSource(float m);

// The two cutters' centres at play time m.
struct CutterPlaces {
  Vec3 a;
  Vec3 b;
};
CutterPlaces phrasesCutters(float m);

class PhrasesScene : public Scene {
 public:
  PhrasesScene();
  ~PhrasesScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  Plane* floor = nullptr;
  Sphere* sky = nullptr;
  Sphere* core = nullptr;
  Sphere* cutterA = nullptr;
  Sphere* cutterB = nullptr;
  CsgNode* coreMinusA = nullptr;
  CsgNode* lens = nullptr;
  Light* lamp = nullptr;
  Vec3 eye;
  Vec3 target;
  float roll = 0.0f;
  VectorTrack eyeTrack{10};
  VectorTrack targetTrack{10};
  ScalarTrack rollTrack{10};
  float startTime = 0.0f;

 private:
  void createPillars();
  void deleteObjects();
};
