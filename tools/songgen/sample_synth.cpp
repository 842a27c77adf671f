#include "tools/songgen/sample_synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kC4Rate = 8363.0;
constexpr int kCycle = 64;  // frames per cycle of the tonal samples

// Deterministic white noise in -1..1 (a 32-bit linear congruential generator).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// Every sample's share of full scale: the song's loudest moment, mixed at
// the exact note volumes, stays below clipping.
constexpr double kSongLevel = 0.96;

// Scales to a peak of `peak` (times the song level) and quantises to signed
// 8 bits.
std::vector<int8_t> quantise(const std::vector<double>& v, double peak) {
  double maxAbs = 1e-9;
  for (double x : v) maxAbs = std::max(maxAbs, std::fabs(x));
  std::vector<int8_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    long q = std::lround(v[i] / maxAbs * peak * kSongLevel * 127.0);
    out[i] = static_cast<int8_t>(std::clamp(q, -127L, 127L));
  }
  return out;
}

// The last frames fall linearly to zero so a one-shot ends without a click.
void fadeTail(std::vector<double>& v, size_t frames) {
  frames = std::min(frames, v.size());
  for (size_t i = 0; i < frames; ++i) v[v.size() - 1 - i] *= static_cast<double>(i) / frames;
}

// A one-shot drum: its tail faded, scaled to 8 bits, playing at `rate` on C-4.
XmSample oneShot(const char* name, std::vector<double>& v, size_t fade, double peak, double rate) {
  fadeTail(v, fade);
  XmSample s;
  s.name = name;
  s.data = quantise(v, peak);
  tuneSample(s, rate);
  return s;
}

// Tonal sample: `attack` frames whose harmonic amplitudes move from `bright`
// to `dull`, then one looped cycle of `dull`. Both spectra are sums of sines
// over whole cycles, so the loop joins without a step.
XmSample tonal(const char* name, int attack, double attackFrames, const std::vector<double>& bright,
               const std::vector<double>& dull) {
  std::vector<double> v(static_cast<size_t>(attack + kCycle));
  const double end = std::exp(-attack / attackFrames);
  for (size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i);
    double mix = i < static_cast<size_t>(attack) ? (std::exp(-t / attackFrames) - end) / (1.0 - end) : 0.0;
    double x = 0.0;
    for (size_t h = 0; h < dull.size(); ++h) {
      double a = dull[h] + (bright[h] - dull[h]) * mix;
      x += a * std::sin(2.0 * kPi * static_cast<double>(h + 1) * t / kCycle);
    }
    v[i] = x;
  }
  XmSample s;
  s.name = name;
  s.data = quantise(v, 0.97);
  s.loopType = 1;
  s.loopStart = static_cast<uint32_t>(attack);
  s.loopLength = kCycle;
  // Note C-4 must sound at 261.63 Hz: 64 frames per cycle.
  tuneSample(s, kCycle * 440.0 * std::pow(2.0, -9.0 / 12.0));
  return s;
}

// Harmonic amplitudes 1..count: base(h) / h, rolled off above `cutoff`.
std::vector<double> spectrum(int count, double cutoff, double evenLevel) {
  std::vector<double> a(static_cast<size_t>(count));
  for (int h = 1; h <= count; ++h) {
    double level = (h % 2 == 0 ? evenLevel : 1.0) / h;
    a[static_cast<size_t>(h - 1)] = level / std::sqrt(1.0 + std::pow(h / cutoff, 4.0));
  }
  return a;
}

}  // namespace

void tuneSample(XmSample& sample, double rate) {
  double semitones = 12.0 * std::log2(rate / kC4Rate);
  long relative = std::lround(semitones);
  long fine = std::lround((semitones - relative) * 128.0);
  sample.relativeNote = static_cast<int8_t>(relative);
  sample.finetune = static_cast<int8_t>(std::clamp(fine, -128L, 127L));
}

XmSample synthKick() {
  const double rate = 2 * kC4Rate;
  std::vector<double> v(3300);
  Noise noise(0x4B1C);
  double phase = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    double t = i / rate;
    double f = 46.0 + 120.0 * std::exp(-t / 0.028);
    phase += 2.0 * kPi * f / rate;
    double body = std::sin(phase) * std::exp(-t / 0.085);
    double click = noise.next() * std::exp(-t / 0.0015) * 0.35;
    v[i] = std::tanh(1.6 * (body + click));
  }
  return oneShot("kick", v, 400, 0.97, rate);
}

XmSample synthSnare() {
  const double rate = 2 * kC4Rate;
  std::vector<double> v(3000);
  Noise noise(0x5A4E);
  double low = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    double t = i / rate;
    double tone = (std::sin(2.0 * kPi * 182.0 * t) + 0.6 * std::sin(2.0 * kPi * 329.0 * t)) * std::exp(-t / 0.035);
    double n = noise.next();
    low += 0.35 * (n - low);  // remove part of the lows so the rattle stays bright
    double rattle = (n - 0.6 * low) * std::exp(-t / 0.065);
    v[i] = std::tanh(2.2 * (0.55 * tone + 0.8 * rattle));  // saturated: a denser crack
  }
  return oneShot("snare", v, 500, 0.97, rate);
}

XmSample synthHiHat() {
  const double rate = 3 * kC4Rate;
  std::vector<double> v(3400);
  Noise noise(0x4A7);
  double previous = 0.0, previous2 = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    double t = i / rate;
    double n = noise.next();
    double high = n - 2.0 * previous + previous2;  // second difference: only the hiss remains
    previous2 = previous;
    previous = n;
    v[i] = std::tanh(0.6 * high) * std::exp(-t / 0.04);
  }
  return oneShot("hihat", v, 600, 0.9, rate);
}

XmSample synthBass() {
  return tonal("bass", 1536, 420.0, spectrum(24, 14.0, 0.8), spectrum(24, 4.5, 0.55));
}

XmSample synthLead() {
  return tonal("lead", 3072, 700.0, spectrum(14, 14.0, 0.7), spectrum(14, 7.5, 0.45));
}
