#include "scenes/shared_resources.h"

#include <algorithm>
#include <vector>

#include "gfx2d/pixel_ops.h"
#include "scenes/scene_props.h"
#include "shell/frame_buffers.h"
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
  int height;  // of the picture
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

// The setups are those of frame scale 1; at scale k every size and window
// bound is k times larger, and the grid step follows frameGridStep. The
// buffers hold `rows` rows of the picture; 0: all of it.
Tracer* createTracer(const TracerSetup& s, int32_t k, bool render2x2, bool bilinear,
                     Camera* camera, int32_t rows = 0) {
  const int32_t height = s.height * k;
  Tracer* t = new Tracer(s.width * k, rows > 0 ? rows : height);
  if (rows > 0) t->setStrip(height, 0);
  t->setPixelScale(k);
  t->setFocalLength(192.0f);
  t->bilinearTexels = bilinear;
  t->ambientColor = 0x202020;
  t->gridStep = s.gridStep == 1 ? 1 : frameGridStep(s.gridStep);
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
  t->windowLeft = s.windowLeft * k;
  t->windowTop = s.windowTop * k;
  t->windowRight = s.windowRight * k;
  t->windowBottom = s.windowBottom * k;
  t->render2x2 = render2x2;
  t->drawMisses = s.drawMisses;
  t->brighten = s.brighten;
  if (s.flares) setFiveFlares(*t);
  t->camera = camera;
  return t;
}

}  // namespace

// At every frame scale the grid keeps the scenes' own steps in frame
// pixels (8, the tunnel 4), so it is K times finer on the picture. Measured
// over whole runs against the run traced at every pixel at the same K, the
// largest mean absolute channel difference of a frame is 1.66 at K = 1,
// 0.91 at K = 2 and 0.57 at K = 4; twice the steps give 1.97 at K = 2 and
// 1.11 at K = 4, four times 4.12 at K = 2. On one thread, the coarser
// steps saved at most about a tenth of a scene's processor time per frame,
// and cost more in others: the finer frame settles most cells early.
int32_t gGridStepFactor = 1;

int32_t frameGridStep(int32_t pictureStep) {
  return gGridStepFactor == 0 ? 1 : pictureStep * gGridStepFactor;
}

void createSharedTracers(bool render2x2, bool bilinearTexels) {
  if (gMainTracer) return;
  const int32_t k = gFrameScale;
  gMainCamera = new Camera;
  gOverlayCamera = new Camera;
  gStillCamera = new Camera;
  gMainTracer = createTracer(kMainSetup, k, render2x2, bilinearTexels, gMainCamera);
  gOverlayTracer = createTracer(kOverlaySetup, k, render2x2, bilinearTexels, gOverlayCamera);
  gStillTracer = newStillTracer(gStillCamera, kStillStripRows, bilinearTexels);
}

Tracer* newStillTracer(Camera* camera, int32_t rows, bool bilinearTexels) {
  return createTracer(kStillSetup, gFrameScale, false, bilinearTexels, camera, rows);
}

void traceStill(uint32_t* still) {
  Tracer& t = *gStillTracer;
  const int32_t rows = t.pictureHeight;
  std::vector<uint32_t> strip(size_t(t.width) * size_t(t.height));
  for (int32_t top = 0; top < rows; top += t.height) {
    t.setStrip(rows, top);
    // Black where nothing is traced, and no flare of the strip before.
    fillPixels(strip.data(), 0, t.width, t.height);
    t.render(strip.data());
    const int32_t traced = std::min(t.height, rows - top);
    downsample2x2(strip.data(), still + size_t(top / 2) * size_t(t.width / 2), t.width / 2,
                  traced / 2);
  }
}
