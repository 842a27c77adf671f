// The pixel buffers every scene shares, and the row table the 2D routines
// draw through. All live for the whole process.
#pragma once

#include <cstdint>

// The presentation is composed on a 320x240 picture; at frame scale K it is
// traced and drawn K times finer, 320K x 240K pixels.
constexpr int kBaseFrameWidth = 320;
constexpr int kBaseFrameHeight = 240;
constexpr int kMaxFrameScale = 9;
constexpr int kStillCount = 5;
constexpr int kMaxRows = kBaseFrameHeight * kMaxFrameScale;

extern bool gRender2x2;                  // the start-up answer "No"
extern bool gBilinearTexels;             // texture lookups blend four texels (frame scale above 1)
extern int32_t gFrameScale;              // K, set once by allocateFrameBuffers
extern int32_t gFrameWidth;              // 320K
extern int32_t gFrameHeight;             // 240K
extern uint32_t* gFrame;                 // the frame every scene draws into, rows top to bottom
extern uint32_t* gStills[kStillCount];   // the loader's pictures, frame-sized
extern int32_t gClipWidth;               // clip bounds of the rasterisers
extern int32_t gClipHeight;
extern uint32_t* gRows[kMaxRows];        // gRows[y] = first pixel of row y

// The largest frame scale (1..kMaxFrameScale) whose frame fits whole in
// width x height pixels; 1 when not even the 320x240 frame does.
int32_t largestFrameScaleWithin(int32_t width, int32_t height);
// The smallest frame scale whose frame is at least width x height pixels,
// at most kMaxFrameScale.
int32_t smallestFrameScaleCovering(int32_t width, int32_t height);

// Points gRows at the rows of `frame` and sets the clip bounds.
// Returns false (and changes nothing) when height is outside 0..kMaxRows
// or width is negative.
bool initRowTable(int32_t width, int32_t height, uint32_t* frame);

// Allocates gFrame and the five stills for frame scale
// `scale` (1..kMaxFrameScale) and builds the row table over gFrame. Buffers
// of an earlier call at another scale are replaced. False when the scale is
// out of range or memory is short.
bool allocateFrameBuffers(int32_t scale = 1);
