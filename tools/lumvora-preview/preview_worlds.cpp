/*
 * Builds named test worlds, the computed textures they use, and tracers in two sampling set-ups.
 * makePreviewWorld picks a build function by name, which fills the world's camera and lists
 * through small helpers that also record ownership. install then passes the shapes and lights to a
 * tracer as plain pointers, so the world has to outlive the tracer's use of them. The textures are
 * made on first use and shared between worlds, and step advances the fountain by one frame per
 * call.
 */
#include "tools/lumvora-preview/preview_worlds.h"

#include <cmath>

#include "tracer/blob.h"
#include "tracer/box.h"
#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"

namespace {

constexpr float kPi = 3.14159265f;

// Holds k to 0..1 first, so a channel can neither go negative nor spill into its neighbour, then
// scales the channels separately and truncates: 0xe0b080 at 0.5 gives 0x705840. The ring profile
// below relies on the lower limit.
uint32_t scaled(uint32_t color, float k) {
  k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
  uint32_t r = uint32_t(float(color >> 16 & 0xff) * k);
  uint32_t g = uint32_t(float(color >> 8 & 0xff) * k);
  uint32_t b = uint32_t(float(color & 0xff) * k);
  return r << 16 | g << 8 | b;
}

// Radial texture: colour times profile(distance from the centre in texels).
template <class Profile>
std::vector<uint32_t> radial(uint32_t color, Profile profile) {
  std::vector<uint32_t> t(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Runs from 0 at texel (128, 128) to about 181 at the corner (0, 0), so a profile has to
      // handle distances beyond 128.
      float r = std::sqrt(float((x - 128) * (x - 128) + (y - 128) * (y - 128)));
      t[y * 256 + x] = scaled(color, profile(r));
    }
  }
  return t;
}

PreviewTextures buildTextures() {
  PreviewTextures t;
  t.checker.resize(256 * 256);
  t.marble.resize(256 * 256);
  t.bumps.resize(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The shifts number the 32-texel squares, and the low bit of the XOR alternates between
      // neighbours: texel (0, 0) gives 0 and grey, (32, 0) gives 1 and blue.
      t.checker[y * 256 + x] = ((x >> 5) ^ (y >> 5)) & 1 ? 0x3050a0 : 0xc0c0c0;
      // Stripes 32 texels apart, pushed sideways by up to 20 texels in a wave 64 texels long. Both
      // lengths divide 256, so the pattern meets itself at the edges when repeated. Brightness
      // below runs from 0.2 to 1.
      float s = std::sin((float(x) + 20.0f * std::sin(float(y) * kPi / 32.0f)) * kPi / 16.0f);
      t.marble[y * 256 + x] = scaled(0xe0b080, 0.6f + 0.4f * s);
      float h = std::sin(float(x) * kPi / 16.0f) * std::sin(float(y) * kPi / 16.0f);
      // Heights stay within 28 to 228, so the conversion to a byte cannot overflow.
      t.bumps[y * 256 + x] = uint8_t(128.0f + 100.0f * h);
    }
  }
  // The radius of 14 matches the 28x28 sprite size that step passes with this texture.
  t.particle = radial(0xffd080, [](float r) { return r < 14.0f ? 1.0f - r / 14.0f : 0.0f; });
  t.glow = radial(0x6080ff, [](float r) {
    float k = 1.0f - r / 128.0f;
    return k > 0.0f ? k * k : 0.0f;
  });
  // Full strength up to the radius, then a linear fall over the edge: disc(40, 10) gives 0.5 at
  // distance 45.
  auto disc = [](float radius, float edge) {
    return [=](float r) { return r < radius ? 1.0f : (r < radius + edge ? 1.0f - (r - radius) / edge : 0.0f); };
  };
  auto ring = [](float radius, float width) {
    // Goes negative more than one width from the radius, which scaled turns to black: ring(30, 5)
    // gives 0.6 at distance 28 and -1 at 40.
    return [=](float r) { return 1.0f - std::fabs(r - radius) / width; };
  };
  t.flare[0] = radial(0xfff0c0, [](float r) {
    float k = 1.0f - r / 95.0f;
    return k > 0.0f ? k * k * k : 0.0f;
  });
  t.flare[1] = radial(0x204060, disc(40.0f, 10.0f));
  t.flare[2] = radial(0x306020, ring(30.0f, 5.0f));
  t.flare[3] = radial(0x402050, disc(38.0f, 8.0f));
  t.flare[4] = radial(0x303018, ring(100.0f, 10.0f));
  return t;
}

// Owned by the world; the pointer stays valid while the world lives.
template <class T>
T* add(PreviewWorld& w, std::unique_ptr<T> p) {
  // Taken before the move, which leaves p empty. The object itself stays put when the owned vector
  // grows, so the pointer remains good.
  T* raw = p.get();
  w.owned.push_back(std::move(p));
  return raw;
}

