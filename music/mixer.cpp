#include "music/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float kFractionScale = 1.0f / 2147483648.0f;  // 2^-31

uint64_t toFixed(uint32_t integer, uint32_t fraction) { return uint64_t(integer) << 32 | fraction; }

// Output frames until the voice leaves its loop (or its data): forward, the
// first frame at or past the loop end; backward, the first frame before the
// loop start, since the loop start itself still plays.
// A voice that does not move (its pitch was never set) stays where it is.
int64_t framesToBoundary(const Voice& v, const Sample& s, uint64_t position, uint64_t step) {
  if (v.playDirection == 2) {
    uint64_t start = uint64_t(s.loopStart) << 32;
    if (position < start) return 0;
    if (step == 0) return INT64_MAX;
    uint64_t distance = position - start + 1;
    return int64_t((distance + step - 1) / step);
  }
  uint64_t end = uint64_t(s.loopStart + s.loopLength) << 32;
  if (position >= end) return 0;
  if (step == 0) return INT64_MAX;
  return int64_t((end - position + step - 1) / step);
}

// The sample value at a 32.32 position, interpolated towards the next frame.
inline float interpolate(const int16_t* data, uint64_t position) {
  uint32_t p = uint32_t(position >> 32);
  float w = float(uint32_t(position) >> 1) * kFractionScale;
  float a = float(data[p]);
  return a + (float(data[p + 1]) - a) * w;
}

// Mixes `frames` frames at constant gains, one at a time (the tail of the
// vector loop, and the whole loop where there are no vectors).
uint64_t mixConstantScalar(const int16_t* data, uint64_t position, int64_t step, float* out,
                           int32_t frames, float left, float right) {
  for (int32_t i = 0; i < frames; ++i) {
    float v = interpolate(data, position);
    out[2 * i] += v * left;
    out[2 * i + 1] += v * right;
    position += uint64_t(step);
  }
  return position;
}

// Mixes `frames` frames with the gains moving by the ramp steps, one at a
// time.
uint64_t mixRampedScalar(const int16_t* data, uint64_t position, int64_t step, float* out,
                         int32_t frames, float& left, float& right, float stepLeft, float stepRight) {
  for (int32_t i = 0; i < frames; ++i) {
    float v = interpolate(data, position);
    out[2 * i] += v * left;
    out[2 * i + 1] += v * right;
    left += stepLeft;
    right += stepRight;
    position += uint64_t(step);
  }
  return position;
}

#if defined(__SSE2__)
// Two adjacent frames from one 32-bit load: data[p] in the low half.
inline int32_t framePair(const int16_t* data, uint64_t position) {
  int32_t pair;
  std::memcpy(&pair, data + uint32_t(position >> 32), sizeof pair);
  return pair;
}

// interpolate() of four successive positions with the same operations in
// the same order, so that every frame is bit for bit the scalar one; only
// the sample fetch stays scalar. The positions' low 32 bits (the
// fractions) advance together in `fraction`.
class FourFrames {
 public:
  FourFrames(uint64_t position, int64_t step) : step_(uint64_t(step)) {
    uint32_t low = uint32_t(step_);
    fraction_ = _mm_add_epi32(_mm_set1_epi32(int32_t(uint32_t(position))),
                              _mm_setr_epi32(0, int32_t(low), int32_t(2u * low), int32_t(3u * low)));
    fractionStep_ = _mm_set1_epi32(int32_t(4u * low));
  }
  __m128 next(const int16_t* data, uint64_t& position) {
    uint64_t p1 = position + step_, p2 = p1 + step_, p3 = p2 + step_;
    __m128i pairs = _mm_setr_epi32(framePair(data, position), framePair(data, p1), framePair(data, p2),
                                   framePair(data, p3));
    position = p3 + step_;
    __m128 a = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16));
    __m128 b = _mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16));
    __m128 w = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fraction_, 1)), _mm_set1_ps(kFractionScale));
    fraction_ = _mm_add_epi32(fraction_, fractionStep_);
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), w));
  }

 private:
  uint64_t step_;
  __m128i fraction_, fractionStep_;
};

