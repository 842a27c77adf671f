/*
 * Supplies ready-made stage pieces and tracer settings for scenes to share. The functions that
 * return a pointer allocate a new object, which the caller owns and has to register with a tracer;
 * the others write into the tracer or variables passed in.
 */
#include "scenes/scene_props.h"

#include <cmath>

#include "scenes/scene_kit.h"
#include "scenes/shared_resources.h"
#include "tracer/camera.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"
#include "tracer/tracer.h"

namespace {

struct FlareElement {
  int texture;
  float offset;
  int size;
};

// setFiveFlares reads exactly five rows and uses size for both width and height.
constexpr FlareElement kFiveFlares[] = {
    {11, 0.0f, 190}, {12, 0.6f, 104}, {13, 0.9f, 72}, {14, 1.2f, 96}, {15, 2.0f, 226},
};

constexpr Vec3 kDomeCentre{0.0f, 0.0f, 50.0f};

}  // namespace

void setFiveFlares(Tracer& tracer) {
  tracer.flare.elementCount = 5;
  for (int i = 0; i < 5; ++i) {
    tracer.flare.elementTextures[i] = sceneTexture(kFiveFlares[i].texture);
    tracer.flare.elementOffsets[i] = kFiveFlares[i].offset;
    tracer.flare.setElementSize(i, kFiveFlares[i].size, kFiveFlares[i].size);
  }
}

// Each call takes fifteen values from the shared random sequence, so another sprite count changes
// what later callers draw. Sideways speeds span -2.5 to 2.5, and rise shifts the same span
// upwards.
void addFountainSprites(Tracer& tracer, Vec3 source, float rise) {
  const Vec3 gravity{0.0f, -9.8f, 0.0f};
  for (int i = 0; i < 5; ++i) {
    const float r1 = randomUnit();
    const float r2 = randomUnit();
    const float r3 = randomUnit();
    const Vec3 velocity{(r1 - 0.5f) * 5.0f, (r2 - 0.5f) * 5.0f + rise, (r3 - 0.5f) * 5.0f};
    tracer.addSprite(20.0f, source, velocity, gravity, sceneTexture(16), 28, 28);
  }
}

Plane* makeShinyFloor() {
  Plane* floor = new Plane;
  floor->position = {0.0f, 0.0f, 0.0f};
  floor->setDirection({0.0f, 1.0f, 0.0f});
  floor->setColor(0x80C0FF);
  floor->setTextureSpecular(sceneTexture(4), 32);
  floor->setTextureAxisU({1.0f, 0.0f, 0.0f});
  floor->setTextureAxisV({0.0f, 0.0f, 1.0f});
  floor->castsShadow = false;
  return floor;
}

Plane* makeTexturedFloor(float height, int texture) {
  Plane* p = new Plane;
  p->setPosition({0.0f, height, 0.0f});
  p->setDirection({0.0f, 1.0f, 0.0f});
  p->setTexture(sceneTexture(texture));
  p->setTextureAxisU({1.0f, 0.0f, 0.0f});
  p->setTextureAxisV({0.0f, 0.0f, 1.0f});
  p->castsShadow = false;
  return p;
}

// The tilt stays at about 8.5 degrees while its direction turns once in some 14.3 seconds. The
// vector is slightly longer than 1, about 1.011.
Vec3 floorWobble(float t) {
  return {0.15f * std::cos(0.44f * t), 1.0f, 0.15f * std::sin(0.44f * t)};
}

Sphere* makeDome() {
  Sphere* s = new Sphere;
  s->setPosition(kDomeCentre);
  s->setDirection({0.0f, 0.0f, 0.0f});
  s->radius = 150.0f;
  s->setTexture(sceneTexture(6));
  s->setTextureScale(3.0f, 3.0f);
  s->inverted = true;
  return s;
}

void setGreyFog(Tracer& tracer) {
  tracer.fogEnabled = true;
  tracer.fogNear = 0.0f;
  tracer.fogFar = 500.0f;
  // Equals 1 / (500 - 0), the inverse of the fog range, so change it together with fogNear and
  // fogFar.
  tracer.fogScale = 0.002f;
  tracer.backgroundColor = 0x404040;
}

Light* makeWhiteLight(Vec3 place) {
  Light* l = new Light;
  l->setPosition(place);
  l->setColor(0xFFFFFF);
  return l;
}

// Sets the caller's variables and gMainCamera together so that they agree from the first frame.
void setOpeningCamera(Vec3& eye, Vec3& target, float& roll) {
  eye = {25.0f, 75.0f, -50.0f};
  target = {0.0f, 20.0f, 50.0f};
  roll = 0.0f;
  placeCamera(*gMainCamera, eye, target, roll);
}
