// Presented frames per second, renewed once a second from the frames
// counted in it (under vertical sync, the display's refresh rate).
#pragma once

#include <cstdint>

class FrameRateMeter {
 public:
  // Counts one frame shown at `nanoseconds` (any monotonic clock).
  void count(int64_t nanoseconds);
  // Frames per second over the last whole second counted; 0 until then.
  float rate() const { return rate_; }
  // Forgets what was counted (after a pause: waiting is not a frame rate).
  void restart() { started_ = false; }

  static int64_t steadyNanoseconds();

 private:
  bool started_ = false;
  int64_t windowStart_ = 0;
  int32_t frames_ = 0;
  float rate_ = 0.0f;
};
