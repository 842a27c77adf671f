// The slowest run of consecutive frames in a list of frame times.
#pragma once

#include <cstddef>
#include <span>

struct FrameWindow {
  size_t first = 0;   // index of its first frame
  double mean = 0.0;  // its mean frame time; 0 for no frames
};

// The window of `length` consecutive frames with the largest sum, the
// earliest of equal ones; the whole list when it is shorter than that.
inline FrameWindow slowestWindow(std::span<const double> ms, size_t length) {
  const size_t n = ms.size() < length ? ms.size() : length;
  if (n == 0) return {};
  double sum = 0.0;
  for (size_t k = 0; k < n; ++k) sum += ms[k];
  double best = sum;
  size_t first = 0;
  for (size_t k = n; k < ms.size(); ++k) {
    sum += ms[k] - ms[k - n];
    if (sum > best) {
      best = sum;
      first = k - n + 1;
    }
  }
  return {first, best / double(n)};
}
