#pragma once

#include "tracer/vec3.h"

// Affine transform of sixteen floats stored row after row: element (r, c) is
// m[4r + c]. Points are column vectors (M·p); indices 3, 7 and 11 hold the
// translation; row 3 stays (0, 0, 0, 1) and is never read by the transforms.
//
// The rotation signs are fixed: Rx and Ry are the transposes of the usual
// right-handed rotations, Rz is the usual one. Every animation relies on them.
class Matrix4 {
 public:
  float m[16];

  Matrix4() { setIdentity(); }

  void setIdentity();
  void setTranslation(float x, float y, float z);
  void translate(float x, float y, float z);

  // M <- M·Rx(a), M·Ry(a), M·Rz(a): only two rotation columns change.
  void rotateX(float a);
  void rotateY(float a);
  void rotateZ(float a);
  // M <- M·Rx(ax)·Ry(ay)·Rz(az).
  void rotate(float ax, float ay, float az);
  // M = Rx(ax)·Ry(ay)·Rz(az), no translation.
  void setRotation(float ax, float ay, float az);

  Vec3 transformPoint(float x, float y, float z) const;
  Vec3 transformDirection(float x, float y, float z) const;
  Vec3 transformPoint(Vec3 p) const { return transformPoint(p.x, p.y, p.z); }
  Vec3 transformDirection(Vec3 d) const { return transformDirection(d.x, d.y, d.z); }

  // Camera-to-world basis: columns right, up, forward and the eye, then the
  // roll about the forward axis. Degenerate placements (eye equal to target,
  // view along world y) give non-finite entries.
  void lookAt(Vec3 eye, Vec3 target, float roll);

  // Inverse of a rotation-plus-translation matrix (exact only for those).
  Matrix4 rigidInverse() const;
};
