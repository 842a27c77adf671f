// Plays a test song tick by tick through the replay engine, with its own
// voices, so that tests can watch channels, voices and the song position.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "music/replay.h"
#include "music/voice.h"
#include "tests/music/xm_writer.h"

struct SongHarness {
  explicit SongHarness(const XmSong& song, int32_t rate = 44000) : module(loadSong(song)) {
    if (module) resetSong(*module, voices, rate);
  }

  // One tick; returns true when it started a row.
  bool tick() {
    bool rowStart = module->tick == 0;
    processTick(*module);
    return rowStart;
  }
  // Ticks until the next row starts (or `limit` ticks); returns the count.
  int32_t ticksOfRow(int32_t limit = 1000) {
    int32_t n = 0;
    do {
      tick();
      ++n;
    } while (module->tick != 0 && n < limit);
    return n;
  }
  // The (order, row) of each of the next `rows` rows played.
  std::vector<std::pair<int32_t, int32_t>> playRows(int32_t rows) {
    std::vector<std::pair<int32_t, int32_t>> played;
    for (int32_t i = 0; i < rows; ++i) {
      tick();
      played.emplace_back(module->order, module->row);
      while (module->tick != 0) tick();
    }
    return played;
  }

  Channel& channel(int32_t i) { return module->channels[i]; }
  Voice& voice(int32_t i) { return voices[i]; }

  std::unique_ptr<Module> module;
  Voice voices[kVoiceCount];
};

// A song with `channels` tracks, one pattern of `rows` rows per order
// entry named, and one looping instrument of a constant 8-bit sample.
inline XmSong basicSong(int32_t channels, std::vector<int32_t> rowsPerPattern,
                        std::vector<uint8_t> orders) {
  XmSong song;
  song.channels = channels;
  song.orders = std::move(orders);
  song.patterns.clear();
  for (int32_t rows : rowsPerPattern) song.patterns.push_back(pattern(rows, channels));
  XmSample sample{std::vector<int16_t>(64, 0x2000)};
  sample.loopType = 1;
  sample.loopStart = 0;
  sample.loopLength = 64;
  sample.volume = 32;
  song.instruments.push_back(instrumentWith(sample));
  return song;
}
