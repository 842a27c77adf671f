// One procedural layer: a pattern rendered through a gradient, then a list
// of plane operations on its channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "texgen/gradient.h"
#include "texgen/planes.h"
#include "texgen/texture_ops.h"

enum PatternType : uint8_t {
  kSinePlasma = 0,
  kFractal = 1,
  kNoise = 2,
  kRadialSquare = 3,
  kRadialDistance = 4,
  kCheckerboard = 5,
};

constexpr int kMaxListEntries = 256;

// Which of p1..p7 (bit 0 = p1) a pattern type's description carries.
uint8_t describedPatternParams(uint8_t patternType);

class TextureLayer {
 public:
  uint8_t patternType = kSinePlasma;
  uint8_t patternParams[7] = {1, 1, 1, 1, 1, 0, 0};  // p1..p7
  Gradient gradient;
  uint8_t opCount = 0;
  uint8_t opCodes[kMaxListEntries] = {};
  uint8_t opMasks[kMaxListEntries] = {};
  uint8_t opParams[kMaxListEntries] = {};
  // red, green, blue, alpha and packedColor; made by render, released by
  // releasePlanes.
  std::unique_ptr<ChannelPlanes> planes;

  // Reads one layer description from the front of `bytes`. Returns the bytes
  // consumed, 0 (and the layer unchanged) when the description is cut short.
  // Keys past the sixteenth are read but not kept.
  size_t parse(std::span<const uint8_t> bytes);

  // Pattern, gradient, layer operations, repacking. False when the planes
  // cannot be allocated. Pattern types above 5, and patterns whose
  // parameter would divide by zero, give the value 0 everywhere.
  bool render(OpScratch& scratch);

  void releasePlanes() { planes.reset(); }
};

// Runs plane operation `code` on the channels `mask` selects (red, then
// green, then blue); nothing when mask bit 7 is clear.
void applyToChannels(uint8_t code, uint8_t mask, uint8_t param, ChannelPlanes& planes,
                     OpScratch& scratch);

// The pattern values of a layer (before the gradient), one float per pixel.
void renderPattern(const TextureLayer& layer, float* values, RandomState& random);
