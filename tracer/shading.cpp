#include "tracer/shading.h"

#include <algorithm>
#include <cmath>

#include "tracer/nearest_hit.h"
#include "tracer/tracer.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kWhite = 0xffffff;

// Light ray kinds are 0x80 and up: deep recursion levels must not be
// mistaken for them.
RayKind kindOfLevel(int level) { return level < kLightRayFlag ? level : kGeneralRay; }

// Normal tilted by the height differences around texel k (wrapping at 256).
Vec3 bumpNormal(Vec3 n, const uint8_t* map, int k, Vec3 tangentU, Vec3 tangentV) {
  int x = k & 255;
  int y = k >> 8;
  int du = int(map[y * 256 + ((x + 1) & 255)]) - int(map[y * 256 + ((x - 1) & 255)]);
  n = n - (float(du) / 256.0f) * tangentU;
  int dv = int(map[((y + 1) & 255) * 256 + x]) - int(map[((y - 1) & 255) * 256 + x]);
  n = n - (float(dv) / 256.0f) * tangentV;
  return normalize(n);
}

// The height differences of bumpNormal at (u, v) (1/256 texel units),
// blended bilinearly from the four texels whose centres surround it.
Vec3 bumpNormalBlended(Vec3 n, const uint8_t* map, int32_t u, int32_t v, Vec3 tangentU,
                       Vec3 tangentV) {
  const int32_t su = u - 128;
  const int32_t sv = v - 128;
  const float fu = float(su & 255) / 256.0f;
  const float fv = float(sv & 255) / 256.0f;
  const int x0 = (su >> 8) & 255;
  const int y0 = (sv >> 8) & 255;
  float du = 0.0f;
  float dv = 0.0f;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const int x = (x0 + i) & 255;
      const int y = (y0 + j) & 255;
      const float w = (i ? fu : 1.0f - fu) * (j ? fv : 1.0f - fv);
      du += w * float(int(map[y * 256 + ((x + 1) & 255)]) - int(map[y * 256 + ((x - 1) & 255)]));
      dv += w * float(int(map[((y + 1) & 255) * 256 + x]) - int(map[((y - 1) & 255) * 256 + x]));
    }
  }
  n = n - (du / 256.0f) * tangentU;
  n = n - (dv / 256.0f) * tangentV;
  return normalize(n);
}

// The ray through transparent solid s entered at p: refracted in, across to
// the far side, refracted out there. False on total internal reflection at
// either side, or when s has no far side along the ray (a solid open along
// it): then nothing comes through.
bool passThrough(const Shape* s, Vec3 dir, Vec3 p, Vec3 n, RayKind kind, Vec3* exitPoint,
                 Vec3* exitDir) {
  Vec3 t;
  if (!refractDirection(t, dir, n, 1.0f / s->refractionIndex)) return false;
  const Vec3 q = p + kHitEpsilon * t;
  const float far = nearestHitOf(*s, q, t, kind).t;
  if (!(far < kSpanFar)) return false;
  *exitPoint = q + far * t;
  return refractDirection(*exitDir, t, -s->normalAt(*exitPoint), s->refractionIndex);
}

}  // namespace

bool refractDirection(Vec3& t, Vec3 i, Vec3 n, float eta) {
  float c = dot(i, n);
  float k = 1.0f - eta * eta * (1.0f - c * c);
  if (k < -kHitEpsilon) return false;
  float root = k > 0.0f ? std::sqrt(k) : 0.0f;
  t = eta * i - (root + eta * c) * n;
  return true;
}

SurfaceHit Tracer::nearestHit(Vec3 origin, Vec3 dir, RayKind kind) const {
  SurfaceHit best{kSpanFar, nullptr};
  const auto* node = shapes.head;
  for (int32_t k = 0; k < shapeCount && node; ++k, node = node->next) {
    SurfaceHit hit = nearestHitOf(*node->item, origin, dir, kind);
    if (hit.t < best.t) best = hit;
  }
  return best;
}

uint32_t Tracer::traceRay(Vec3 origin, Vec3 dir, int level, const Shape* onlyShape, int pixel,
                          bool testAll) {
  const bool eye = level == 1;
  RayKind kind = kindOfLevel(level);
  SurfaceHit hit{kSpanFar, nullptr};
  if (testAll) {
    hit = nearestHit(origin, dir, kind);
  } else if (onlyShape) {
    hit = nearestHitOf(*onlyShape, origin, dir, kind);
  } else {
    if (eye) pixelRecords[pixel].hit = nullptr;
    return backgroundColor;
  }

  if (hit.t >= kSpanFar || !hit.shape || (fogEnabled && hit.t >= fogFar)) {
    if (eye) {
      pixelRecords[pixel].hit = nullptr;
      pixelRecords[pixel].fog = kWhite;
    }
    return backgroundColor;
  }
  if (eye) pixelRecords[pixel].hit = hit.shape;

  Vec3 p = origin + hit.t * dir;
  uint32_t c = shade(hit.shape, dir, p, level, pixel);
  uint32_t fog = 0;
  if (fogEnabled && hit.t > fogNear) {
    const int g = std::clamp(truncToInt((hit.t - fogNear) * fogScale * 255.0f), 0, 255);
    fog = uint32_t(g) * 0x010101;
    c = applyFog(backgroundColor, c, fog);
  }
  // Hits nearer than fogNear have no fog: record that as weight 0.
  if (eye) pixelRecords[pixel].fog = fog;
  return c;
}

