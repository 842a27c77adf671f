// Builds small XM images in memory for the tests, field by field, so that
// every case states what it stores; also loads them through the memory
// file as the player does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/module.h"

struct XmCell {
  uint8_t note = 0;
  uint8_t instrument = 0;
  uint8_t volume = 0;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

struct XmPattern {
  int32_t rows = 64;
  std::vector<XmCell> cells;  // rows x channels; missing cells are empty
  bool packed = true;         // packed cells, else five bytes per cell
  bool storeEmpty = false;    // packed size 0: no cell data at all
  // Writes this packed size instead of the real one (when >= 0).
  int32_t packedSizeOverride = -1;
};

struct XmSample {
  std::vector<int16_t> pcm;  // final values; 8-bit samples keep the high byte
  bool sixteenBit = false;
  uint8_t loopType = 0;      // 0 none, 1 forward, 2 ping-pong, 3 both bits
  uint32_t loopStart = 0;    // frames
  uint32_t loopLength = 0;   // frames
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relativeNote = 0;
  // Writes this length in bytes instead of the data's (when >= 0).
  int64_t lengthBytesOverride = -1;
  // Loop fields in bytes, written as they are (when >= 0).
  int64_t loopStartBytes = -1;
  int64_t loopLengthBytes = -1;
};

struct XmEnvelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;  // (tick, value)
  uint8_t type = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
  uint8_t sustain = 0;
  uint8_t loopStart = 0;
  uint8_t loopEnd = 0;
};

struct XmInstrument {
  std::vector<XmSample> samples;
  uint8_t keymap[96] = {};
  XmEnvelope volumeEnvelope;
  XmEnvelope panningEnvelope;
  uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
  uint16_t fadeout = 0;  // as in the file
  int32_t sampleCountOverride = -1;
  int64_t headerSizeOverride = -1;
};

struct XmSong {
  int32_t channels = 4;
  std::vector<uint8_t> orders = {0};
  int32_t restart = 0;
  uint16_t flags = 1;
  int32_t speed = 6;
  int32_t bpm = 125;
  std::vector<XmPattern> patterns = {XmPattern()};
  std::vector<XmInstrument> instruments;
  int64_t headerSizeOverride = -1;
  int32_t songLengthOverride = -1;
  int32_t patternCountOverride = -1;
  int32_t instrumentCountOverride = -1;
  std::string magic = "Extended Module: ";
};

// The XM bytes of `song`.
std::vector<uint8_t> writeXm(const XmSong& song);
// `xm` preceded by its 32-bit little-endian length: the embedded form.
std::vector<uint8_t> withLengthPrefix(const std::vector<uint8_t>& xm);
// Loads an embedded-form image as the player does; null when rejected,
// with the loader's reason in `reason` when given.
std::unique_ptr<Module> loadImage(const std::vector<uint8_t>& image, std::string* reason = nullptr);
// writeXm, prefix, load.
std::unique_ptr<Module> loadSong(const XmSong& song);

// A cell helper: note, instrument, volume column, effect, parameter.
XmCell cell(uint8_t note, uint8_t instrument = 0, uint8_t volume = 0, uint8_t effect = 0,
            uint8_t parameter = 0);
// One instrument with one sample of `pcm`, mapped on every note.
XmInstrument instrumentWith(const XmSample& sample);
// A pattern of `rows` rows for `channels` channels; set cells with at().
XmPattern pattern(int32_t rows, int32_t channels);
XmCell& at(XmPattern& p, int32_t channels, int32_t row, int32_t channel);
