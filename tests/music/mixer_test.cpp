#include "music/mixer.h"

#include <gtest/gtest.h>

#include "tests/music/case_name.h"

#include <cmath>
#include <vector>

#include "music/replay.h"
#include "tests/music/song_harness.h"

namespace {

struct SettingsCase {
  int32_t rate, block, ring, blocks, ramp;
};

class OutputSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(OutputSettingsTest, DerivesBlockRingAndRamp) {
  const SettingsCase& c = GetParam();
  OutputSettings s = makeOutputSettings(c.rate);
  EXPECT_EQ(s.blockLength, c.block);
  EXPECT_EQ(s.ringLength, c.ring);
  EXPECT_EQ(s.blockCount, c.blocks);
  EXPECT_EQ(s.rampLength, c.ramp);
  EXPECT_EQ(s.rateInverse, 1.0f / float(c.rate));
}

INSTANTIATE_TEST_SUITE_P(Rates, OutputSettingsTest,
                         ::testing::Values(SettingsCase{44000, 880, 88000, 100, 127},
                                           SettingsCase{22050, 444, 44400, 100, 64},
                                           SettingsCase{48000, 960, 96000, 100, 139}),
                         CaseName());

// A sample of given frames, prepared as the loader does: spare frames
// after the data, the frame after the loop set for interpolation.
struct TestSample {
  TestSample(std::vector<int16_t> frames, uint8_t mode, uint32_t loopStart, uint32_t loopLength)
      : storage(frames.size() + 8, 0) {
    std::copy(frames.begin(), frames.end(), storage.begin());
    s.data = storage.data();
    s.length = uint32_t(frames.size());
    s.loopMode = mode;
    s.loopStart = mode == 1 ? 0 : loopStart;
    s.loopLength = mode == 1 ? s.length : loopLength;
    uint32_t end = s.loopStart + s.loopLength;
    if (mode == 4) storage[end] = storage[end - 1];
    if (mode == 2) storage[end] = storage[s.loopStart];
  }
  std::vector<int16_t> storage;
  Sample s;
};

struct MixFixture : ::testing::Test {
  // Voice 0 plays `sample` at `step` (16.16 for readability) at full gain
  // on the left, with no ramp pending.
  Voice& start(const Sample& sample, uint32_t step16 = 0x10000, float left = 1.0f) {
    Voice& v = voices[0];
    v.sample = &sample;
    v.stepInteger = step16 >> 16;
    v.stepFraction = (step16 & 0xFFFF) << 16;
    v.leftGain = v.currentLeft = v.rampTargetLeft = left;
    v.rightGain = v.currentRight = v.rampTargetRight = 0.0f;
    return v;
  }
  std::vector<float> mix(int32_t frames) {
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    mixVoices(voices, settings, out.data(), frames);
    return out;
  }
  static std::vector<float> left(const std::vector<float>& out) {
    std::vector<float> l;
    for (size_t i = 0; i < out.size(); i += 2) l.push_back(out[i]);
    return l;
  }
  OutputSettings settings = makeOutputSettings(44000);
  Voice voices[kVoiceCount];
};

using MixerTest = MixFixture;

TEST_F(MixerTest, UnloopedSampleEndsAfterItsLengthAtStepOne) {
  TestSample t({100, 200, 300, 400}, 1, 0, 0);
  start(t.s);
  std::vector<float> l = left(mix(8));
  EXPECT_EQ(l, (std::vector<float>{100, 200, 300, 400, 0, 0, 0, 0}));
  EXPECT_EQ(voices[0].sample, nullptr);
  EXPECT_EQ(voices[0].position, 0u);
}

TEST_F(MixerTest, LastFrameInterpolatesTowardsTheZeroFrameAfterTheData) {
  TestSample t({1000, 1000}, 1, 0, 0);
  start(t.s, 0x8000);  // half a frame per output frame
  std::vector<float> l = left(mix(6));
  EXPECT_EQ(l, (std::vector<float>{1000, 1000, 1000, 500, 0, 0}));
  EXPECT_EQ(voices[0].sample, nullptr);
}

TEST_F(MixerTest, ForwardLoopOfLengthOneRepeatsItsFrame) {
  TestSample t({100, 200, 300}, 2, 2, 1);
  start(t.s);
  std::vector<float> l = left(mix(7));
  EXPECT_EQ(l, (std::vector<float>{100, 200, 300, 300, 300, 300, 300}));
  EXPECT_EQ(voices[0].position, 2u);
}

TEST_F(MixerTest, ForwardLoopWrapsBackToTheLoopStart) {
  TestSample t({10, 20, 30, 40, 50}, 2, 1, 3);
  start(t.s);
  std::vector<float> l = left(mix(10));
  EXPECT_EQ(l, (std::vector<float>{10, 20, 30, 40, 20, 30, 40, 20, 30, 40}));
}

TEST_F(MixerTest, PingPongTurnsAtBothEnds) {
  TestSample t({0, 1000, 2000, 3000}, 4, 0, 4);
  start(t.s);
  std::vector<float> l = left(mix(14));
  // Down the loop from just below its end (the turn mirrors the position
  // 2^-32 inside it); at the start the lowest frame plays once.
  EXPECT_EQ(l, (std::vector<float>{0, 1000, 2000, 3000, 3000, 3000, 2000, 1000, 0, 1000, 2000,
                                   3000, 3000, 3000}));
}

TEST_F(MixerTest, PingPongMirrorsThePositionAtTheBoundary) {
  TestSample t(std::vector<int16_t>(16, 0), 4, 4, 8);
  Voice& v = start(t.s, 0x18000);  // 1.5 frames per output frame
  v.position = 10;
  mix(2);  // 10, 11.5, then 13 crosses the end at 12
  EXPECT_EQ(v.playDirection, 2);
  EXPECT_EQ(uint64_t(v.position) << 32 | v.fraction, (uint64_t(2 * 12 - 13) << 32) - 1);
  mix(5);  // 11-, 9.5-, 8-, 6.5-, 5- ; then 3.5- crosses the start at 4
  EXPECT_EQ(v.playDirection, 1);
  uint64_t crossed = (uint64_t(11) << 32) - 1 - 5 * (uint64_t(3) << 31);
  EXPECT_EQ(uint64_t(v.position) << 32 | v.fraction, (uint64_t(2 * 4) << 32) - crossed - 1);
}

// A constant sample long enough that no loop boundary splits the ramp.
TestSample constantSample() { return TestSample(std::vector<int16_t>(512, 1000), 2, 0, 512); }

TEST_F(MixerTest, RampReachesFullGainAfter127Frames) {
  TestSample t = constantSample();
  Voice& v = start(t.s, 0x10000, 0.0f);
  v.leftGain = 1.0f;  // from 0
  std::vector<float> l = left(mix(200));
  EXPECT_EQ(l[0], 0.0f);
  EXPECT_GT(l[63], 480.0f);
  EXPECT_LT(l[63], 520.0f);
  EXPECT_LT(l[126], 1000.0f);
  for (int i = 127; i < 200; ++i) ASSERT_EQ(l[i], 1000.0f) << "frame " << i;
  EXPECT_EQ(v.currentLeft, 1.0f);
  EXPECT_EQ(v.rampFramesLeft, 0);
}

TEST_F(MixerTest, ChangeMidRampRestartsFromTheGainReached) {
  TestSample t = constantSample();
  Voice& v = start(t.s, 0x10000, 0.0f);
  v.leftGain = 1.0f;
  mix(50);
  float reached = v.currentLeft;
  EXPECT_NEAR(reached, 50.0f / 127, 1e-5f);
  v.leftGain = 0.0f;
  std::vector<float> l = left(mix(127));
  EXPECT_NEAR(l[0], 1000.0f * reached, 0.01f) << "starts from the gain reached";
  EXPECT_LT(l[126], 10.0f);
  EXPECT_EQ(v.currentLeft, 0.0f);
  EXPECT_EQ(left(mix(4)), (std::vector<float>{0, 0, 0, 0}));
}

// A short loop cuts every ramp into many runs; a slide down in steps must
// still end exactly at silence, not a rounding step above it.
TEST_F(MixerTest, RampsOverShortLoopRunsLandOnTheirTargets) {
  TestSample t(std::vector<int16_t>(8, 20000), 2, 1, 5);
  Voice& v = start(t.s, 0x17000, 0.0f);
  for (float target : {0.004f, 0.5f, 0.003f, 0.0019f, 0.0f}) {
    v.leftGain = v.rightGain = target;
    mix(97);  // ends mid-ramp: the next target starts from there
  }
  mix(200);
  EXPECT_EQ(v.currentLeft, 0.0f);
  EXPECT_EQ(v.currentRight, 0.0f);
  std::vector<float> out = mix(64);
  EXPECT_EQ(out, std::vector<float>(128, 0.0f));
}

// A loop far shorter than one step: folding must give what a step
// shortened by whole round trips of the ping-pong gives.
TEST_F(MixerTest, PingPongFoldsAHugeStepLikeItsRemainder) {
  TestSample t({0, 100, 2000, -3000, 50, 700}, 4, 1, 3);
  uint64_t small = 0x1C000;                  // 1.75 frames in 16.16
  uint64_t roundTrip = uint64_t(2 * 3) << 16;  // twice the loop
  start(t.s, uint32_t(small));
  std::vector<float> expected = mix(40);
  uint32_t position = voices[0].position, fraction = voices[0].fraction;
  int32_t direction = voices[0].playDirection;
  // Same start, but each step adds thousands of round trips once inside
  // the loop (the first step also reaches it from frame 0).
  start(t.s, uint32_t(small + 5000 * roundTrip));
  voices[0].position = 0;
  voices[0].fraction = 0;
  voices[0].playDirection = 1;
  std::vector<float> l = left(mix(40));
  std::vector<float> e = left(expected);
  for (size_t i = 1; i < e.size(); ++i) ASSERT_EQ(l[i], e[i]) << "frame " << i;
  EXPECT_EQ(voices[0].position, position);
  EXPECT_EQ(voices[0].fraction, fraction);
  EXPECT_EQ(voices[0].playDirection, direction);
}

// A new note: the one it replaces fades out on the fading voice while the
// new one ramps in from silence, so no frame jumps.
TEST_F(MixerTest, NewNoteFadesTheOldOneOutAndRampsIn) {
  linkFadeVoices(voices);
  TestSample high(std::vector<int16_t>(64, 20000), 2, 0, 64);
  TestSample low(std::vector<int16_t>(64, -20000), 2, 0, 64);
  Voice& v = start(high.s);
  mix(10);
  fadeOutVoice(v);  // as a trigger does, before the new sample is set
  v.sample = &low.s;
  v.position = v.fraction = 0;
  std::vector<float> l = left(mix(300));
  float previous = 20000.0f;
  for (size_t i = 0; i < l.size(); ++i) {
    ASSERT_LE(std::fabs(l[i] - previous), 40000.0f / settings.crossfadeLength + 1.0f) << "frame " << i;
    previous = l[i];
  }
  EXPECT_EQ(l.back(), -20000.0f);
  EXPECT_EQ(voices[kMixedVoices].sample, nullptr) << "the faded voice is released";
}

TEST_F(MixerTest, RunsAreSplitWithoutChangingTheSound) {
  TestSample t({0, 300, -700, 1200, 50, -40, 9, 800, -3000, 7}, 4, 2, 6);
  start(t.s, 0x13333);
  std::vector<float> whole = mix(300);
  start(t.s, 0x13333);
  voices[0].position = 0;
  voices[0].fraction = 0;
  voices[0].playDirection = 1;
  std::vector<float> pieces;
  for (int32_t n : {1, 7, 100, 3, 189}) {
    std::vector<float> part = mix(n);
    pieces.insert(pieces.end(), part.begin(), part.end());
  }
  EXPECT_EQ(pieces, whole);
}

TEST_F(MixerTest, EmptySampleStopsTheVoiceAtOnce) {
  for (uint32_t step : {0x10000u, 0u}) {  // also when the pitch was never set
    start(EmptySample, step);
    EXPECT_EQ(left(mix(3)), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(voices[0].sample, nullptr);
  }
}

TEST_F(MixerTest, VoiceWithoutPitchHoldsItsFrame) {
  TestSample t({100, 200, 300}, 1, 0, 0);
  Voice& v = start(t.s, 0);
  v.position = 1;
  EXPECT_EQ(left(mix(3)), (std::vector<float>{200, 200, 200}));
  EXPECT_EQ(v.position, 1u);
}

TEST(FloatToPcm16Test, RoundsHalfToEvenAndClips) {
  const float in[] = {40000.0f, -40000.0f, 2.5f, 3.5f, -2.5f, 1.4999f, -0.5f, 32767.4f, -32768.6f, 0.0f};
  const int16_t expected[] = {32767, -32768, 2, 4, -2, 1, 0, 32767, -32768, 0};
  int16_t out[10];
  floatToPcm16(out, in, 5);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << in[i];
}

// The first block's record holds the time at its end.
class FirstRecordTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(FirstRecordTest, HoldsTheTimeOfTheFirstBlock) {
  XmSong song = basicSong(1, {64}, {0});
  song.bpm = GetParam();
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  OutputStream stream;
  stream.configure(44000);
  resetSong(*m, stream.voices(), 44000);
  stream.start(m.get());
  stream.mixBlock();
  PositionRecord r = stream.record(0);
  EXPECT_EQ(r.order, 0);
  EXPECT_EQ(r.row, 0);
  EXPECT_EQ(r.timeMs, 19);
  EXPECT_EQ(stream.fillIndex(), 1);
  EXPECT_EQ(m->samplesLeftInTick, GetParam() == 125 ? 0 : 743 - 137);
}

INSTANTIATE_TEST_SUITE_P(Tempos, FirstRecordTest, ::testing::Values(125, 148));

}  // namespace
