#pragma once

// Private to the tracer's shapes: the spherical texture mapping shared by
// the sphere and the blob.

#include "tracer/shape.h"
#include "tracer/vec3.h"

// q is the surface point relative to the centre with y and z mirrored;
// azimuth a = atan2(q.x, q.z), polar angle e from +y. The tangents are only
// computed when withTangents is set, else the fallbacks are returned.
TextureCoords sphericalMap(Vec3 q, float su, float sv, bool withTangents, Vec3 fallbackU,
                           Vec3 fallbackV);
