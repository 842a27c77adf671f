/*
 * Does the start-up work in small steps, one per render call, with a progress bar drawn after
 * each. The first steps generate the textures and the last ones trace five still pictures of a
 * mirrored cross into gStills, where they outlast this scene. start builds the still world and
 * lists it with the still tracer; finish unlists and deletes it at once. The constructor must run
 * before start, as it sets up the textures and tracers.
 */
#include "scenes/loader_scene.h"

#include "gfx2d/progress_bar.h"
#include "scenes/scene_kit.h"
#include "scenes/shared_resources.h"
#include "scenes/texture_batch.h"
#include "shell/frame_buffers.h"
#include "texgen/texture_generator.h"
#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"
#include "tracer/worker_pool.h"

// Generator 5 is absent because the constructor runs it in full for the progress bar.
const int kLoaderGenerationOrder[kGeneratedInSteps] = {1, 2,  11, 12, 13, 14, 15, 16, 3,
                                                        4, 6, 7,  17, 19, 18, 8,  9,  10};

// The index of a view is also the index of its picture in gStills, so reordering the views
// reorders the stills.
const StillView kStillViews[5] = {
    {{-65.5f, 81.4f, -67.6f}, {-37.9f, 42.1f, 0.4f}},
    {{-137.4f, 116.1f, -49.0f}, {-93.0f, 74.9f, 8.1f}},
    {{101.7f, 64.4f, 46.7f}, {24.6f, 33.0f, 47.6f}},
    {{49.2f, 43.1f, 4.3f}, {-3.9f, -7.1f, 43.9f}},
    {{30.0f, 50.0f, -25.0f}, {0.0f, 30.0f, 50.0f}},
};

namespace {

constexpr uint32_t kRodColor = 0x8080A0;
const Vec3 kCrossCentre{0.0f, 25.0f, 50.0f};
const Vec3 kNoTurn{0.0f, 0.0f, 0.0f};

// S needs public position, direction and radius members besides the two setters, so this fits the
// cylinders and the sphere alike.
template <class S>
S* makeMirror(float radius) {
  S* s = new S;
  s->position = kCrossCentre;
  s->direction = kNoTurn;
  s->radius = radius;
  s->setColor(kRodColor);
  s->setReflection(1.0f);
  return s;
}

// The cone angles are 15 and 30 degrees, in radians.
Light* makeStillLight(Vec3 position, Vec3 target) {
  Light* light = new Light;
  light->position = position;
  light->target = target;
  light->setColor(0xFFFFFF);
  light->setSpotCone(0.2617994f, 0.5235988f);
  return light;
}

}  // namespace

LoaderWork loaderWork(int step) {
  if (step >= 1 && step < kFirstStillStep) {
    // Each generator takes three successive steps, one stage bit each: step 6 gives j = 1, so
    // generator 2 with mask 4. The 18 generators fill steps 1 to 54; a later first still step
    // would index past the list.
    const int j = (step - 1) / 3;
    return {LoaderWork::kTextureStage, kLoaderGenerationOrder[j], 1 << ((step - 1) % 3), 0};
  }
  if (step >= kFirstStillStep && step < kLoaderSteps) {
    return {LoaderWork::kStill, 0, 0, step - kFirstStillStep};
  }
  return {LoaderWork::kNothing, 0, 0, 0};
}

LoaderScene::LoaderScene() {
  loadTextureScripts();
  // The scripts have to be loaded first, and texture 5 must be ready before the bar is drawn.
  textureGenerator(5)->generate(kStageAll);
  bar = new ProgressBar(gFrameWidth, gFrameHeight, gFrame, sceneTexture(5), gFrameScale);
  createSharedTracers(gRender2x2, gBilinearTexels);
}

LoaderScene::~LoaderScene() {
  deleteStillWorld();
  delete bar;
}

