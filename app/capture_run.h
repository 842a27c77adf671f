// The capture mode of the executable: the presentation written to a video
// file or a directory of frames, on a virtual clock, without a window.
#pragma once

#include <cstdint>
#include <string>

#include "app/options.h"

// Runs the whole capture. Exit code: 0 done, 1 an error (one message on
// stderr, nothing left under the target's name), 128 + the signal when a
// stop signal interrupted it.
int runCapture(const Options& options);

// What the progress line of a capture tells.
struct CaptureStatus {
  int64_t frames = 0;    // written so far
  double elapsed = 0;    // seconds of real time
  int32_t fps = 60;      // the capture's frame rate
  int32_t order = 0, row = 0;
  int32_t scene = 1, scenes = 1;  // counted from 1
  double secondsLeft = -1;        // < 0: not known yet
};
// "12345 frames  61 fps 1.02x  order 12 row 34  scene 5/11  ~1:23 left":
// the speed in frames per second and against real time; within 79 columns
// up to 999999 frames (the rates and the time left shown up to a bound).
std::string captureStatusText(const CaptureStatus& status);
