// The SDL sound output on SDL's dummy driver, which runs the device thread
// and its callback without hardware.
#include "platform/sdl_audio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Waits (up to two seconds) until `device` has played past `bytes`.
bool playsPast(const AudioDevice& device, uint64_t bytes) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (device.positionBytes() <= bytes) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SdlAudioDevice, PlaysTheRingAndCountsWholeFrames) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioDevice device;
  ASSERT_TRUE(device.open(44000));
  EXPECT_EQ(device.positionBytes(), 0u);
  std::vector<int16_t> ring(2 * 1000, 7);
  device.play(ring.data(), 1000);
  ASSERT_TRUE(playsPast(device, 0));
  // Past the ring's end the count goes on.
  ASSERT_TRUE(playsPast(device, 1000 * 4));
  const uint64_t position = device.positionBytes();
  EXPECT_EQ(position % 4, 0u);
  // Play restarts the count; reset stops it.
  device.play(ring.data(), 1000);
  EXPECT_LT(device.positionBytes(), position);
  device.reset();
  const uint64_t stopped = device.positionBytes();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(device.positionBytes(), stopped);
  device.close();
  ASSERT_TRUE(device.open(22050));  // reopening works
  device.close();
}

// Paused, the callback is not called and the position stands; a play
// while paused waits for the resume; resuming goes on from there.
TEST(SdlAudioDevice, PauseHoldsThePositionAcrossPlay) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioDevice device;
  ASSERT_TRUE(device.open(44000));
  std::vector<int16_t> ring(2 * 1000, 7);
  device.play(ring.data(), 1000);
  ASSERT_TRUE(playsPast(device, 0));
  device.setPaused(true);
  const uint64_t held = device.positionBytes();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(device.positionBytes(), held);
  device.setPaused(false);
  EXPECT_TRUE(playsPast(device, held));

  device.setPaused(true);
  device.play(ring.data(), 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(device.positionBytes(), 0u);
  device.setPaused(false);
  EXPECT_TRUE(playsPast(device, 0));
  device.close();
}

// The music's stream thread rewrites each block of the ring as soon as
// the position has passed it: the callback must have finished reading a
// block before the position says so (checked under ThreadSanitizer). The
// rewriting stays within the first of two seconds of ring and ends long
// before the device comes round to a rewritten block again.
TEST(SdlAudioDevice, BlocksBehindThePositionMayBeRewritten) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioDevice device;
  ASSERT_TRUE(device.open(44000));
  constexpr uint32_t kRingFrames = 88000;
  constexpr uint32_t kBlockFrames = 440;
  std::vector<int16_t> ring(2 * kRingFrames, 0);
  device.play(ring.data(), kRingFrames);
  uint64_t rewritten = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until && rewritten * kBlockFrames < kRingFrames / 2) {
    while (device.positionBytes() / 4 >= (rewritten + 1) * kBlockFrames) {
      int16_t* block = ring.data() + 2 * kBlockFrames * rewritten;
      std::fill(block, block + 2 * kBlockFrames, static_cast<int16_t>(rewritten + 1));
      ++rewritten;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  device.close();
  EXPECT_GE(rewritten, 5u);
}

}  // namespace