template <class T>
T* make(PreviewWorld& w) {
  return add(w, std::make_unique<T>());
}

// Lists the plane in the world itself, so callers must not push it again; the returned pointer is
// for later adjustments.
Plane* floorPlane(PreviewWorld& w, float height) {
  Plane* floor = make<Plane>(w);
  floor->position = {0.0f, height, 0.0f};
  floor->setDirection({0.0f, 1.0f, 0.0f});
  floor->setTextureAxisU({1.0f, 0.0f, 0.0f});
  floor->setTextureAxisV({0.0f, 0.0f, 1.0f});
  floor->setColor(0x808080);
  floor->setTexture(previewTextures().checker.data());
  floor->setTextureScale(16.0f, 16.0f);  // squares of 2 units
  floor->castsShadow = false;
  w.shapes.push_back(floor);
  return floor;
}

// Unlike floorPlane, leaves the sphere out of the world's shapes: the caller either lists it or
// uses it as an operand of a CsgNode, where listing it too would also show it whole.
Sphere* sphere(PreviewWorld& w, Vec3 at, float radius, uint32_t color) {
  Sphere* s = make<Sphere>(w);
  s->position = at;
  s->radius = radius;
  s->setColor(color);
  s->buildSpecularTable(16);
  return s;
}

Light* light(PreviewWorld& w, Vec3 at, uint32_t color) {
  Light* l = make<Light>(w);
  l->position = at;
  l->setColor(color);
  w.lights.push_back(l);
  return l;
}

Light* spot(PreviewWorld& w, Vec3 at, Vec3 aim, uint32_t color) {
  Light* l = light(w, at, color);
  l->target = aim;
  l->setSpotCone(0.25f, 0.45f);
  return l;
}

void buildCsg(PreviewWorld& w) {
  w.eye = {0.0f, 3.0f, -4.0f};
  w.target = {0.0f, 0.0f, 8.0f};
  floorPlane(w, -2.0f);
  // A ball with a bite taken out towards the viewer, and a ball cut to a
  // column by a cylinder.
  Sphere* ball = sphere(w, {-2.6f, 0.0f, 8.0f}, 2.0f, 0x8080a0);
  Sphere* bite = sphere(w, {-1.6f, 1.0f, 6.6f}, 1.5f, 0xffa040);
  CsgNode* bitten = add(w, std::make_unique<CsgNode>(ball, '-', bite));
  // Cutting a piece away cannot enlarge the ball, so the ball's own sphere encloses the result.
  // The intersection below is bounded by its ball for the same reason.
  bitten->setBoundingSphere(ball->position, ball->radius);
  Sphere* round = sphere(w, {2.6f, 0.0f, 8.0f}, 2.0f, 0x80c0ff);
  CylinderY* column = make<CylinderY>(w);
  column->position = round->position;
  column->radius = 1.3f;
  column->setColor(0x60e060);
  CsgNode* cut = add(w, std::make_unique<CsgNode>(round, '*', column));
  cut->setBoundingSphere(round->position, round->radius);
  w.shapes.push_back(bitten);
  w.shapes.push_back(cut);
  light(w, {-6.0f, 9.0f, -2.0f}, 0xffffff);
}

void buildSpots(PreviewWorld& w) {
  w.eye = {0.0f, 4.0f, -4.0f};
  w.target = {0.0f, -0.5f, 8.0f};
  Plane* floor = floorPlane(w, -2.0f);
  floor->setColor(0x404040);
  floor->setReflection(0.4f);
  w.shapes.push_back(sphere(w, {0.0f, -0.5f, 8.0f}, 1.5f, 0xc0c0c0));
  w.shapes.push_back(sphere(w, {-2.8f, -1.2f, 9.5f}, 0.8f, 0xc0c0c0));
  CylinderY* pillar = make<CylinderY>(w);
  pillar->position = {3.0f, 0.0f, 11.0f};
  pillar->radius = 0.6f;
  pillar->setColor(0xc0c0c0);
  w.shapes.push_back(pillar);
  spot(w, {-4.0f, 6.0f, 4.0f}, {-1.0f, -2.0f, 8.0f}, 0xff4040);
  spot(w, {4.0f, 6.0f, 4.0f}, {1.0f, -2.0f, 8.0f}, 0x40ff40);
  spot(w, {0.0f, 7.0f, 13.0f}, {0.0f, -2.0f, 7.0f}, 0x4040ff);
}

