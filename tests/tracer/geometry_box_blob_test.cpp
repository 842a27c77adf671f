#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tests/tracer/geometry_span_check.h"
#include "tracer/blob.h"
#include "tracer/box.h"
#include "tracer/matrix4.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float F = kSpanFar;

void expectVec(Vec3 got, Vec3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// A box of edge 2 at the origin, not rotated.
void makeUnitBox(Box& box) {
  box.size = 2;
  box.direction = {0, 0, 0};
}

TEST(GeometryBox, ConstructionAndFaceTable) {
  Box box;
  EXPECT_EQ(box.size, 1.0f);
  box.direction = {0, 0, 0};
  box.position = {1, 2, 3};
  box.prepareFrame({0, 0, -5});
  const int32_t faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {2, 3, 7, 6}, {0, 1, 5, 4}, {1, 2, 6, 5}, {0, 3, 7, 4}};
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(box.faceVertices[f][k], faces[f][k]);
  }
  expectVec(box.vertices[0], {0.5f, 2.5f, 2.5f});
  expectVec(box.vertices[6], {1.5f, 1.5f, 3.5f});
  expectVec(box.faceNormals[2], {1, 0, 0});
  EXPECT_NEAR(box.boundsRadius, std::sqrt(0.75f), 1e-6f);
  EXPECT_NEAR(length(box.faceAxisU[0]), 256.0f, 1e-3f);
  // Face 0's plane is y = 2.5: -(n·corner) = -2.5.
  EXPECT_EQ(box.facePlaneD[0], -2.5f);
}

TEST(GeometryBox, SpansOfKnownRays) {
  Box box;
  makeUnitBox(box);
  const struct {
    const char* name;
    Vec3 origin, dir;
    std::initializer_list<ExpectedInterval> expected, inverted;
  } cases[] = {
      {"through the middle of faces 5 and 4", {0, 0, -5}, {0, 0, 1}, {{4, 6}}, {{-F, 4}, {6, F}}},
      {"displaced beyond the bounds", {3, 0, -5}, {0, 0, 1}, {{F, F}}, {{-F, F}}},
      {"from the centre along +x", {0, 0, 0}, {1, 0, 0}, {{-1, 1}}, {{-F, -1}, {1, F}}},
      {"down through the top", {0.5f, 5, -0.5f}, {0, -1, 0}, {{4, 6}}, {{-F, 4}, {6, F}}},
      {"inside the bounds but beside the box", {1.2f, 1.2f, -5}, {0, 0, 1}, {{F, F}}, {{-F, F}, {F, F}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box.inverted = false;
    box.prepareFrame(c.origin);
    expectSpan(box.intersect(c.origin, c.dir, kEyeRay), c.expected);
    expectLabelled(box.intersect(c.origin, c.dir, kEyeRay), &box);
    box.inverted = true;
    expectSpan(box.intersect(c.origin, c.dir, kEyeRay), c.inverted);
  }
  box.inverted = false;
  EXPECT_EQ(box.intersect({0, 0, 0}, {1, 0, 0}, kGeneralRay).nearestHit().t, 1.0f);
}

TEST(GeometryBox, NormalsAndTextureOfTheFrontFace) {
  Box box;
  makeUnitBox(box);
  box.prepareFrame({0, 0, -5});
  expectVec(box.normalAt({0, 0, -1}), {0, 0, -1});
  expectVec(box.normalAt({1, 0.2f, 0.3f}), {1, 0, 0});
  expectVec(box.normalAt({0.1f, -1, 0.3f}), {0, -1, 0});
  // Near an edge the first face within the epsilon wins, not the nearest.
  expectVec(box.normalAt({1, 0.995f, 0}), {0, 1, 0});
  // Face 5 starts at corner 0 (-1, 1, -1); U runs to corner 3 (+x), V to
  // corner 4 (-y).
  TextureCoords tc = box.mapTexture({-1, 1, -1});
  EXPECT_EQ(tc.u, 0);
  EXPECT_EQ(tc.v, 0);
  tc = box.mapTexture({0, 0, -1});  // centre of the face: texel 128
  EXPECT_NEAR(tc.u, 32768, 1);
  EXPECT_NEAR(tc.v, 32768, 1);
  box.setTextureScale(2, 1);
  tc = box.mapTexture({0, 0.5f, -1});
  EXPECT_NEAR(tc.u, 65536, 2);
  EXPECT_NEAR(tc.v, 16384, 1);
  // Top face: corner 0 to corner 1 is +z, corner 0 to corner 3 is +x.
  box.setTextureScale(1, 1);
  tc = box.mapTexture({-0.5f, 1, 0});
  EXPECT_NEAR(tc.u, 32768, 1);
  EXPECT_NEAR(tc.v, 16384, 1);
  box.inverted = true;
  expectVec(box.normalAt({0, 0, -1}), {0, 0, 1});
}

// Simple pseudo-random floats in [-1, 1) from a fixed seed.
struct TestRandom {
  uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

// Slab intersection in the box's own frame, as an independent reference.
bool slabSpan(const Matrix4& localToWorld, float h, Vec3 origin, Vec3 dir, float& tIn, float& tOut, int& axisIn,
              float& signIn) {
  const Matrix4 worldToLocal = localToWorld.rigidInverse();
  const Vec3 o = worldToLocal.transformPoint(origin);
  const Vec3 d = worldToLocal.transformDirection(dir);
  const float oc[3] = {o.x, o.y, o.z};
  const float dc[3] = {d.x, d.y, d.z};
  tIn = -1e30f;
  tOut = 1e30f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dc[i]) < 1e-6f) {
      if (std::fabs(oc[i]) > h) return false;
      continue;
    }
    float t1 = (-h - oc[i]) / dc[i];
    float t2 = (h - oc[i]) / dc[i];
    float sign = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > tIn) {
      tIn = t1;
      axisIn = i;
      signIn = sign;
    }
    tOut = std::min(tOut, t2);
  }
  return tIn < tOut;
}

