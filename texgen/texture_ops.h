// The two operation tables the scripts name by index: 27 plane operations
// (one plane and a byte parameter) and 7 combine operations (destination,
// source, parameter). All work in place on whole planes, wrap at the edges,
// and read the plane as it was before the operation (or repetition).
#pragma once

#include <cstdint>

#include "texgen/planes.h"
#include "texgen/random.h"

enum PlaneOpCode : uint8_t {
  kEdgeShade = 0,
  kBlur = 1,
  kRotateLeft = 2,
  kRotateRight = 3,
  kMirrorHorizontal = 4,
  kMirrorVertical = 5,
  kScrollUp = 6,
  kScrollDown = 7,
  kScrollLeft = 8,
  kScrollRight = 9,
  kPixelate = 10,
  kJitter = 11,
  kLighten = 12,
  kDarken = 13,
  kContrastUp = 14,
  kContrastDown = 15,
  kSharpen = 16,
  kInvert = 17,
  kQuantize = 18,
  kBoxBlurHorizontal = 19,
  kBoxBlurVertical = 20,
  kWarp = 21,
  kEmboss = 22,
  kEdgeLight = 23,
  kEdgeDetect = 24,
  kTwirl = 25,
  kClearPlane = 26,
  kPlaneOpCount = 27,
};

enum CombineOpCode : uint8_t {
  kAdd = 0,
  kSubtract = 1,
  kMultiply = 2,
  kOverlay = 3,
  kCopy = 4,
  kDirectionalBlur = 5,
  kStamp = 6,
  kCombineOpCount = 7,
};

// Mask bytes of the layer, combine and post lists.
constexpr uint8_t kMaskEnabled = 0x80;
constexpr uint8_t kMaskRedBit = 0x04;
constexpr uint8_t kMaskGreenBit = 0x02;
constexpr uint8_t kMaskBlueBit = 0x01;
constexpr uint8_t kAllChannels = 0x8F;
constexpr uint8_t kRedOnly = 0x8C;
constexpr uint8_t kGreenOnly = 0x8A;
constexpr uint8_t kBlueOnly = 0x89;

// 2 pi / 256 as a 32-bit float: the angle of one direction step.
constexpr float kAngleStep = 0.02454369142651558f;

// Steps (cos(d * kAngleStep), sin(d * kAngleStep)) for direction bytes
// 0..254; byte 255 is the step (0, 0).
struct DirectionTable {
  float x[256];
  float y[256];
};
const DirectionTable& directionTable();

// The per-pixel sample positions of warp and twirl, which depend only on the
// operation and its parameter, so the three channels share one computation.
struct SampleField {
  struct Sample {
    uint16_t centre;  // planeIndex of the sample centre
    bool keep;        // pixel keeps its value
    float fx;
    float fy;
  };
  int param = -1;  // the parameter the samples were built for, -1 for none
  Sample samples[kPlanePixels];
};

// Room the operations work in; one per generator run, so nothing is
// allocated inside an operation.
struct OpScratch {
  explicit OpScratch(RandomState& random) : random(&random) {}

  RandomState* random;
  BytePlane before;
  BytePlane relief;
  ColorPlane colors;
  float values[kPlanePixels];
  SampleField warpField;
  SampleField twirlField;
};

// Plane operation `code` with parameter `param`; codes from 27 on, and
// box blurs with parameter 0, do nothing.
void applyPlaneOp(uint8_t code, BytePlane& plane, uint8_t param, OpScratch& scratch);

// Combine operation `code` on one channel: add, subtract, multiply, overlay,
// copy and stamp. Other codes (directionalBlur works on colour planes) do
// nothing. `dest` and `source` may be the same plane.
void applyCombineOp(uint8_t code, BytePlane& dest, const BytePlane& source, uint8_t param,
                    OpScratch& scratch);

// Each pixel becomes the mean of `samples` colours read along the step of
// its direction byte; alpha becomes 0. Nothing happens with 0 samples.
void directionalBlur(ColorPlane& dest, const BytePlane& directions, uint8_t samples,
                     OpScratch& scratch);