void LoaderScene::start(int32_t, int32_t) {
  deleteStillWorld();

  floor = new Plane;
  floor->position = {0.0f, 0.0f, 0.0f};
  floor->setDirection({0.0f, 1.0f, 0.0f});
  floor->setColor(kRodColor);
  floor->setReflection(0.4f);
  // Textures 8 and 9 are attached before they are generated; this works out because the still
  // steps follow all the texture steps.
  floor->setTexture(sceneTexture(8));
  floor->setTextureAxisU({1.0f, 0.0f, 0.0f});
  floor->setTextureAxisV({1.0f, 0.0f, 1.0f});

  wall = new CylinderY;
  wall->position = {0.0f, 0.0f, 50.0f};
  wall->radius = 200.0f;
  // The eyes of the stills are inside this cylinder; the farthest is about 169 from its axis,
  // against a radius of 200.
  wall->inverted = true;
  wall->setColor(0x404080);
  wall->setTextureSpecular(sceneTexture(9), 64);
  wall->setTextureScale(5.0f, 0.3f);

  rodX1 = makeMirror<CylinderX>(10.0f);
  rodY1 = makeMirror<CylinderY>(10.0f);
  rodZ1 = makeMirror<CylinderZ>(10.0f);
  rodX2 = makeMirror<CylinderX>(10.0f);
  rodY2 = makeMirror<CylinderY>(10.0f);
  ball1 = makeMirror<Sphere>(20.0f);
  ball2 = makeMirror<Sphere>(20.0f);

  // The core is what all three rods share and reaches at most about 12.2 from the centre. The
  // balls clear the arms out to 20, so a gap separates core and arms.
  coreXY = new CsgNode(rodX1, '*', rodY1);
  core = new CsgNode(coreXY, '*', rodZ1);
  crossX = new CsgNode(rodX2, '-', ball1);
  crossY = new CsgNode(rodY2, '-', ball2);

  light1 = makeStillLight({75.0f, 50.0f, -25.0f}, {-25.0f, 100.0f, 50.0f});
  light2 = makeStillLight({-50.0f, 50.0f, -50.0f}, {25.0f, 50.0f, 50.0f});
  light3 = makeStillLight({10.0f, 25.0f, -50.0f}, {0.0f, 75.0f, 50.0f});

  for (Shape* s : stillShapes()) gStillTracer->addShape(s);
  for (Light* l : stillLights()) gStillTracer->addLight(l);

  placeCamera(*gStillCamera, stillEye, stillTarget, stillRoll);
  output = gFrame;
}

// Besides the work item this reads step, so render may advance step only afterwards.
void LoaderScene::doWork(const LoaderWork& work) {
  switch (work.kind) {
    case LoaderWork::kNothing:
      break;
    case LoaderWork::kTextureStage: {
      WorkerPool& pool = gStillTracer->pool ? *gStillTracer->pool : WorkerPool::shared();
      if (pool.size() == 1) {
        textureGenerator(work.generator)->generate(static_cast<uint8_t>(work.stageMask));
      } else if (step == 1) {
        // On several threads the first texture step makes them all side by
        // side; the later ones find their generator finished.
        generateTextures(kLoaderGenerationOrder, pool);
      }
      break;
    }
    case LoaderWork::kStill: {
      const StillView& view = kStillViews[work.still];
      placeCamera(*gStillCamera, view.eye, view.target, 0.0f);
      traceStill(gStills[work.still]);
      break;
    }
  }
}

bool LoaderScene::render(int32_t, int32_t) {
  bar->setMaximum(kLoaderBarMaximum);
  doWork(loaderWork(step));
  bar->draw(step);
  ++step;
  // False comes with the call that did the last step, so no work is dropped.
  return step < kLoaderSteps;
}

void LoaderScene::finish() { deleteStillWorld(); }

// Only the top-level shapes are listed, as the nodes reach the rods and balls. start and
// deleteStillWorld both use this list, so a new shape added here is also unlisted.
std::array<Shape*, 5> LoaderScene::stillShapes() const {
  return {floor, wall, core, crossX, crossY};
}

std::array<Light*, 3> LoaderScene::stillLights() const { return {light1, light2, light3}; }

void LoaderScene::deleteStillWorld() {
  // Unlisted first, so that the still tracer never holds a deleted object.
  // Nodes go before the shapes they wrap.
  if (gStillTracer) {
    for (const Shape* s : stillShapes()) {
      if (s) gStillTracer->removeShape(s);
    }
    for (const Light* l : stillLights()) {
      if (l) gStillTracer->removeLight(l);
    }
  }
  delete crossY;
  delete crossX;
  delete core;
  delete coreXY;
  delete floor;
  delete wall;
  delete rodX1;
  delete rodY1;
  delete rodZ1;
  delete rodX2;
  delete rodY2;
  delete ball1;
  delete ball2;
  delete light1;
  delete light2;
  delete light3;
  // Cleared pointers make a second call harmless: the loops skip nulls and delete ignores them.
  crossY = crossX = core = coreXY = nullptr;
  floor = nullptr;
  wall = rodY1 = rodY2 = nullptr;
  rodX1 = rodX2 = nullptr;
  rodZ1 = nullptr;
  ball1 = ball2 = nullptr;
  light1 = light2 = light3 = nullptr;
}
