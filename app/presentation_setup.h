// What the executable plays: the music over the module player, the scene
// list and the embedded song, in one place for the screen and the capture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_device.h"
#include "shell/demo_shell.h"
#include "shell/player_music.h"
#include "shell/scene_list.h"
#include "texgen/random.h"

constexpr int32_t kSampleRate = 44000;

class Presentation : public SceneGuide {
 public:
  // `testPattern` plays the built-in pattern scenes instead of the
  // presentation's (the song is the same).
  Presentation(AudioDevice& device, bool testPattern)
      : music_(device), testPattern_(testPattern) {}

  ShellMusic& music() { return music_; }
  // Reserves the list and adds the scenes in playing order. The scenes
  // belong to this object: it must outlive the list's use.
  void addScenes(SceneList& list);
  const uint8_t* moduleImage() const;
  // Song position at which the last scene ends (for progress estimates,
  // and to refuse a start order with nothing left to show).
  static int32_t endPositionOf(bool testPattern);
  int32_t endPosition() const { return endPositionOf(testPattern_); }

  const char* sceneName(int32_t index) const override;
  int32_t firstOrder(int32_t index) const override;
  // The shared random sequence and the scene clock, where a run from any
  // order has them when its first scene after the loader starts.
  void keepStartState() override;
  void restoreStartState() override;

 private:
  int32_t sceneCount() const;

  PlayerMusic music_;
  bool testPattern_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  RandomState random_;
  float sceneClock_ = 0.0f;
};