TEST(GeometryBox, RotatedBoxesMatchASlabReference) {
  const Vec3 rotations[] = {{0, 0, 0}, {0, kPi / 4, 0}, {0.3f, 1.1f, -0.7f}, {2.0f, -0.4f, 0.9f}};
  TestRandom random{12345};
  int hitsChecked = 0;
  int missesChecked = 0;
  for (const Vec3 rotation : rotations) {
    Box box;
    box.size = 3;
    box.position = {0.5f, -1, 2};
    box.direction = rotation;
    Matrix4 localToWorld;
    localToWorld.setRotation(rotation.x, rotation.y, rotation.z);
    localToWorld.translate(box.position.x, box.position.y, box.position.z);
    for (int n = 0; n < 150; ++n) {
      const Vec3 origin = box.position + Vec3{random.next(), random.next(), random.next()} * 8;
      const Vec3 aim = box.position + Vec3{random.next(), random.next(), random.next()} * 2.5f;
      const Vec3 dir = normalize(aim - origin);
      float tIn = 0, tOut = 0, signIn = 0;
      int axisIn = 0;
      const bool hit = slabSpan(localToWorld, 1.5f, origin, dir, tIn, tOut, axisIn, signIn);
      // Rays close to an edge or corner depend on rounding; leave them out.
      if (hit && tOut - tIn < 0.2f) continue;
      const Matrix4 worldToLocal = localToWorld.rigidInverse();
      const Vec3 pIn = worldToLocal.transformPoint(origin + dir * tIn);
      const Vec3 pOut = worldToLocal.transformPoint(origin + dir * tOut);
      const float edgeIn = std::max({std::fabs(pIn.x), std::fabs(pIn.y), std::fabs(pIn.z)});
      auto nearEdge = [](Vec3 p) {
        int onFace = 0;
        for (float c : {p.x, p.y, p.z}) onFace += std::fabs(std::fabs(c) - 1.5f) < 0.05f;
        return onFace > 1;
      };
      if (hit && (nearEdge(pIn) || nearEdge(pOut))) continue;
      if (!hit && edgeIn < 1.6f) continue;
      SCOPED_TRACE(testing::Message() << "ray " << n);
      box.prepareFrame(origin);
      const HitSpan span = box.intersect(origin, dir, kEyeRay);
      if (!hit) {
        expectSpan(span, {{F, F}}, 0);
        ++missesChecked;
        continue;
      }
      expectSpan(span, {{tIn, tOut}}, 1e-3f);
      Vec3 localNormal{0, 0, 0};
      (axisIn == 0 ? localNormal.x : axisIn == 1 ? localNormal.y : localNormal.z) = signIn;
      expectVec(box.normalAt(origin + dir * span.intervals[0].tIn), localToWorld.transformDirection(localNormal),
                1e-4f);
      ++hitsChecked;
    }
  }
  EXPECT_GT(hitsChecked, 200);
  EXPECT_GT(missesChecked, 20);
}

