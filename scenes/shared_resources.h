// The process-wide objects the scenes share. The loader's constructor
// creates the tracers and cameras; they live until the process ends.
#pragma once

#include <cstdint>

#include "shell/frame_buffers.h"
#include "tracer/tracer.h"

class CylinderY;

// At frame scale 1: gMainTracer (320x240, the letterboxed picture of most scenes),
// gOverlayTracer (320x240, drawn over what a scene already drew) and
// gStillTracer (640x480, the loader's still pictures, kStillStripRows rows
// at a time) live with the tracer; createSharedTracers below creates them.
extern Camera* gMainCamera;
extern Camera* gOverlayCamera;
extern Camera* gStillCamera;

// The running scene's local time at its previous frame: each start sets it
// to 0 and each render stores its local time, so sprites step by the
// difference.
extern float gSceneClock;

// Four pillars the phrases scene creates; the cube scene removes them.
inline constexpr int kPillarCount = 4;
extern CylinderY* gPillars[kPillarCount];

// Texture k (1..19) and its height map; null outside 1..19.
const uint32_t* sceneTexture(int k);
const uint8_t* sceneHeightMap(int k);

// The frame-sized tracers' grid step for a scene whose step at frame scale 1
// is pictureStep: gGridStepFactor (1 unless a tool that measures the
// sampler sets another) times it; 1, every pixel, where the factor is 0.
extern int32_t gGridStepFactor;
int32_t frameGridStep(int32_t pictureStep);

// Rows of the still picture its tracer holds at once, so that its buffers
// stay small beside the frame-sized tracers' at every frame scale. Even,
// for the 2x2 reduction, and a whole number of strips at every scale.
inline constexpr int32_t kStillStripRows = 32;
static_assert(kStillStripRows % 2 == 0 && (2 * kBaseFrameHeight) % kStillStripRows == 0);

// Creates and configures the three tracers and their cameras (once; later
// calls do nothing) for the frame size of allocateFrameBuffers: the two
// frame-sized ones, and the still tracer for a picture twice as wide and
// high. The frame-sized ones trace on a 2x2 basis when render2x2 is set;
// texture lookups are bilinear when bilinearTexels is set.
void createSharedTracers(bool render2x2, bool bilinearTexels = false);

// A new tracer set up as the still tracer is, looking through camera,
// whose buffers hold `rows` rows of the picture (its whole height: all of
// it at once). The caller owns it.
Tracer* newStillTracer(Camera* camera, int32_t rows, bool bilinearTexels);

// The still tracer's picture from where gStillCamera stands, traced strip by
// strip and reduced 2x2 into `still` (frame-sized). Rows outside the traced
// window are black.
void traceStill(uint32_t* still);
