/*
 * Turns a point's direction from the centre into two angles, and those into texture coordinates
 * and optional bump tangents.
 */
#include "tracer/spherical_map.h"

#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
}

TextureCoords sphericalMap(Vec3 q, float su, float sv, bool withTangents, Vec3 fallbackU,
                           Vec3 fallbackV) {
  const float a = std::atan2(q.x, q.z);
  const float e = std::atan2(std::sqrt(q.z * q.z + q.x * q.x), q.y);
  TextureCoords tc;
  tc.u = truncToInt((a / (2.0f * kPi) + kPi / 2.0f) * su * 65536.0f);
  // e runs from 0 to pi, so at sv = 1 the equator gives 32768, which is row 128.
  tc.v = truncToInt(e * 65536.0f / kPi * sv);
  tc.tangentU = fallbackU;
  tc.tangentV = fallbackV;
  if (withTangents) {
    const float sa = std::sin(a);
    const float ca = std::cos(a);
    const float se = std::sin(e);
    const float ce = std::cos(e);
    // Both tangents shrink with se towards the poles.
    tc.tangentU = {-sa * se, se * ca, 0.0f};
    tc.tangentV = {-ce * se * ca, -ce * sa * se, se * se};
  }
  return tc;
}
