// The sound output used when no device can be opened: plays nothing, but
// its position advances with a monotonic real-time clock, so the music
// clock (and with it the presentation) runs on, silently.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/audio_device.h"

class NullAudioDevice : public AudioDevice {
 public:
  using Clock = int64_t (*)();  // nanoseconds, monotonic

  explicit NullAudioDevice(Clock clock = &monotonicNanoseconds) : clock_(clock) {}

  bool open(int32_t sampleRate) override;
  void play(const int16_t* ring, uint32_t frames) override;
  uint64_t positionBytes() const override;
  void reset() override;
  void close() override { reset(); }
  void setPaused(bool paused) override;

  static int64_t monotonicNanoseconds();

 private:
  // Nanoseconds played so far.
  int64_t playedNs() const;

  Clock clock_;
  // The stream thread reads the position while the main thread pauses:
  // the three values change together.
  mutable std::mutex mutex_;
  int32_t rate_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  int64_t startNs_ = 0;   // clock reading at which position 0 was played
  int64_t pausedAt_ = 0;  // clock reading at the pause
};
