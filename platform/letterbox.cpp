/*
 * Fits a frame into an output with integer arithmetic. letterbox settles the rectangle's size and
 * then centres it; fittingWindow first asks fittingScale for a whole multiple and turns to
 * letterbox's plain fit when even one frame is too large. No state is kept between calls.
 */
#include "platform/letterbox.h"

#include <algorithm>

PictureRect letterbox(int32_t outputWidth, int32_t outputHeight, int32_t frameWidth,
                      int32_t frameHeight, bool wholeMultiple) {
  if (outputWidth <= 0 || outputHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return {};
  PictureRect r;
  const int32_t factor = std::min(outputWidth / frameWidth, outputHeight / frameHeight);
  if (wholeMultiple && factor >= 1) {
    r.width = frameWidth * factor;
    r.height = frameHeight * factor;
  } else if (int64_t{outputWidth} * frameHeight <= int64_t{outputHeight} * frameWidth) {
    // Narrower than the frame: full width, bars above and below.
    r.width = outputWidth;
    // The product is 64-bit because two large sides can exceed 32 bits. Without wholeMultiple, a
    // 320x200 frame on 1000x1000 gets 1000 * 200 / 320 = 625 rows, and y becomes 187.
    r.height = static_cast<int32_t>(int64_t{outputWidth} * frameHeight / frameWidth);
  } else {
    r.height = outputHeight;
    r.width = static_cast<int32_t>(int64_t{outputHeight} * frameWidth / frameHeight);
  }
  r.x = (outputWidth - r.width) / 2;
  r.y = (outputHeight - r.height) / 2;
  return r;
}

int32_t fittingScale(int32_t requested, int32_t frameWidth, int32_t frameHeight,
                     int32_t availableWidth, int32_t availableHeight) {
  if (frameWidth <= 0 || frameHeight <= 0) return 1;
  const int32_t fits = std::min(availableWidth / frameWidth, availableHeight / frameHeight);
  // The outer max turns a fit of 0 into 1, so the result may not fit; fittingWindow checks for
  // that.
  return std::max(1, std::min(requested, fits));
}

WindowSize fittingWindow(int32_t requested, int32_t frameWidth, int32_t frameHeight,
                         int32_t availableWidth, int32_t availableHeight) {
  if (availableWidth <= 0 || availableHeight <= 0) {
    return {frameWidth * requested, frameHeight * requested};
  }
  const int32_t scale = fittingScale(requested, frameWidth, frameHeight, availableWidth,
                                     availableHeight);
  if (frameWidth * scale <= availableWidth && frameHeight * scale <= availableHeight) {
    return {frameWidth * scale, frameHeight * scale};
  }
  const PictureRect fit = letterbox(availableWidth, availableHeight, frameWidth, frameHeight, false);
  return {fit.width, fit.height};
}
