// The pixel buffers every scene shares, and the row table the 2D routines
// draw through. All live for the whole process.
#pragma once

#include <cstdint>

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
constexpr int kStillWidth = 640;
constexpr int kStillHeight = 480;
constexpr int kStillCount = 5;
constexpr int kMaxRows = 1024;

// 320x240 pixels 0x00RRGGBB, rows top to bottom.
using FrameBuffer = uint32_t[kFrameWidth * kFrameHeight];

extern bool gRender2x2;                  // the start-up answer "No"
extern uint32_t* gFrame;                 // the frame every scene draws into
extern uint32_t* gStills[kStillCount];   // 640x480 each; reduced in place to 320x240
extern int32_t gClipWidth;               // clip bounds of the rasterisers
extern int32_t gClipHeight;
extern uint32_t* gRows[kMaxRows];        // gRows[y] = first pixel of row y

// Points gRows at the rows of `frame` and sets the clip bounds.
// Returns false (and changes nothing) when height is outside 0..kMaxRows
// or width is negative.
bool initRowTable(int32_t width, int32_t height, uint32_t* frame);

// Allocates gFrame and the five stills (once) and builds the row table
// over gFrame. Returns false when memory is short.
bool allocateFrameBuffers();
