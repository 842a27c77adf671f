// The software mixer: output settings, the per-voice mixing runs, the
// conversion to 16-bit, and the output stream that renders blocks of the
// ring and records the song position of each block.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "music/module.h"
#include "music/voice.h"

constexpr int32_t kBufferMs = 1000;

struct OutputSettings {
  int32_t rate = 0;
  int32_t blockLength = 0;  // frames, a multiple of 4 (20 ms)
  int32_t ringLength = 0;   // frames
  int32_t blockCount = 0;
  float rateInverse = 0.0f;
  int32_t rampLength = 0;   // frames
  float rampInverse = 0.0f;
  int32_t crossfadeLength = 0;  // frames of the crossfade from a note to the next
  float crossfadeInverse = 0.0f;
};

// The settings for `rate` frames per second (rate > 0).
OutputSettings makeOutputSettings(int32_t rate);

// Adds voices 0..31 into `frameCount` interleaved stereo float frames.
void mixVoices(Voice* voices, const OutputSettings& settings, float* out, int32_t frameCount);
// Rounds to nearest (ties to even) and clips to 16 bits; stereo frames.
void floatToPcm16(int16_t* out16, const float* in, int32_t frameCount);

// Song position while a block is audible.
struct PositionRecord {
  uint8_t order = 0;
  uint8_t row = 0;
  int32_t timeMs = 0;
};

// The ring of blocks the device loops over, the float mix area of one
// block and the per-block position records; renders block after block from a module.
class OutputStream {
 public:
  // Takes the settings for `rate` and clears all voices.
  void configure(int32_t rate);
  // Allocates the ring, the mix area and the position table (zeroed) and
  // sets the module to render; fillIndex and queryIndex start at 0.
  void start(Module* module);
  // Releases the buffers and forgets the module.
  void release();
  // Renders the block at fillIndex, records its position, advances.
  void mixBlock();

  const OutputSettings& settings() const { return settings_; }
  Voice* voices() { return voices_; }
  const Voice* voices() const { return voices_; }
  Module* currentModule() const { return currentModule_; }
  const int16_t* ring() const { return ring_.get(); }
  int32_t fillIndex() const { return fillIndex_; }
  // The record of block `index`; zero when nothing is allocated.
  PositionRecord record(int32_t index) const;
  // The record the queries read, and its index.
  PositionRecord queryRecord() const;
  int32_t queryIndex() const { return queryIndex_.load(std::memory_order_acquire); }
  void advanceQueryIndex();
  // Frame within the last rendered block at which the song first entered a
  // row it had already played; -1 when it did not happen in that block.
  int32_t passEndFrame() const { return passEndFrame_; }
  // Scales the mix before it is converted to 16 bits (1: unchanged).
  void setGain(float gain) { gain_ = gain; }

 private:
  OutputSettings settings_;
  Voice voices_[kVoiceCount];
  std::unique_ptr<int16_t[]> ring_;
  std::unique_ptr<float[]> mixArea_;
  // Records packed into one word each so that a query never sees half of
  // one: order in bits 0-7, row in 8-15, time in 32-63.
  std::unique_ptr<std::atomic<uint64_t>[]> positionTable_;
  int32_t fillIndex_ = 0;
  std::atomic<int32_t> queryIndex_{0};
  Module* currentModule_ = nullptr;
  int32_t passEndFrame_ = -1;
  float gain_ = 1.0f;
};
