#pragma once

#include "tracer/matrix4.h"
#include "tracer/vec3.h"

// The viewer: scenes write eye, target and roll; update derives the two
// matrices once per frame before any ray is traced.
struct Camera {
  Vec3 eye{0.0f, 0.0f, 0.0f};
  Vec3 target{0.0f, 0.0f, 1.0f};
  float roll = 0.0f;
  Matrix4 cameraToWorld;
  Matrix4 worldToCamera;

  void update();
};
