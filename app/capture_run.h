// The capture mode of the executable: the presentation written to a video
// file or a directory of frames, on a virtual clock, without a window.
#pragma once

#include "app/options.h"

// Runs the whole capture. Exit code: 0 done, 1 an error (one message on
// stderr, nothing left under the target's name), 128 + the signal when a
// stop signal interrupted it.
int runCapture(const Options& options);
