// The presentation's sound output: SDL audio when a device can be opened,
// otherwise the silent real-time clock, announced once on stderr.
#pragma once

#include <atomic>
#include <cstdio>

#include "platform/null_audio_device.h"
#include "platform/sdl_audio_device.h"

class FallbackAudioDevice : public AudioDevice {
 public:
  // `preferred` is tried first; `notice` receives the one "no sound" line.
  FallbackAudioDevice(AudioDevice& preferred, AudioDevice& fallback, std::FILE* notice = stderr)
      : preferred_(preferred), fallback_(fallback), notice_(notice) {}

  bool open(int32_t sampleRate) override;
  void play(const int16_t* ring, uint32_t frames) override { active().play(ring, frames); }
  uint64_t positionBytes() const override { return active().positionBytes(); }
  void reset() override { active().reset(); }
  void setPaused(bool paused) override { active().setPaused(paused); }
  void close() override;

  bool silent() const { return active_.load(std::memory_order_acquire) == &fallback_; }

 private:
  AudioDevice& active() const { return *active_.load(std::memory_order_acquire); }

  AudioDevice& preferred_;
  AudioDevice& fallback_;
  std::FILE* notice_;
  bool noticeGiven_ = false;
  std::atomic<AudioDevice*> active_{&preferred_};
};

// SDL audio with the null device behind it.
struct SoundOutput {
  SdlAudioDevice sdl;
  NullAudioDevice silence;
  FallbackAudioDevice device{sdl, silence};
};
