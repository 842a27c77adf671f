// The frame timer's search for the slowest run of frames.
#include <gtest/gtest.h>

#include <vector>

#include "tools/lumvora-frame-times/slowest_window.h"

namespace {

struct WindowCase {
  const char* what;
  std::vector<double> ms;
  size_t length;
  size_t first;
  double mean;
};

TEST(SlowestWindow, FindsTheLargestSumOfConsecutiveFrames) {
  const WindowCase cases[] = {
      {"at the start", {5, 4, 1, 1, 1, 1}, 2, 0, 4.5},
      {"at the end", {1, 1, 1, 1, 4, 5}, 2, 4, 4.5},
      {"in the middle", {1, 1, 4, 6, 2, 1, 1}, 3, 2, 4.0},
      // A single slow frame does not outweigh a slower pair.
      {"wider than one spike", {9, 1, 1, 6, 6, 1}, 2, 3, 6.0},
      {"earliest of equals", {2, 1, 2, 1, 2}, 1, 0, 2.0},
      {"shorter than the window", {1, 2, 3}, 5, 0, 2.0},
      {"exactly one window", {1, 2, 3}, 3, 0, 2.0},
      {"no frames", {}, 4, 0, 0.0},
  };
  for (const WindowCase& c : cases) {
    const FrameWindow w = slowestWindow(c.ms, c.length);
    EXPECT_EQ(w.first, c.first) << c.what;
    EXPECT_DOUBLE_EQ(w.mean, c.mean) << c.what;
  }
}

}  // namespace
