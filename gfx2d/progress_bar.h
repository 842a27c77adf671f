// The loader's progress bar: a white frame around a textured fill, drawn
// into a width x height buffer that it clears first.
#pragma once

#include <cstdint>

class ProgressBar {
 public:
  // target: width * height words; texture: 256x256 words. At scale K the
  // bar is the one of a width/K x height/K target, every pixel of it drawn
  // as a K x K block.
  ProgressBar(int32_t width, int32_t height, uint32_t* target, const uint32_t* texture,
              int32_t scale = 1);

  void setMaximum(int32_t maximum);

  // Clamps value to [0, maximum], stores it, clears target and draws the
  // frame and a fill of value * 255 / maximum texture columns. Pixels that
  // would fall outside target are left out; with no maximum above 0 the
  // fill is empty.
  void draw(int32_t value);

  int32_t width;
  int32_t height;
  int32_t scale;
  int32_t maximum = 0;
  int32_t value = 0;
  bool textured = true;
  uint32_t* target;
  const uint32_t* texture;
};
