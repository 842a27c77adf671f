// Sound output over SDL audio: the device callback copies from the ring at
// the play cursor and counts the bytes it has handed out.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio_device.h"

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
  ~SdlAudioDevice() override { close(); }

  bool open(int32_t sampleRate) override;
  void play(const int16_t* ring, uint32_t frames) override;
  uint64_t positionBytes() const override { return position_.load(std::memory_order_acquire); }
  void reset() override;
  void close() override;
  // Stops SDL calling for sound; the cursor stays where it was.
  void setPaused(bool paused) override;

 private:
  static void fill(void* self, uint8_t* stream, int length);

  uint32_t device_ = 0;
  bool paused_ = false;  // main thread only
  // Written under SDL's device lock, read by the callback.
  const int16_t* ring_ = nullptr;
  uint32_t ringFrames_ = 0;
  uint32_t cursor_ = 0;
  std::atomic<uint64_t> position_{0};
};
