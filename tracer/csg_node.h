#pragma once

#include <memory>

#include "tracer/hit_span.h"
#include "tracer/shape.h"
#include "tracer/vec3.h"

// Constructive solid geometry: a node intersects the spans of its operands.
// A difference is an intersection with an operand whose primitives were
// turned inside out at construction. A node may carry a bounding sphere that
// rejects rays before its operands are visited. Hits are labelled with the
// primitives, so a node's own material is never shaded.
class CsgNode : public Shape {
 public:
  CsgNode* left = nullptr;
  char op = '*';
  CsgNode* right = nullptr;
  Shape* leaf = nullptr;
  bool isCombination = false;
  bool hasBounds = false;
  Vec3 boundsCentre{0.0f, 0.0f, 0.0f};
  float boundsRadius = 0.0f;
  Vec3 eyeOffset{0.0f, 0.0f, 0.0f};
  float eyeC = 0.0f;
  float radiusSq = 0.0f;
  float eyeDistSq = 0.0f;
  Vec3 lightOffset[kMaxLights]{};
  float lightC[kMaxLights]{};
  float lightDistSq[kMaxLights]{};

  // left op right; right is wrapped in a new leaf node, left is borrowed.
  CsgNode(CsgNode* leftNode, char opChar, Shape* rightShape);
  // a op b; both are wrapped in new leaf nodes.
  CsgNode(Shape* a, char opChar, Shape* b);
  // Leaf node around a shape (borrowed).
  explicit CsgNode(Shape* leafShape);

  void setBoundingSphere(Vec3 centre, float radius);

  void prepareFrame(Vec3 eye) override;
  void prepareLight(int lightIndex, Vec3 lightPosition) override;
  HitSpan intersect(Vec3 origin, Vec3 dir, RayKind kind) const override;

  // Merges two sorted spans into the parts inside both; intervals closing at
  // or behind kHitEpsilon are dropped, ties take B's event first.
  static HitSpan combine(const HitSpan& a, const HitSpan& b);
  // Toggles the inside-out flag of every primitive under node, once each.
  static void invertSubtree(CsgNode* node);

 private:
  std::unique_ptr<CsgNode> ownedLeft_;
  std::unique_ptr<CsgNode> ownedRight_;
};