// Diffuse level of one light at p (0..1), false when the light does not
// reach p: facing away, outside its cone, or blocked.
bool Tracer::lightsPixel(const Shape* surface, const Light* light, int index, Vec3 p, Vec3 n,
                         float* level) const {
  Vec3 d = p - light->position;
  float facing = -dot(n, d);
  if (!(facing > kHitEpsilon)) return false;
  float dist = length(d);
  Vec3 dn = d / dist;
  float c = facing / dist;

  if (light->isSpot) {
    float k = -dot(dn, light->spotDirection);
    if (k < light->cosOuter) return false;
    if (k < light->cosInner) {
      c = c * std::sin((k - light->cosOuter) / (light->cosInner - light->cosOuter) * kPi / 2.0f);
    }
  }

  // Shadow ray from the light; transparent occluders at the point's own
  // distance only dim it.
  RayKind kind = lightRayKind(index);
  float best = kSpanFar;
  float transmission = 1.0f;
  bool partial = false;
  const auto* node = shapes.head;
  for (int32_t k = 0; k < shapeCount && node; ++k, node = node->next) {
    const Shape* g = node->item;
    if (g == surface || !g->castsShadow) continue;
    SurfaceHit hit = nearestHitOf(*g, light->position, dn, kind);
    if (hit.t < best) best = hit.t;
    if (best < dist + kHitEpsilon && hit.shape) {
      if (!hit.shape->transparent) break;
      transmission = transmission * hit.shape->transparency;
      partial = true;
    }
  }
  if (best + kHitEpsilon <= dist) return false;
  *level = partial ? transmission * c : c;
  return true;
}

uint32_t Tracer::shade(const Shape* s, Vec3 dir, Vec3 p, int level, int pixel) {
  const bool eye = level == 1;
  int k = 0;
  TextureCoords tc{0, 0, s->tangentU, s->tangentV};
  if (s->textured || s->bumped) {
    tc = s->mapTexture(p);
    if (eye) pixelRecords[pixel].tex = {tc.u, tc.v};
    k = texelIndex(tc.u, tc.v);
  }
  uint32_t surface = s->color;
  if (s->textured && s->texture) {
    surface = bilinearTexels ? bilinearTexel(s->texture, tc.u, tc.v) : s->texture[k];
  }
  Vec3 n = s->normalAt(p);
  if (s->bumped && s->bumpMap) {
    n = bilinearTexels ? bumpNormalBlended(n, s->bumpMap, tc.u, tc.v, tc.tangentU, tc.tangentV)
                       : bumpNormal(n, s->bumpMap, k, tc.tangentU, tc.tangentV);
  }

  uint32_t lightSum = ambientColor;
  uint32_t highlight = 0;
  const auto* node = lights.head;
  for (int32_t i = 0; i < lightCount && node; ++i, node = node->next) {
    const Light* light = node->item;
    float v = 0.0f;
    if (!lightsPixel(s, light, i, p, n, &v)) continue;
    const int di = std::clamp(truncToInt(v * 256.0f), 0, 256);
    const int si = std::clamp(truncToInt(v * 1024.0f), 0, 1024);
    lightSum = colorAddSat(lightSum, light->colorRamp[di]);
    highlight = colorAddSat(highlight, colorMul(s->specularTable[si], light->color));
  }

  uint32_t col = colorAddSat(colorMul(surface, lightSum), highlight);
  if (eye) {
    pixelRecords[pixel].light = lightSum;
    pixelRecords[pixel].highlight = highlight;
  }
  if (level > maxDepth) return col;

  // A secondary ray's weighted colour also adds to an eye ray's highlight
  // record, so that the relit samples of textured cells keep it.
  auto addSecondaryRay = [&](Vec3 origin, Vec3 along, uint32_t weight) {
    const uint32_t rc = colorMul(traceRay(origin, along, level + 1, s, 0, true), weight);
    col = colorAddSat(col, rc);
    if (eye) pixelRecords[pixel].highlight = colorAddSat(pixelRecords[pixel].highlight, rc);
  };
  if (s->reflective) addSecondaryRay(p, dir - (2.0f * dot(dir, n)) * n, s->reflectionLevel);
  Vec3 exitPoint;
  Vec3 exitDir;
  if (s->transparent && passThrough(s, dir, p, n, kindOfLevel(level + 1), &exitPoint, &exitDir)) {
    addSecondaryRay(exitPoint, exitDir, s->transparencyLevel);
  }
  return col;
}
