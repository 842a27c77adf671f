#include "music/modulators.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/voice.h"

namespace {

// Amiga period of table step k: 13.375 * 2^(k/12).
int32_t amigaStep(int32_t k) {
  float exponent = float(k) * (1.0f / 12.0f);
  return int32_t(13.375 * std::pow(2.0, double(exponent)));
}

// Envelope values are 16.16; wrapping keeps an envelope whose ticks never
// reach its next point defined however long it runs.
int32_t wrapToInt32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

int32_t segmentDelta(const EnvelopePoint& a, const EnvelopePoint& b) {
  int32_t dx = int32_t(b.x) - int32_t(a.x);
  if (dx == 0) return 0;
  return int32_t((int64_t(int32_t(b.y) - int32_t(a.y)) * 65536) / dx);
}

// The voice's volume shared out between the sides: at full volume a side
// panned hard gets 127/255. Pan 0 is hard left and 255 hard right, as the
// module format and every other player have it.
void setVoiceGains(Voice& v, int32_t pan) {
  constexpr double kShare = 1.0 / (255.0 * 255.0);
  v.leftGain = float(double(v.volume) * (255 - pan) * kShare);
  v.rightGain = float(double(v.volume) * pan * kShare);
}

}  // namespace

int32_t noteToPeriod(int32_t note, int32_t finetune) {
  int32_t p0 = amigaStep(132 - note);
  if (finetune < 0 && note != 0) {
    int32_t p1 = amigaStep(133 - note);
    return p0 + ((p0 - p1) * std::abs(finetune)) / -128;
  }
  int32_t p1 = amigaStep(131 - note);
  return p0 + ((p0 - p1) * finetune) / -128;
}

int32_t linearPeriod(int32_t note, int32_t finetune) { return 7680 - note * 64 - finetune / 2; }

void resetVoiceState(Channel& c, const Sample& sample) {
  c.volume = sample.volume;
  c.pan = sample.panning;
  EnvelopeState& v = c.volumeEnvelopeState;
  v.value = 64;
  v.point = v.tick = v.delta = 0;
  v.stopped = 0;
  EnvelopeState& p = c.panningEnvelopeState;
  p.value = 32;
  p.point = p.tick = p.delta = 0;
  p.stopped = 0;
  c.keyOff = 0;
  c.fadeoutVolume = 65536;
  c.autoVibratoSweepCount = 0;
  c.autoVibratoPosition = 0;
  if (!(c.waveControl & 0x0C)) c.vibratoPosition = 0;
  c.tremorCount = 0;
  c.flags |= kFlagVolume | kFlagPanning;
}

void applyVolumeColumn(Channel& c, uint8_t column) {
  int32_t y = column & 0x0F;
  switch (column >> 4) {
    case 1: case 2: case 3: case 4:  // set volume
      c.volume = column - 16;
      c.flags |= kFlagVolume;
      break;
    case 5:
      if (column == 0x50) {
        c.volume = 64;
        c.flags |= kFlagVolume;
      }
      break;
    case 6:  // volume slide down
    case 8:  // fine volume down
      c.volume = std::max(c.volume - y, 0);
      c.flags |= kFlagVolume;
      break;
    case 7:  // volume slide up
    case 9:  // fine volume up
      c.volume = std::min(c.volume + y, 64);
      c.flags |= kFlagVolume;
      break;
    case 0xA:  // vibrato speed
      c.vibratoSpeed = uint8_t(y);
      break;
    case 0xB:  // vibrato depth
      c.vibratoDepth = uint8_t(y);
      break;
    case 0xC:  // set panning
      c.pan = y * 16;
      c.flags |= kFlagPanning;
      break;
    case 0xD:  // panning slide left
      c.pan -= y;
      c.flags |= kFlagPanning;
      break;
    case 0xE:  // panning slide right
      c.pan += y;
      c.flags |= kFlagPanning;
      break;
    case 0xF:  // tone portamento
      if (y) {
        c.portaSpeed = uint8_t(y * 16);
        c.portaTarget = c.notePeriod;
        c.flags &= uint8_t(~kFlagTrigger);
      }
      break;
    default:
      break;
  }
}

void advanceEnvelope(Channel& c, EnvelopeState& s, uint8_t type, int32_t pointCount,
                     const EnvelopePoint* points, int32_t loopEnd, int32_t loopStart,
                     int32_t sustain, uint8_t flag) {
  if (s.point < pointCount && points[s.point].x == s.tick) {
    // A loop back to a point the envelope does not have is not taken.
    if ((type & 4) && s.point == loopEnd && loopStart < pointCount) {
      s.point = loopStart;
      s.tick = points[s.point].x;
    }
    if (s.point == pointCount - 1) {
      s.value = points[s.point].y;
      s.stopped = 1;
      c.flags |= flag;
      return;
    }
    if ((type & 2) && s.point == sustain && !c.keyOff) {
      s.value = points[s.point].y;
      c.flags |= flag;
      return;
    }
    s.delta = segmentDelta(points[s.point], points[s.point + 1]);
    s.interpolated = points[s.point].y * 65536;
    s.point += 1;
  } else {
    s.interpolated = wrapToInt32(int64_t(s.interpolated) + s.delta);
  }
  s.value = s.interpolated >> 16;
  s.tick += 1;
  c.flags |= flag;
}

