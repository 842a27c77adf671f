#include "platform/letterbox.h"

#include <gtest/gtest.h>

namespace {

// The picture on outputs of every shape: the plain fit fills one side,
// whole multiples leave wider bars, both centred.
TEST(Letterbox, LargestFitCentredAndWholeMultiples) {
  struct Case {
    int32_t outW, outH, frameW, frameH;
    bool whole;
    PictureRect expected;
  } cases[] = {
      {1920, 1080, 320, 240, false, {240, 0, 1440, 1080}},  // 4.5 times
      {1920, 1080, 320, 240, true, {320, 60, 1280, 960}},   // 4 times
      {1280, 1024, 320, 240, false, {0, 32, 1280, 960}},    // bars above and below
      {1280, 1024, 320, 240, true, {0, 32, 1280, 960}},
      {880, 480, 320, 240, false, {120, 0, 640, 480}},
      {960, 720, 320, 240, true, {0, 0, 960, 720}},
      {961, 721, 320, 240, false, {0, 0, 961, 720}},        // rounding down, odd bar
      {1919, 1079, 320, 240, true, {319, 59, 1280, 960}},
      {200, 150, 320, 240, true, {0, 0, 200, 150}},         // smaller: plain fit
      {1920, 1080, 1280, 960, true, {320, 60, 1280, 960}},  // a larger frame
      {3840, 2160, 1280, 960, true, {640, 120, 2560, 1920}},
      {0, 1080, 320, 240, false, {0, 0, 0, 0}},
      {1920, 1080, 0, 240, true, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH << " frame " << c.frameW << "x"
                                    << c.frameH << (c.whole ? " whole" : ""));
    const PictureRect r = letterbox(c.outW, c.outH, c.frameW, c.frameH, c.whole);
    EXPECT_EQ(r, c.expected) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

TEST(Letterbox, WindowScaleFitsTheUsableArea) {
  struct Case {
    int32_t requested, availW, availH, expected;
  } cases[] = {
      {5, 1280, 1024, 4},  // 1600x1200 would not fit
      {3, 1280, 1024, 3},
      {16, 1920, 1080, 4},
      {4, 1280, 960, 4},   // exactly the area
      {2, 300, 200, 1},    // never below 1
      {1, 0, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fittingScale(c.requested, 320, 240, c.availW, c.availH), c.expected)
        << c.requested << " in " << c.availW << "x" << c.availH;
  }
}

// A large (HD) frame: whole frames while one fits, else the largest size
// of its shape within the area, never past it.
TEST(Letterbox, WindowOfALargeFrameStaysWithinTheUsableArea) {
  struct Case {
    int32_t requested, frameW, frameH, availW, availH;
    WindowSize expected;
  } cases[] = {
      {5, 320, 240, 1280, 1024, {1280, 960}},
      {1, 1600, 1200, 1280, 1024, {1280, 960}},   // --hd 5 on a 1280x1024 screen
      {1, 1920, 1440, 1920, 1080, {1440, 1080}},  // --hd 6 on 1080p: bars at the sides
      {2, 1280, 960, 1920, 1080, {1280, 960}},
      {1, 1280, 960, 1280, 960, {1280, 960}},
      {3, 320, 240, 0, 0, {960, 720}},            // the area not known
  };
  for (const auto& c : cases) {
    const WindowSize w = fittingWindow(c.requested, c.frameW, c.frameH, c.availW, c.availH);
    EXPECT_EQ(w, c.expected) << c.requested << " of " << c.frameW << "x" << c.frameH << " in "
                             << c.availW << "x" << c.availH << ": " << w.width << "x" << w.height;
  }
}

}  // namespace
