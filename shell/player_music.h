// The shell's music operations over the module player: the memory-file
// callbacks, the output at the asked rate, one embedded module at a time.
#pragma once

#include <cstdint>

#include "music/module_player.h"
#include "platform/audio_device.h"
#include "shell/shell_music.h"

class PlayerMusic : public ShellMusic {
 public:
  // `device` is the output the player opens; it must outlive this object.
  // With `startThread` false the stream is advanced by pollStream alone
  // (the capture mode), otherwise by the player's stream thread.
  explicit PlayerMusic(AudioDevice& device, bool startThread = true);
  ~PlayerMusic() override;

  void startMusic(int32_t sampleRate) override;
  void playModule(const uint8_t* moduleImage) override;
  void stopMusic() override;
  SongRecord songRecord() override;
  // The output holds its play position; the stream renders nothing new
  // while it stands still. A playModule while paused stays paused.
  void setPaused(bool paused) override { device_.setPaused(paused); }
  // Orders at or beyond the song's length start at order 0.
  bool setStartOrder(int32_t order) override;
  bool setManualStream(bool manual) override;
  void streamStep() override { player_.pollStream(); }
  ModulePlayer& player() { return player_; }
  const Module* module() const { return module_; }

 private:
  AudioDevice& device_;
  ModulePlayer player_;
  Module* module_ = nullptr;
  bool startThread_;
  int32_t startOrder_ = 0;
};
