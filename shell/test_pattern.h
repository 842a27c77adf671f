// A built-in scene list for running the shell on its own: a loader-like
// progress bar for 60 frames, then colour-bar scenes that end at fixed song
// positions. Each frame draws into gFrame only from its arguments, so a
// frame shows exactly the position and time it was given.
#pragma once

#include <cstdint>

#include "shell/scene.h"
#include "shell/scene_list.h"

class ProgressPatternScene : public Scene {
 public:
  static constexpr int32_t kFrames = 60;
  void start(int32_t position, int32_t milliseconds) override;
  void finish() override {}
  bool render(int32_t position, int32_t milliseconds) override;

 private:
  int32_t frames_ = 0;
};

class BarsPatternScene : public Scene {
 public:
  BarsPatternScene(uint32_t end, uint32_t tint) : end_(end), tint_(tint) {}
  void start(int32_t position, int32_t milliseconds) override;
  void finish() override {}
  bool render(int32_t position, int32_t milliseconds) override;

 private:
  uint32_t end_;
  uint32_t tint_;
  float startSeconds_ = 0.0f;
};

// Number of scenes addTestPatternScenes adds.
constexpr int32_t kTestPatternScenes = 3;
// Song position at which the last pattern scene ends.
constexpr uint32_t kTestPatternEnd = 0x0200;
// Names and end positions of the three, as for the presentation's scenes.
inline constexpr const char* kTestPatternNames[kTestPatternScenes] = {"progress", "bars",
                                                                      "bars"};
inline constexpr uint32_t kTestPatternEnds[kTestPatternScenes] = {0, 0x0100, kTestPatternEnd};
// Adds the three pattern scenes (created once, living for the process).
void addTestPatternScenes(SceneList& list);
