// Where the frame goes on an output of any size: the largest rectangle of
// the frame's shape that fits, centred, black bars around it.
#pragma once

#include <cstdint>

struct PictureRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PictureRect&) const = default;
};

// With `wholeMultiple` the picture is the largest whole multiple of the
// frame size that fits (every frame pixel the same number of output pixels);
// an output smaller than the frame gets the plain fit instead. An empty
// output or frame gives an empty rectangle.
PictureRect letterbox(int32_t outputWidth, int32_t outputHeight, int32_t frameWidth,
                      int32_t frameHeight, bool wholeMultiple);

// The largest whole multiple of the frame size not above `requested` whose
// window fits `available` (at least 1).
int32_t fittingScale(int32_t requested, int32_t frameWidth, int32_t frameHeight,
                     int32_t availableWidth, int32_t availableHeight);

// The window for `requested` multiples of the frame: fittingScale's, or,
// where not even one frame fits `available` (a large frame), the largest
// size of the frame's shape that does. An empty `available` (not known)
// keeps the requested size.
struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const WindowSize&) const = default;
};
WindowSize fittingWindow(int32_t requested, int32_t frameWidth, int32_t frameHeight,
                         int32_t availableWidth, int32_t availableHeight);
