// Ray shading against a plain per-channel model of it: nearest hit, misses
// and fog, texture and bump look-ups, every light with its spot cone and
// shadow ray, reflection and refraction to the depth limit, and the
// per-pixel records of eye rays. The model asks the shapes only for their
// spans, normals and texture coordinates; the colour arithmetic, the
// lighting order and the recursion are its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/tracer/render_model_world.h"
#include "tracer/tracer.h"

namespace {

// The shift by 8 divides by 256, not 255, so white is not neutral: 255 * 255 >> 8 = 254. The top
// byte comes out zero.
uint32_t mul(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int s = 0; s < 24; s += 8) r |= ((((a >> s) & 255) * ((b >> s) & 255)) >> 8) << s;
  return r;
}

// Each channel is clamped before it is shifted into place, so an overflow cannot carry into the
// next one.
uint32_t addSat(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int s = 0; s < 24; s += 8) r |= std::min(255u, ((a >> s) & 255) + ((b >> s) & 255)) << s;
  return r;
}

// Expects a unit i running against n, so c is negative. k is the squared cosine of the bent ray:
// down to -0.01 it counts as grazing and is raised to 0, below that reflection is total and t
// stays untouched.
bool refract(Vec3& t, Vec3 i, Vec3 n, float eta) {
  float c = dot(i, n);
  float k = 1.0f - eta * eta * (1.0f - c * c);
  if (k < -0.01f) return false;
  t = eta * i - (std::sqrt(std::max(k, 0.0f)) + eta * c) * n;
  return true;
}

// What an eye ray leaves in its pixel's records.
struct Records {
  const Shape* hit = nullptr;
  // Tell the test whether fog and u, v were written for this ray; a hit no farther than fogNear
  // leaves fog unset.
  bool fogSet = false, texSet = false;
  uint32_t fog = 0, light = 0, highlight = 0;
  int32_t u = 0, v = 0;
};

struct ShadeModel {
  const Tracer& t;
  Records rec;

  template <class F>
  void eachShape(F f) const {
    for (auto* n = t.shapes.head; n; n = n->next) f(n->item);
  }

  uint32_t trace(Vec3 o, Vec3 d, int level) {
    float best = 1e9f;
    const Shape* prim = nullptr;
    eachShape([&](const Shape* s) {
      SurfaceHit h = s->intersect(o, d, level).nearestHit();
      // The strict comparison lets the first listed shape win a tie. The primitive comes from the
      // hit, since a listed CSG node is not itself what gets shaded.
      if (h.t < best) best = h.t, prim = h.shape;
    });
    if (best >= 1e9f || (t.fogEnabled && best >= t.fogFar)) {
      if (level == 1) rec.hit = nullptr, rec.fog = 0xffffff, rec.fogSet = true;
      return t.backgroundColor;
    }
    if (level == 1) rec.hit = prim;
    uint32_t c = shade(prim, d, o + best * d, level);
    if (t.fogEnabled && best > t.fogNear) {
      // With near 5 and scale 1/115, a hit at 62.5 gives 127.5, cut to 127 and spread to 0x7f7f7f.
      // Hits at fogFar have already left as misses.
      const uint32_t f = uint32_t(int((best - t.fogNear) * t.fogScale * 255.0f)) * 0x010101;
      if (level == 1) rec.fog = f, rec.fogSet = true;
      c = addSat(mul(t.backgroundColor, f), mul(c, 0xffffff - f));
    }
    return c;
  }

