#pragma once

#include <cstdint>

#include "tracer/polygon.h"
#include "tracer/shape.h"
#include "tracer/vec3.h"

inline constexpr int kBoxCorners = 8;
inline constexpr int kBoxFaces = 6;

// Cube of edge size centred on position, rotated by the Euler angles in
// direction. Its world geometry is rebuilt by every prepareFrame; rays are
// traced face by face with a 2D inside test behind a bounding sphere.
class Box : public Shape {
 public:
  float size = 1.0f;
  Vec3 vertices[kBoxCorners]{};
  Vec3 faceNormals[kBoxFaces]{};
  int32_t faceVertices[kBoxFaces][4]{};
  float facePlaneD[kBoxFaces]{};
  float eyeFaceDistance[kBoxFaces]{};
  Vec3 faceAxisU[kBoxFaces]{};  // length 256/size
  Vec3 faceAxisV[kBoxFaces]{};
  float boundsRadius = 0.0f;
  Vec3 eyeOffset{0.0f, 0.0f, 0.0f};
  float eyeC = 0.0f;
  float radiusSq = 0.0f;
  float eyeDistSq = 0.0f;
  float lightFaceDistance[kBoxFaces][kMaxLights]{};
  Vec3 lightOffset[kMaxLights]{};
  float lightC[kMaxLights]{};
  float lightDistSq[kMaxLights]{};

  void prepareFrame(Vec3 eye) override;
  void prepareLight(int lightIndex, Vec3 lightPosition) override;
  HitSpan intersect(Vec3 origin, Vec3 dir, RayKind kind) const override;
  Vec3 normalAt(Vec3 p) const override;
  TextureCoords mapTexture(Vec3 p) const override;

 private:
  // First face whose plane passes within 0.01 of p, else the nearest one.
  int faceAt(Vec3 p) const;

  // Per frame: each face's corners projected to 2D along its dominant axis
  // (0 = x dropped, 1 = y, 2 = z), so a ray only projects its own point.
  int32_t faceDroppedAxis_[kBoxFaces]{};
  Point2 faceQuads_[kBoxFaces][4]{};
};
