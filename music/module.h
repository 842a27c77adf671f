// The loaded song: header facts, unpacked patterns, instruments with their
// 16-bit samples, and the playing state the replay engine walks.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>

#include "music/channel.h"

struct PatternCell {
  uint8_t note = 0;  // 0 none, 1..96, 255 key off
  uint8_t instrument = 0;  // 0 none, else 1-based
  uint8_t volume = 0;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

struct Pattern {
  int32_t rows = 0;
  std::unique_ptr<PatternCell[]> cells;  // rows x channelCount, row-major
};

// Names as stored, padded with zeros (one more byte ends them).
constexpr int32_t kNameBytes = 22;
constexpr int32_t kTitleBytes = 20;

struct Sample {
  int16_t* data = nullptr;  // length + 8 frames; null when length is 0
  uint32_t length = 0;
  uint32_t loopStart = 0;
  uint32_t loopLength = 0;  // loop end = loopStart + loopLength
  uint8_t volume = 0;
  int8_t finetune = 0;
  int32_t panning = 0;
  uint8_t bits = 0;
  uint8_t loopMode = 0;  // 1 none, 2 forward, 4 ping-pong
  int8_t relativeNote = 0;
  char name[kNameBytes + 1] = {};
  std::unique_ptr<int16_t[]> frames;  // owns data
};

// The shared silent sample: no data, zero length and loop.
extern Sample EmptySample;

struct EnvelopePoint {
  uint16_t x = 0;  // tick
  uint16_t y = 0;  // 0..64
};

constexpr int32_t kMaxSamples = 16;
constexpr int32_t kEnvelopePoints = 12;

struct Instrument {
  char name[kNameBytes + 1] = {};
  int32_t sampleCount = 0;
  Sample* samples[kMaxSamples] = {};
  uint8_t keymap[96] = {};
  EnvelopePoint volumeEnvelope[kEnvelopePoints];
  EnvelopePoint panningEnvelope[kEnvelopePoints];
  uint8_t volumePointCount = 0;
  uint8_t panningPointCount = 0;
  uint8_t volumeSustain = 0;
  uint8_t volumeLoopStart = 0;
  uint8_t volumeLoopEnd = 0;
  uint8_t panningSustain = 0;
  uint8_t panningLoopStart = 0;
  uint8_t panningLoopEnd = 0;
  uint8_t volumeType = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
  uint8_t panningType = 0;
  uint8_t autoVibratoType = 0;
  uint8_t autoVibratoSweep = 0;
  uint8_t autoVibratoDepth = 0;
  uint8_t autoVibratoRate = 0;
  uint16_t fadeout = 0;  // the file's value doubled
  std::unique_ptr<Sample> ownedSamples[kMaxSamples];
};

// The stand-in for instrument numbers beyond the module's instruments.
extern const Instrument EmptyInstrument;

struct Module;
using TickHandler = void (*)(Module&);
// Supplies a sample's final (not delta-coded) bytes instead of the file.
using SampleLoader = void (*)(void* buffer, uint32_t byteCount, int32_t bits,
                              int32_t instrumentIndex, int32_t sampleIndex);

constexpr int32_t kOrderTableSize = 256;
// One slot per (order, row) pair: rows run to 255.
constexpr int32_t kVisitedRowSlots = kOrderTableSize * 256;

struct Module {
  char title[kTitleBytes + 1] = {};
  char tracker[kTitleBytes + 1] = {};  // the program that saved the module
  std::unique_ptr<Pattern[]> patterns;
  std::unique_ptr<Instrument[]> instruments;
  int32_t samplesLeftInTick = 0;
  int32_t samplesPerTick = 0;
  int16_t songLength = 0;
  int16_t restartPosition = 0;
  int16_t channelCount = 0;
  int32_t usedPatternCount = 0;
  int32_t patternCount = 0;
  uint16_t instrumentCount = 0;
  uint16_t flags = 0;  // bit 0: linear frequency table
  int16_t defaultSpeed = 0;
  uint16_t defaultBpm = 0;  // as stored: 0..65535
  uint8_t orderTable[kOrderTableSize] = {};
  uint8_t defaultGlobalVolume = 0;
  int32_t globalVolume = 0;
  uint8_t globalVolumeSlideMemory = 0;
  int32_t tick = 0;
  int32_t speed = 0;
  int32_t bpm = 0;
  int32_t row = 0;
  int32_t order = 0;
  int32_t patternDelayTicks = 0;
  int32_t nextRow = -1;
  int32_t nextOrder = -1;
  int32_t timeMs = 0;
  TickHandler tickHandler = nullptr;
  SampleLoader sampleLoader = nullptr;

  // Playing state beyond the header: the track table and the output rate
  // the tempo is derived for.
  Channel channels[kChannelCount];
  int32_t outputRate = 0;
  // Row a pattern loop sends the song back to, -1 for none. Kept apart from
  // `row` so that the position reported during the loop's last row is that
  // row, not the one before the loop start.
  int32_t loopBackRow = -1;

  // One-pass detection for tools: every (order, row) entered since play,
  // and whether the song has since entered one of them again. Pattern loops
  // do not count as re-entering.
  std::bitset<kVisitedRowSlots> visitedRows;
  bool passComplete = false;
};
