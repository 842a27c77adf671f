// A music seam without a module: plays a silent ring on the sound output
// and derives order, row and time from the output's play position (64 rows
// of 100 ms per order), so a scene list runs on a real clock.
#pragma once

#include <cstdint>

#include "platform/audio_device.h"
#include "shell/shell_music.h"

class SilentMusic : public ShellMusic {
 public:
  static constexpr int32_t kRowMs = 100;
  static constexpr int32_t kRowsPerOrder = 64;

  explicit SilentMusic(AudioDevice& device) : device_(device) {}

  void startMusic(int32_t sampleRate) override;
  void playModule(const uint8_t* moduleImage) override;
  void stopMusic() override;
  int32_t songOrder() override;
  int32_t songRow() override;
  int32_t songTime() override;
  bool setStartOrder(int32_t order) override;
  bool setManualStream(bool) override { return true; }  // it has no thread

 private:
  static constexpr uint32_t kRingFrames = 4400;

  AudioDevice& device_;
  int16_t ring_[kRingFrames * 2] = {};
  int32_t rate_ = 0;
  int32_t startOrder_ = 0;
  bool playing_ = false;
};
