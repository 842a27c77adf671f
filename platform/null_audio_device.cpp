#include "platform/null_audio_device.h"

#include <chrono>

int64_t NullAudioDevice::monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool NullAudioDevice::open(int32_t sampleRate) {
  reset();
  if (sampleRate <= 0) return false;
  rate_.store(sampleRate, std::memory_order_release);
  return true;
}

void NullAudioDevice::play(const int16_t*, uint32_t) {
  startNs_.store(clock_(), std::memory_order_release);
  playing_.store(true, std::memory_order_release);
}

uint64_t NullAudioDevice::positionBytes() const {
  if (!playing_.load(std::memory_order_acquire)) return 0;
  const int64_t elapsed = clock_() - startNs_.load(std::memory_order_acquire);
  if (elapsed <= 0) return 0;
  // Whole frames only; 128-bit product so hours of play cannot overflow.
  const auto frames = static_cast<uint64_t>(
      static_cast<unsigned __int128>(elapsed) * rate_.load(std::memory_order_acquire) /
      1000000000u);
  return frames * 4;
}