// Every face of a rotated box, from the local corner and face tables: a
// point a quarter along the face's first edge and half along its last one
// has that face's normal and texture coordinates (u, v) = (1/4, 1/2) of the
// texture times the scales, whichever face it lies on.
TEST(GeometryBox, EveryFaceMapsTheWholeTextureFromItsCornerZero) {
  const Vec3 local[8] = {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1},
                         {-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}};
  const struct {
    int corners[4];
    Vec3 normal;
  } faces[6] = {{{0, 1, 2, 3}, {0, 1, 0}},  {{4, 5, 6, 7}, {0, -1, 0}}, {{2, 3, 7, 6}, {1, 0, 0}},
                {{0, 1, 5, 4}, {-1, 0, 0}}, {{1, 2, 6, 5}, {0, 0, 1}},  {{0, 3, 7, 4}, {0, 0, -1}}};
  Box box;
  box.size = 3;
  box.position = {0.5f, -1, 2};
  box.direction = {0.3f, 1.1f, -0.7f};
  box.setTextureScale(2, 3);
  box.prepareFrame({0, 0, -20});
  Matrix4 m;
  m.setRotation(box.direction.x, box.direction.y, box.direction.z);
  m.translate(box.position.x, box.position.y, box.position.z);
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(testing::Message() << "face " << f);
    const Vec3 c0 = local[faces[f].corners[0]] * 1.5f;
    const Vec3 c1 = local[faces[f].corners[1]] * 1.5f;
    const Vec3 c3 = local[faces[f].corners[3]] * 1.5f;
    const Vec3 p = m.transformPoint(c0 + (c1 - c0) * 0.25f + (c3 - c0) * 0.5f);
    expectVec(box.normalAt(p), m.transformDirection(faces[f].normal), 1e-5f);
    const TextureCoords tc = box.mapTexture(p);
    EXPECT_NEAR(tc.u, 65536 / 4 * 2, 4);
    EXPECT_NEAR(tc.v, 65536 / 2 * 3, 4);
  }
}

// One centre of weight 10 at the origin, threshold 2: a surface of radius 5.
void makeSingleBlob(Blob& blob) {
  blob.centres[0] = {0, 0, 0};
  blob.weights[0] = 10;
  blob.threshold = 2;
  blob.marchSteps = 7;
  blob.refineSteps = 5;
}

TEST(GeometryBlob, FieldAndStrictInsideTest) {
  Blob blob(1);
  EXPECT_EQ(blob.count, 1);
  EXPECT_EQ(blob.threshold, 0.0f);
  makeSingleBlob(blob);
  EXPECT_FLOAT_EQ(blob.fieldValue({5, 0, 0}), 2.0f);
  EXPECT_FLOAT_EQ(blob.fieldValue({0, -2, 0}), 5.0f);
  EXPECT_FALSE(blob.isInside({5, 0, 0}));
  EXPECT_TRUE(blob.isInside({4.9f, 0, 0}));
  EXPECT_FALSE(blob.isInside({0, 0, 5.1f}));
  Blob empty(0);
  EXPECT_EQ(empty.fieldValue({1, 2, 3}), 0.0f);
  Blob negative(-3);
  EXPECT_EQ(negative.count, 0);
  EXPECT_EQ(negative.fieldValue({1, 2, 3}), 0.0f);

  Blob two(2);
  two.centres[0] = {-1, 0, 0};
  two.centres[1] = {3, 0, 0};
  two.weights[0] = 4;
  two.weights[1] = 6;
  EXPECT_FLOAT_EQ(two.fieldValue({1, 0, 0}), 2.0f + 3.0f);
}