void setVolumeEnvelopePosition(Channel& c, const Instrument& instrument, int32_t position) {
  EnvelopeState& s = c.volumeEnvelopeState;
  const EnvelopePoint* points = instrument.volumeEnvelope;
  int32_t count = instrument.volumePointCount;
  int32_t j = 0;
  while (j + 1 < count && position > points[j + 1].x) ++j;
  s.point = j;
  if (j >= count - 1) {
    s.value = count > 0 ? points[count - 1].y : 0;
    s.stopped = 1;
    return;
  }
  s.stopped = 0;
  s.tick = position;
  s.delta = segmentDelta(points[j], points[j + 1]);
  s.point = j + 1;
  s.interpolated =
      wrapToInt32(int64_t(position - points[j].x) * s.delta + int64_t(points[j].y) * 65536);
  s.value = s.interpolated >> 16;
}

void applyFadeout(Channel& c, const Instrument& instrument) {
  c.fadeoutVolume = std::max(c.fadeoutVolume - int32_t(instrument.fadeout), 0);
  c.flags |= kFlagVolume;
}

void tonePortamento(Channel& c) {
  int32_t step = c.portaSpeed * 4;
  if (c.period < c.portaTarget) c.period = std::min(c.period + step, c.portaTarget);
  else if (c.period > c.portaTarget) c.period = std::max(c.period - step, c.portaTarget);
  c.flags |= kFlagFrequency;
}

void applyVibrato(Channel& c) {
  int32_t p = c.vibratoPosition;
  int32_t v;
  switch (c.waveControl & 3) {
    case 0:  // sine
      v = int32_t(std::fabs(std::sin(p * 2 * 0.049087375)) * 256);
      break;
    case 1: {  // ramp
      int32_t c8 = (p * 8) & 0xFF;
      v = p < 0 ? 255 - c8 : c8;
      break;
    }
    default:  // square
      v = 255;
      break;
  }
  int32_t d = ((v * c.vibratoDepth) >> 5) & ~3;
  c.periodDelta = p >= 0 ? -d : d;
  c.flags |= kFlagFrequency;
}

void applyTremor(Channel& c) {
  if (c.tremorCount >= c.tremorOnTicks) c.volumeDelta = -c.volume;
  c.tremorCount = uint8_t(c.tremorCount + 1);
  if (c.tremorCount >= c.tremorOnTicks + c.tremorOffTicks) c.tremorCount = 0;
  c.flags |= kFlagVolume;
}

void autoVibrato(Channel& c, const Instrument& instrument) {
  constexpr float kStep = 0.02454368770122528f;  // 2 pi / 256
  int32_t p = c.autoVibratoPosition;
  int32_t v;
  switch (instrument.autoVibratoType) {
    case 1:  // square
      v = p < 128 ? 64 : -64;
      break;
    case 2:  // ramp down
      v = (128 - ((p + 128) % 256)) >> 1;
      break;
    case 3:  // ramp up
      v = (128 - ((384 - p) % 256)) >> 1;
      break;
    default:  // sine, also for the types without a waveform of their own
      v = int32_t(std::sin(double(float(p) * kStep)) * 64);
      break;
  }
  int32_t d = instrument.autoVibratoDepth * v;
  if (instrument.autoVibratoSweep) d = c.autoVibratoSweepCount * d / instrument.autoVibratoSweep;
  c.periodDelta += d >> 6;
  c.autoVibratoSweepCount = std::min(c.autoVibratoSweepCount + 1, int32_t(instrument.autoVibratoSweep));
  c.autoVibratoPosition += instrument.autoVibratoRate;
  if (c.autoVibratoPosition > 255) c.autoVibratoPosition -= 256;
  c.flags |= kFlagFrequency;
}

namespace {

int32_t voiceFrequency(const Channel& c, const Module& module) {
  if (module.flags & 1) {
    float exponent = (4608.0f - float(c.period) + float(c.periodDelta)) * (1.0f / 768.0f);
    double f = 8363.0 * std::pow(2.0, double(exponent));
    // Portamento has no upper pitch limit; keep the conversion defined.
    return f >= 2147483647.0 ? 2147483647 : int32_t(f);
  }
  return 14317056 / (c.period + c.periodDelta);
}

}  // namespace

void updateVoice(Channel& c, const Sample& sample, const Module& module) {
  Voice& v = *c.voice;
  if (c.period + c.periodDelta == 0) c.flags &= uint8_t(~kFlagFrequency);
  if (c.flags & kFlagTrigger) {
    // The note playing fades out on the side while the new one ramps in
    // from silence: neither end clicks.
    fadeOutVoice(v);
    v.sample = &sample;
    if (v.startOffset >= sample.loopStart + sample.loopLength) v.startOffset = 0;
    v.position = v.startOffset;
    v.fraction = 0;
    v.startOffset = 0;
    v.playDirection = 1;
  }
  if (c.flags & kFlagVolume) {
    // 0..127, unrounded: full volume (64 x 64 x 65536 x 64 = 2^34) gives
    // 127, the level whole-number volumes reached at the top.
    double vol = double(c.volume + c.volumeDelta) * c.volumeEnvelopeState.value *
                 c.fadeoutVolume * module.globalVolume * 127 / 17179869184.0;
    v.volume = float(vol);
    setVoiceGains(v, v.pan);
  }
  if (c.flags & kFlagPanning) {
    int32_t p = c.pan;
    int32_t pan = ((128 - std::abs(p - 128)) / 32) * (c.panningEnvelopeState.value - 32) + p;
    pan = std::clamp(pan, 0, 255);
    v.pan = pan;
    setVoiceGains(v, pan);
  }
  if (c.flags & kFlagFrequency) {
    int32_t freq = voiceFrequency(c, module);
    v.frequency = freq;
    uint32_t f = uint32_t(std::max(freq, 100));
    uint32_t rate = uint32_t(module.outputRate);
    v.stepInteger = f / rate;
    v.stepFraction = uint32_t((uint64_t(f % rate) << 32) / rate);
  }
  if (c.flags & kFlagStop) {
    fadeOutVoice(v);
    resetVoice(v);
    v.startOffset = 0;
  }
}
