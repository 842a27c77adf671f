/*
 * Answers ray queries against a half-space from distances cached per frame. prepareFrame must run
 * before prepareLight and intersect, since the cached distances build on planeD. Moving or turning
 * the plane leaves them stale until both prepare calls run again.
 */
#include "tracer/plane.h"

void Plane::prepareFrame(Vec3 eye) {
  planeD = -dot(direction, position);
  eyeDistance = -(dot(direction, eye) + planeD);
}

void Plane::prepareLight(int lightIndex, Vec3 lightPosition) {
  if (lightIndex < 0 || lightIndex >= kMaxLights) return;
  lightDistance[lightIndex] = -(dot(direction, lightPosition) + planeD);
}

HitSpan Plane::intersect(Vec3 origin, Vec3 dir, RayKind kind) const {
  const float g = dot(direction, dir);
  if (crossesAt(g)) {
    const float t = originDistance(origin, kind) / g;
    // With g = -1 the ray runs against the normal into the solid, so the span is t to kSpanFar;
    // inverted swaps the two cases.
    const bool entering = (g < -kHitEpsilon) != inverted;
    HitSpan span;
    span.append(entering ? SpanInterval{t, this, kSpanFar, this}
                         : SpanInterval{-kSpanFar, this, t, this});
    return span;
  }
  // Parallel: inside for the whole ray, or never. An inverted plane's solid
  // lies on the normal's side.
  const float depth = dot(direction, position - origin);
  const bool inside = inverted ? -depth > kHitEpsilon : depth > kHitEpsilon;
  return missSpan(this, inside);
}

Vec3 Plane::normalAt(Vec3) const { return inverted ? -direction : direction; }

TextureCoords Plane::mapTexture(Vec3 p) const {
  const Vec3 d = p - position;
  // An offset of 1.5 along tangentU at scale 1 gives 384.
  return {truncToInt(dot(d, tangentU) * texScaleU * 256.0f),
          truncToInt(dot(d, tangentV) * texScaleV * 256.0f), tangentU, tangentV};
}

void Plane::setDirection(Vec3 d) { direction = normalize(d); }

void Plane::setTextureAxisU(Vec3 axis) { tangentU = normalize(axis); }

void Plane::setTextureAxisV(Vec3 axis) { tangentV = normalize(axis); }