// Adds four frames times their left and right gains to four stereo frames.
inline void addFour(float* out, __m128 v, __m128 left, __m128 right) {
  __m128 l = _mm_mul_ps(v, left), r = _mm_mul_ps(v, right);
  _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_unpacklo_ps(l, r)));
  _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_unpackhi_ps(l, r)));
}

uint64_t mixConstant(const int16_t* data, uint64_t position, int64_t step, float* out,
                     int32_t frames, float left, float right) {
  const __m128 gainLeft = _mm_set1_ps(left), gainRight = _mm_set1_ps(right);
  FourFrames four(position, step);
  int32_t i = 0;
  for (; i + 3 < frames; i += 4) addFour(out + 2 * i, four.next(data, position), gainLeft, gainRight);
  return mixConstantScalar(data, position, step, out + 2 * i, frames - i, left, right);
}

// The gains still grow one step at a time, in the scalar order, so that
// they round as they do there.
uint64_t mixRamped(const int16_t* data, uint64_t position, int64_t step, float* out,
                   int32_t frames, float& left, float& right, float stepLeft, float stepRight) {
  FourFrames four(position, step);
  int32_t i = 0;
  for (; i + 3 < frames; i += 4) {
    float l1 = left + stepLeft, l2 = l1 + stepLeft, l3 = l2 + stepLeft;
    float r1 = right + stepRight, r2 = r1 + stepRight, r3 = r2 + stepRight;
    addFour(out + 2 * i, four.next(data, position), _mm_setr_ps(left, l1, l2, l3), _mm_setr_ps(right, r1, r2, r3));
    left = l3 + stepLeft;
    right = r3 + stepRight;
  }
  return mixRampedScalar(data, position, step, out + 2 * i, frames - i, left, right, stepLeft, stepRight);
}
#else
uint64_t mixConstant(const int16_t* data, uint64_t position, int64_t step, float* out,
                     int32_t frames, float left, float right) {
  return mixConstantScalar(data, position, step, out, frames, left, right);
}

uint64_t mixRamped(const int16_t* data, uint64_t position, int64_t step, float* out,
                   int32_t frames, float& left, float& right, float stepLeft, float stepRight) {
  return mixRampedScalar(data, position, step, out, frames, left, right, stepLeft, stepRight);
}
#endif

// Starts a ramp towards changed target gains; keeps a running ramp whose
// targets still hold.
void updateRamp(Voice& v, const OutputSettings& settings) {
  if (v.rampFramesLeft > 0 && v.leftGain == v.rampTargetLeft && v.rightGain == v.rampTargetRight)
    return;
  float inverse = v.crossfade ? settings.crossfadeInverse : settings.rampInverse;
  v.rampTargetLeft = v.leftGain;
  v.rampTargetRight = v.rightGain;
  v.rampStepLeft = (v.leftGain - v.currentLeft) * inverse;
  v.rampStepRight = (v.rightGain - v.currentRight) * inverse;
  bool ramp = v.leftGain != v.currentLeft || v.rightGain != v.currentRight;
  v.rampFramesLeft = ramp ? (v.crossfade ? settings.crossfadeLength : settings.rampLength) : 0;
  v.crossfade = false;
}

// Moves a position that has left the loop back into it. False when the
// sample has no loop and the voice is done.
bool wrapAtBoundary(Voice& v, const Sample& s, uint64_t& position) {
  int64_t start = int64_t(s.loopStart) << 32;
  int64_t end = int64_t(uint64_t(s.loopStart + s.loopLength) << 32);
  int64_t length = end - start;
  int64_t p = int64_t(position);
  if (s.loopMode == 2) {
    if (p >= end) p -= ((p - end) / length + 1) * length;
  } else if (s.loopMode == 4) {
    // Unfolded, a ping-pong loop is a forward walk over twice its length:
    // the first half plays forwards, the second mirrored (2^-32 inside the
    // end, so the turning frame does not play twice). Folding the walk is
    // one division however far past the boundary the position has gone.
    int64_t walk = v.playDirection == 2 ? 2 * length - 1 - (p - start) : p - start;
    walk %= 2 * length;
    if (walk < 0) walk += 2 * length;
    if (walk < length) {
      p = start + walk;
      v.playDirection = 1;
    } else {
      p = start + 2 * length - 1 - walk;
      v.playDirection = 2;
    }
  } else {
    resetVoice(v);
    return false;
  }
  position = uint64_t(p);
  return true;
}

