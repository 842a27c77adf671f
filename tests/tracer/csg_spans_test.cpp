/*
 * Checks the algebra of ray intervals behind constructive solid geometry, first on hand-built
 * spans and then on trees of real shapes. A span lists the stretches of a ray inside a solid, each
 * end labelled with the surface that bounds it. A difference is computed as an intersection with
 * the complement of the right operand, so inversion and merging have to agree on ends and labels.
 * Tree tests that use eye or light rays call the matching prepare step first, because those rays
 * read cached terms. The last test covers the point-in-polygon rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/tracer/geometry_span_check.h"
#include "tracer/csg_node.h"
#include "tracer/hit_span.h"
#include "tracer/plane.h"
#include "tracer/polygon.h"
#include "tracer/sphere.h"

namespace {

// Distinct labels for hand-built spans; never intersected.
Shape gShapeA;
Shape gShapeB;
Shape gShapeC;

// A shape answering a fixed span and counting how often it was asked.
class FixedSpanShape : public Shape {
 public:
  explicit FixedSpanShape(HitSpan s) : span_(s) {}
  HitSpan intersect(Vec3, Vec3, RayKind) const override {
    ++calls;
    return span_;
  }
  // Mutable because intersect is const. The count tells a test whether an operand was consulted at
  // all, which the returned span alone cannot show.
  mutable int calls = 0;

 private:
  HitSpan span_;
};

TEST(CsgHitSpan, AppendClearAndCapacity) {
  HitSpan s;
  EXPECT_EQ(s.count, 0);
  // The intervals for k = 4 and k = 5 arrive when the span is full and must be dropped, not
  // overwrite earlier ones.
  for (int k = 0; k < 6; ++k) s.append({float(k), &gShapeA, k + 0.5f, &gShapeB});
  ASSERT_EQ(s.count, kMaxSpanIntervals);
  // The first four appended (the nearest, in ray order) are kept.
  for (int k = 0; k < kMaxSpanIntervals; ++k) EXPECT_EQ(s.intervals[k].tIn, float(k));
  s.clear();
  EXPECT_EQ(s.count, 0);
}

// A case with no usable hit expects t = kSpanFar together with a null shape.
struct NearestCase {
  const char* name;
  HitSpan span;
  float t;
  const Shape* shape;
};

// The nearest hit is the first interval end beyond the epsilon of 0.01 and short of kSpanFar. For
// {-5, -1}, {4, 6} both ends of the first interval lie behind the origin, so the answer is 4 with
// the label of that entry.
TEST(CsgHitSpan, NearestHitCases) {
  const NearestCase cases[] = {
      {"origin inside takes the exit", spanOf({{-2, &gShapeA, 5, &gShapeB}}), 5, &gShapeB},
      {"entry within the epsilon is skipped", spanOf({{0.005f, &gShapeA, 3, &gShapeB}}), 3, &gShapeB},
      {"entry exactly at the epsilon is skipped", spanOf({{0.01f, &gShapeA, 3, &gShapeB}}), 3, &gShapeB},
      {"entry ahead", spanOf({{2, &gShapeA, 3, &gShapeB}}), 2, &gShapeA},
      {"empty span", HitSpan{}, kSpanFar, nullptr},
      {"miss never counts", spanOf({{kSpanFar, &gShapeA, kSpanFar, &gShapeA}}), kSpanFar, nullptr},
      {"inverted miss never counts", spanOf({{-kSpanFar, &gShapeA, kSpanFar, &gShapeA}}), kSpanFar, nullptr},
      {"first of equal candidates", spanOf({{3, &gShapeA, 3, &gShapeB}}), 3, &gShapeA},
      {"later interval when the first is behind",
       spanOf({{-5, &gShapeA, -1, &gShapeA}, {4, &gShapeC, 6, &gShapeB}}), 4, &gShapeC},
  };
  for (const NearestCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SurfaceHit hit = c.span.nearestHit();
    // Exact comparison is fine here: the expected distance is one of the ends the span was built
    // from, not a computed value.
    EXPECT_EQ(hit.t, c.t);
    EXPECT_EQ(hit.shape, c.shape);
  }
}

// The last argument asks for the complement. A miss then becomes the whole ray, and a solid from 4
// to 6 becomes the two stretches before 4 and after 6, with the same surface as label.
TEST(CsgHitSpan, MissAndSolidSpans) {
  expectSpan(missSpan(&gShapeA, false), {{kSpanFar, kSpanFar}});
  expectSpan(missSpan(&gShapeA, true), {{-kSpanFar, kSpanFar}});
  expectLabelled(missSpan(&gShapeA, true), &gShapeA);
  expectSpan(solidSpan(4, 6, &gShapeB, false), {{4, 6}});
  expectSpan(solidSpan(4, 6, &gShapeB, true), {{-kSpanFar, 4}, {6, kSpanFar}});
  expectLabelled(solidSpan(4, 6, &gShapeB, true), &gShapeB);
}

// The overlap opens at the later entry and closes at the earlier exit. Of [2, 5] and [3, 9] that
// leaves [3, 5], entered through B and left through A.
TEST(CsgCombine, IntersectionLabelsEachEndWithItsSurface) {
  const HitSpan a = spanOf({{2, &gShapeA, 5, &gShapeA}});
  const HitSpan b = spanOf({{3, &gShapeB, 9, &gShapeB}});
  const HitSpan r = CsgNode::combine(a, b);
  expectSpan(r, {{3, 5}}, 0);
  EXPECT_EQ(r.intervals[0].inShape, &gShapeB);
  EXPECT_EQ(r.intervals[0].outShape, &gShapeA);
}

TEST(CsgCombine, DifferenceWithInvertedSpan) {
  const HitSpan solid = spanOf({{2, &gShapeA, 8, &gShapeA}});
  // The complement of [4, 6] is everything up to 4 and from 6 on. Intersected with [2, 8] it
  // leaves [2, 4] and [6, 8], whose inner ends carry the label of the hole, since its wall is what
  // the ray sees there.
  const HitSpan hole = solidSpan(4, 6, &gShapeB, true);
  const HitSpan r = CsgNode::combine(solid, hole);
  expectSpan(r, {{2, 4}, {6, 8}}, 0);
  EXPECT_EQ(r.intervals[0].inShape, &gShapeA);
  EXPECT_EQ(r.intervals[0].outShape, &gShapeB);
  EXPECT_EQ(r.intervals[1].inShape, &gShapeB);
  EXPECT_EQ(r.intervals[1].outShape, &gShapeA);
  // A missed subtrahend leaves the solid unchanged.
  const HitSpan unchanged = CsgNode::combine(solid, missSpan(&gShapeB, true));
  expectSpan(unchanged, {{2, 8}}, 0);
  EXPECT_EQ(unchanged.intervals[0].inShape, &gShapeA);
  EXPECT_EQ(unchanged.intervals[0].outShape, &gShapeA);
}

struct CombineCase {
  const char* name;
  HitSpan a;
  HitSpan b;
  HitSpan expected;
};

// At equal distances B's event is handled before A's, so operand order matters. With A = [2, 5]
// and B = [5, 9], B opens at 5 before A closes, leaving a zero-length interval. With A = [5, 9]
// and B = [2, 5], B has already closed when A opens, so nothing remains.
TEST(CsgCombine, CasesIncludingMissesDropsAndTies) {
  // An empty result is one interval with both ends at kSpanFar and no labels, not a span with a
  // count of zero.
  const HitSpan empty = spanOf({{kSpanFar, nullptr, kSpanFar, nullptr}});
  const CombineCase cases[] = {
      {"miss with solid", spanOf({{kSpanFar, &gShapeA, kSpanFar, &gShapeA}}),
       spanOf({{3, &gShapeB, 9, &gShapeB}}), empty},
      {"miss with inverted miss", spanOf({{kSpanFar, &gShapeA, kSpanFar, &gShapeA}}),
       spanOf({{-kSpanFar, &gShapeB, kSpanFar, &gShapeB}}), empty},
      {"disjoint", spanOf({{1, &gShapeA, 2, &gShapeA}}), spanOf({{3, &gShapeB, 4, &gShapeB}}), empty},
      {"result behind the origin is dropped", spanOf({{-5, &gShapeA, -1, &gShapeA}}),
       spanOf({{-3, &gShapeB, 4, &gShapeB}}), empty},
      {"result closing at the epsilon is dropped", spanOf({{-5, &gShapeA, 0.01f, &gShapeA}}),
       spanOf({{-3, &gShapeB, 4, &gShapeB}}), empty},
      {"result straddling the origin keeps its negative start", spanOf({{-5, &gShapeA, 4, &gShapeA}}),
       spanOf({{-3, &gShapeB, 7, &gShapeB}}), spanOf({{-3, &gShapeB, 4, &gShapeA}})},
      {"tie at an entry goes to B, the later event opens", spanOf({{2, &gShapeA, 5, &gShapeA}}),
       spanOf({{2, &gShapeB, 5, &gShapeB}}), spanOf({{2, &gShapeA, 5, &gShapeB}})},
      {"touching intervals meet in a zero-length interval", spanOf({{2, &gShapeA, 5, &gShapeA}}),
       spanOf({{5, &gShapeB, 9, &gShapeB}}), spanOf({{5, &gShapeB, 5, &gShapeA}})},
      {"touching the other way round is empty", spanOf({{5, &gShapeA, 9, &gShapeA}}),
       spanOf({{2, &gShapeB, 5, &gShapeB}}), empty},
      {"two holes", spanOf({{1, &gShapeA, 20, &gShapeA}}),
       spanOf({{-kSpanFar, &gShapeB, 4, &gShapeB}, {6, &gShapeB, 10, &gShapeC}, {12, &gShapeC, kSpanFar, &gShapeC}}),
       spanOf({{1, &gShapeA, 4, &gShapeB}, {6, &gShapeB, 10, &gShapeC}, {12, &gShapeC, 20, &gShapeA}})},
      {"more than four results keep the nearest four",
       spanOf({{1, &gShapeA, 10, &gShapeA}, {11, &gShapeA, 20, &gShapeA}}),
       spanOf({{2, &gShapeB, 12, &gShapeB}, {13, &gShapeB, 14, &gShapeB}, {15, &gShapeB, 16, &gShapeB},
               {17, &gShapeB, 18, &gShapeB}}),
       spanOf({{2, &gShapeB, 10, &gShapeA}, {11, &gShapeA, 12, &gShapeB}, {13, &gShapeB, 14, &gShapeB},
               {15, &gShapeB, 16, &gShapeB}})},
  };
  for (const CombineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HitSpan r = CsgNode::combine(c.a, c.b);
    expectSameSpan(r, c.expected);
  }
  // The empty result still holds an interval, so nearestHit has to disregard its far ends rather
  // than rely on the count.
  EXPECT_EQ(CsgNode::combine(cases[0].a, cases[0].b).nearestHit().shape, nullptr);
}

// Shapes given as operands are wrapped in leaf nodes that keep their addresses, so the shapes must
// outlive the tree. The minus operator flips the inverted flag of the right-hand shape itself, a
// side effect that stays on the caller's object.
TEST(CsgNodeTree, ConstructorsWrapOperandsAndInvertDifferences) {
  Sphere a, b, c;
  CsgNode ab(&a, '-', &b);
  EXPECT_TRUE(ab.isCombination);
  EXPECT_EQ(ab.op, '-');
  ASSERT_NE(ab.left, nullptr);
  ASSERT_NE(ab.right, nullptr);
  EXPECT_FALSE(ab.left->isCombination);
  EXPECT_EQ(ab.left->leaf, &a);
  EXPECT_EQ(ab.right->leaf, &b);
  EXPECT_FALSE(ab.hasBounds);
  EXPECT_FALSE(a.inverted);
  EXPECT_TRUE(b.inverted);

  // A node given as operand is linked directly instead of being wrapped. Only c is flipped:
  // flipping b a second time would turn the first subtraction into an intersection.
  CsgNode chain(&ab, '-', &c);
  EXPECT_EQ(chain.left, &ab);
  EXPECT_EQ(chain.right->leaf, &c);
  EXPECT_TRUE(c.inverted);
  EXPECT_TRUE(b.inverted);  // the left node is not touched again

  Sphere d, e;
  CsgNode product(&d, '*', &e);
  CsgNode other(&d, '+', &e);  // any other operator is an intersection
  EXPECT_FALSE(d.inverted);
  EXPECT_FALSE(e.inverted);

  CsgNode leaf(&d);
  EXPECT_FALSE(leaf.isCombination);
  EXPECT_EQ(leaf.leaf, &d);
}

// The four spheres sit at different depths of a left-leaning tree, so a walk that stopped early or
// visited a branch twice would leave some flag wrong. The second call must restore the initial
// state.
TEST(CsgNodeTree, InvertSubtreeTogglesEveryPrimitiveOnce) {
  Sphere a, b, c, d;
  CsgNode ab(&a, '*', &b);
  CsgNode abc(&ab, '*', &c);
  CsgNode abcd(&abc, '*', &d);
  CsgNode::invertSubtree(&abcd);
  for (const Shape* s : {&a, &b, &c, &d}) EXPECT_TRUE(s->inverted);
  CsgNode::invertSubtree(&abcd);
  for (const Shape* s : {&a, &b, &c, &d}) EXPECT_FALSE(s->inverted);
  EXPECT_FALSE(abcd.inverted);
}

// Call this before prepareFrame or prepareLight, because the offsets cached there are measured
// from the sphere's position.
Sphere* makeSphere(Sphere& s, Vec3 centre, float radius) {
  s.position = centre;
  s.radius = radius;
  return &s;
}

TEST(CsgNodeTree, SphereMinusSphereAlongTheAxis) {
  Sphere big, small;
  makeSphere(big, {0, 0, 0}, 3);
  makeSphere(small, {0, 0, 0}, 1);
  CsgNode node(&big, '-', &small);
  const Vec3 eye{0, 0, -5};
  // Eye rays use the terms cached here, so the eye must be the origin of the ray traced below.
  node.prepareFrame(eye);
  const HitSpan r = node.intersect(eye, {0, 0, 1}, kEyeRay);
  expectSpan(r, {{2, 4}, {6, 8}});
  EXPECT_EQ(r.intervals[0].inShape, &big);
  EXPECT_EQ(r.intervals[0].outShape, &small);
  EXPECT_EQ(r.intervals[1].inShape, &small);
  EXPECT_EQ(r.intervals[1].outShape, &big);
  // Passing beside the hole: the big sphere alone.
  const Vec3 side{2, 0, -5};
  // Half the chord at distance 2 from the axis of a radius 3 sphere: sqrt(9 - 4), about 2.236. The
  // small sphere has radius 1 and is not reached.
  const float half = std::sqrt(9.0f - 4.0f);
  // The origin differs from the prepared eye, so this has to be a general ray.
  expectSpan(node.intersect(side, {0, 0, 1}, kGeneralRay), {{5 - half, 5 + half}});
}

// Sorted parameters where a ray from o along unit d crosses a sphere, or
// false when it does not.
bool sphereRoots(Vec3 o, Vec3 d, Vec3 c, float r, float& t1, float& t2) {
  const Vec3 oc = o - c;
  // With d of unit length the roots are -b ± sqrt(disc). From z = -5 along +z towards a radius 3
  // sphere at the origin, b = -5 and disc = 25 - (25 - 9) = 9, giving 2 and 8.
  const double b = dot(oc, d);
  const double disc = b * b - (dot(oc, oc) - double(r) * r);
  // A tangent ray counts as a miss, and t1 and t2 are then left as the caller set them.
  if (disc <= 0.0) return false;
  t1 = float(-b - std::sqrt(disc));
  t2 = float(-b + std::sqrt(disc));
  return true;
}

TEST(CsgNodeTree, DifferenceAndIntersectionMatchAnalyticIntervals) {
  Sphere big, hole, other;
  makeSphere(big, {0, 0, 0}, 3);
  makeSphere(hole, {1, 0.5f, 0}, 1.5f);
  makeSphere(other, {-1, 0, 1}, 2.5f);
  CsgNode difference(&big, '-', &hole);
  CsgNode product(&big, '*', &other);
  // The origin lies in front of all three spheres, so no expected interval is cut by the rule that
  // drops results behind the ray's start.
  const Vec3 origin{0.2f, 0.1f, -10};
  difference.prepareFrame(origin);
  product.prepareFrame(origin);
  int checked = 0;
  // A grid of 13 by 13 directions with slopes from -0.3 to 0.3 in x and y.
  for (int ix = -6; ix <= 6; ++ix) {
    for (int iy = -6; iy <= 6; ++iy) {
      const Vec3 dir = normalize(Vec3{ix * 0.05f, iy * 0.05f, 1});
      float a1 = 0, a2 = 0, b1 = 0, b2 = 0, c1 = 0, c2 = 0;
      // Near grazing, the root of a tiny discriminant magnifies rounding beyond the 1e-3
      // tolerance, so short chords are skipped along with misses.
      if (!sphereRoots(origin, dir, big.position, big.radius, a1, a2) || a2 - a1 < 0.3f) continue;
      // Rays too close to grazing the other spheres are left out.
      const bool hitsHole = sphereRoots(origin, dir, hole.position, hole.radius, b1, b2);
      const bool hitsOther = sphereRoots(origin, dir, other.position, other.radius, c1, c2);
      if ((hitsHole && b2 - b1 < 0.3f) || (hitsOther && c2 - c1 < 0.3f)) continue;
      SCOPED_TRACE(testing::Message() << "ray " << ix << "," << iy);
      const HitSpan d = difference.intersect(origin, dir, kGeneralRay);
      // The branches sort the hole's chord [b1, b2] against the big sphere's [a1, a2]: apart,
      // covering it, cutting its front, cutting its back, or lying inside it. The order matters,
      // since the later tests assume the two overlap.
      if (!hitsHole || b2 <= a1 || b1 >= a2) {
        expectSpan(d, {{a1, a2}}, 1e-3f);
      } else if (b1 <= a1 && b2 >= a2) {
        // The hole swallows the whole chord. The answer consists of the kSpanFar constants, hence
        // the zero tolerance.
        expectSpan(d, {{kSpanFar, kSpanFar}}, 0);
      } else if (b1 <= a1) {
        expectSpan(d, {{b2, a2}}, 1e-3f);
      } else if (b2 >= a2) {
        expectSpan(d, {{a1, b1}}, 1e-3f);
      } else {
        expectSpan(d, {{a1, b1}, {b2, a2}}, 1e-3f);
      }
      const HitSpan p = product.intersect(origin, dir, kGeneralRay);
      // Two chords overlap when each starts before the other ends.
      if (hitsOther && c1 < a2 && c2 > a1) {
        expectSpan(p, {{std::max(a1, c1), std::min(a2, c2)}}, 1e-3f);
      } else {
        expectSpan(p, {{kSpanFar, kSpanFar}}, 0);
      }
      ++checked;
    }
  }
  // Guards against the skips above leaving too few of the 169 rays for the comparison to mean
  // anything.
  EXPECT_GT(checked, 60);
}

// The operands answer fixed spans wherever the ray goes, so a miss can only come from the node's
// bounds, and the call counters show that neither operand was asked.
TEST(CsgNodeTree, BoundingSphereRejectsWithoutVisitingOperands) {
  FixedSpanShape inner(spanOf({{2, &gShapeA, 8, &gShapeA}}));
  FixedSpanShape outer(spanOf({{-kSpanFar, &gShapeB, kSpanFar, &gShapeB}}));
  CsgNode node(&inner, '*', &outer);
  node.setBoundingSphere({0, 0, 0}, 2);
  EXPECT_TRUE(node.hasBounds);
  const Vec3 eye{0, 0, -5};
  node.prepareFrame(eye);

  // Moving away from the bounds.
  HitSpan r = node.intersect(eye, {0, 0, -1}, kEyeRay);
  expectSpan(r, {{kSpanFar, kSpanFar}}, 0);
  // A rejected ray is labelled with the node itself, as no operand supplied a surface.
  expectLabelled(r, &node);
  // Passing beside it at distance 2.01 from the centre.
  r = node.intersect(eye, normalize(Vec3{0.44f, 0, 1}), kEyeRay);
  expectSpan(r, {{kSpanFar, kSpanFar}}, 0);
  EXPECT_EQ(inner.calls, 0);
  EXPECT_EQ(outer.calls, 0);
  // An inverted node answers the inverted miss.
  node.inverted = true;
  expectSpan(node.intersect(eye, {0, 0, -1}, kEyeRay), {{-kSpanFar, kSpanFar}}, 0);
  node.inverted = false;

  // Through the bounds: both operands are asked.
  r = node.intersect(eye, {0, 0, 1}, kEyeRay);
  expectSpan(r, {{2, 8}}, 0);
  // Exactly one call each: the three rejected rays before this one added none.
  EXPECT_EQ(inner.calls, 1);
  EXPECT_EQ(outer.calls, 1);
}

// Eye and light rays start from the prepared points whatever origin is passed. Both points are 5
// from a sphere of radius 1, so each ray gives 4 to 6. The light index in the ray kind must match
// the one given to prepareLight.
TEST(CsgNodeTree, BoundsUseTheCachedTermsOfEachRayKind) {
  Sphere s;
  makeSphere(s, {0, 0, 0}, 1);
  CsgNode node(&s);
  node.setBoundingSphere({0, 0, 0}, 1.5f);
  node.prepareFrame({0, 0, -5});
  node.prepareLight(3, {0, 0, 5});
  const Vec3 away{100, 100, 100};  // ignored for eye and light rays
  expectSpan(node.intersect(away, {0, 0, 1}, kEyeRay), {{4, 6}});
  expectSpan(node.intersect(away, {0, 0, -1}, lightRayKind(3)), {{4, 6}});
  // A general ray from that point is rejected by the bounds.
  expectSpan(node.intersect(away, {0, 0, 1}, kGeneralRay), {{kSpanFar, kSpanFar}}, 0);
  expectLabelled(node.intersect(away, {0, 0, 1}, kGeneralRay), &node);
}

// The plain Shape yields a span with no intervals. It is passed on as it is, with a count of zero,
// instead of being merged into the single far interval that combine uses for an empty result.
TEST(CsgNodeTree, EmptyLeftSpanSkipsTheRightOperand) {
  Shape nothing;
  FixedSpanShape right(spanOf({{2, &gShapeA, 8, &gShapeA}}));
  CsgNode node(&nothing, '*', &right);
  const HitSpan r = node.intersect({0, 0, 0}, {0, 0, 1}, kGeneralRay);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(right.calls, 0);
}

// One call on the root must pass through both levels of the tree. The cached offset is the point
// minus the sphere's centre, so eye (0, 3, -5) and centre (1, 0, 0) give (-1, 3, -5).
TEST(CsgNodeTree, PreparationReachesEveryPrimitive) {
  Sphere a, b;
  Plane p;
  makeSphere(a, {0, 0, 0}, 2);
  makeSphere(b, {1, 0, 0}, 1);
  p.setDirection({0, 1, 0});
  CsgNode ab(&a, '-', &b);
  CsgNode abp(&ab, '*', &p);
  abp.prepareFrame({0, 3, -5});
  abp.prepareLight(2, {4, 4, 4});
  EXPECT_EQ(a.eyeOffset, (Vec3{0, 3, -5}));
  EXPECT_EQ(b.eyeOffset, (Vec3{-1, 3, -5}));
  // The cached plane term is negative on the side the normal points to: an eye at height 3 gives
  // -3.
  EXPECT_EQ(p.eyeDistance, -3.0f);
  EXPECT_EQ(a.lightOffset[2], (Vec3{4, 4, 4}));
  EXPECT_EQ(b.lightOffset[2], (Vec3{3, 4, 4}));
  EXPECT_EQ(p.lightDistance[2], -4.0f);
}

struct PolygonCase {
  const char* name;
  Point2 point;
  bool inside;
};

// Each non-horizontal edge that spans the point's height and lies at or to the right of it flips
// the answer, which starts as outside. A point on a left edge therefore counts as outside and one
// on a right edge as inside, so of two squares sharing an upright edge only one claims it.
TEST(CsgPointInPolygon, SquareAndConcaveCases) {
  const Point2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const PolygonCase squareCases[] = {
      {"centre", {0.5f, 0.5f}, true},
      {"right of it", {1.5f, 0.5f}, false},
      {"left of it", {-0.5f, 0.5f}, false},
      {"above", {0.5f, 1.5f}, false},
      {"on the top edge's height, left of the square", {-1.0f, 1.0f}, false},
      {"on the left edge: both side edges flip", {0.0f, 0.5f}, false},
      {"on the right edge: only it flips", {1.0f, 0.5f}, true},
  };
  for (const PolygonCase& c : squareCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pointInPolygon(c.point, square, 4), c.inside);
  }
  // An L shape: the notch at the top right is outside.
  const Point2 ell[6] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  // At (1.5, 1.5) the edge at x = 2 ends at height 1 and the edge at x = 1 lies to the left, so
  // nothing flips. At (0.5, 1.5) the edge at x = 1 flips once.
  const PolygonCase ellCases[] = {
      {"lower arm", {1.5f, 0.5f}, true},
      {"upper arm", {0.5f, 1.5f}, true},
      {"notch", {1.5f, 1.5f}, false},
  };
  for (const PolygonCase& c : ellCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pointInPolygon(c.point, ell, 6), c.inside);
  }
  // A top edge rising by 0.005 counts as horizontal and is skipped, so a
  // point just above it still sees only the right edge.
  const Point2 tilted[4] = {{0, 0}, {1, 0}, {1, 1.005f}, {0, 1}};
  // At x = 0.3 the top edge is at height 1.0015, slightly below the point. The left edge stops at
  // 1, so the right edge, reaching 1.005, gives the single flip.
  EXPECT_TRUE(pointInPolygon({0.3f, 1.003f}, tilted, 4));
  // Only horizontal edges: nothing ever flips.
  const Point2 flat[3] = {{0, 1}, {5, 1}, {2, 1.005f}};
  EXPECT_FALSE(pointInPolygon({-1, 1}, flat, 3));
}

}  // namespace
