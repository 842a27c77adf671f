// What the standalone player and the song checks share: loading a module
// from its bytes and rendering it through the mixer's block path.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "music/module.h"

// The module image format: a 32-bit little-endian byte count, then the bytes.
std::vector<uint8_t> makeModuleImage(const std::vector<uint8_t>& xm);

// Loads a length-prefixed image; null when the loader rejects it, with its
// reason in `reason` when given.
std::unique_ptr<Module> loadModuleImage(const uint8_t* image, std::string* reason = nullptr);

// The header facts, one per line, as `lumvora-xm info` prints them.
std::string describeModule(const Module& module);

// Renders `module` at `rate` frames per second through the block renderer:
// `seconds` of sound, or with `seconds` <= 0 exactly one pass of the song
// (up to where it would enter a row it has already played). `sink` gets
// every run of interleaved stereo frames; `progress`, when set, gets the
// frames done after each block and ends the render early by returning
// false. Returns the frames rendered.
using FrameSink = std::function<void(const int16_t* frames, int32_t count)>;
int64_t renderModule(Module& module, int32_t rate, double seconds, const FrameSink& sink,
                     const std::function<bool(int64_t frames)>& progress = {});

// Renders one pass with the song position at the end of every block.
struct BlockPosition {
  int32_t order, row, timeMs;
  int64_t endFrame;  // frames rendered up to the end of this block
};
std::vector<BlockPosition> songBlockPositions(Module& module, int32_t rate);
