/*
 * Builds the camera-to-world matrix first, then derives its inverse from it.
 */
#include "tracer/camera.h"

void Camera::update() {
  cameraToWorld.lookAt(eye, target, roll);
  worldToCamera = cameraToWorld.rigidInverse();
}
