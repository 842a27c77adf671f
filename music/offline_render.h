// Renders a module block after block through the mixer's block path with
// no device and no thread, into caller-visible 16-bit stereo frames.
#pragma once

#include <cstdint>

#include "music/mixer.h"
#include "music/module.h"

class OfflineRenderer {
 public:
  // Resets the song of `module` (owned by the caller, which keeps it alive)
  // for rendering at `rate` frames per second (rate > 0), from `order`
  // (see startAtOrder), with the mix scaled by `gain`.
  void start(Module* module, int32_t rate, int32_t order = 0, float gain = 1.0f);
  // After a pass has ended: counts the next one from the row playing now.
  void beginNextPass();
  // Renders the next block; returns its frames (valid until the next call).
  const int16_t* renderBlock();
  // Frames of each block.
  int32_t blockFrames() const { return stream_.settings().blockLength; }
  // Frames of the last block that belong to the song's first pass: the
  // whole block, or the frames before the song entered an already played
  // row (the wrap to the restart position, or a jump or break back).
  int32_t passFramesInBlock() const;
  // True once the song has completed one pass.
  bool passComplete() const;
  // Position at the end of the last rendered block.
  int32_t order() const;
  int32_t row() const;
  int32_t timeMs() const;
  const OutputStream& stream() const { return stream_; }

 private:
  OutputStream stream_;
  Module* module_ = nullptr;
  int32_t lastBlock_ = 0;
};