  uint32_t shade(const Shape* s, Vec3 dir, Vec3 p, int level) {
    int k = 0;
    TextureCoords tc{};
    if (s->textured || s->bumped) {
      tc = s->mapTexture(p);
      if (level == 1) rec.u = tc.u, rec.v = tc.v, rec.texSet = true;
      // Coordinates are in 1/256 texels and wrap at 256: u = -1 shifts to -1 and masks to column
      // 255.
      k = ((tc.v >> 8) & 255) * 256 + ((tc.u >> 8) & 255);
    }
    const uint32_t surface = s->textured ? s->texture[k] : s->color;
    Vec3 n = s->normalAt(p);
    if (s->bumped) {
      const uint8_t* m = s->bumpMap;
      const int x = k & 255, y = k >> 8;
      // Central difference across the wrapped neighbours: heights 16 and 8 give du = 8, a tilt of
      // 8/256 along tangentU.
      const int du = m[y * 256 + ((x + 1) & 255)] - m[y * 256 + ((x - 1) & 255)];
      n = n - (float(du) / 256.0f) * tc.tangentU;
      const int dv = m[((y + 1) & 255) * 256 + x] - m[((y - 1) & 255) * 256 + x];
      n = n - (float(dv) / 256.0f) * tc.tangentV;
      n = normalize(n);
    }
    uint32_t lightSum = t.ambientColor, highlight = 0;
    // Counts skipped lights too, because continue still runs the loop's increment; the shadow
    // ray's kind 0x80 + i depends on it.
    int i = 0;
    for (auto* node = t.lights.head; node; node = node->next, ++i) {
      const Light* l = node->item;
      const Vec3 d = p - l->position;
      // Cosine times distance, tested before the division: a point at the light itself gives 0 and
      // is skipped.
      const float x = -dot(n, d);
      if (!(x > 0.01f)) continue;
      const float dist = length(d);
      const Vec3 dn = d / dist;
      float c = x / dist;
      if (l->isSpot) {
        const float cone = -dot(dn, l->spotDirection);
        if (cone < l->cosOuter) continue;
        // A quarter sine wave from 0 at the outer edge to 1 at the inner; half way between the two
        // cosines gives about 0.71.
        if (cone < l->cosInner) {
          c = c * std::sin((cone - l->cosOuter) / (l->cosInner - l->cosOuter) * 3.14159265358979f /
                           2.0f);
        }
      }
      float blocker = 1e9f, f = 1.0f;
      bool partial = false, stop = false;
      eachShape([&](const Shape* g) {
        if (stop || g == s || !g->castsShadow) return;
        SurfaceHit h = g->intersect(l->position, dn, 0x80 + i).nearestHit();
        blocker = std::min(blocker, h.t);
        // Tests the nearest blocker so far, not this shape's own distance, so after one blocker at
        // the point even shapes beyond it scale the light or end the search. List order therefore
        // matters.
        if (blocker < dist + 0.01f && h.shape) {
          if (!h.shape->transparent) {
            stop = true;
            return;
          }
          f = f * h.shape->transparency;
          partial = true;
        }
      });
      // Anything clearly in front of the point shadows it fully, glass included. At distance 10, a
      // blocker at 4 drops the light, while glass at 10 only scales it by its transparency.
      if (blocker + 0.01f <= dist) continue;
      const float v = partial ? f * c : c;
      // A v of 1 reads entry 256 here and 1024 in the specular table, so both need one entry past
      // the power of two.
      lightSum = addSat(lightSum, l->colorRamp[size_t(int(v * 256.0f))]);
      highlight = addSat(highlight, mul(s->specularTable[size_t(int(v * 1024.0f))], l->color));
    }
    uint32_t col = addSat(mul(surface, lightSum), highlight);
    if (level == 1) rec.light = lightSum, rec.highlight = highlight;
    // With maxDepth 3, levels 1 to 3 spawn rays and level 4 returns its local colour.
    if (level > t.maxDepth) return col;
    auto addSecondary = [&](uint32_t r) {
      col = addSat(col, r);
      if (level == 1) rec.highlight = addSat(rec.highlight, r);
    };
    if (s->reflective) {
      const Vec3 r = dir - (2.0f * dot(dir, n)) * n;
      addSecondary(mul(trace(p, r, level + 1), s->reflectionLevel));
    }
    Vec3 in, out;
    if (s->transparent && refract(in, dir, n, 1.0f / s->refractionIndex)) {
      // Starts just inside the surface so that the search for the exit does not meet the entry
      // point again. Only this shape is intersected; others inside it are ignored.
      const Vec3 q = p + 0.01f * in;
      const float far = s->intersect(q, in, level + 1).nearestHit().t;
      const Vec3 e = q + far * in;
      // On the way out the normal is flipped to face the ray and the index ratio inverted. Total
      // reflection here adds nothing.
      if (far < 1e9f && refract(out, in, -s->normalAt(e), s->refractionIndex)) {
        addSecondary(mul(trace(e, out, level + 1), s->transparencyLevel));
      }
    }
    return col;
  }
};

// The model world with fog starting a little ahead of the eye.
struct ShadeModelWorld : ::testing::Test {
  ModelScene scene;
  Tracer tracer{32, 24};

  void SetUp() override {
    scene.install(tracer);
    tracer.maxDepth = 3;
    tracer.fogEnabled = true;
    tracer.fogNear = 5.0f;
    tracer.fogFar = 120.0f;
    tracer.fogScale = 1.0f / 115.0f;
    tracer.prepareFrame();
  }
};

TEST_F(ShadeModelWorld, RandomEyeRaysMatchTheModel) {
  std::mt19937 rng(10);
  std::uniform_real_distribution<float> across(-0.6f, 0.6f), down(-0.5f, 0.15f);
  const int pixel = 5;
  int hits = 0, textured = 0, reflected = 0, refracted = 0;
  for (int n = 0; n < 3000; ++n) {
    const Vec3 dir = normalize(Vec3{across(rng), down(rng), 1.0f});
    ShadeModel model{tracer, {}};
    const uint32_t expected = model.trace(tracer.camera->eye, dir, 1);
    // Overwrites what the previous ray left in this reused pixel; fog weights have three equal
    // channels, so 0x123456 cannot pass for one.
    tracer.pixelRecords[pixel].fog = 0x123456;
    tracer.pixelRecords[pixel].tex = {-7, -7};
    const uint32_t actual = tracer.traceRay(tracer.camera->eye, dir, 1, nullptr, pixel, true);
    const Records& r = model.rec;
    ASSERT_EQ(actual, expected) << n;
    ASSERT_EQ(tracer.pixelRecords[pixel].hit, r.hit) << n;
    if (r.fogSet) {
      ASSERT_EQ(tracer.pixelRecords[pixel].fog, r.fog) << n;
    }
    // On a miss the model sets no light, highlight or coordinates, so only colour, hit and fog are
    // compared.
    if (!r.hit) continue;
    ++hits;
    ASSERT_EQ(tracer.pixelRecords[pixel].light, r.light) << n;
    ASSERT_EQ(tracer.pixelRecords[pixel].highlight, r.highlight) << n;
    if (r.texSet) {
      ASSERT_EQ(tracer.pixelRecords[pixel].tex.u, r.u) << n;
      ASSERT_EQ(tracer.pixelRecords[pixel].tex.v, r.v) << n;
      ++textured;
    }
    reflected += r.hit == &scene.floor || r.hit == &scene.mirror;
    refracted += r.hit == &scene.glass;
  }
  // Lower bounds on the coverage, so the comparisons cannot pass merely because few rays reached
  // these surfaces.
  EXPECT_GT(hits, 2000);
  EXPECT_GT(textured, 500);
  EXPECT_GT(reflected, 500);
  EXPECT_GT(refracted, 50);
}

}  // namespace
