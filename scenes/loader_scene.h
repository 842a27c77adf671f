// The first scene: builds the shared resources, then spends 60 frames
// generating textures and tracing the five still pictures behind a
// progress bar. On one thread each texture step runs one stage of one
// generator; on several the first texture step generates all eighteen side
// by side (the same textures) and the stills are traced on the pool.
#pragma once

#include <array>
#include <cstdint>

#include "shell/scene.h"
#include "tracer/vec3.h"

class CsgNode;
class CylinderX;
class CylinderY;
class CylinderZ;
class Light;
class Plane;
class ProgressBar;
class Shape;
class Sphere;

inline constexpr int kLoaderSteps = 60;
inline constexpr int kLoaderBarMaximum = 59;
inline constexpr int kGeneratedInSteps = 18;
inline constexpr int kFirstStillStep = 55;

// The generators whose three stages run one per frame, in this order.
extern const int kLoaderGenerationOrder[kGeneratedInSteps];

// What the loader does on one step.
struct LoaderWork {
  enum Kind { kNothing, kTextureStage, kStill };
  Kind kind;
  int generator;  // 1..19 for a texture stage
  int stageMask;  // 1, 2 or 4 for a texture stage
  int still;      // 0..4 for a still picture
};
LoaderWork loaderWork(int step);

// Camera placement of each still picture (roll 0).
struct StillView {
  Vec3 eye;
  Vec3 target;
};
extern const StillView kStillViews[5];

class LoaderScene : public Scene {
 public:
  // Loads the texture scripts, generates texture 5, creates the bar, the
  // three tracers and their cameras.
  LoaderScene();
  ~LoaderScene() override;

  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  int32_t step = 0;
  ProgressBar* bar = nullptr;

  // The world of the still pictures, created by start, deleted by finish.
  Plane* floor = nullptr;
  CylinderY* wall = nullptr;
  CylinderX* rodX1 = nullptr;
  CylinderY* rodY1 = nullptr;
  CylinderZ* rodZ1 = nullptr;
  CylinderX* rodX2 = nullptr;
  CylinderY* rodY2 = nullptr;
  Sphere* ball1 = nullptr;
  Sphere* ball2 = nullptr;
  CsgNode* coreXY = nullptr;  // rodX1 '*' rodY1
  CsgNode* core = nullptr;    // coreXY '*' rodZ1
  CsgNode* crossX = nullptr;  // rodX2 '-' ball1
  CsgNode* crossY = nullptr;  // rodY2 '-' ball2
  Light* light1 = nullptr;
  Light* light2 = nullptr;
  Light* light3 = nullptr;

  Vec3 stillEye{30.0f, 50.0f, -25.0f};
  Vec3 stillTarget{0.0f, 30.0f, 50.0f};
  float stillRoll = 0.0f;

  // The still world's shapes and lights in the order the still tracer
  // lists them.
  std::array<Shape*, 5> stillShapes() const;
  std::array<Light*, 3> stillLights() const;

 private:
  void doWork(const LoaderWork& work);
  void deleteStillWorld();
};
