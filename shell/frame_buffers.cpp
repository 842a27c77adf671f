#include "shell/frame_buffers.h"

#include <new>

bool gRender2x2 = false;
uint32_t* gFrame = nullptr;
uint32_t* gStills[kStillCount] = {};
int32_t gClipWidth = 0;
int32_t gClipHeight = 0;
uint32_t* gRows[kMaxRows] = {};

bool initRowTable(int32_t width, int32_t height, uint32_t* frame) {
  if (width < 0 || height < 0 || height > kMaxRows) return false;
  gClipWidth = width;
  gClipHeight = height;
  for (int32_t y = 0; y < height; ++y) gRows[y] = frame + y * width;
  return true;
}

bool allocateFrameBuffers() {
  if (!gFrame) {
    gFrame = new (std::nothrow) uint32_t[kFrameWidth * kFrameHeight];
    if (!gFrame) return false;
  }
  for (auto& still : gStills) {
    if (!still) {
      still = new (std::nothrow) uint32_t[kStillWidth * kStillHeight];
      if (!still) return false;
    }
  }
  return initRowTable(kFrameWidth, kFrameHeight, gFrame);
}