TEST(GeometryBlob, BoundsFromTheCentresReach) {
  Blob blob(3);
  blob.centres[0] = {0, 0, 0};
  blob.centres[1] = {10, 0, 0};
  blob.centres[2] = {0, 4, 0};
  for (int i = 0; i < 3; ++i) blob.weights[i] = 10;
  blob.weights[2] = 2;
  blob.threshold = 2;
  blob.marchSteps = 7;
  blob.prepareFrame({0, 0, -100});
  // Reach 3·10/2 = 15 for the first two, 3·2/2 = 3 for the third.
  expectVec(blob.boundsMin, {-15, -15, -15});
  expectVec(blob.boundsMax, {25, 15, 15});
  expectVec(blob.boundsCentre, {5, 0, 0});
  EXPECT_FLOAT_EQ(blob.boundsRadius, 20.0f);
  EXPECT_FALSE(blob.eyeInside);
  EXPECT_FLOAT_EQ(blob.radiusSq, 400.0f);

  // The radius is the largest half extent, whichever axis it lies on.
  const struct {
    Vec3 offset;
    float radius;
  } spreads[] = {{{8, 0, 0}, 19}, {{0, 8, 0}, 19}, {{0, 0, 8}, 19}, {{2, 4, 6}, 18}};
  for (const auto& c : spreads) {
    Blob pair(2);
    pair.centres[0] = {0, 0, 0};
    pair.centres[1] = c.offset;
    pair.weights[0] = 7.5f;
    pair.weights[1] = 7.5f;
    pair.threshold = 1;  // reach 2·7.5/1 = 15
    pair.prepareFrame({0, 0, -100});
    EXPECT_FLOAT_EQ(pair.boundsRadius, c.radius);
    expectVec(pair.boundsCentre, c.offset / 2.0f);
  }
}

TEST(GeometryBlob, MarchAndBisectionFindTheSurface) {
  Blob blob(1);
  makeSingleBlob(blob);
  blob.prepareFrame({-20, 0, 0});
  EXPECT_FLOAT_EQ(blob.boundsRadius, 5.0f);
  // The march starts exactly on the surface, which is not inside: one
  // step, then bisection back toward the start.
  HitSpan span = blob.intersect({-20, 0, 0}, {1, 0, 0}, kEyeRay);
  expectSpan(span, {{15, 16}}, 0);
  expectLabelled(span, &blob);
  blob.inverted = true;
  expectSpan(blob.intersect({-20, 0, 0}, {1, 0, 0}, kEyeRay), {{-F, 15}, {16, F}}, 0);
  blob.inverted = false;

  // A ray with no x direction takes t from its dominant component.
  span = blob.intersect({0, -20, 0}, {0, 1, 0}, kGeneralRay);
  expectSpan(span, {{15, 16}}, 1e-4f);
  span = blob.intersect({0, 0, 20}, {0, 0, -1}, kGeneralRay);
  expectSpan(span, {{15, 16}}, 1e-4f);
  // A diagonal ray: the entry lies between the last outside march point and
  // the surface at distance 15.
  const Vec3 diag = normalize(Vec3{1, 1, 0});
  span = blob.intersect(diag * -20, diag, kGeneralRay);
  ASSERT_EQ(span.count, 1);
  EXPECT_NEAR(span.intervals[0].tIn, 15.0f, 1e-3f);
  EXPECT_NEAR(span.intervals[0].tOut, span.intervals[0].tIn + 1, 1e-5f);

  // An off-centre ray enters at the true surface within one bisection step.
  blob.refineSteps = 12;
  span = blob.intersect({-20, 3, 0}, {1, 0, 0}, kGeneralRay);
  ASSERT_EQ(span.count, 1);
  EXPECT_NEAR(span.intervals[0].tIn, 16.0f, 2e-3f);  // x = -4 on the radius-5 surface
}

