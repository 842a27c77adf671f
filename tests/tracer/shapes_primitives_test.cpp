/*
 * Checks the geometry of the sphere, plane, cylinders and light against results worked out by
 * hand. Rays go through checkRays, which prepares the shape for the ray's origin, intersects it
 * plain and inverted, and compares the spans. Map tests set direction and scales, call
 * prepareFrame, then compare mapTexture's integer coordinates and its tangents. Inverting a shape
 * swaps inside and outside: its span becomes the complement on the line from -kSpanFar to
 * kSpanFar, and its normals flip.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tracer/geometry_span_check.h"
#include "tracer/cylinder.h"
#include "tracer/light.h"
#include "tracer/plane.h"
#include "tracer/sphere.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void expectVec(Vec3 got, Vec3 want, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// The two lists describe the same ray: a solid entered at 4 and left at 6 is {4, 6} plain and {-F,
// 4}, {6, F} inverted. A miss is written {F, F}, whose inverse is the whole line {-F, F}. The
// lists only refer to arrays that live as long as the checkRays call, so a case must not be kept
// beyond it.
struct RayCase {
  const char* name;
  Vec3 origin;
  Vec3 dir;
  std::initializer_list<ExpectedInterval> expected;
  std::initializer_list<ExpectedInterval> expectedInverted;
};

// Runs every case as an eye ray from its origin, plain and inverted.
template <class S>
void checkRays(S& shape, std::initializer_list<RayCase> cases) {
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 dir = normalize(c.dir);
    shape.inverted = false;
    // The eye rays below start at exactly the origin prepared here. The inverted query reuses this
    // preparation, so setting inverted has to take effect without another prepareFrame.
    shape.prepareFrame(c.origin);
    HitSpan span = shape.intersect(c.origin, dir, kEyeRay);
    expectSpan(span, c.expected);
    expectLabelled(span, &shape);
    shape.inverted = true;
    span = shape.intersect(c.origin, dir, kEyeRay);
    expectSpan(span, c.expectedInverted);
    expectLabelled(span, &shape);
  }
  // Callers go on using the shape, as the plane test does when it checks a plain normal right
  // after its rays.
  shape.inverted = false;
}

constexpr float F = kSpanFar;

TEST(ShapesSphere, SpansOfKnownRays) {
  Sphere s;
  EXPECT_EQ(s.radius, 1.0f);
  // Half the chord of a ray passing 0.99 from the centre, about 0.141. Its square, 0.0199, still
  // counts as a hit, while at 0.996 the square is 0.0080 and the ray is taken as a miss although
  // it does touch the sphere.
  const float near99 = std::sqrt(1.0f - 0.99f * 0.99f);
  checkRays(s, {
      {"through the centre", {0, 0, -5}, {0, 0, 1}, {{4, 6}}, {{-F, 4}, {6, F}}},
      {"sphere behind the origin", {0, 0, 5}, {0, 0, 1}, {{F, F}}, {{-F, F}}},
      {"from the centre", {0, 0, 0}, {0, 0, 1}, {{-1, 1}}, {{-F, -1}, {1, F}}},
      {"from inside looking back", {0, 0, 0.5f}, {0, 0, -1}, {{-0.5f, 1.5f}}, {{-F, -0.5f}, {1.5f, F}}},
      {"just inside the grazing limit", {0.99f, 0, -5}, {0, 0, 1}, {{5 - near99, 5 + near99}},
       {{-F, 5 - near99}, {5 + near99, F}}},
      {"grazing within the epsilon", {0.996f, 0, -5}, {0, 0, 1}, {{F, F}}, {{-F, F}}},
      {"clear miss", {3, 0, -5}, {0, 0, 1}, {{F, F}}, {{-F, F}}},
  });
  // The span runs from -1 to 1, and nearestHit must pass over the entry behind the origin and give
  // the exit. This general ray starts away from the last origin prepared, (3, 0, -5).
  EXPECT_EQ(s.intersect({0, 0, 0}, {0, 0, 1}, kGeneralRay).nearestHit().t, 1.0f);
}

TEST(ShapesSphere, MovedAndScaled) {
  Sphere s;
  s.position = {2, -1, 3};
  s.radius = 2;
  // The origin lies 10 units before the centre on the diagonal, so a radius of 2 gives 10 - 2 and
  // 10 + 2.
  checkRays(s, {
      {"diagonal through the centre", Vec3{2, -1, 3} - normalize(Vec3{1, 1, 1}) * 10, {1, 1, 1}, {{8, 12}},
       {{-F, 8}, {12, F}}},
  });
}

TEST(ShapesSphere, NormalsPointOutOrIntoTheCavity) {
  Sphere s;
  s.position = {1, 1, 1};
  s.radius = 2;
  expectVec(s.normalAt({3, 1, 1}), {1, 0, 0});
  expectVec(s.normalAt({1, 1, -1}), {0, 0, -1});
  s.inverted = true;
  expectVec(s.normalAt({3, 1, 1}), {-1, 0, 0});
  expectVec(s.normalAt({1, 3, 1}), {0, -1, 0});
}

// In u a full turn of azimuth spans 65536, so the quarter turn from front to right adds 16384. In
// v the way from the bottom pole to the top pole spans 65536, which puts the equator at 32768.
struct MapCase {
  const char* name;
  Vec3 point;
  int32_t u;
  int32_t v;
};

TEST(ShapesSphere, SphericalTextureCoordinates) {
  Sphere s;
  // For the map, direction holds turn angles in radians, so zeros give the unturned map.
  s.direction = {0, 0, 0};
  s.prepareFrame({0, 0, -5});
  const MapCase cases[] = {
      {"front", {0, 0, -1}, 102943, 32768},
      {"right", {1, 0, 0}, 119327, 32768},
      {"top pole", {0, 1, 0}, 102943, 65536},
      {"bottom pole", {0, -1, 0}, 102943, 0},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureCoords tc = s.mapTexture(c.point);
    EXPECT_NEAR(tc.u, c.u, 1);
    EXPECT_NEAR(tc.v, c.v, 1);
  }
  // Scales multiply the coordinates.
  s.setTextureScale(2.0f, 0.5f);
  // The scale applies to the whole coordinate, including its value at azimuth 0: 2·102943.7 =
  // 205887.4.
  EXPECT_NEAR(s.mapTexture({0, 0, -1}).u, 205887, 2);
  EXPECT_NEAR(s.mapTexture({0, 0, -1}).v, 16384, 1);
  // The orientation turns the map: a quarter turn about y moves the front
  // point to azimuth -pi/2.
  s.setTextureScale(1.0f, 1.0f);
  s.direction = {0, kPi / 2, 0};
  // The angles are changed first and prepareFrame follows before the map is read, an order that
  // the tangent test keeps too. The front point then loses a quarter turn: 102943 - 16384 = 86559.
  s.prepareFrame({0, 0, -5});
  EXPECT_NEAR(s.mapTexture({0, 0, -1}).u, 86559, 1);
}

TEST(ShapesSphere, TangentsOnlyWhenBumped) {
  Sphere s;
  s.direction = {0, 0, 0};
  // Marker values: an unbumped query must hand back these fields as they are, and a bumped one
  // must return computed tangents without overwriting them.
  s.tangentU = {7, 7, 7};
  s.tangentV = {8, 8, 8};
  s.prepareFrame({0, 0, -5});
  TextureCoords tc = s.mapTexture({1, 0, 0});
  EXPECT_EQ(tc.tangentU, (Vec3{7, 7, 7}));
  EXPECT_EQ(tc.tangentV, (Vec3{8, 8, 8}));
  s.bumped = true;
  tc = s.mapTexture({1, 0, 0});  // azimuth and polar angle both pi/2
  expectVec(tc.tangentU, {-1, 0, 0});
  expectVec(tc.tangentV, {0, 0, 1});
  // Away from the equator: azimuth 0, polar angle pi/4.
  const float h = std::sqrt(0.5f);
  // The polar angle is measured from the bottom pole, where v is 0, so a point with y = -h lies at
  // acos(h) = pi/4.
  tc = s.mapTexture({0, -h, -h});
  expectVec(tc.tangentU, {0, h, 0});
  expectVec(tc.tangentV, {-0.5f, 0, 0.5f});
  // The orientation turns the tangents too: a quarter turn about z takes
  // (0, -1, 0) to azimuth -pi/2, where the unturned U is (1, 0, 0).
  s.direction = {0, 0, kPi / 2};
  s.prepareFrame({0, 0, -5});
  tc = s.mapTexture({0, -1, 0});
  expectVec(tc.tangentU, {0, 1, 0});
  expectVec(tc.tangentV, {0, 0, 1});
  // The shape's own fields are not written by the query.
  EXPECT_EQ(s.tangentU, (Vec3{7, 7, 7}));
  EXPECT_EQ(s.tangentV, (Vec3{8, 8, 8}));
}

TEST(ShapesPlane, SpansOfKnownRays) {
  Plane p;
  // Unlike the base, the plane normalises its direction, which serves as its normal.
  p.setDirection({0, 3, 0});
  EXPECT_EQ(p.direction, (Vec3{0, 1, 0}));
  // The solid is the half-space on the side away from the normal, so a ray has at most one
  // crossing. Going down from height 5 it enters at 5 and stays inside; going up from there its
  // crossing lies at -5, behind the origin. A parallel ray is inside for its whole length or
  // misses, depending on the side it starts on.
  checkRays(p, {
      {"from above, down", {0, 5, 0}, {0, -1, 0}, {{5, F}}, {{-F, 5}}},
      {"from below, up", {0, -5, 0}, {0, 1, 0}, {{-F, 5}}, {{5, F}}},
      {"from above, away", {0, 5, 0}, {0, 1, 0}, {{-F, -5}}, {{-5, F}}},
      {"horizontal below", {0, -2, 0}, {1, 0, 0}, {{-F, F}}, {{F, F}}},
      {"horizontal above", {0, 2, 0}, {1, 0, 0}, {{F, F}}, {{-F, F}}},
      {"nearly parallel counts as parallel", {0, 2, 0}, {1, 0.005f, 0}, {{F, F}}, {{-F, F}}},
      {"slanted", {0, 4, 0}, {0, -1, 1}, {{4 * std::sqrt(2.0f), F}}, {{-F, 4 * std::sqrt(2.0f)}}},
  });
  p.position = {0, 1, 0};
  checkRays(p, {{"raised plane", {3, 5, 3}, {0, -1, 0}, {{4, F}}, {{-F, 4}}}});
  expectVec(p.normalAt({1, 1, 1}), {0, 1, 0});
  p.inverted = true;
  expectVec(p.normalAt({1, 1, 1}), {0, -1, 0});
}

TEST(ShapesPlane, TextureAxesAndCoordinates) {
  Plane p;
  p.setDirection({0, 1, 0});
  p.setTextureAxisU({2, 0, 0});
  p.setTextureAxisV({0, 0, 0.5f});
  EXPECT_EQ(p.tangentU, (Vec3{1, 0, 0}));
  EXPECT_EQ(p.tangentV, (Vec3{0, 0, 1}));
  p.position = {1, 0, 1};
  p.setTextureScale(2.0f, 0.5f);
  // A coordinate is the offset from position along the axis, times the scale, times 256. The point
  // (4, 0, 6) is 3 along u and 5 along v, giving 3·2·256 = 1536 and 5·0.5·256 = 640. An offset of
  // -0.65 gives -332.8, which becomes -332.
  const MapCase cases[] = {
      {"origin of the map", {1, 0, 1}, 0, 0},
      {"along both axes", {4, 0, 6}, 1536, 640},
      {"negative truncates toward zero", {0.35f, 0, 1}, -332, 0},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureCoords tc = p.mapTexture(c.point);
    EXPECT_EQ(tc.u, c.u);
    EXPECT_EQ(tc.v, c.v);
    EXPECT_EQ(tc.tangentU, p.tangentU);
    EXPECT_EQ(tc.tangentV, p.tangentV);
  }
}

TEST(ShapesCylinder, SpansAcrossTheAxisIgnoreTheAxialCoordinate) {
  const float s2 = std::sqrt(2.0f);
  const float near99 = std::sqrt(1.0f - 0.99f * 0.99f);
  CylinderX cx;
  EXPECT_EQ(cx.radius, 1.0f);
  // The cylinders have no ends, so a ray far along the axis gives the same span as one through the
  // middle.
  checkRays(cx, {
      {"x: along z at x 7", {7, 0, -5}, {0, 0, 1}, {{4, 6}}, {{-F, 4}, {6, F}}},
      {"x: along y at x -3", {-3, -5, 0}, {0, 1, 0}, {{4, 6}}, {{-F, 4}, {6, F}}},
      {"x: miss", {0, 3, -5}, {0, 0, 1}, {{F, F}}, {{-F, F}}},
  });
  CylinderY cy;
  // Only movement across the axis brings the ray nearer. The slanted ray moves 1/sqrt(2) along z
  // per unit of length, so the distances 4 and 6 stretch to 4·sqrt(2) and 6·sqrt(2). A cylinder
  // behind the origin keeps its span at negative distances, whereas the sphere reports a miss
  // there.
  checkRays(cy, {
      {"y: along z at height 7", {0, 7, -5}, {0, 0, 1}, {{4, 6}}, {{-F, 4}, {6, F}}},
      {"y: along z at height -2", {0, -2, -5}, {0, 0, 1}, {{4, 6}}, {{-F, 4}, {6, F}}},
      {"y: slanted upward", {0, 0, -5}, {0, 1, 1}, {{4 * s2, 6 * s2}}, {{-F, 4 * s2}, {6 * s2, F}}},
      {"y: just inside the grazing limit", {0.99f, 0, -5}, {0, 0, 1}, {{5 - near99, 5 + near99}},
       {{-F, 5 - near99}, {5 + near99, F}}},
      {"y: grazing", {0.996f, 0, -5}, {0, 0, 1}, {{F, F}}, {{-F, F}}},
      {"y: miss", {3, 7, -5}, {0, 0, 1}, {{F, F}}, {{-F, F}}},
      {"y: behind", {0, 0, 5}, {0, 0, 1}, {{-6, -4}}, {{-F, -6}, {-4, F}}},
  });
  CylinderZ cz;
  checkRays(cz, {
      {"z: along x at z 7", {-5, 0, 7}, {1, 0, 0}, {{4, 6}}, {{-F, 4}, {6, F}}},
      {"z: miss", {-5, 2, 7}, {1, 0, 0}, {{F, F}}, {{-F, F}}},
  });
  CylinderY moved;
  moved.position = {2, 0, 0};
  moved.radius = 2;
  checkRays(moved, {{"moved and wider", {2, 9, -5}, {0, 0, 1}, {{3, 7}}, {{-F, 3}, {7, F}}}});
}

TEST(ShapesCylinder, NormalsAcrossTheAxis) {
  CylinderY cy;
  cy.position = {1, 0, 0};
  cy.radius = 2;
  // The height of 5 must drop out: the normal has no component along the axis.
  expectVec(cy.normalAt({3, 5, 0}), {1, 0, 0});
  cy.inverted = true;
  expectVec(cy.normalAt({3, 5, 0}), {-1, 0, 0});
  CylinderX cx;
  expectVec(cx.normalAt({4, 0, 1}), {0, 0, 1});
  CylinderZ cz;
  expectVec(cz.normalAt({0, -1, 9}), {0, -1, 0});
}

// The pointer refers to a cylinder local to the test and does not own it. Going through the base
// lets one table mix the three axes and have several cases share a shape.
struct CylinderMapCase {
  const char* name;
  Shape* shape;
  Vec3 point;
  int32_t u;
  int32_t v;
  Vec3 tangentU;
  Vec3 tangentV;
};

TEST(ShapesCylinder, TextureCoordinatesAndTangents) {
  CylinderX cx;
  CylinderY cy;
  CylinderZ cz;
  CylinderY turned;
  CylinderX scaled;
  for (Shape* s : {static_cast<Shape*>(&cx), static_cast<Shape*>(&cy), static_cast<Shape*>(&cz),
                   static_cast<Shape*>(&scaled)}) {
    s->direction = {0, 0, 0};
  }
  // The tangent around the axis is worked out for bumped surfaces only.
  for (Shape* s : {static_cast<Shape*>(&cx), static_cast<Shape*>(&cy), static_cast<Shape*>(&cz),
                   static_cast<Shape*>(&turned), static_cast<Shape*>(&scaled)}) {
    s->bumped = true;
  }
  scaled.setTextureScale(1, 2);
  turned.direction = {0, 0.5f, 0};
  // Around the axis u starts at 205887 for theta 0 and a full turn adds 65536, so pi/2 adds 16384
  // and a turn of 0.5 adds 0.5·65536/(2·pi) = 5215. Along the axis v is distance·scale·pi·256:
  // 3·2·804.25 = 4825.5 for the scaled cylinder.
  const CylinderMapCase cases[] = {
      {"y at theta 0", &cy, {0, 2, -1}, 205887, 1608, {-1, 0, 0}, {0, 1, 0}},
      {"y at theta pi/2", &cy, {1, 0, 0}, 222271, 0, {0, 0, -1}, {0, 1, 0}},
      {"y turned by 0.5", &turned, {0, 2, -1}, 211102, 1608, {-std::cos(0.5f), 0, -std::sin(0.5f)}, {0, 1, 0}},
      {"x at theta 0", &cx, {3, 0, -1}, 205887, 2412, {0, -1, 0}, {1, 0, 0}},
      {"z at theta 0", &cz, {1, 0, 4}, 205887, 3216, {0, -1, 0}, {0, 0, 1}},
      {"z at theta pi/2", &cz, {0, 1, 4}, 222271, 3216, {-1, 0, 0}, {0, 0, 1}},
      {"x at theta pi/2, v scaled by 2", &scaled, {3, 1, 0}, 222271, 4825, {0, 0, 1}, {1, 0, 0}},
  };
  for (const CylinderMapCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.shape->prepareFrame({0, 0, -10});
    const TextureCoords tc = c.shape->mapTexture(c.point);
    EXPECT_NEAR(tc.u, c.u, 1);
    EXPECT_NEAR(tc.v, c.v, 1);
    expectVec(tc.tangentU, c.tangentU);
    expectVec(tc.tangentV, c.tangentV);
    // The tangent along the axis is the shape's own field, unlike the one around the axis, which
    // mapTexture returns.
    expectVec(c.shape->tangentV, c.tangentV);
    // Unbumped: the same coordinates, and the shape's own tangent around
    // the axis, which nothing then reads.
    c.shape->bumped = false;
    const Vec3 own = c.shape->tangentU;
    const TextureCoords plain = c.shape->mapTexture(c.point);
    EXPECT_EQ(plain.u, tc.u);
    EXPECT_EQ(plain.v, tc.v);
    EXPECT_EQ(plain.tangentU, own);
    // Several cases share a cylinder, so the next one must find it bumped again.
    c.shape->bumped = true;
  }
}

// Along the axis v = distance·sv·pi·256 truncates toward zero, so points at
// opposite axial distances get opposite v (flooring would not).
TEST(ShapesCylinder, AxialCoordinateTruncatesTowardZero) {
  CylinderX cx;
  CylinderY cy;
  CylinderZ cz;
  const struct {
    const char* name;
    Shape* shape;
    Vec3 below;  // negative axial distance
    Vec3 above;  // the mirror point
    int32_t v;   // v of the point above
  } cases[] = {
      {"x at distance 3", &cx, {-3, 0, -1}, {3, 0, -1}, 2412},  // 2412.74
      {"y at distance 2", &cy, {0, -2, -1}, {0, 2, -1}, 1608},  // 1608.50
      {"z at distance 4", &cz, {1, 0, -4}, {1, 0, 4}, 3216},    // 3216.99
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.shape->direction = {0, 0, 0};
    c.shape->prepareFrame({0, 0, -10});
    EXPECT_EQ(c.shape->mapTexture(c.above).v, c.v);
    // Here x = -3 gives -2412.74, which truncates to -2412; flooring would give -2413.
    EXPECT_EQ(c.shape->mapTexture(c.below).v, -c.v);
  }
}

TEST(ShapesLight, SpotConeAndDirection) {
  Light light;
  EXPECT_FALSE(light.isSpot);
  EXPECT_EQ(light.intersect({0, 0, 0}, {0, 0, 1}, kGeneralRay).count, 0);
  light.position = {0, 10, 0};
  light.target = {0, 0, 0};
  light.prepareFrame({0, 0, -5});
  EXPECT_EQ(light.spotDirection, (Vec3{0, 0, 0}));  // only spots aim

  light.setSpotCone(0.3f, 0.5f);
  EXPECT_TRUE(light.isSpot);
  EXPECT_EQ(light.cosInner, std::cos(0.3f));
  EXPECT_EQ(light.cosOuter, std::cos(0.5f));
  light.prepareFrame({0, 0, -5});
  // The direction runs from the target back to the light, opposite to the way the light shines.
  expectVec(light.spotDirection, {0, 1, 0});
  light.target = {10, 0, 0};
  light.prepareFrame({0, 0, -5});
  expectVec(light.spotDirection, normalize(Vec3{-1, 1, 0}));

  // An outer cone narrower than the inner one is widened just past it.
  light.setSpotCone(0.5f, 0.3f);
  EXPECT_EQ(light.cosInner, std::cos(0.5f));
  EXPECT_EQ(light.cosOuter, std::cos(0.5f) - 0.01f);
  // Equal angles have to be pulled apart too, so that the difference between the two cosines is
  // never zero.
  light.setSpotCone(0.4f, 0.4f);
  EXPECT_LT(light.cosOuter, light.cosInner);
}

}  // namespace
