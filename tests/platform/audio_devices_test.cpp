/*
 * Checks three audio devices without real sound hardware. The null device runs on a clock the
 * tests set by hand, the capture device writes into a recording sink, and the fallback device
 * chooses between two fakes. Positions are in bytes, four to a frame of two 16-bit samples.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/capture_audio_device.h"
#include "platform/fallback_audio_device.h"
#include "platform/null_audio_device.h"

namespace {

// Shared by the null device tests, so each one sets it before its first play.
int64_t gFakeNs = 0;
int64_t fakeClock() { return gFakeNs; }

TEST(NullAudioDevice, PositionFollowsTheClockInWholeFrames) {
  NullAudioDevice device(&fakeClock);
  // A start other than zero shows that the position counts from play and not from the clock's own
  // origin.
  gFakeNs = 5'000'000'000;
  ASSERT_TRUE(device.open(44000));
  EXPECT_EQ(device.positionBytes(), 0u);  // nothing plays before play
  device.play(nullptr, 0);
  // The times are not in rising order: after 20 ms the clock goes back to 22727 ns. The expected
  // position therefore depends on the current clock alone, not on earlier reads.
  struct Step {
    int64_t elapsedNs;
    uint64_t bytes;
  } steps[] = {
      {0, 0},
      {20'000'000, 880 * 4},                // one 20 ms block
      {22'727, 0},                          // just under one frame (22727.27 ns)
      {22'728, 4},
      {1'000'000'000, 44000 * 4},
      {3'600'000'000'000, 44000ull * 3600 * 4},  // an hour does not overflow
  };
  for (const auto& s : steps) {
    gFakeNs = 5'000'000'000 + s.elapsedNs;
    EXPECT_EQ(device.positionBytes(), s.bytes) << s.elapsedNs;
  }
  // The clock still stands an hour past the play, so the zero comes from the reset.
  device.reset();
  EXPECT_EQ(device.positionBytes(), 0u);
  EXPECT_FALSE(device.open(0));
}

TEST(NullAudioDevice, PlayRestartsAtZero) {
  NullAudioDevice device(&fakeClock);
  gFakeNs = 0;
  ASSERT_TRUE(device.open(1000));
  device.play(nullptr, 0);
  gFakeNs = 2'000'000'000;
  EXPECT_EQ(device.positionBytes(), 2000u * 4);
  // The clock doesn't move between the two plays; the second one takes the current time as its new
  // start.
  device.play(nullptr, 0);
  EXPECT_EQ(device.positionBytes(), 0u);
}

// The silent clock stands while paused, including a play made while
// paused, and resumes from the frame it stood at.
TEST(NullAudioDevice, PauseStopsTheClockWithoutLosingTime) {
  NullAudioDevice device(&fakeClock);
  gFakeNs = 0;
  ASSERT_TRUE(device.open(1000));
  device.play(nullptr, 0);
  // The steps share one device and build on each other. The last one reads 1500 frames: 1000 from
  // before the pause and 500 from the half second after it. Counting the paused time would give
  // 5500.
  struct Step {
    int64_t atNs;
    int paused;  // 1 pause, 0 resume, -1 nothing
    uint64_t bytes;
  } steps[] = {
      {1'000'000'000, 1, 1000 * 4},   // paused after one second
      {5'000'000'000, -1, 1000 * 4},  // four seconds later: unchanged
      {5'000'000'000, 1, 1000 * 4},   // a second pause changes nothing
      {5'000'000'000, 0, 1000 * 4},   // resumed where it stood
      {5'500'000'000, -1, 1500 * 4},
  };
  for (const auto& s : steps) {
    gFakeNs = s.atNs;
    if (s.paused >= 0) device.setPaused(s.paused == 1);
    EXPECT_EQ(device.positionBytes(), s.bytes) << s.atNs;
  }
  // Played while paused, the device stays at zero from 5.5 s to 9 s, and only the quarter second
  // after resuming counts: 250 frames.
  device.setPaused(true);
  device.play(nullptr, 0);
  gFakeNs = 9'000'000'000;
  EXPECT_EQ(device.positionBytes(), 0u);
  device.setPaused(false);
  gFakeNs = 9'250'000'000;
  EXPECT_EQ(device.positionBytes(), 250u * 4);
}

struct RecordingSink : AudioSink {
  std::vector<int16_t> samples;
  int calls = 0;
  void writeFrames(const int16_t* s, uint32_t frames) override {
    // A frame is two interleaved samples, hence frames * 2. They are copied, so later changes to
    // the ring don't alter the record.
    samples.insert(samples.end(), s, s + frames * 2);
    ++calls;
  }
};

TEST(CaptureAudioDevice, HandsOverExactlyTheBytesPassed) {
  RecordingSink sink;
  CaptureAudioDevice device(sink);
  std::vector<int16_t> ring(10 * 2);
  // Frame f of the ring holds 2f and 2f + 1, so each recorded sample tells which frame it came
  // from.
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int16_t>(i);
  device.advanceTo(400);  // not playing: nothing
  EXPECT_EQ(sink.calls, 0);
  ASSERT_TRUE(device.open(44000));
  device.play(ring.data(), 10);
  EXPECT_TRUE(device.playing());
  // 14 bytes hold three whole frames and half of a fourth, so the position stops at 12.
  device.advanceTo(4 * 3 + 2);  // 3 whole frames
  EXPECT_EQ(device.positionBytes(), 12u);
  device.advanceTo(8);  // behind: nothing
  device.advanceTo(4 * 25);  // wraps twice, frames 3..9, 0..9, 0..4
  EXPECT_EQ(device.positionBytes(), 100u);
  ASSERT_EQ(sink.samples.size(), 50u);
  for (size_t f = 0; f < 25; ++f) {
    // Frame 13 of the output is frame 3 of the ring, with samples 6 and 7.
    EXPECT_EQ(sink.samples[f * 2], static_cast<int16_t>((f % 10) * 2)) << f;
    EXPECT_EQ(sink.samples[f * 2 + 1], static_cast<int16_t>((f % 10) * 2 + 1)) << f;
  }
  device.reset();
  EXPECT_FALSE(device.playing());
  device.advanceTo(1000);
  EXPECT_EQ(sink.samples.size(), 50u);
}

// Gives a fixed answer to open and a fixed position, so the position read through the fallback
// device shows which of the two is in use.
struct FakeDevice : AudioDevice {
  bool opens;
  int openCalls = 0, plays = 0, closes = 0;
  uint64_t position = 0;
  explicit FakeDevice(bool o, uint64_t p) : opens(o), position(p) {}
  bool open(int32_t) override {
    ++openCalls;
    return opens;
  }
  void play(const int16_t*, uint32_t) override { ++plays; }
  uint64_t positionBytes() const override { return position; }
  void reset() override {}
  void close() override { ++closes; }
};

TEST(FallbackAudioDevice, UsesTheSecondDeviceWhenTheFirstFailsAndSaysSoOnce) {
  struct Case {
    bool preferredOpens;
    uint64_t expectedPosition;
    bool silent;
  } cases[] = {{true, 111, false}, {false, 222, true}};
  for (const auto& c : cases) {
    FakeDevice preferred(c.preferredOpens, 111);
    FakeDevice fallback(true, 222);
    std::FILE* notice = std::tmpfile();
    ASSERT_NE(notice, nullptr);
    FallbackAudioDevice device(preferred, fallback, notice);
    EXPECT_TRUE(device.open(44000));
    EXPECT_TRUE(device.open(44000));  // reopening does not repeat the notice
    device.play(nullptr, 0);
    EXPECT_EQ(device.positionBytes(), c.expectedPosition);
    EXPECT_EQ(device.silent(), c.silent);
    EXPECT_EQ((c.silent ? fallback : preferred).plays, 1);
    // The stream was written through the same handle; it has to be repositioned before it can be
    // read.
    std::rewind(notice);
    int lines = 0;
    char text[200];
    while (std::fgets(text, sizeof text, notice)) {
      ++lines;
      EXPECT_NE(std::string(text).find("no sound"), std::string::npos);
    }
    EXPECT_EQ(lines, c.silent ? 1 : 0);
    std::fclose(notice);
  }
}

}  // namespace