TEST(GeometryBlob, MarchCoversTheWholeChord) {
  // Two centres whose summed reach makes a bounding sphere of radius 20; a
  // slanted ray meets the surface around the right centre just beyond the
  // middle of its chord through the bounds.
  Blob blob(2);
  blob.centres[0] = {-10, 0, 0};
  blob.centres[1] = {10, 0, 0};
  blob.weights[0] = 10;
  blob.weights[1] = 10;
  blob.threshold = 2;
  blob.marchSteps = 7;
  blob.refineSteps = 5;
  const Vec3 origin{-25, 0, -25};
  blob.prepareFrame(origin);
  EXPECT_FLOAT_EQ(blob.boundsRadius, 20.0f);
  const Vec3 dir = normalize(Vec3{35, 0, 25});
  const float middle = -dot(origin, dir);
  const float halfChord = std::sqrt(middle * middle - (dot(origin, origin) - 400.0f));
  // Reference: the first inside point along the ray by a fine scan.
  float root = 0;
  for (float t = 0; t < 80; t += 1e-3f) {
    if (blob.isInside(origin + dir * t)) {
      root = t;
      break;
    }
  }
  ASSERT_GT(root, middle + 0.3f);
  const HitSpan span = blob.intersect(origin, dir, kEyeRay);
  ASSERT_EQ(span.count, 1);
  // The entry is the last outside point, within one bisection interval.
  EXPECT_LE(span.intervals[0].tIn, root);
  EXPECT_GE(span.intervals[0].tIn, root - 2 * halfChord / 7 / 32 - 1e-3f);
}

// First point of the ray inside the blob: a coarse scan, then bisection.
float firstInside(const Blob& blob, Vec3 origin, Vec3 dir) {
  float t = 0;
  while (t < 100 && !blob.isInside(origin + dir * t)) t += 0.01f;
  float lo = t - 0.01f;
  float hi = t;
  for (int k = 0; k < 30; ++k) {
    const float mid = (lo + hi) / 2;
    (blob.isInside(origin + dir * mid) ? hi : lo) = mid;
  }
  return hi;
}

TEST(GeometryBlob, EntryLiesWithinTheLastBisectionInterval) {
  Blob blob(2);
  blob.centres[0] = {-3, 0, 0};
  blob.centres[1] = {3, 1, 0};
  blob.weights[0] = 10;
  blob.weights[1] = 6;
  blob.threshold = 2;
  blob.marchSteps = 7;
  blob.refineSteps = 5;
  const Vec3 origin{0, 0, -30};
  blob.prepareFrame(origin);
  int checked = 0;
  for (int k = 0; k < 24; ++k) {
    const Vec3 dir = normalize(Vec3{-0.25f + k * 0.021f, 0.005f * k - 0.05f, 1});
    const float b = dot(origin - blob.boundsCentre, dir);
    const float halfChord = std::sqrt(b * b - (lengthSquared(origin - blob.boundsCentre) - blob.radiusSq));
    const float bracket = 2 * halfChord / 7 / 32;
    const float root = firstInside(blob, origin, dir);
    const HitSpan span = blob.intersect(origin, dir, kEyeRay);
    ASSERT_EQ(span.count, 1) << "ray " << k;
    EXPECT_LE(span.intervals[0].tIn, root + 1e-4f) << "ray " << k;
    EXPECT_GE(span.intervals[0].tIn, root - bracket - 1e-4f) << "ray " << k;
    ++checked;
  }
  EXPECT_EQ(checked, 24);
}

