// The sound output used when no device can be opened: plays nothing, but
// its position advances with a monotonic real-time clock, so the music
// clock (and with it the presentation) runs on, silently.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio_device.h"

class NullAudioDevice : public AudioDevice {
 public:
  using Clock = int64_t (*)();  // nanoseconds, monotonic

  explicit NullAudioDevice(Clock clock = &monotonicNanoseconds) : clock_(clock) {}

  bool open(int32_t sampleRate) override;
  void play(const int16_t* ring, uint32_t frames) override;
  uint64_t positionBytes() const override;
  void reset() override { playing_.store(false, std::memory_order_release); }
  void close() override { reset(); }

  static int64_t monotonicNanoseconds();

 private:
  Clock clock_;
  std::atomic<int32_t> rate_{0};
  std::atomic<int64_t> startNs_{0};
  std::atomic<bool> playing_{false};
};