void buildGlass(PreviewWorld& w) {
  w.eye = {0.0f, 1.0f, -3.0f};
  w.target = {0.0f, 0.0f, 8.0f};
  floorPlane(w, -2.0f);
  Plane* wall = make<Plane>(w);
  wall->position = {0.0f, 0.0f, 16.0f};
  wall->setDirection({0.0f, 0.0f, -1.0f});
  wall->setTextureAxisU({1.0f, 0.0f, 0.0f});
  wall->setTextureAxisV({0.0f, -1.0f, 0.0f});
  wall->setColor(0x808080);
  wall->setTexture(previewTextures().marble.data());
  wall->setTextureScale(16.0f, 16.0f);
  wall->castsShadow = false;
  w.shapes.push_back(wall);
  Sphere* glass = sphere(w, {0.0f, 0.0f, 8.0f}, 2.0f, 0x101010);
  glass->setTransparency(1.0f, 2.0f);
  glass->buildSpecularTable(64);
  w.shapes.push_back(glass);
  w.shapes.push_back(sphere(w, {3.5f, -1.0f, 11.0f}, 1.0f, 0xff8040));
  light(w, {-4.0f, 8.0f, 0.0f}, 0xffffff);
}

void buildFog(PreviewWorld& w) {
  w.eye = {0.0f, 2.0f, -4.0f};
  w.target = {0.0f, 1.0f, 30.0f};
  floorPlane(w, -2.0f);
  for (int i = 0; i < 10; ++i) {
    // Pairs stand from z = 10 to z = 415, so even the last lies nearer than the 500 at which the
    // adaptive set-up's fog ends.
    float z = 10.0f + 45.0f * float(i);
    w.shapes.push_back(sphere(w, {-4.0f, 0.0f, z}, 2.0f, 0xd06060));
    w.shapes.push_back(sphere(w, {4.0f, 0.0f, z}, 2.0f, 0x60d060));
  }
  light(w, {0.0f, 20.0f, 0.0f}, 0xffffff);
}

void buildBox(PreviewWorld& w) {
  w.eye = {0.0f, 3.0f, -3.0f};
  w.target = {0.0f, 0.0f, 8.0f};
  floorPlane(w, -2.5f);
  Box* box = make<Box>(w);
  box->position = {0.0f, 0.0f, 8.0f};
  box->direction = {0.5f, 0.7f, 0.2f};
  box->size = 3.0f;
  box->setColor(0x808080);
  box->setTextureSpecular(previewTextures().marble.data(), 32);
  w.shapes.push_back(box);
  Sphere* bumpy = sphere(w, {-3.5f, -1.0f, 10.0f}, 1.5f, 0xa0a0ff);
  bumpy->bumped = true;
  bumpy->bumpMap = previewTextures().bumps.data();
  w.shapes.push_back(bumpy);
  light(w, {-5.0f, 8.0f, 0.0f}, 0xffffff);
}

void buildBlob(PreviewWorld& w) {
  w.eye = {0.0f, 6.0f, 4.0f};
  w.target = {0.0f, 3.0f, 30.0f};
  floorPlane(w, -5.0f);
  // Three centres close enough to merge through narrow necks.
  auto blob = std::make_unique<Blob>(3);
  blob->centres[0] = {-5.5f, 0.0f, 30.0f};
  blob->centres[1] = {5.5f, 0.5f, 30.0f};
  blob->centres[2] = {0.0f, 8.0f, 31.0f};
  for (int i = 0; i < 3; ++i) blob->weights[i] = 4.0f;
  blob->threshold = 2.0f;
  blob->marchSteps = 7;
  blob->refineSteps = 5;
  blob->setColor(0x64c3ff);
  blob->buildSpecularTable(16);
  // Moving the blob empties the local pointer, so its settings have to be made before this line.
  w.shapes.push_back(add(w, std::move(blob)));
  light(w, {-20.0f, 30.0f, 10.0f}, 0xffffff);
}

void buildFountain(PreviewWorld& w) {
  w.eye = {0.0f, 50.0f, -120.0f};
  w.target = {0.0f, 15.0f, 0.0f};
  floorPlane(w, 0.0f)->setTextureScale(1.0f, 1.0f);  // squares of 32 units
  w.shapes.push_back(sphere(w, {0.0f, 0.0f, 0.0f}, 8.0f, 0x808080));
  light(w, {-60.0f, 100.0f, -60.0f}, 0xffffff);
  w.fountain = true;
}

void buildFlare(PreviewWorld& w) {
  w.eye = {0.0f, 2.0f, -6.0f};
  w.target = {0.0f, 1.0f, 8.0f};
  floorPlane(w, -2.0f);
  w.shapes.push_back(sphere(w, {-2.0f, 0.0f, 8.0f}, 2.0f, 0x8080a0));
  light(w, {4.0f, 5.0f, 14.0f}, 0xffffff);
  w.flared = true;
}

}  // namespace

