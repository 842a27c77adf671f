/*
 * Checks the per-tick pitch, volume, pan and envelope arithmetic of a playing channel by calling
 * the modulator functions directly, without loading a song. The state sits in a plain Channel that
 * carries over from call to call, so tests that count ticks call one function repeatedly and read
 * the channel afterwards. What reaches the voice is checked through updateVoice, which turns
 * channel fields into voice fields according to the flags it is given. Many expected values depend
 * on integer truncation, so a change in rounding or in the order of operations shows up here.
 */
#include "music/modulators.h"

#include <gtest/gtest.h>

#include "tests/music/case_name.h"

#include <cmath>
#include <utility>

#include "music/voice.h"

namespace {

// A channel driving one voice of a module playing at 44000 Hz.
struct VoiceUpdate {
  VoiceUpdate() {
    m.outputRate = 44000;
    m.globalVolume = 64;
    // The channel points at this object's own voice, so a copied VoiceUpdate would still drive the
    // voice of the object it was copied from. Use it in place.
    c.voice = &v;
  }
  void update(uint8_t flags, const Sample& sample = EmptySample) {
    // Replaces the flags rather than adding to them, so an earlier update's flags do not leak into
    // this one.
    c.flags = flags;
    updateVoice(c, sample, m);
  }
  Module m;
  Voice v;
  Channel c;
};

// Linear periods fall by 64 a note and by half a unit a finetune step: note 48 gives 4608, and
// finetune -128 adds 64 to make 4672. Twelve notes are 768 units, which doubles the frequency.
struct PeriodCase {
  bool linear;
  int32_t note, finetune, period, frequency;
};

class PeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodTest, GivesThePeriodAndFrequency) {
  const PeriodCase& c = GetParam();
  int32_t period = c.linear ? linearPeriod(c.note, c.finetune) : noteToPeriod(c.note, c.finetune);
  EXPECT_EQ(period, c.period);
  VoiceUpdate u;
  // Bit 0 of the module flags selects how updateVoice reads the period. It must match the function
  // that made the period, or the frequency is computed on the wrong scale.
  u.m.flags = c.linear ? 1 : 0;
  u.c.period = period;
  u.update(kFlagFrequency);
  EXPECT_EQ(u.v.frequency, c.frequency);
  EXPECT_EQ(u.v.stepInteger, uint32_t(c.frequency) / 44000);
  // The step is frequency / output rate in 32.32 fixed point: the quotient above, the remainder
  // here. The cast comes before the shift because a remainder shifted by 32 does not fit in 32
  // bits.
  EXPECT_EQ(u.v.stepFraction, uint32_t((uint64_t(c.frequency % 44000) << 32) / 44000));
}

// In the last case 27584 is 1712 x 16 = 27392 plus 192. Note 0 has no lower neighbour, so the step
// of 1536 to note 1 is used: 1536 x 16 / 128 = 192. The frequency is 14317056 / 27584, cut to 519.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodTest,
    ::testing::Values(PeriodCase{true, 48, 0, 4608, 8363},    // C-4
                      PeriodCase{true, 60, 0, 3840, 16726},   // an octave up
                      PeriodCase{true, 48, -128, 4672, int32_t(8363.0 * std::pow(2.0, double(-64.0f * (1.0f / 768.0f))))},
                      PeriodCase{false, 48, 0, 1712, 8362},   // 14317056 / 1712
                      PeriodCase{false, 60, 0, 856, 16725},
                      PeriodCase{false, 0, -16, 27584, 519}),  // note 0: a negative finetune uses the step to the note above
                         CaseName());

TEST(ModulatorsTest, AmigaFinetuneMovesTowardsTheNeighbourNote) {
  int32_t base = noteToPeriod(48, 0);
  EXPECT_EQ(noteToPeriod(48, 127), base + ((base - noteToPeriod(49, 0)) * 127) / -128);
  // The period of note 47 is the larger one, so the difference is negative and dividing by -128
  // makes it positive. At -128 the result is exactly note 47's period, while +127 above stops
  // 1/128 short of note 49.
  EXPECT_EQ(noteToPeriod(48, -128), base + ((base - noteToPeriod(47, 0)) * 128) / -128);
  EXPECT_LT(noteToPeriod(48, 64), base);
  EXPECT_GT(noteToPeriod(48, -64), base);
}

