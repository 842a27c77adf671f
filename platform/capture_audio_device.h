// The sound output of the capture mode: nothing plays by itself. The
// capture loop moves the play position forward, and the ring bytes the
// position passes over go to a sink, exactly as a device would have played
// them.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio_device.h"

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // `frames` stereo frames of 16-bit samples, left first.
  virtual void writeFrames(const int16_t* samples, uint32_t frames) = 0;
};

// Hands `frames` frames of silence to `sink`.
void writeSilence(AudioSink& sink, uint64_t frames);

class CaptureAudioDevice : public AudioDevice {
 public:
  explicit CaptureAudioDevice(AudioSink& sink) : sink_(sink) {}

  bool open(int32_t sampleRate) override;
  void play(const int16_t* ring, uint32_t frames) override;
  uint64_t positionBytes() const override { return position_.load(std::memory_order_acquire); }
  void reset() override;
  void close() override { reset(); open_ = false; }

  bool isOpen() const { return open_; }
  bool playing() const { return ring_ != nullptr; }
  int32_t sampleRate() const { return rate_; }
  // Plays on to `bytes` (rounded down to whole frames), handing the ring
  // frames passed over to the sink. A position at or behind the current one
  // does nothing.
  void advanceTo(uint64_t bytes);

 private:
  AudioSink& sink_;
  bool open_ = false;
  int32_t rate_ = 0;
  const int16_t* ring_ = nullptr;
  uint32_t ringFrames_ = 0;
  uint32_t cursor_ = 0;
  std::atomic<uint64_t> position_{0};
};
