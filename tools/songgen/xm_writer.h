// Writes XM module files: header, packed patterns and instruments holding
// one 8-bit sample each, optionally with a volume envelope and fadeout.
// Used by the song generator and by the tests that need small modules.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct XmCell {
  uint8_t note = 0;        // 0 none, 1..96 a note, 97 key off
  uint8_t instrument = 0;  // 0 none, else 1-based
  uint8_t volume = 0;      // volume-column byte
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

struct XmPattern {
  int rows = 64;
  int channels = 0;
  std::vector<XmCell> cells;  // rows x channels, row-major

  XmPattern() = default;
  XmPattern(int rowCount, int channelCount)
      : rows(rowCount), channels(channelCount), cells(static_cast<size_t>(rowCount) * channelCount) {}
  XmCell& at(int row, int channel) { return cells[static_cast<size_t>(row) * channels + channel]; }
  const XmCell& at(int row, int channel) const { return cells[static_cast<size_t>(row) * channels + channel]; }
};

struct XmSample {
  std::string name;
  std::vector<int8_t> data;  // signed 8-bit frames, not delta coded
  uint32_t loopStart = 0;    // frames
  uint32_t loopLength = 0;   // frames; 0 with loopType 0
  uint8_t loopType = 0;      // 0 none, 1 forward, 2 ping-pong
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relativeNote = 0;
};

struct XmInstrument {
  std::string name;
  bool hasSample = true;  // false writes an instrument with no samples
  XmSample sample;
  // Volume envelope points (tick, value 0..64); none: no envelope.
  std::vector<std::pair<uint16_t, uint16_t>> volumeEnvelope;
  int sustainPoint = -1;  // -1: no sustain
  uint16_t fadeout = 0;   // as stored in the file
};

struct XmModule {
  std::string name;
  int channels = 16;
  int restartPosition = 0;
  int flags = 1;  // bit 0: linear frequency table
  int speed = 6;
  int bpm = 125;
  std::vector<uint8_t> orders;
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

// The module's file image (no length prefix).
std::vector<uint8_t> writeXm(const XmModule& module);

// One pattern's packed cell data.
std::vector<uint8_t> packPattern(const XmPattern& pattern);
