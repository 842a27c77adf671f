// Where the main loop shows its frames and takes its window events from:
// an SDL window, or the capture writer that has no window at all.
#pragma once

#include <cstdint>

enum class WindowMessage { kNone, kQuit, kOther };

class Display {
 public:
  virtual ~Display() = default;

  // Opens the output for frames of `width` x `height` pixels. False when
  // it cannot; then nothing is left open.
  virtual bool open(int32_t width, int32_t height) = 0;
  // Shows one frame of 0x00RRGGBB pixels, rows contiguous.
  virtual void present(const uint32_t* frame) = 0;
  virtual void close() = 0;
  // Takes at most one pending window event, without waiting. Escape and
  // requests to close the window come back as kQuit.
  virtual WindowMessage pollMessage() = 0;
};
