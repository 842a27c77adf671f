#include "app/capture_run.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/progress_line.h"

namespace {

// The progress line's text: the rates against the capture's own, and
// within the columns a terminal has without being cut, however long the
// capture and whatever its first moments' rates.
TEST(CaptureStatusText, RatesAndWidth) {
  const struct {
    int64_t frames;
    double elapsed, secondsLeft;
    int32_t fps, order, row, scene;
    const char* expected;
  } cases[] = {
      {0, 0, -1, 60, 0, 0, 1, "0 frames  0 fps 0.00x  order 0 row 0  scene 1/11  ~? left"},
      {12000, 100, 83, 60, 12, 34, 5,
       "12000 frames  120 fps 2.00x  order 12 row 34  scene 5/11  ~1:23 left"},
      {600, 20, 1, 60, 3, 1, 2, "600 frames  30 fps 0.50x  order 3 row 1  scene 2/11  ~0:01 left"},
      {999999, 1e-3, 1e9, 1, 255, 63, 11,
       "999999 frames  9999 fps 99.99x  order 255 row 63  scene 11/11  ~999:59 left"},
  };
  for (const auto& c : cases) {
    CaptureStatus status;
    status.frames = c.frames;
    status.elapsed = c.elapsed;
    status.fps = c.fps;
    status.order = c.order;
    status.row = c.row;
    status.scene = c.scene;
    status.scenes = 11;
    status.secondsLeft = c.secondsLeft;
    const std::string text = captureStatusText(status);
    EXPECT_EQ(text, c.expected);
    EXPECT_LE(text.size(), ProgressLine::kMaxColumns) << text;
  }
}

}  // namespace