// Runs an envelope for `ticks` ticks; the values seen after each.
std::vector<int32_t> runEnvelope(const Instrument& in, Channel& c, int32_t ticks,
                                 int32_t keyOffAt = -1) {
  std::vector<int32_t> values;
  for (int32_t t = 0; t < ticks; ++t) {
    // Key off is set before the envelope advances, so it already counts on tick keyOffAt. The
    // default of -1 never matches, because t starts at 0.
    if (t == keyOffAt) c.keyOff = 1;
    EnvelopeState& s = c.volumeEnvelopeState;
    // A stopped envelope is not advanced again; its last value is simply recorded for the
    // remaining ticks.
    if (!s.stopped)
      advanceEnvelope(c, s, in.volumeType, in.volumePointCount, in.volumeEnvelope, in.volumeLoopEnd,
                      in.volumeLoopStart, in.volumeSustain, kFlagVolume);
    values.push_back(s.value);
  }
  return values;
}

// Falls by 6.4 a tick from 64 to 0 over ticks 0 to 10, then rises by 3.2 a tick to 32 at tick 20.
Instrument threePointEnvelope(uint8_t type) {
  Instrument in;
  in.volumeEnvelope[0] = {0, 64};
  in.volumeEnvelope[1] = {10, 0};
  in.volumeEnvelope[2] = {20, 32};
  in.volumePointCount = 3;
  in.volumeType = type;
  return in;
}

TEST(EnvelopeTest, InterpolatesBetweenPointsAndStaysAtTheLast) {
  Instrument in = threePointEnvelope(1);
  Channel c;
  resetVoiceState(c, EmptySample);
  std::vector<int32_t> v = runEnvelope(in, c, 30);
  // The exact values are 64, 57.6, 51.2 and 44.8; the fractions are cut off, not rounded.
  EXPECT_EQ(std::vector<int32_t>(v.begin(), v.begin() + 4), (std::vector<int32_t>{64, 57, 51, 44}));
  EXPECT_EQ(v[10], 0);
  EXPECT_EQ(v[20], 32);
  EXPECT_EQ(v[29], 32);
  EXPECT_TRUE(c.volumeEnvelopeState.stopped);
}

TEST(EnvelopeTest, SustainHoldsUntilKeyOff) {
  Instrument in = threePointEnvelope(1 | 2);
  in.volumeSustain = 1;
  Channel c;
  resetVoiceState(c, EmptySample);
  // Point 1 is reached at tick 10 and held until key off at tick 30. The held ticks do not count:
  // tick 32 is two steps of 3.2 past the point, 6.4 cut to 6, and tick 40 reaches point 2.
  std::vector<int32_t> v = runEnvelope(in, c, 45, 30);
  for (int t = 10; t < 30; ++t) EXPECT_EQ(v[t], 0) << "tick " << t;
  EXPECT_EQ(v[32], 6) << "continues towards point 2 after key off";
  EXPECT_EQ(v[39], 28);
  EXPECT_EQ(v[40], 32);
}

TEST(EnvelopeTest, LoopJumpsBackToTheLoopStart) {
  Instrument in = threePointEnvelope(1 | 4);
  in.volumeEnvelope[2] = {20, 64};
  // The fourth point lies past the loop end. Without the loop the envelope would run on to it and
  // stop at tick 30, which the final checks would catch.
  in.volumePointCount = 4;
  in.volumeEnvelope[3] = {30, 10};
  in.volumeLoopStart = 0;
  in.volumeLoopEnd = 2;
  Channel c;
  resetVoiceState(c, EmptySample);
  std::vector<int32_t> v = runEnvelope(in, c, 45);
  EXPECT_EQ(v[10], 0);
  EXPECT_EQ(v[19], 57) << "rising back towards 64";
  EXPECT_EQ(v[20], 64) << "point 2 jumps to point 0's value";
  EXPECT_EQ(v[21], 57) << "and falls again";
  EXPECT_EQ(v[30], 0);
  EXPECT_FALSE(c.volumeEnvelopeState.stopped);
}

