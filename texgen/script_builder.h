// Texture scripts written as readable tables, one line per operation, and
// encoded into the byte format TextureGenerator::loadScript reads.
#pragma once

#include <cstdint>
#include <vector>

#include "texgen/texture_layer.h"
#include "texgen/texture_ops.h"

struct ScriptKey {
  uint8_t position;
  uint32_t color;  // 0xAARRGGBB
};

struct ScriptPattern {
  uint8_t type;
  uint8_t params[7];  // p1..p7; only those the type carries are encoded
};

ScriptPattern sine(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5, uint8_t p6,
                   uint8_t p7);
ScriptPattern fractal(uint8_t roughness, uint8_t seed);
ScriptPattern noise(uint8_t seed);
ScriptPattern radialSquare(uint8_t p2);
ScriptPattern radialDistance(uint8_t p2);
ScriptPattern checker(uint8_t p1);

// A layer or post operation.
struct ScriptOp {
  uint8_t code;
  uint8_t param;
  uint8_t mask = kAllChannels;
};

struct ScriptLayer {
  uint8_t slot;
  ScriptPattern pattern;
  std::vector<ScriptKey> gradient = {};
  std::vector<ScriptOp> ops = {};
};

// target <- code source param.
struct ScriptCombine {
  uint8_t target;
  uint8_t code;
  uint8_t source;
  uint8_t param;
  uint8_t mask = kAllChannels;
};

struct ScriptSource {
  std::vector<ScriptLayer> layers = {};
  std::vector<ScriptCombine> combine = {};
  std::vector<ScriptOp> post = {};
};

// The script's bytes. Lists longer than 255 entries are cut to 255.
std::vector<uint8_t> encodeScript(const ScriptSource& source);