void mixVoice(Voice& v, const OutputSettings& settings, float* out, int32_t count) {
  const Sample& s = *v.sample;
  uint64_t step = toFixed(v.stepInteger, v.stepFraction);
  uint64_t position = toFixed(v.position, v.fraction);
  int32_t remaining = count;
  while (true) {
    int32_t run = remaining;
    bool atEnd = false;
    int64_t boundary = framesToBoundary(v, s, position, step);
    if (boundary <= run) {
      run = int32_t(boundary);
      atEnd = true;
    }
    updateRamp(v, settings);
    if (v.rampFramesLeft > 0 && run > v.rampFramesLeft) {
      run = v.rampFramesLeft;
      atEnd = false;
    }
    int64_t signedStep = v.playDirection == 2 ? -int64_t(step) : int64_t(step);
    if (run > 0) {
      if (v.rampFramesLeft > 0) {
        float left = v.currentLeft, right = v.currentRight;
        position = mixRamped(s.data, position, signedStep, out, run, left, right,
                             v.rampStepLeft, v.rampStepRight);
        v.rampFramesLeft -= run;
        // The last frame of a ramp lands on its targets exactly.
        v.currentLeft = v.rampFramesLeft == 0 ? v.rampTargetLeft : left;
        v.currentRight = v.rampFramesLeft == 0 ? v.rampTargetRight : right;
      } else if (v.leftGain == 0.0f && v.rightGain == 0.0f) {
        position += uint64_t(signedStep) * uint64_t(run);  // silent: only the position moves
      } else {
        position = mixConstant(s.data, position, signedStep, out, run, v.leftGain, v.rightGain);
      }
    }
    out += 2 * run;
    remaining -= run;
    if (v.fading && v.rampFramesLeft == 0) {
      resetVoice(v);  // faded out
      return;
    }
    if (atEnd && !wrapAtBoundary(v, s, position)) return;
    if (remaining == 0) break;
  }
  v.position = uint32_t(position >> 32);
  v.fraction = uint32_t(position);
}

}  // namespace

OutputSettings makeOutputSettings(int32_t rate) {
  OutputSettings s;
  s.rate = rate;
  s.blockLength = (rate * 20 / 1000 + 3) & ~3;
  s.ringLength = (kBufferMs / 20) * s.blockLength * 2;
  s.blockCount = s.ringLength / s.blockLength;
  s.rateInverse = 1.0f / float(rate);
  s.rampLength = int32_t(int64_t(rate) * 128 / 44100);
  s.rampInverse = s.rampLength > 0 ? 1.0f / float(s.rampLength) : 1.0f;
  // About a third of a millisecond: enough to take the step out of an
  // attack, too short to soften it.
  s.crossfadeLength = std::max(int32_t(int64_t(rate) * 16 / 44100), 1);
  s.crossfadeInverse = 1.0f / float(s.crossfadeLength);
  return s;
}

void mixVoices(Voice* voices, const OutputSettings& settings, float* out, int32_t frameCount) {
  for (int32_t i = 0; i < kVoicesWithFades; ++i)
    if (voices[i].sample) mixVoice(voices[i], settings, out, frameCount);
}

void floatToPcm16(int16_t* out16, const float* in, int32_t frameCount) {
  // Adding and subtracting 1.5 x 2^23 rounds a float of magnitude below
  // 2^22 to the nearest integer, ties to even, as the FPU's default mode
  // does; unlike nearbyint it needs no library call and vectorises.
  constexpr float kRound = 12582912.0f;
  int32_t i = 0;
#if defined(__SSE2__)
  // The same clamps as std::min/std::max (maxps/minps return their second
  // operand on a NaN, as the comparisons below do) and the same rounding;
  // the values are whole and in range, so the saturating pack is exact.
  const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f), round = _mm_set1_ps(kRound);
  for (; i + 7 < 2 * frameCount; i += 8) {
    __m128 a = _mm_min_ps(high, _mm_max_ps(low, _mm_loadu_ps(in + i)));
    __m128 b = _mm_min_ps(high, _mm_max_ps(low, _mm_loadu_ps(in + i + 4)));
    a = _mm_sub_ps(_mm_add_ps(a, round), round);
    b = _mm_sub_ps(_mm_add_ps(b, round), round);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out16 + i),
                     _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
  }
