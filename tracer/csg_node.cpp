#include "tracer/csg_node.h"

#include "tracer/sphere_terms.h"

CsgNode::CsgNode(CsgNode* leftNode, char opChar, Shape* rightShape)
    : left(leftNode), op(opChar), isCombination(true), ownedRight_(new CsgNode(rightShape)) {
  right = ownedRight_.get();
  if (op == '-') invertSubtree(right);
}

CsgNode::CsgNode(Shape* a, char opChar, Shape* b)
    : op(opChar), isCombination(true), ownedLeft_(new CsgNode(a)), ownedRight_(new CsgNode(b)) {
  left = ownedLeft_.get();
  right = ownedRight_.get();
  if (op == '-') invertSubtree(right);
}

CsgNode::CsgNode(Shape* leafShape) : leaf(leafShape) {}

void CsgNode::setBoundingSphere(Vec3 centre, float radius) {
  boundsCentre = centre;
  boundsRadius = radius;
  hasBounds = true;
}

void CsgNode::prepareFrame(Vec3 eye) {
  if (isCombination) {
    left->prepareFrame(eye);
    right->prepareFrame(eye);
  } else {
    leaf->prepareFrame(eye);
  }
  if (hasBounds) prepareEyeTerms(*this, eye, boundsCentre, boundsRadius);
}

void CsgNode::prepareLight(int lightIndex, Vec3 lightPosition) {
  if (isCombination) {
    left->prepareLight(lightIndex, lightPosition);
    right->prepareLight(lightIndex, lightPosition);
  } else {
    leaf->prepareLight(lightIndex, lightPosition);
  }
  if (hasBounds) prepareLightTerms(*this, lightIndex, lightPosition, boundsCentre);
}

namespace {

// A leaf node without bounds answers its primitive's span, so the primitive
// is asked directly: one call fewer per operand.
const Shape* operandShape(const CsgNode* node) {
  return node->isCombination || node->hasBounds ? node : node->leaf;
}

}  // namespace

HitSpan CsgNode::intersect(Vec3 origin, Vec3 dir, RayKind kind) const {
  if (hasBounds) {
    const SphereTerms terms = sphereTerms(*this, origin, boundsCentre, kind);
    if (sphereMissed(terms, dot(terms.offset, dir), radiusSq)) return missSpan(this, inverted);
  }
  if (!isCombination) return leaf->intersect(origin, dir, kind);
  const HitSpan a = operandShape(left)->intersect(origin, dir, kind);
  if (a.count == 0) return a;
  return combine(a, operandShape(right)->intersect(origin, dir, kind));
}

namespace {

struct SpanEvent {
  float t;
  const Shape* shape;
};

// Event e of a span: the entry of interval e/2 when e is even, else its exit;
// beyond the last event the side stays at kSpanFar.
SpanEvent eventOf(const HitSpan& span, int e) {
  if (e >= 2 * span.count) return {kSpanFar, nullptr};
  const SpanInterval& iv = span.intervals[e / 2];
  return (e % 2 == 0) ? SpanEvent{iv.tIn, iv.inShape} : SpanEvent{iv.tOut, iv.outShape};
}

// B is everywhere along the ray (the answer of a subtrahend the ray misses)
// and every event of A lies in [-kSpanFar, kSpanFar): then B's entry comes
// first (ties go to B), all of A's events follow in A's own order, and B's
// exit last: the merge gives A's own intervals, less those closing at or
// behind kHitEpsilon.
bool passesThrough(const HitSpan& a, const HitSpan& b) {
  if (b.count != 1 || b.intervals[0].tIn != -kSpanFar || b.intervals[0].tOut != kSpanFar) return false;
  for (int k = 0; k < a.count; ++k) {
    const SpanInterval& iv = a.intervals[k];
    if (!(iv.tIn >= -kSpanFar && iv.tIn < kSpanFar && iv.tOut >= -kSpanFar && iv.tOut < kSpanFar)) {
      return false;
    }
  }
  return true;
}

}  // namespace

HitSpan CsgNode::combine(const HitSpan& a, const HitSpan& b) {
  HitSpan result;
  if (passesThrough(a, b)) {
    for (int k = 0; k < a.count; ++k) {
      // Only what ends in front of the origin is kept.
      if (a.intervals[k].tOut > kHitEpsilon) result.append(a.intervals[k]);
    }
    if (result.count == 0) result.append({kSpanFar, nullptr, kSpanFar, nullptr});
    return result;
  }
  int i = 0;
  int j = 0;
  bool insideA = false;
  bool insideB = false;
  bool open = false;
  SpanEvent start{0.0f, nullptr};
  const int events = 2 * (a.count + b.count);
  for (int n = 0; n < events; ++n) {
    const SpanEvent ea = eventOf(a, i);
    const SpanEvent eb = eventOf(b, j);
    SpanEvent taken;
    if (ea.t < eb.t) {
      taken = ea;
      insideA = !insideA;
      ++i;
    } else {
      taken = eb;
      insideB = !insideB;
      ++j;
    }
    const bool both = insideA && insideB;
    if (!open && both) {
      open = true;
      start = taken;
    } else if (open && !both) {
      open = false;
      // Only what ends in front of the origin is kept.
      if (taken.t > kHitEpsilon) result.append({start.t, start.shape, taken.t, taken.shape});
    }
  }
  if (result.count == 0) result.append({kSpanFar, nullptr, kSpanFar, nullptr});
  return result;
}

void CsgNode::invertSubtree(CsgNode* node) {
  while (node->isCombination) {
    invertSubtree(node->left);
    node = node->right;
  }
  node->leaf->inverted = !node->leaf->inverted;
}
