/*
 * Intersects rays with a rotated cube by testing its faces as flat quads. prepareFrame turns the
 * local corner and normal tables into world geometry and caches what does not depend on a ray:
 * plane constants, eye distances, texture axes and projected quads. prepareLight reads those
 * planes, so it has to run after prepareFrame. The tracing and shading methods only read this
 * state, which goes stale when position, direction or size changes without a new prepareFrame.
 */
#include "tracer/box.h"

#include <cmath>

#include "tracer/matrix4.h"
#include "tracer/polygon.h"
#include "tracer/sphere_terms.h"

namespace {

// Local corners in units of the half edge, faces with their corners in
// order around the face, and the faces' local outward normals.
constexpr float kCornerSigns[kBoxCorners][3] = {
    {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1},
    {-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1},
};
// Rows match kFaceNormals by index. The winding is not uniform (faces 0 and 1 both turn about +y),
// so outward normals cannot be derived from the corner order.
constexpr int32_t kFaceCorners[kBoxFaces][4] = {
    {0, 1, 2, 3}, {4, 5, 6, 7}, {2, 3, 7, 6}, {0, 1, 5, 4}, {1, 2, 6, 5}, {0, 3, 7, 4},
};
constexpr float kFaceNormals[kBoxFaces][3] = {
    {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1},
};

// The axis a face's points are projected along: x when |n.x| is strictly
// largest, y when |n.y| is at least |n.x| and strictly above |n.z|, else z.
int32_t dominantAxis(Vec3 n) {
  // Dropping the largest component keeps the projected quad from collapsing into a line: a face
  // with normal (0, 1, 0) keeps its x and z extent.
  const float ax = std::fabs(n.x);
  const float ay = std::fabs(n.y);
  const float az = std::fabs(n.z);
  if (ax > ay && ax > az) return 0;
  if (ay >= ax && ay > az) return 1;
  return 2;
}

Point2 project(Vec3 v, int32_t droppedAxis) {
  if (droppedAxis == 0) return {v.y, v.z};
  if (droppedAxis == 1) return {v.x, v.z};
  return {v.x, v.y};
}

}  // namespace

void Box::prepareFrame(Vec3 eye) {
  Matrix4 m;
  m.setRotation(direction.x, direction.y, direction.z);
  m.translate(position.x, position.y, position.z);
  const float h = size / 2.0f;
  for (int k = 0; k < kBoxCorners; ++k) {
    vertices[k] = m.transformPoint(kCornerSigns[k][0] * h, kCornerSigns[k][1] * h, kCornerSigns[k][2] * h);
  }
  for (int f = 0; f < kBoxFaces; ++f) {
    faceNormals[f] = m.transformDirection(kFaceNormals[f][0], kFaceNormals[f][1], kFaceNormals[f][2]);
    for (int k = 0; k < 4; ++k) faceVertices[f][k] = kFaceCorners[f][k];
  }
  for (int f = 0; f < kBoxFaces; ++f) {
    const Vec3 n = faceNormals[f];
    const Vec3 corner0 = vertices[faceVertices[f][0]];
    facePlaneD[f] = -dot(n, corner0);
    // Solving dot(n, origin + t * dir) + D = 0 gives t = -(dot(n, origin) + D) / dot(n, dir); this
    // is the numerator for rays from the eye.
    eyeFaceDistance[f] = -(dot(n, eye) + facePlaneD[f]);
    // Each face shows the whole texture once at scale 1.
    faceAxisU[f] = normalize(vertices[faceVertices[f][1]] - corner0) * 256.0f / size;
    faceAxisV[f] = normalize(vertices[faceVertices[f][3]] - corner0) * 256.0f / size;
    faceDroppedAxis_[f] = dominantAxis(n);
    for (int k = 0; k < 4; ++k) faceQuads_[f][k] = project(vertices[faceVertices[f][k]], faceDroppedAxis_[f]);
  }
  // All corners are equally far from the centre, so one is enough: size 2 gives about 1.73.
  boundsRadius = length(vertices[0] - position);
  prepareEyeTerms(*this, eye, position, boundsRadius);
}

void Box::prepareLight(int lightIndex, Vec3 lightPosition) {
  if (lightIndex < 0 || lightIndex >= kMaxLights) return;
  for (int f = 0; f < kBoxFaces; ++f) {
    lightFaceDistance[f][lightIndex] = -(dot(faceNormals[f], lightPosition) + facePlaneD[f]);
  }
  prepareLightTerms(*this, lightIndex, lightPosition, position);
}

HitSpan Box::intersect(Vec3 origin, Vec3 dir, RayKind kind) const {
  const SphereTerms terms = sphereTerms(*this, origin, position, kind);
  if (sphereMissed(terms, dot(terms.offset, dir), radiusSq)) return missSpan(this, inverted);

  const int light = lightIndexOf(kind);
  float tNear = kSpanFar;
  float tFar = kSpanFar;
  int hits = 0;
  // A line crosses the surface of a convex solid at most twice, so the search can stop at the
  // second hit.
  for (int f = 0; f < kBoxFaces && hits < 2; ++f) {
    const Vec3 n = faceNormals[f];
    float e;
    if (light >= 0) {
      // The cached distance stands in for origin, so a light ray must start at the position last
      // given to prepareLight.
      e = lightFaceDistance[f][light];
    } else if (kind == kEyeRay) {
      e = eyeFaceDistance[f];
    } else {
      e = -(dot(n, origin) + facePlaneD[f]);
    }
    const float w = dot(n, dir);
    float d = kSpanFar;
    // A ray almost parallel to the face would divide by nearly 0; it counts as a miss here and
    // other faces bound it.
    if (w < -kHitEpsilon || w > kHitEpsilon) {
      const float t = e / w;
      if (pointInPolygon(project(origin + dir * t, faceDroppedAxis_[f]), faceQuads_[f], 4)) {
        ++hits;
        d = t;
      }
    }
    // Keeps the hits sorted: 5 and then 3 leave tNear 3 and tFar 5. The sign of t is not tested,
    // so from inside the box the entry lies at a negative t.
    if (d < tNear) {
      tFar = tNear;
      tNear = d;
    } else if (d < tFar) {
      tFar = d;
    }
  }
  return solidSpan(tNear, tFar, this, inverted);
}

int Box::faceAt(Vec3 p) const {
  int nearest = 0;
  float nearestDist = kSpanFar;
  for (int f = 0; f < kBoxFaces; ++f) {
    const float dist = std::fabs(dot(faceNormals[f], p) + facePlaneD[f]);
    // On an edge two planes match and the lower face index wins, so normalAt and mapTexture agree
    // on the face.
    if (dist <= kHitEpsilon) return f;
    if (dist < nearestDist) {
      nearestDist = dist;
      nearest = f;
    }
  }
  // Not on any face within the epsilon (float error far from the origin):
  // the nearest face is the best answer.
  return nearest;
}

Vec3 Box::normalAt(Vec3 p) const {
  const Vec3 n = faceNormals[faceAt(p)];
  return inverted ? -n : n;
}

TextureCoords Box::mapTexture(Vec3 p) const {
  const int f = faceAt(p);
  const Vec3 d = p - vertices[faceVertices[f][0]];
  // At size 2 and scale 1, a point halfway along the edge gives 1 * 128 * 256 = 32768, and the
  // whole edge 65536.
  return {truncToInt(dot(d, faceAxisU[f]) * texScaleU * 256.0f),
          truncToInt(dot(d, faceAxisV[f]) * texScaleV * 256.0f), tangentU, tangentV};
}