std::unique_ptr<Tracer> makePreviewTracer(PreviewSetup setup) {
  const bool adaptive = setup == PreviewSetup::kAdaptive320;
  auto t = std::make_unique<Tracer>(adaptive ? 320 : 640, adaptive ? 240 : 480);
  t->setFocalLength(192.0f);
  t->ambientColor = 0x202020;
  t->backgroundColor = 0x404040;
  t->gridStep = adaptive ? 8 : 1;
  t->setColorThreshold(adaptive ? 16 : 0);
  t->setLightThreshold(adaptive ? 32 : 0);
  t->setHighlightThreshold(adaptive ? 16 : 0);
  t->maxDepth = adaptive ? 2 : 5;
  t->fogEnabled = true;
  t->fogNear = 0.0f;
  t->fogFar = adaptive ? 500.0f : 2000.0f;
  // The reciprocal of the fog's depth, 1/500 or 1/2000; change it together with fogNear and
  // fogFar.
  t->fogScale = adaptive ? 0.002f : 0.0005f;
  t->windowTop = adaptive ? 30 : 15;
  // One past the last row traced: 30 to 210 covers 180 rows, 15 to 465 covers 450.
  t->windowBottom = adaptive ? 210 : 465;
  t->brighten = true;
  return t;
}

const PreviewTextures& previewTextures() {
  // Built on the first call and kept until the process ends, so the data pointers given to shapes,
  // sprites and flares stay valid as long as the vectors are left unchanged.
  static const PreviewTextures textures = buildTextures();
  return textures;
}

void PreviewWorld::install(Tracer& tracer) const {
  for (Shape* s : shapes) tracer.addShape(s);
  for (Light* l : lights) tracer.addLight(l);
  tracer.camera->eye = eye;
  tracer.camera->target = target;
  tracer.camera->roll = 0.0f;
  static const float kOffsets[5] = {0.0f, 0.6f, 0.9f, 1.2f, 2.0f};
  static const int kSizes[5] = {190, 104, 72, 96, 226};
  // A count of 0 leaves the flare without elements; the five slots are filled in either case.
  tracer.flare.elementCount = flared ? 5 : 0;
  for (int i = 0; i < 5; ++i) {
    tracer.flare.elementTextures[i] = previewTextures().flare[i].data();
    tracer.flare.elementOffsets[i] = kOffsets[i];
    tracer.flare.setElementSize(i, kSizes[i], kSizes[i]);
  }
}

void PreviewWorld::step(Tracer& tracer) {
  if (!fountain) return;
  // Small generator of its own so that every run emits the same particles.
  auto next = [this] {
    // Unsigned arithmetic wraps modulo 2^32, as the generator needs. Bits 16 to 30 become a number
    // from 0 to 1 inclusive: the initial state 1 first yields 16838 / 32767, about 0.514.
    random = random * 1103515245u + 12345u;
    return float(random >> 16 & 0x7fff) / 32767.0f;
  };
  for (int i = 0; i < 5; ++i) {
    // Braces evaluate from left to right, so the three draws go to x, y and z in that order and
    // the particles repeat between runs. The sideways speeds lie within -6 to 6, the upward speed
    // within 25 to 32.
    Vec3 v{(next() - 0.5f) * 12.0f, 25.0f + 7.0f * next(), (next() - 0.5f) * 12.0f};
    tracer.addSprite(7.5f, {0.0f, 9.0f, 0.0f}, v, {0.0f, -9.8f, 0.0f},
                     previewTextures().particle.data(), 28, 28);
  }
  // Comes after the emission, so new particles are moved in the frame that adds them.
  tracer.updateSprites(0.04f);
}

// Keep in step with the chain in makePreviewWorld: a name found only here would get a null world.
const std::vector<std::string>& previewWorldNames() {
  static const std::vector<std::string> names = {"csg", "spots",    "glass", "fog",
                                                 "box", "blob", "fountain", "flare"};
  return names;
}

std::unique_ptr<PreviewWorld> makePreviewWorld(const std::string& name) {
  auto w = std::make_unique<PreviewWorld>();
  w->name = name;
  if (name == "csg") {
    buildCsg(*w);
  } else if (name == "spots") {
    buildSpots(*w);
  } else if (name == "glass") {
    buildGlass(*w);
  } else if (name == "fog") {
    buildFog(*w);
  } else if (name == "box") {
    buildBox(*w);
  } else if (name == "blob") {
    buildBlob(*w);
  } else if (name == "fountain") {
    buildFountain(*w);
  } else if (name == "flare") {
    buildFlare(*w);
  } else {
    // Null marks an unknown name, and the preview tool uses it to check its arguments.
    return nullptr;
  }
  return w;
}
