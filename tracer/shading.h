#pragma once

#include <cstdint>

#include "tracer/pixel_color.h"
#include "tracer/vec3.h"

// Refraction of unit incident I at normal N (pointing against I) with the
// ratio of refractive indices eta. False on total internal reflection; a
// ratio just past the critical angle (k within 0.01 below 0) grazes along
// the surface.
bool refractDirection(Vec3& t, Vec3 i, Vec3 n, float eta);
