// The on-screen display: scene, song position, song time and presented
// frames per second in two lines of the stroke font at the top of the
// picture, drawn over a copy of the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/demo_shell.h"

// The two lines, in the characters the display can draw (lower-case
// letters, digits, space, ':' and '.').
std::string overlayFirstLine(const OverlayFacts& facts);
std::string overlaySecondLine(const OverlayFacts& facts);

class OnScreenDisplay : public FrameOverlay {
 public:
  // For frames of `width` x `height` pixels.
  OnScreenDisplay(int32_t width, int32_t height);

  const uint32_t* draw(const uint32_t* frame, const OverlayFacts& facts) override;

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint32_t> picture_;
};

// Draws `text` as drawText does, with the digits, ':' and '.' too.
void drawOverlayText(const char* text, float x, float y, float size, uint32_t colour,
                     int32_t stroke = 1);
