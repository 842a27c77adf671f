// A 16-channel song that keeps every voice busy: looping notes on every
// channel with vibrato, slides, panning and retriggers, for the benchmark
// and the allocation test.
#pragma once

#include "tests/music/xm_writer.h"

inline XmSong sixteenChannelSong() {
  constexpr int32_t kChannels = 16;
  XmSong song;
  song.channels = kChannels;
  song.orders = {0, 1, 0, 1};
  song.patterns = {pattern(64, kChannels), pattern(64, kChannels)};
  XmSample saw;
  for (int32_t k = 0; k < 1000; ++k) saw.pcm.push_back(int16_t(((k * 37) % 256 - 128) << 8));
  saw.loopType = 1;
  saw.loopLength = 1000;
  XmSample pingPong = saw;
  pingPong.loopType = 2;
  pingPong.loopStart = 200;
  pingPong.loopLength = 600;
  song.instruments = {instrumentWith(saw), instrumentWith(pingPong)};
  const uint8_t effects[][2] = {{0x04, 0x46}, {0x0A, 0x01}, {0x00, 0x37}, {0x1B, 0x83}, {0x08, 0x40}};
  for (int32_t p = 0; p < 2; ++p)
    for (int32_t r = 0; r < 64; ++r)
      for (int32_t ch = 0; ch < kChannels; ++ch) {
        const uint8_t* e = effects[(r + ch) % 5];
        uint8_t note = r % 8 == 0 ? uint8_t(25 + (ch * 5 + r + p * 7) % 48) : 0;
        at(song.patterns[size_t(p)], kChannels, r, ch) =
            cell(note, note ? uint8_t(1 + ch % 2) : 0, note ? 0x40 : 0, e[0], e[1]);
      }
  return song;
}
