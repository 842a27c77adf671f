#include "scenes/shared_resources.h"

#include "scenes/scene_props.h"
#include "texgen/texture_generator.h"
#include "tracer/camera.h"
#include "tracer/cylinder.h"
#include "tracer/tracer.h"

Camera* gMainCamera = nullptr;
Camera* gOverlayCamera = nullptr;
Camera* gStillCamera = nullptr;
float gSceneClock = 0.0f;
CylinderY* gPillars[kPillarCount] = {};

const uint32_t* sceneTexture(int k) {
  const TextureGenerator* g = textureGenerator(k);
  return g ? g->texture() : nullptr;
}

const uint8_t* sceneHeightMap(int k) {
  const TextureGenerator* g = textureGenerator(k);
  return g ? g->heightMap() : nullptr;
}

namespace {

struct TracerSetup {
  int width;
  int height;
  int gridStep;
  uint32_t colorThreshold;
  uint32_t lightThreshold;
  uint32_t highlightThreshold;
  int maxDepth;
  bool fogEnabled;
  float fogFar;
  float fogScale;
  uint32_t backgroundColor;
  int windowLeft, windowTop, windowRight, windowBottom;
  bool drawMisses;
  bool brighten;
  bool flares;
};

constexpr TracerSetup kMainSetup{320, 240, 8, 16, 32, 16, 2, true, 500.0f, 0.002f, 0x404040,
                                 0,   30,  320, 210, true, true, true};
constexpr TracerSetup kOverlaySetup{320, 240, 8, 16, 32, 16, 2, false, 0.0f, 0.0f, 0,
                                    0,   0,   320, 240, false, false, false};
constexpr TracerSetup kStillSetup{640, 480, 1, 0, 0, 0, 5, true, 2000.0f, 0.0005f, 0x404040,
                                  0,   15,  640, 465, true, true, true};

Tracer* createTracer(const TracerSetup& s, bool render2x2, Camera* camera) {
  Tracer* t = new Tracer(s.width, s.height);
  t->setFocalLength(192.0f);
  t->ambientColor = 0x202020;
  t->gridStep = s.gridStep;
  t->setColorThreshold(s.colorThreshold);
  t->setLightThreshold(s.lightThreshold);
  t->setHighlightThreshold(s.highlightThreshold);
  t->maxDepth = s.maxDepth;
  t->fogEnabled = s.fogEnabled;
  t->fogNear = 0.0f;
  if (s.fogEnabled) {
    t->fogFar = s.fogFar;
    t->fogScale = s.fogScale;
  }
  t->backgroundColor = s.backgroundColor;
  t->windowLeft = s.windowLeft;
  t->windowTop = s.windowTop;
  t->windowRight = s.windowRight;
  t->windowBottom = s.windowBottom;
  t->render2x2 = render2x2;
  t->drawMisses = s.drawMisses;
  t->brighten = s.brighten;
  if (s.flares) setFiveFlares(*t);
  t->camera = camera;
  return t;
}

}  // namespace

void createSharedTracers(bool render2x2) {
  if (gMainTracer) return;
  gMainCamera = new Camera;
  gOverlayCamera = new Camera;
  gStillCamera = new Camera;
  gMainTracer = createTracer(kMainSetup, render2x2, gMainCamera);
  gOverlayTracer = createTracer(kOverlaySetup, render2x2, gOverlayCamera);
  gStillTracer = createTracer(kStillSetup, false, gStillCamera);
}