#endif
  for (; i < 2 * frameCount; ++i) {
    float v = std::min(std::max(in[i], -32768.0f), 32767.0f);
    out16[i] = int16_t((v + kRound) - kRound);
  }
}

void OutputStream::configure(int32_t rate) {
  settings_ = makeOutputSettings(rate);
  for (int32_t i = 0; i < kVoiceCount; ++i) {
    voices_[i] = Voice();
    voices_[i].index = i;
  }
  linkFadeVoices(voices_);
}

void OutputStream::start(Module* module) {
  size_t samples = size_t(settings_.ringLength) * 2;
  ring_ = std::make_unique<int16_t[]>(samples);
  // One block of floats, cleared before each block is mixed: it stays in
  // the first-level cache, where a ring-sized area would not.
  mixArea_ = std::make_unique<float[]>(size_t(settings_.blockLength) * 2);
  positionTable_ = std::make_unique<std::atomic<uint64_t>[]>(size_t(settings_.blockCount));
  for (int32_t i = 0; i < settings_.blockCount; ++i) positionTable_[i].store(0, std::memory_order_relaxed);
  fillIndex_ = 0;
  queryIndex_.store(0, std::memory_order_release);
  currentModule_ = module;
  passEndFrame_ = -1;
}

void OutputStream::release() {
  currentModule_ = nullptr;
  ring_.reset();
  mixArea_.reset();
  positionTable_.reset();
}

void OutputStream::mixBlock() {
  Module& m = *currentModule_;
  int32_t blockLength = settings_.blockLength;
  float* area = mixArea_.get();
  std::memset(area, 0, sizeof(float) * size_t(blockLength) * 2);
  int32_t left = m.samplesLeftInTick;
  int32_t written = 0;
  passEndFrame_ = -1;
  while (written < blockLength) {
    if (left == 0) {
      bool before = m.passComplete;
      m.tickHandler(m);
      if (!before && m.passComplete) passEndFrame_ = written;
      left = m.samplesPerTick;
    }
    int32_t n = std::min(left, blockLength - written);
    mixVoices(voices_, settings_, area + 2 * written, n);
    m.timeMs += int32_t(n * double(settings_.rateInverse) * 1000.0);
    written += n;
    left -= n;
  }
  uint64_t record = uint64_t(uint8_t(m.order)) | uint64_t(uint8_t(m.row)) << 8 |
                    uint64_t(uint32_t(m.timeMs)) << 32;
  positionTable_[fillIndex_].store(record, std::memory_order_relaxed);
  m.samplesLeftInTick = left;
  if (gain_ != 1.0f)
    for (int32_t i = 0; i < 2 * blockLength; ++i) area[i] *= gain_;
  floatToPcm16(ring_.get() + size_t(fillIndex_) * blockLength * 2, area, blockLength);
  fillIndex_ = fillIndex_ + 1 == settings_.blockCount ? 0 : fillIndex_ + 1;
}

PositionRecord OutputStream::record(int32_t index) const {
  PositionRecord r;
  if (!positionTable_ || index < 0 || index >= settings_.blockCount) return r;
  uint64_t packed = positionTable_[index].load(std::memory_order_relaxed);
  r.order = uint8_t(packed);
  r.row = uint8_t(packed >> 8);
  r.timeMs = int32_t(uint32_t(packed >> 32));
  return r;
}

PositionRecord OutputStream::queryRecord() const { return record(queryIndex()); }

void OutputStream::advanceQueryIndex() {
  int32_t next = queryIndex_.load(std::memory_order_relaxed) + 1;
  if (next == settings_.blockCount) next = 0;
  queryIndex_.store(next, std::memory_order_release);
}
