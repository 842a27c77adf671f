/*
 * Measures the rate over windows of at least a second, each starting at the frame that closed the
 * one before.
 */
#include "shell/frame_rate.h"

#include <chrono>

namespace {
constexpr int64_t kSecond = 1'000'000'000;
}  // namespace

void FrameRateMeter::count(int64_t nanoseconds) {
  if (!started_) {
    started_ = true;
    windowStart_ = nanoseconds;
    frames_ = 0;
    // The first frame only opens the window, so frames_ counts intervals.
    return;
  }
  ++frames_;
  const int64_t elapsed = nanoseconds - windowStart_;
  if (elapsed < kSecond) return;
  // 60 frames in 1.2 s give 50.
  rate_ = static_cast<float>(static_cast<double>(frames_) * kSecond / static_cast<double>(elapsed));
  windowStart_ = nanoseconds;
  frames_ = 0;
}

int64_t FrameRateMeter::steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
