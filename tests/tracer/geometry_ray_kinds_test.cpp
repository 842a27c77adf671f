/*
 * Builds a table of small worlds, from a lone sphere to a nested difference, and shoots fixed sets
 * of rays at the top shape of each. prepareFrame stores terms for the eye and prepareLight for one
 * light slot; the ray kind passed to intersect picks which stored terms stand in for the origin.
 * The origin given while preparing must therefore match the ray's, so the two comparison tests
 * prepare again for each ray. The last two tests check that light slots stay apart and that an
 * index outside 0 to 15 falls back to the general path.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/tracer/geometry_span_check.h"
#include "tracer/blob.h"
#include "tracer/box.h"
#include "tracer/csg_node.h"
#include "tracer/cylinder.h"
#include "tracer/nearest_hit.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"

// The cached terms used for eye and light rays must give exactly the spans
// that the same ray gets when computed from its origin.

namespace {

// parts owns the shapes, while top is a plain pointer to the one under test, so it is valid only
// as long as the World lives.
struct World {
  std::vector<std::unique_ptr<Shape>> parts;
  Shape* top = nullptr;
};

using Builder = std::function<void(World&)>;

// The returned pointer stays valid while parts grows, because the vector moves its unique_ptrs and
// not the shapes they own.
template <class S>
S* add(World& w) {
  w.parts.push_back(std::make_unique<S>());
  return static_cast<S*>(w.parts.back().get());
}

// The name is more than a trace label: the nearest-hit test derives from it whether primitiveKind
// must differ from kOther, so renaming a case can change what is expected.
struct ShapeCase {
  std::string name;
  Builder build;
};

std::vector<ShapeCase> shapeCases() {
  return {
      {"sphere", [](World& w) {
         auto* s = add<Sphere>(w);
         s->position = {0.5f, -0.25f, 1};
         s->radius = 2;
         w.top = s;
       }},
      {"inverted sphere", [](World& w) {
         auto* s = add<Sphere>(w);
         s->radius = 1.5f;
         s->inverted = true;
         w.top = s;
       }},
      {"plane", [](World& w) {
         auto* p = add<Plane>(w);
         p->setDirection({0.2f, 1, -0.3f});
         p->position = {0, -1, 0};
         w.top = p;
       }},
      {"inverted plane", [](World& w) {
         auto* p = add<Plane>(w);
         p->setDirection({0.2f, 1, -0.3f});
         p->position = {0, -1, 0};
         p->inverted = true;
         w.top = p;
       }},
      {"cylinder x", [](World& w) {
         auto* c = add<CylinderX>(w);
         c->radius = 1.5f;
         w.top = c;
       }},
      {"cylinder y", [](World& w) {
         auto* c = add<CylinderY>(w);
         c->position = {1, 0, 0.5f};
         w.top = c;
       }},
      {"cylinder z", [](World& w) {
         auto* c = add<CylinderZ>(w);
         c->radius = 2;
         w.top = c;
       }},
      {"rotated box", [](World& w) {
         auto* b = add<Box>(w);
         b->size = 3;
         b->direction = {0.4f, 0.9f, -0.2f};
         w.top = b;
       }},
      {"blob", [](World& w) {
         // Blob takes its number of centres in the constructor, so add, which default-constructs,
         // does not fit here. The 3 has to agree with the loop below.
         w.parts.push_back(std::make_unique<Blob>(3));
         auto* b = static_cast<Blob*>(w.parts.back().get());
         const Vec3 centres[3] = {{-1, 0, 0}, {1, 0.5f, 0}, {0, -1, 0.5f}};
         for (int i = 0; i < 3; ++i) {
           b->centres[i] = centres[i];
           b->weights[i] = 1;
         }
         b->threshold = 1.2f;
         b->marchSteps = 7;
         b->refineSteps = 5;
         w.top = b;
       }},
      {"bounded difference", [](World& w) {
         auto* big = add<Sphere>(w);
         big->radius = 2;
         auto* hole = add<Sphere>(w);
         hole->position = {0.5f, 0.5f, -1};
         auto* cut = add<CylinderY>(w);
         cut->radius = 0.5f;
         // The two nodes nest as (big - hole) - cut, so rays reach the spheres through two levels.
         w.parts.push_back(std::make_unique<CsgNode>(big, '-', hole));
         auto* first = static_cast<CsgNode*>(w.parts.back().get());
         w.parts.push_back(std::make_unique<CsgNode>(first, '-', cut));
         auto* node = static_cast<CsgNode*>(w.parts.back().get());
         // A difference never extends past its first operand, so a bound of 2.1 around the big
         // sphere's radius of 2 cuts off nothing.
         node->setBoundingSphere({0, 0, 0}, 2.1f);
         w.top = node;
       }},
  };
}

struct Ray {
  Vec3 origin;
  Vec3 dir;
};

std::vector<Ray> rays() {
  std::vector<Ray> out;
  const Vec3 origins[] = {{0, 0, -8}, {3, 2, -6}, {-5, -0.5f, 1}, {0.1f, 6, 0.2f}, {0.2f, 0.1f, 0}};
  for (const Vec3 o : origins) {
    for (int ix = -2; ix <= 2; ++ix) {
      // Each ray aims from o at the world origin and is then tilted, which gives 5 * 25 = 125
      // rays. From {0, 0, -8} with ix = 2 and iy = 0 the unnormalized direction is {0.8, 0, 8.3}.
      // The last origin lies inside the first sphere, so rays starting within a shape are covered
      // too.
      for (int iy = -2; iy <= 2; ++iy) out.push_back({o, normalize(Vec3{0, 0, 0} - o + Vec3{ix * 0.4f, iy * 0.4f, 0.3f})});
    }
  }
  return out;
}

TEST(GeometryRayKinds, EyeAndLightCachesMatchGeneralRays) {
  for (const ShapeCase& sc : shapeCases()) {
    SCOPED_TRACE(sc.name);
    World w;
    sc.build(w);
    int hits = 0;
    for (const Ray& r : rays()) {
      w.top->prepareFrame(r.origin);
      const HitSpan general = w.top->intersect(r.origin, r.dir, kGeneralRay);
      expectSameSpan(w.top->intersect(r.origin, r.dir, kEyeRay), general);
      // These are the first, a middle and the last light slot.
      for (int light : {0, 7, 15}) {
        w.top->prepareFrame({40, 30, -20});  // an eye elsewhere must not matter
        w.top->prepareFrame(r.origin);
        // A light ray starts at its light, so the light is placed at the ray's own origin.
        w.top->prepareLight(light, r.origin);
        expectSameSpan(w.top->intersect(r.origin, r.dir, lightRayKind(light)), general);
      }
      // Two empty spans would also compare equal, so real hits are counted to keep the comparison
      // from passing on misses alone.
      hits += general.nearestHit().shape != nullptr;
    }
    EXPECT_GT(hits, 5) << "the rays must reach the shape";
  }
}

// Rays along the edge cases of the direct answers: from the spheres'
// surface outwards and inwards, grazing them, parallel to the planes, along
// the cylinders' axes.
std::vector<Ray> edgeRays() {
  std::vector<Ray> out = rays();
  const Vec3 side = normalize(Vec3{1, -0.2f, 0});  // across the planes' normal
  // The first sphere's surface point at largest x is 0.5 + 2 = 2.5, so these two rays start on it,
  // one leaving and one entering.
  out.push_back({{2.5f, -0.25f, 1}, {1, 0, 0}});
  out.push_back({{2.5f, -0.25f, 1}, {-1, 0, 0}});
  // At x = 1.5 a ray along z only touches the inverted sphere of radius 1.5; the next one touches
  // the first sphere at z = 1, where t is 6.
  out.push_back({{1.5f, 0, 0}, {0, 0, 1}});
  out.push_back({{2.5f, -0.25f, -5}, {0, 0, 1}});
  // side is perpendicular to the normal, up to rounding: 1 * 0.2 - 0.2 * 1 = 0. The three starts
  // lie above the plane, below it and on it.
  out.push_back({{0, 3, 0}, side});
  out.push_back({{0, -3, 0}, side});
  out.push_back({{0, -1, 0}, side});
  out.push_back({{-9, 0.2f, 0.1f}, {1, 0, 0}});
  out.push_back({{0.1f, -9, 0.2f}, {0, 1, 0}});
  out.push_back({{0, 0.2f, -9}, {0, 0, 1}});
  return out;
}

// What the tracer asks of every shape it tests a ray against: the nearest
// hit of its span, however the shape answers it.
TEST(GeometryRayKinds, NearestHitOfEveryShapeIsItsSpansNearest) {
  for (const ShapeCase& sc : shapeCases()) {
    SCOPED_TRACE(sc.name);
    World w;
    sc.build(w);
    // rfind with position 0 tests for a prefix, so it takes in the x, y and z cylinders.
    const bool direct = sc.name == "sphere" || sc.name == "inverted sphere" ||
                        sc.name == "plane" || sc.name == "inverted plane" ||
                        sc.name.rfind("cylinder", 0) == 0;
    EXPECT_EQ(w.top->primitiveKind != PrimitiveKind::kOther, direct);
    int hits = 0;
    int misses = 0;
    for (const Ray& r : edgeRays()) {
      for (RayKind kind : {kGeneralRay, kEyeRay, lightRayKind(0), lightRayKind(9), RayKind{5}}) {
        w.top->prepareFrame(r.origin);
        // Eye and general kinds have index -1, so slot 0 is prepared for them instead.
        w.top->prepareLight(lightIndexOf(kind) < 0 ? 0 : lightIndexOf(kind), r.origin);
        const SurfaceHit expected = w.top->intersect(r.origin, r.dir, kind).nearestHit();
        const SurfaceHit hit = nearestHitOf(*w.top, r.origin, r.dir, kind);
        // The comparison is exact, and it also holds the t reported for a miss to the same value.
        EXPECT_EQ(hit.t, expected.t);
        EXPECT_EQ(hit.shape, expected.shape);
        (expected.shape ? hits : misses) += 1;
      }
    }
    EXPECT_GT(hits, 5) << "the rays must reach the shape";
    EXPECT_GT(misses, 5) << "and pass it by";
  }
}

// The default sphere has radius 1, so a light 5 away from its centre enters at 5 - 1 = 4 and
// leaves at 5 + 1 = 6. If the slots were shared, preparing light 1 would spoil the answer for
// light 0.
TEST(GeometryRayKinds, LightsKeepSeparateCaches) {
  Sphere s;
  s.prepareFrame({0, 0, -5});
  s.prepareLight(0, {0, 0, -5});
  s.prepareLight(1, {0, 0, 5});
  expectSpan(s.intersect({0, 0, -5}, {0, 0, 1}, lightRayKind(0)), {{4, 6}});
  expectSpan(s.intersect({0, 0, 5}, {0, 0, -1}, lightRayKind(1)), {{4, 6}});
  // Light 1's cache says the origin is at +5: along +z the sphere is behind.
  expectSpan(s.intersect({0, 0, -5}, {0, 0, 1}, lightRayKind(1)), {{kSpanFar, kSpanFar}});
}

TEST(GeometryRayKinds, IndicesBeyondTheCachesAreGeneralRays) {
  EXPECT_EQ(lightIndexOf(lightRayKind(0)), 0);
  EXPECT_EQ(lightIndexOf(lightRayKind(15)), 15);
  EXPECT_EQ(lightIndexOf(lightRayKind(16)), -1);
  EXPECT_EQ(lightIndexOf(kEyeRay), -1);
  EXPECT_EQ(lightIndexOf(kGeneralRay), -1);
  EXPECT_EQ(lightIndexOf(6), -1);
  for (const ShapeCase& sc : shapeCases()) {
    SCOPED_TRACE(sc.name);
    World w;
    sc.build(w);
    // This ray passes close to the centre: at z = 0 it has reached about x = 0.09, y = 0.2.
    const Vec3 origin{0.3f, 0.2f, -7};
    const Vec3 dir = normalize(Vec3{-0.03f, 0, 1});
    // The eye is kept away from the ray's origin, so an index of 16 that used the eye's terms
    // would show up as a different span.
    w.top->prepareFrame({9, 9, 9});
    w.top->prepareLight(16, {50, 50, 50});  // ignored, nothing written
    w.top->prepareLight(-1, {50, 50, 50});
    expectSameSpan(w.top->intersect(origin, dir, lightRayKind(16)), w.top->intersect(origin, dir, kGeneralRay));
  }
}

}  // namespace
