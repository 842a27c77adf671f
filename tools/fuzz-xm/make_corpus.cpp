// Writes the seed corpus for the module fuzzer: small valid XM images that
// reach every part of the loader (packed and unpacked cells, empty and
// missing patterns, 8- and 16-bit samples, loops, envelopes, instruments
// without samples) and the replay engine's effects.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/music/busy_song.h"
#include "tests/music/xm_writer.h"

namespace {

XmSong envelopeSong() {
  XmSong song;
  song.channels = 2;
  song.flags = 0;
  XmSample s{{0x1000, -0x2000, 0x3000, 0x100, 0x7F00, -0x8000}};
  s.sixteenBit = true;
  s.loopType = 2;
  s.loopStart = 1;
  s.loopLength = 4;
  XmInstrument in = instrumentWith(s);
  in.volumeEnvelope.points = {{0, 64}, {10, 20}, {20, 50}, {40, 0}};
  in.volumeEnvelope.type = 7;
  in.volumeEnvelope.sustain = 1;
  in.volumeEnvelope.loopStart = 1;
  in.volumeEnvelope.loopEnd = 2;
  in.panningEnvelope.points = {{0, 0}, {8, 64}};
  in.panningEnvelope.type = 1;
  in.fadeout = 300;
  in.vibratoType = 1;
  in.vibratoSweep = 5;
  in.vibratoDepth = 8;
  in.vibratoRate = 20;
  song.instruments = {in, XmInstrument()};
  XmPattern p = pattern(16, 2);
  p.packed = false;
  const uint8_t effects[][2] = {{0x03, 0x20}, {0x05, 0x12}, {0x06, 0x21}, {0x09, 0x01},
                                {0x0E, 0x62}, {0x0E, 0xD2}, {0x15, 0x10}, {0x1D, 0x12},
                                {0x21, 0x13}, {0x11, 0x21}, {0x19, 0x31}, {0x0F, 0x40}};
  for (int r = 0; r < 16; ++r) at(p, 2, r, r % 2) = cell(uint8_t(30 + r), 1, uint8_t(0x60 + r * 9), effects[r % 12][0], effects[r % 12][1]);
  at(p, 2, 3, 1) = cell(97);
  song.patterns = {p};
  song.orders = {0, 2};  // pattern 2 missing from the file
  return song;
}

XmSong emptyPatternSong() {
  XmSong song;
  song.channels = 1;
  XmPattern empty = pattern(8, 1);
  empty.storeEmpty = true;
  XmPattern none = pattern(0, 1);
  XmPattern jumps = pattern(4, 1);
  at(jumps, 1, 1, 0) = cell(0, 0, 0, 0x0D, 0x12);
  at(jumps, 1, 2, 0) = cell(0, 0, 0, 0x0B, 0x00);
  song.patterns = {empty, none, jumps};
  song.orders = {0, 1, 2};
  song.instruments = {instrumentWith(XmSample{{0x4000, 0x4000}})};
  return song;
}

// The effects that act on later ticks or restart envelopes: Kxx, EDx on an
// instrument with a looping envelope, E5x, Lxx, E9x, Rxy, and a tiny
// ping-pong loop played far above its pitch.
XmSong laterTickSong() {
  XmSong song;
  song.channels = 3;
  XmSample tiny{{0x3000, -0x3000, 0x1000}};
  tiny.loopType = 2;
  tiny.loopStart = 1;
  tiny.loopLength = 2;
  tiny.relativeNote = 60;
  XmInstrument in = instrumentWith(tiny);
  in.volumeEnvelope.points = {{0, 0}, {4, 64}, {8, 32}, {12, 48}};
  in.volumeEnvelope.type = 7;
  in.volumeEnvelope.sustain = 2;
  in.volumeEnvelope.loopStart = 1;
  in.volumeEnvelope.loopEnd = 3;
  in.fadeout = 2000;
  song.instruments = {in};
  XmPattern p = pattern(16, 3);
  const uint8_t effects[][2] = {{0x14, 0x03}, {0x0E, 0xD2}, {0x0E, 0x53}, {0x15, 0x06},
                                {0x0E, 0x92}, {0x1B, 0x21}, {0x14, 0x00}, {0x0F, 0xFF}};
  for (int r = 0; r < 16; ++r)
    at(p, 3, r, r % 3) = cell(r % 4 ? uint8_t(40 + r) : 0, 1, uint8_t(0x20 + r * 2), effects[r % 8][0], effects[r % 8][1]);
  song.patterns = {p};
  song.orders = {0, 0};
  return song;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "make_corpus: cannot create %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus DIRECTORY\n");
    return 2;
  }
  std::string dir = argv[1];
  const XmSong songs[] = {XmSong(), sixteenChannelSong(), envelopeSong(), emptyPatternSong(), laterTickSong()};
  int index = 0;
  for (const XmSong& song : songs)
    if (!writeFile(dir + "/seed" + std::to_string(index++) + ".xm", writeXm(song))) return 1;
  return 0;
}
