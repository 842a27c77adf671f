/*
 * Answers hits, normals and texture coordinates for a sphere, partly from terms cached per frame.
 * Changes to position or radius reach eye and light rays only after prepareFrame and then
 * prepareLight run again. A new direction turns the texture once prepareFrame rebuilds
 * orientation.
 */
#include "tracer/sphere.h"

#include <cmath>

#include "tracer/spherical_map.h"

void Sphere::prepareFrame(Vec3 eye) {
  prepareEyeTerms(*this, eye, position, radius);
  orientation.setRotation(direction.x, direction.y, direction.z);
}

void Sphere::prepareLight(int lightIndex, Vec3 lightPosition) {
  prepareLightTerms(*this, lightIndex, lightPosition, position);
}

HitSpan Sphere::intersect(Vec3 origin, Vec3 dir, RayKind kind) const {
  float t1, t2;
  if (!crossings(origin, dir, kind, &t1, &t2)) return missSpan(this, inverted);
  return solidSpan(t1, t2, this, inverted);
}

Vec3 Sphere::normalAt(Vec3 p) const {
  // Inside out, the solid lies around the sphere, so its outward normal points to the centre.
  const Vec3 d = inverted ? position - p : p - position;
  return d / length(d);
}

TextureCoords Sphere::mapTexture(Vec3 p) const {
  const Vec3 q = orientation.transformDirection(p.x - position.x, position.y - p.y, position.z - p.z);
  TextureCoords tc = sphericalMap(q, texScaleU, texScaleV, bumped, tangentU, tangentV);
  if (bumped) {
    tc.tangentU = orientation.transformDirection(tc.tangentU);
    tc.tangentV = orientation.transformDirection(tc.tangentV);
  }
  return tc;
}
