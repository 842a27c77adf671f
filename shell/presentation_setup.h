// What the executable plays: its music seam, its scene list and the module
// image, in one place for the screen and the capture paths.
#pragma once

#include <cstdint>

#include "platform/audio_device.h"
#include "shell/scene_list.h"
#include "shell/silent_music.h"

constexpr int32_t kSampleRate = 44000;

class Presentation {
 public:
  explicit Presentation(AudioDevice& device) : music_(device) {}

  ShellMusic& music() { return music_; }
  // Reserves the list and adds the scenes in playing order.
  void addScenes(SceneList& list);
  const uint8_t* moduleImage() const;
  // Song position at which the last scene ends (for progress estimates).
  int32_t endPosition() const;

 private:
  SilentMusic music_;
};
