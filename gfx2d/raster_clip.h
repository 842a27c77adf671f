// Private to the rasterisers: the clip bounds they draw within.
#pragma once

#include <cstdint>

#include "shell/frame_buffers.h"

struct RasterClip {
  int64_t width;
  int64_t height;  // rows from here on are not drawn
  int64_t top = 0;  // nor the rows above this one
};

// gClipWidth x gClipHeight, never more rows than the row table holds.
inline RasterClip currentClip() {
  const int64_t height = gClipHeight < 0 ? 0 : (gClipHeight > kMaxRows ? kMaxRows : gClipHeight);
  const int64_t width = gClipWidth < 0 ? 0 : gClipWidth;
  return {width, height};
}