TEST(EnvelopeTest, PositionCommandMovesIntoASegment) {
  Instrument in = threePointEnvelope(1);
  Channel c;
  resetVoiceState(c, EmptySample);
  // Position 15 lies between points 1 and 2, and the stored point is the one being approached.
  // Exact interpolation would give 5 x 3.2 = 16; the integer result pinned here is 15.
  setVolumeEnvelopePosition(c, in, 15);
  EXPECT_EQ(c.volumeEnvelopeState.value, 15);
  EXPECT_EQ(c.volumeEnvelopeState.point, 2);
  EXPECT_EQ(c.volumeEnvelopeState.tick, 15);
  // A position past the last point takes that point's value and stops the envelope.
  setVolumeEnvelopePosition(c, in, 200);
  EXPECT_EQ(c.volumeEnvelopeState.value, 32);
  EXPECT_TRUE(c.volumeEnvelopeState.stopped);
}

TEST(ModulatorsTest, FadeoutSilencesAReleasedNoteAfter32Ticks) {
  Instrument in;
  in.fadeout = 2048;  // 1024 in the file
  Channel c;
  resetVoiceState(c, EmptySample);
  c.keyOff = 1;
  // The fadeout starts at 65536 and loses 2048 a tick: 31 ticks leave 2048 and the 32nd reaches 0.
  // The call after that shows that it does not go below 0.
  for (int t = 0; t < 31; ++t) applyFadeout(c, in);
  EXPECT_EQ(c.fadeoutVolume, 2048);
  applyFadeout(c, in);
  EXPECT_EQ(c.fadeoutVolume, 0);
  applyFadeout(c, in);
  EXPECT_EQ(c.fadeoutVolume, 0);
}

struct PanCase {
  int32_t pan, envelope, expected;
};

class PanningTest : public ::testing::TestWithParam<PanCase> {};

TEST_P(PanningTest, EnvelopeMovesThePanWithinRange) {
  const PanCase& p = GetParam();
  VoiceUpdate u;
  u.c.pan = p.pan;
  u.c.panningEnvelopeState.value = p.envelope;
  u.update(kFlagPanning);
  EXPECT_EQ(u.v.pan, p.expected);
}

// The results fit pan + (envelope - 32) x (distance to the nearer edge / 32), with the division
// done first in integers. Pan 16 has 16 / 32 = 0 and does not move at all, pan 64 moves by 2 x -32
// to 0, and pan 128 moves by 4 x 32 to 256, which is held to 255. The last two cases hold a pan
// that is already out of range.
INSTANTIATE_TEST_SUITE_P(Cases, PanningTest,
                         ::testing::Values(PanCase{128, 0, 0}, PanCase{16, 64, 16}, PanCase{128, 32, 128},
                                           PanCase{128, 64, 255}, PanCase{64, 0, 0}, PanCase{300, 32, 255},
                                           PanCase{-20, 32, 0}), CaseName());

// The voice's gains for a channel volume and pan at full envelope, fadeout
// and global volume.
std::pair<float, float> gainsFor(int32_t volume, int32_t pan) {
  VoiceUpdate u;
  u.c.volume = volume;
  u.c.pan = pan;
  u.c.volumeEnvelopeState.value = 64;
  u.c.panningEnvelopeState.value = 32;
  u.c.fadeoutVolume = 65536;
  u.update(kFlagVolume | kFlagPanning);
  return {u.v.leftGain, u.v.rightGain};
}

