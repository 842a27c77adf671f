/*
 * Derives a play position from a clock: play stores the starting reading, and positionBytes turns
 * the time since then into bytes at the rate given to open. Pausing freezes the reading and
 * resuming shifts the start.
 */
#include "platform/null_audio_device.h"

#include <chrono>

int64_t NullAudioDevice::monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool NullAudioDevice::open(int32_t sampleRate) {
  // reset locks mutex_ itself, and std::mutex is not recursive, so it must run before the lock
  // below.
  reset();
  if (sampleRate <= 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  rate_ = sampleRate;
  return true;
}

void NullAudioDevice::play(const int16_t*, uint32_t) {
  std::lock_guard<std::mutex> lock(mutex_);
  startNs_ = clock_();
  // When play is called while paused, this keeps the position at 0 until the resume.
  pausedAt_ = startNs_;
  playing_ = true;
}

void NullAudioDevice::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  playing_ = false;
}

void NullAudioDevice::setPaused(bool paused) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (paused == paused_) return;
  paused_ = paused;
  const int64_t now = clock_();
  if (paused) {
    pausedAt_ = now;
  } else {
    // The time spent paused is not played: position 0 moves forward by it.
    startNs_ += now - pausedAt_;
  }
}

int64_t NullAudioDevice::playedNs() const {
  return (paused_ ? pausedAt_ : clock_()) - startNs_;
}

uint64_t NullAudioDevice::positionBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!playing_) return 0;
  const int64_t elapsed = playedNs();
  if (elapsed <= 0) return 0;
  // Whole frames only; 128-bit product so hours of play cannot overflow.
  const auto frames = static_cast<uint64_t>(static_cast<unsigned __int128>(elapsed) * rate_ /
                                            1000000000u);
  // Each frame is 4 bytes: 1.5 s at 44100 Hz is 66150 frames, or 264600 bytes.
  return frames * 4;
}
