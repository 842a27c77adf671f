// The last scene: the loader's five still pictures one after another
// between the letterbox bars, and the closing words appearing one by one
// under the group's name. Its end is the end of the presentation.
#pragma once

#include <cstdint>

#include "shell/scene.h"

inline constexpr uint32_t kEndSceneEnd = 0x1F38;
inline constexpr int kEndWordCount = 5;

// A closing word, shown from its position on with a shadow at (+3, +3).
struct EndWord {
  uint32_t from;
  const char* text;
  float x;
  float y;
  float size;
};
extern const EndWord kEndWords[kEndWordCount];

// The still picture (0..4) shown at a position (its low 16 bits), or -1
// below order 31, where the picture area keeps what the frame held.
int endStillIndex(int32_t position);

// How many of the words, in table order, are shown at a position.
int endWordsShown(int32_t position);

class EndScene : public Scene {
 public:
  void start(int32_t position, int32_t milliseconds) override;
  void finish() override;
  bool render(int32_t position, int32_t milliseconds) override;

  float startTime = 0.0f;
};
