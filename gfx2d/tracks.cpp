#include "gfx2d/tracks.h"

#include <cmath>
#include <new>

namespace {

// The key nearest to t in time; on a tie the later key once t has reached
// it. Used where a tangent's spacing is zero and the cubic is undefined.
int32_t nearestKey(const float* times, int32_t n, float t) {
  int32_t best = 1;
  float bestDistance = std::fabs(t - times[1]);
  for (int32_t k = 2; k <= n; ++k) {
    const float d = std::fabs(t - times[k]);
    if (d < bestDistance || (d == bestDistance && t >= times[k])) {
      best = k;
      bestDistance = d;
    }
  }
  return best;
}

// Shared by both track kinds: V is float or Vec3. P and T hold the keys at
// 1..n with the ends repeated at 0 and n + 1.
template <typename V>
V evaluateTrack(const V* P, const float* T, int32_t n, float t) {
  if (n <= 0) return V{};
  if (n == 1) return P[1];

  // A time on a key belongs to the earlier segment; a time outside the key
  // range falls through to the last segment, whose cubic is extrapolated.
  int32_t i = n - 1;
  for (int32_t k = 1; k <= n - 2; ++k) {
    if (T[k] <= t && t <= T[k + 1]) {
      i = k;
      break;
    }
  }

  const float span0 = T[i + 1] - T[i - 1];
  const float span1 = T[i + 2] - T[i];
  if (span0 == 0.0f || span1 == 0.0f) return P[nearestKey(T, n, t)];

  const float u = T[i] == T[i + 1] ? 0.5f : (t - T[i]) / (T[i + 1] - T[i]);

  // Each scale factor has one segment's length over two: the current
  // segment's for the first tangent, the following one's for the second.
  const float scale0 = 2.0f * (T[i + 1] - T[i]) / span0;
  const float scale1 = 2.0f * (T[i + 2] - T[i + 1]) / span1;
  const V tangent0 = scale0 * 0.5f * (P[i + 1] - P[i - 1]);
  const V tangent1 = scale1 * 0.5f * (P[i + 2] - P[i]);

  const float u2 = u * u;
  const float u3 = u2 * u;
  const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
  const float h01 = 3.0f * u2 - 2.0f * u3;
  const float h10 = u3 - 2.0f * u2 + u;
  const float h11 = u3 - u2;
  return h00 * P[i] + h01 * P[i + 1] + h10 * tangent0 + h11 * tangent1;
}

template <typename V, typename Key, typename ToValue>
void storeKeys(V* values, float* times, int32_t n, const Key* keys, ToValue toValue) {
  if (n <= 0 || !keys) return;
  for (int32_t k = 0; k < n; ++k) {
    values[k + 1] = toValue(keys[k]);
    times[k + 1] = keys[k].time;
  }
  values[0] = values[1];
  times[0] = times[1];
  values[n + 1] = values[n];
  times[n + 1] = times[n];
}

int32_t validCount(int32_t keyCount) { return keyCount < 0 ? 0 : keyCount; }

}  // namespace

ScalarTrack::ScalarTrack(int32_t count) : keyCount(validCount(count)) {
  values = inlineStorage_;
  times = inlineStorage_ + (kInlineKeys + 2);
  if (keyCount <= kInlineKeys) return;
  float* storage = new (std::nothrow) float[2 * (static_cast<int64_t>(keyCount) + 2)];
  if (!storage) {
    keyCount = 0;
    return;
  }
  values = storage;
  times = storage + keyCount + 2;
}

ScalarTrack::~ScalarTrack() {
  if (values != inlineStorage_) delete[] values;
}

void ScalarTrack::setKeys(const ScalarKey* keys) {
  storeKeys(values, times, keyCount, keys, [](const ScalarKey& k) { return k.value; });
}

float ScalarTrack::evaluate(float t) const { return evaluateTrack(values, times, keyCount, t); }

VectorTrack::VectorTrack(int32_t count) : keyCount(validCount(count)) {
  const int64_t size = static_cast<int64_t>(keyCount) + 2;
  values = new (std::nothrow) Vec3[size];
  times = new (std::nothrow) float[size];
  if (!values || !times) {
    delete[] values;
    delete[] times;
    values = nullptr;
    times = nullptr;
    keyCount = 0;
  }
}

VectorTrack::~VectorTrack() {
  delete[] values;
  delete[] times;
}

void VectorTrack::setKeys(const VectorKey* keys) {
  storeKeys(values, times, keyCount, keys, [](const VectorKey& k) { return Vec3{k.x, k.y, k.z}; });
}

Vec3 VectorTrack::evaluate(float t) const { return evaluateTrack(values, times, keyCount, t); }