TEST(ModulatorsTest, PanSharesTheVolumeBetweenTheSides) {
  struct Case { int32_t pan; float left, right; };
  // At full settings the voice volume is 127. A side's gain is 127 / 255 times its share of the
  // pan, (255 - pan) / 255 on the left and pan / 255 on the right.
  constexpr float kFull = 127.0f / 255;
  for (const Case& k : {Case{0, kFull, 0.0f}, Case{255, 0.0f, kFull}, Case{128, kFull * 127 / 255, kFull * 128 / 255},
                        Case{64, kFull * 191 / 255, kFull * 64 / 255}}) {
    auto [left, right] = gainsFor(64, k.pan);
    EXPECT_FLOAT_EQ(left, k.left) << "pan " << k.pan;
    EXPECT_FLOAT_EQ(right, k.right) << "pan " << k.pan;
  }
}

// Every volume step keeps its level, the quietest included, on both sides
// and when panned hard (where a side gets only a sliver of the volume).
TEST(ModulatorsTest, QuietVolumesKeepTheirLevel) {
  for (int32_t pan : {128, 0, 4, 251, 255}) {
    auto [fullLeft, fullRight] = gainsFor(64, pan);
    for (int32_t volume = 1; volume <= 64; ++volume) {
      auto [left, right] = gainsFor(volume, pan);
      // The smallest gain tested is volume 1 on the sliver side of pan 4 or 251, about 0.00012.
      // The tolerance is far below that, so a level rounded to whole steps would fail.
      EXPECT_NEAR(left, fullLeft * volume / 64, 1e-7f) << "volume " << volume << " pan " << pan;
      EXPECT_NEAR(right, fullRight * volume / 64, 1e-7f) << "volume " << volume << " pan " << pan;
      if (pan != 0) {
        EXPECT_GT(right, 0.0f) << "volume " << volume << " pan " << pan;
      }
      if (pan != 255) {
        EXPECT_GT(left, 0.0f) << "volume " << volume << " pan " << pan;
      }
    }
  }
}

TEST(ModulatorsTest, TremorAlternatesAudibleAndSilentTicks) {
  Channel c;
  c.volume = 40;
  c.tremorOnTicks = 2;  // T12
  c.tremorOffTicks = 3;
  std::string pattern;
  for (int t = 0; t < 10; ++t) {
    // The delta is cleared on each tick, so every tick is judged by what applyTremor does then;
    // only the tremor position carries over.
    c.volumeDelta = 0;
    applyTremor(c);
    pattern += c.volume + c.volumeDelta > 0 ? 'n' : '.';
  }
  EXPECT_EQ(pattern, "nn...nn...");
}

struct VibratoCase {
  uint8_t waveform, depth;
  int8_t position;
  int32_t periodDelta;
};

class VibratoTest : public ::testing::TestWithParam<VibratoCase> {};

TEST_P(VibratoTest, OffsetsThePeriod) {
  const VibratoCase& v = GetParam();
  Channel c;
  c.waveControl = v.waveform;
  c.vibratoDepth = v.depth;
  c.vibratoPosition = v.position;
  applyVibrato(c);
  EXPECT_EQ(c.periodDelta, v.periodDelta);
  EXPECT_TRUE(c.flags & kFlagFrequency);
}

// The amount is waveform x depth / 128, cut to an integer, and then x 4. Square: 255 x 15 / 128 =
// 29, giving 116. Ramp at 8: 64 x 15 / 128 = 7, giving 28. Multiplying by 4 before the cut would
// give different results. Positions below 0 flip the sign.
INSTANTIATE_TEST_SUITE_P(Cases, VibratoTest,
                         ::testing::Values(VibratoCase{2, 15, 0, -116},   // square
                                           VibratoCase{2, 15, -1, 116},
                                           VibratoCase{0, 8, 16, -60},    // sine peak: 255
                                           VibratoCase{0, 15, 0, 0},      // sine at 0
                                           VibratoCase{1, 15, 8, -28},    // ramp: 64 * 15 >> 5 = 30
                                           VibratoCase{1, 15, -8, 28}),  // 255 - 192 = 63
                         CaseName());

