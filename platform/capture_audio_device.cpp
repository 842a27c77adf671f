/*
 * Advances the play position only when told to: play takes a ring and zeroes the position, and
 * advanceTo then sends the frames between the old and the new position to the sink.
 */
#include "platform/capture_audio_device.h"

#include <algorithm>

void writeSilence(AudioSink& sink, uint64_t frames) {
  static const int16_t kZeros[2 * 1024] = {};
  while (frames > 0) {
    const auto run = static_cast<uint32_t>(std::min<uint64_t>(frames, 1024));
    sink.writeFrames(kZeros, run);
    frames -= run;
  }
}

bool CaptureAudioDevice::open(int32_t sampleRate) {
  reset();
  if (sampleRate <= 0) return false;
  rate_ = sampleRate;
  open_ = true;
  return true;
}

void CaptureAudioDevice::play(const int16_t* ring, uint32_t frames) {
  if (!open_) return;
  // An empty ring is stored as null, so advanceTo returns early instead of looping forever on runs
  // of 0 frames.
  ring_ = frames > 0 ? ring : nullptr;
  ringFrames_ = frames;
  cursor_ = 0;
  position_.store(0, std::memory_order_release);
}

void CaptureAudioDevice::reset() {
  ring_ = nullptr;
  ringFrames_ = 0;
  cursor_ = 0;
}

void CaptureAudioDevice::advanceTo(uint64_t bytes) {
  if (!ring_) return;
  const uint64_t now = position_.load(std::memory_order_relaxed) / 4;
  const uint64_t target = bytes / 4;
  if (target <= now) return;
  uint64_t frames = target - now;
  while (frames > 0) {
    // Each run ends at the ring's edge: 300 frames from cursor 900 of a 1000-frame ring go out as
    // 100, then 200 from frame 0.
    const auto run = static_cast<uint32_t>(std::min<uint64_t>(frames, ringFrames_ - cursor_));
    sink_.writeFrames(ring_ + static_cast<size_t>(cursor_) * 2, run);
    frames -= run;
    cursor_ += run;
    if (cursor_ == ringFrames_) cursor_ = 0;
  }
  position_.store(target * 4, std::memory_order_release);
}
