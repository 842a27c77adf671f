/*
 * Allocates the shared frame and still buffers for one scale and aims the row table at the frame.
 * allocateFrameBuffers replaces the buffers only when the scale changes, then publishes the sizes
 * and calls initRowTable, which also works alone to aim the rows at other pixels. The two scale
 * functions are plain arithmetic and touch no shared state.
 */
#include "shell/frame_buffers.h"

#include <algorithm>
#include <new>

bool gRender2x2 = false;
bool gBilinearTexels = false;
int32_t gFrameScale = 1;
int32_t gFrameWidth = kBaseFrameWidth;
int32_t gFrameHeight = kBaseFrameHeight;
uint32_t* gFrame = nullptr;
uint32_t* gStills[kStillCount] = {};
int32_t gClipWidth = 0;
int32_t gClipHeight = 0;
uint32_t* gRows[kMaxRows] = {};

namespace {

// Scale the whole set of buffers was allocated for. It is 0 while the set is missing or
// incomplete, so a call after a failure allocates again.
int32_t gAllocatedScale = 0;

// Replaces *buffer by a fresh one of `pixels` words.
bool reallocate(uint32_t** buffer, int64_t pixels) {
  // Freed first, so old and new never take memory together.
  delete[] *buffer;
  *buffer = new (std::nothrow) uint32_t[pixels];
  return *buffer != nullptr;
}

}  // namespace

int32_t largestFrameScaleWithin(int32_t width, int32_t height) {
  // The tighter direction decides: 1000x500 gives min(3, 2) = 2.
  const int32_t k = std::min(width / kBaseFrameWidth, height / kBaseFrameHeight);
  return std::clamp(k, 1, kMaxFrameScale);
}

int32_t smallestFrameScaleCovering(int32_t width, int32_t height) {
  // Rounded up, each way.
  const int32_t across = (std::max(width, 0) + kBaseFrameWidth - 1) / kBaseFrameWidth;
  const int32_t down = (std::max(height, 0) + kBaseFrameHeight - 1) / kBaseFrameHeight;
  // The more demanding direction decides: 1000x500 gives max(4, 3) = 4.
  return std::clamp(std::max(across, down), 1, kMaxFrameScale);
}

bool initRowTable(int32_t width, int32_t height, uint32_t* frame) {
  if (width < 0 || height < 0 || height > kMaxRows) return false;
  gClipWidth = width;
  gClipHeight = height;
  for (int32_t y = 0; y < height; ++y) gRows[y] = frame + int64_t{y} * width;
  return true;
}

bool allocateFrameBuffers(int32_t scale) {
  if (scale < 1 || scale > kMaxFrameScale) return false;
  const int64_t pixels = int64_t{kBaseFrameWidth} * kBaseFrameHeight * scale * scale;
  if (scale != gAllocatedScale) {
    gAllocatedScale = 0;
    if (!reallocate(&gFrame, pixels)) return false;
    for (auto& still : gStills) {
      if (!reallocate(&still, pixels)) return false;
    }
    gAllocatedScale = scale;
  }
  gFrameScale = scale;
  gFrameWidth = kBaseFrameWidth * scale;
  gFrameHeight = kBaseFrameHeight * scale;
  return initRowTable(gFrameWidth, gFrameHeight, gFrame);
}
