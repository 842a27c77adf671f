// The silent clock read by the stream thread while the main thread pauses
// and resumes it (run under ThreadSanitizer): the position never goes back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/null_audio_device.h"

namespace {

TEST(NullAudioDevice, PositionNeverGoesBackWhilePausedFromAnotherThread) {
  NullAudioDevice device;
  ASSERT_TRUE(device.open(44000));
  device.play(nullptr, 0);
  std::atomic<bool> done{false};
  std::atomic<int> backwards{0};
  std::thread reader([&] {
    uint64_t last = 0;
    while (!done.load(std::memory_order_acquire)) {
      const uint64_t now = device.positionBytes();
      if (now < last) backwards.fetch_add(1);
      last = now;
    }
  });
  for (int i = 0; i < 200; ++i) {
    device.setPaused(i % 2 == 0);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  done.store(true, std::memory_order_release);
  reader.join();
  EXPECT_EQ(backwards.load(), 0);
}

}  // namespace
