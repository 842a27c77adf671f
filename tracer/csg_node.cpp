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

// A whose first event (kSpanFar when it has none) is not before kSpanFar
// nor before any event of B: no round ever takes it, so nothing is inside
// both. A missed operand and an empty result are such an A.
bool neverEntered(const HitSpan& a, const HitSpan& b) {
  const float first = a.count > 0 ? a.intervals[0].tIn : kSpanFar;
  if (first < kSpanFar) return false;
  for (int k = 0; k < b.count; ++k) {
    if (first < b.intervals[k].tIn || first < b.intervals[k].tOut) return false;
  }
  return true;
}

// A's events in ray order from -kSpanFar on and all before kSpanFar.
bool inOrderWithinFar(const HitSpan& a) {
  float last = -kSpanFar;
  for (int k = 0; k < a.count; ++k) {
    const SpanInterval& iv = a.intervals[k];
    if (!(iv.tIn >= last && iv.tOut >= iv.tIn)) return false;
    last = iv.tOut;
  }
  return last < kSpanFar;
}

// B covering all of the ray but at most one hole, in order: the answer of
// a subtrahend the ray misses, (-far, far), or crosses, (-far, t1) (t2, far).
// A missed subtrahend has its hole at -far, in front of everything.
bool holeOf(const HitSpan& b, SpanEvent& holeIn, SpanEvent& holeOut) {
  if (b.count == 1 && b.intervals[0].tIn == -kSpanFar && b.intervals[0].tOut == kSpanFar) {
    holeIn = {-kSpanFar, nullptr};
    holeOut = {-kSpanFar, nullptr};
    return true;
  }
  if (b.count != 2 || b.intervals[0].tIn != -kSpanFar || b.intervals[1].tOut != kSpanFar) return false;
  holeIn = {b.intervals[0].tOut, b.intervals[0].outShape};
  holeOut = {b.intervals[1].tIn, b.intervals[1].inShape};
  return holeIn.t >= -kSpanFar && holeOut.t >= holeIn.t && holeOut.t <= kSpanFar;
}

// The merge of such a B with an A in order, worked out per interval of A:
// both sides in order, the rounds take their events in time order (ties to
// B) with no side ever used up early, so B is outside exactly between
// taking the hole's entry and its exit. An event of B at an interval's entry
// comes before it, one at its exit before the exit.
void cutByHole(const HitSpan& a, SpanEvent holeIn, SpanEvent holeOut, HitSpan& result) {
  for (int k = 0; k < a.count; ++k) {
    const SpanInterval& iv = a.intervals[k];
    bool open = !(holeIn.t <= iv.tIn && iv.tIn < holeOut.t);
    SpanEvent start{iv.tIn, iv.inShape};
    if (iv.tIn < holeIn.t && holeIn.t <= iv.tOut) {
      // Only what ends in front of the origin is kept.
      if (holeIn.t > kHitEpsilon) result.append({start.t, start.shape, holeIn.t, holeIn.shape});
      open = false;
    }
    if (iv.tIn < holeOut.t && holeOut.t <= iv.tOut) {
      open = true;
      start = holeOut;
    }
    if (open && iv.tOut > kHitEpsilon) result.append({start.t, start.shape, iv.tOut, iv.outShape});
  }
}

// Any two spans: every round takes one event, a used-up side answering
// (kSpanFar, nullptr) like any other.
void mergeEvents(const HitSpan& a, const HitSpan& b, HitSpan& result) {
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
}

}  // namespace

// One span written in place on every path: the caller's.
HitSpan CsgNode::combine(const HitSpan& a, const HitSpan& b) {
  HitSpan result;
  SpanEvent holeIn;
  SpanEvent holeOut;
  if (!neverEntered(a, b)) {
    if (holeOf(b, holeIn, holeOut) && inOrderWithinFar(a)) {
      cutByHole(a, holeIn, holeOut, result);
    } else {
      mergeEvents(a, b, result);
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