TEST(GeometryBlob, NoSurfaceAnswers) {
  Blob blob(1);
  makeSingleBlob(blob);
  blob.prepareFrame({0, 0, -50});
  // Bounds centre behind the origin.
  HitSpan span = blob.intersect({3, 0, 0}, {1, 0, 0}, kGeneralRay);
  expectSpan(span, {{F, F}}, 0);
  blob.inverted = true;
  span = blob.intersect({3, 0, 0}, {1, 0, 0}, kGeneralRay);
  expectSpan(span, {{-F, F}, {F, F}}, 0);
  expectLabelled(span, &blob);
  // Missing the bounding sphere.
  expectSpan(blob.intersect({-20, 6, 0}, {1, 0, 0}, kGeneralRay), {{-F, F}}, 0);
  blob.inverted = false;
  expectSpan(blob.intersect({-20, 6, 0}, {1, 0, 0}, kGeneralRay), {{F, F}}, 0);
  // Through the bounds but never inside: a weak centre at the edge of its
  // reach (the bounds are the centres' summed reach).
  Blob two(2);
  two.centres[0] = {0, 0, 0};
  two.centres[1] = {0, 0, 0};
  two.weights[0] = 10;
  two.weights[1] = 0;
  two.threshold = 2;
  two.marchSteps = 7;
  two.refineSteps = 5;
  two.prepareFrame({-50, 0, 0});
  EXPECT_FLOAT_EQ(two.boundsRadius, 10.0f);
  expectSpan(two.intersect({-20, 7, 0}, {1, 0, 0}, kGeneralRay), {{F, F}}, 0);
}

TEST(GeometryBlob, EyeInsideKeepsThePreviousBounds) {
  Blob blob(1);
  makeSingleBlob(blob);
  blob.prepareFrame({-20, 0, 0});
  const Vec3 centre = blob.boundsCentre;
  const float radius = blob.boundsRadius;
  blob.centres[0] = {1, 1, 1};
  blob.prepareFrame({0, 0.5f, 0});
  EXPECT_TRUE(blob.eyeInside);
  EXPECT_EQ(blob.boundsCentre, centre);
  EXPECT_EQ(blob.boundsRadius, radius);
  // The eye terms follow the eye about the kept bounds.
  EXPECT_EQ(blob.eyeOffset, (Vec3{0, 0.5f, 0}));
  EXPECT_EQ(blob.eyeC, 0.25f - 25.0f);
  blob.prepareFrame({-20, 0, 0});
  EXPECT_FALSE(blob.eyeInside);
  expectVec(blob.boundsCentre, {1, 1, 1});
}

TEST(GeometryBlob, NormalsAndTexture) {
  Blob blob(2);
  blob.centres[0] = {-2, 0, 0};
  blob.centres[1] = {2, 0, 0};
  blob.weights[0] = 10;
  blob.weights[1] = 10;
  blob.threshold = 2;
  blob.marchSteps = 7;
  expectVec(blob.normalAt({0, 3, 0}), {0, 1, 0});
  // Weighted by inverse squared distance: (3, 3)/18 + (-1, 3)/10, times 10.
  expectVec(blob.normalAt({1, 3, 0}), normalize(Vec3{2.0f / 3.0f, 14.0f / 3.0f, 0}));
  expectVec(blob.normalAt({8, 0, 0}), {1, 0, 0});
  blob.inverted = true;
  expectVec(blob.normalAt({8, 0, 0}), {1, 0, 0});  // same for inverted blobs

  Blob single(1);
  makeSingleBlob(single);
  single.prepareFrame({-20, 0, 0});
  TextureCoords tc = single.mapTexture({0, 0, -5});
  EXPECT_NEAR(tc.u, 102943, 1);
  EXPECT_NEAR(tc.v, 32768, 1);
  tc = single.mapTexture({0, 5, 0});
  EXPECT_NEAR(tc.v, 65536, 1);
  single.tangentU = {7, 7, 7};
  EXPECT_EQ(single.mapTexture({5, 0, 0}).tangentU, (Vec3{7, 7, 7}));
  single.bumped = true;
  tc = single.mapTexture({5, 0, 0});
  expectVec(tc.tangentU, {-1, 0, 0}, 1e-5f);
  expectVec(tc.tangentV, {0, 0, 1}, 1e-5f);
}

}  // namespace
