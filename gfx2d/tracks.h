// Key-frame tracks: a short table of (value, time) keys turned into a smooth
// cubic Hermite curve, with tangents from the neighbouring keys scaled for
// unequal key spacing. The first and last keys are stored twice, so the curve
// leaves the first key heading for the second and eases into the last one.
#pragma once

#include <cstdint>

#include "tracer/vec3.h"

// Input records, laid out as the scenes' key tables store them.
struct ScalarKey {
  float value;
  float time;
};

struct VectorKey {
  float x;
  float y;
  float z;
  float time;
};

static_assert(sizeof(ScalarKey) == 8);
static_assert(sizeof(VectorKey) == 16);

// A curve through keyCount float keys. Key times must not decrease.
class ScalarTrack {
 public:
  // Room for keyCount keys; contents undefined until setKeys. Small tracks
  // (the font builds one per stroke every frame) live inside the object.
  // A negative count, or memory running short, leaves an empty track.
  explicit ScalarTrack(int32_t keyCount);
  ~ScalarTrack();
  ScalarTrack(const ScalarTrack&) = delete;
  ScalarTrack& operator=(const ScalarTrack&) = delete;

  // Copies keyCount keys and repeats the first and the last at both ends.
  void setKeys(const ScalarKey* keys);

  // The curve at time t; outside the key range the last segment's cubic
  // continues. An empty track gives 0; a single key, or keys whose times
  // leave a tangent's spacing at zero, give the nearest key's value.
  float evaluate(float t) const;

  float* values;      // keyCount + 2: [0] and [keyCount + 1] repeat the ends
  int32_t keyCount;
  float* times;       // keyCount + 2, repeated the same way

  static constexpr int32_t kInlineKeys = 6;

 private:
  float inlineStorage_[2 * (kInlineKeys + 2)];
};

// The same curve through Vec3 keys, each component with the same weights.
class VectorTrack {
 public:
  explicit VectorTrack(int32_t keyCount);
  ~VectorTrack();
  VectorTrack(const VectorTrack&) = delete;
  VectorTrack& operator=(const VectorTrack&) = delete;

  void setKeys(const VectorKey* keys);
  Vec3 evaluate(float t) const;

  Vec3* values;
  int32_t keyCount;
  float* times;
};