struct AutoVibratoCase {
  uint8_t type;
  int32_t position, expected;
};

class AutoVibratoTest : public ::testing::TestWithParam<AutoVibratoCase> {};

TEST_P(AutoVibratoTest, AddsItsWaveformTimesDepth) {
  const AutoVibratoCase& a = GetParam();
  Instrument in;
  in.autoVibratoType = a.type;
  in.autoVibratoDepth = 64;
  in.autoVibratoRate = 200;
  Channel c;
  c.autoVibratoPosition = a.position;
  // Starts from a non-zero delta so that the test fails if autoVibrato overwrites the offset of
  // another effect instead of adding to it.
  c.periodDelta = 5;
  autoVibrato(c, in);
  EXPECT_EQ(c.periodDelta, 5 + a.expected);
  // The waveform is read at the old position, then the position moves on and wraps at 256: 64 +
  // 200 becomes 8.
  EXPECT_EQ(c.autoVibratoPosition, (a.position + 200) % 256);
}

// Depth 64 is the peak. The ramps scale with the position: at 100 they give 64 x 100 / 128 = 50,
// downwards for type 2 and upwards for type 3.
INSTANTIATE_TEST_SUITE_P(Cases, AutoVibratoTest,
                         ::testing::Values(AutoVibratoCase{0, 64, 63},    // sine peak, truncated
                                           AutoVibratoCase{1, 10, 64}, AutoVibratoCase{1, 200, -64},
                                           AutoVibratoCase{2, 0, 0}, AutoVibratoCase{2, 100, -50},
                                           AutoVibratoCase{3, 0, 0}, AutoVibratoCase{3, 100, 50}), CaseName());

TEST(ModulatorsTest, AutoVibratoSweepsIn) {
  Instrument in;
  in.autoVibratoType = 1;
  in.autoVibratoDepth = 64;
  in.autoVibratoSweep = 4;
  Channel c;
  std::vector<int32_t> deltas;
  for (int t = 0; t < 6; ++t) {
    c.periodDelta = 0;
    autoVibrato(c, in);
    deltas.push_back(c.periodDelta);
  }
  // The depth grows as 64 x tick / 4 until the sweep is over. The square wave keeps the waveform
  // at its peak, so the deltas show the sweep alone.
  EXPECT_EQ(deltas, (std::vector<int32_t>{0, 16, 32, 48, 64, 64}));
}

TEST(ModulatorsTest, TonePortamentoStopsAtTheTarget) {
  Channel c;
  c.period = 1000;
  c.portaTarget = 1100;
  c.portaSpeed = 10;
  tonePortamento(c);
  // A tick moves four times the speed, here 40. From 1080 the third step would reach 1120 and is
  // held to the target, 1100.
  EXPECT_EQ(c.period, 1040);
  tonePortamento(c);
  tonePortamento(c);
  EXPECT_EQ(c.period, 1100);
  // Ten units below the period, less than one step, so the downward slide has to stop at the
  // target too.
  c.portaTarget = 1090;
  tonePortamento(c);
  EXPECT_EQ(c.period, 1090);
}

TEST(ModulatorsTest, TriggerStartsAtTheOffsetInsideTheLoopOnly) {
  Sample s;
  s.loopStart = 0;
  s.loopLength = 100;
  VoiceUpdate u;
  u.v.startOffset = 40;
  u.v.playDirection = 2;
  u.update(kFlagTrigger, s);
  EXPECT_EQ(u.v.sample, &s);
  EXPECT_EQ(u.v.position, 40u);
  EXPECT_EQ(u.v.startOffset, 0u);
  EXPECT_EQ(u.v.playDirection, 1);
  // The loop ends at 0 + 100, so offset 100 is the first one outside it and the sample starts from
  // 0.
  u.v.startOffset = 100;
  u.update(kFlagTrigger, s);
  EXPECT_EQ(u.v.position, 0u);
}

}  // namespace
