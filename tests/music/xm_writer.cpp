/*
 * Turns an XmSong description into the bytes of an XM module and, through loadSong, runs them
 * through the loader. The bytes go through one growing buffer, Bytes: writeXm appends the song
 * header, then the patterns, then the instruments, and sizes known only later are patched in or
 * collected first. An override of zero or more replaces a stored number without changing the cells
 * or sample data that follow, so a test can make a header disagree with its contents.
 */
#include "tests/music/xm_writer.h"

#include <algorithm>
#include <cstring>

#include "music/memory_file.h"
#include "music/xm_loader.h"

namespace {

// Appends integers low byte first and keeps only the bits that fit: u16(0x0104) adds 04 01.
struct Bytes {
  std::vector<uint8_t> v;
  void u8(uint32_t x) { v.push_back(uint8_t(x)); }
  void u16(uint32_t x) {
    u8(x);
    u8(x >> 8);
  }
  void u32(uint64_t x) {
    u16(uint32_t(x));
    u16(uint32_t(x >> 16));
  }
  void zeros(size_t n) { v.insert(v.end(), n, 0); }
  // Writes exactly n bytes: a longer string is cut, a shorter one is padded with zeros, and one
  // that fills the field gets no terminator.
  void text(const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
  }
  // Overwrites four bytes already written. There is no bounds check, so the space must have been
  // reserved first, as writeInstrument does with u32(0).
  void put32(size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
  }
};

void writeCellData(Bytes& out, const XmCell& c, bool packed) {
  if (!packed) {
    out.u8(c.note);
    out.u8(c.instrument);
    out.u8(c.volume);
    out.u8(c.effect);
    out.u8(c.parameter);
    return;
  }
  // Bit 7 marks a packed cell and bits 0 to 4 tell which fields follow; zero fields are left out.
  // Note 49 with parameter 5 becomes 91 31 05, and an empty cell is the single byte 80.
  uint8_t mask = 0x80 | (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                 (c.effect ? 8 : 0) | (c.parameter ? 16 : 0);
  out.u8(mask);
  if (c.note) out.u8(c.note);
  if (c.instrument) out.u8(c.instrument);
  if (c.volume) out.u8(c.volume);
  if (c.effect) out.u8(c.effect);
  if (c.parameter) out.u8(c.parameter);
}

void writePattern(Bytes& out, const XmPattern& p, int32_t channels) {
  // The header length counts itself: 4 + 1 + 2 + 2 = 9 bytes.
  out.u32(9);
  out.u8(0);
  out.u16(uint32_t(p.rows));
  // Cells go to a buffer of their own because their size has to be written in front of them.
  Bytes data;
  if (!p.storeEmpty) {
    for (int32_t i = 0; i < p.rows * channels; ++i) {
      XmCell c = i < int32_t(p.cells.size()) ? p.cells[size_t(i)] : XmCell();
      writeCellData(data, c, p.packed);
    }
  }
  out.u16(uint32_t(p.packedSizeOverride >= 0 ? p.packedSizeOverride : int32_t(data.v.size())));
  out.v.insert(out.v.end(), data.v.begin(), data.v.end());
}

void writeEnvelopePoints(Bytes& out, const XmEnvelope& e) {
  // The file has twelve fixed slots of four bytes, so missing points become zeros and points past
  // the twelfth are left out.
  for (size_t i = 0; i < 12; ++i) {
    out.u16(i < e.points.size() ? e.points[i].first : 0);
    out.u16(i < e.points.size() ? e.points[i].second : 0);
  }
}

// Delta-coded sample bytes as the file stores them.
std::vector<uint8_t> sampleBytes(const XmSample& s) {
  std::vector<uint8_t> bytes;
  // The last value in stored units: the full value for 16-bit samples, the high byte for 8-bit
  // ones. Taking each 8-bit delta between high bytes keeps rounding from adding up.
  int32_t previous = 0;
  for (int16_t value : s.pcm) {
    if (s.sixteenBit) {
      // The difference wraps at 16 bits, and a reader adding with the same wrap gets the value
      // back: from 32767 to -32768 the delta is 1.
      uint16_t d = uint16_t(value - previous);
      bytes.push_back(uint8_t(d));
      bytes.push_back(uint8_t(d >> 8));
      previous = value;
    } else {
      int32_t high = value >> 8;
      bytes.push_back(uint8_t(high - previous));
      previous = high;
    }
  }
  return bytes;
}

void writeInstrument(Bytes& out, const XmInstrument& in) {
  size_t start = out.v.size();
  out.u32(0);  // size, patched below
  out.text("instrument", 22);
  out.u8(0);
  // A count of zero gives the short header of 29 bytes, but the loop below still writes whatever
  // samples the instrument holds.
  int32_t count = in.sampleCountOverride >= 0 ? in.sampleCountOverride : int32_t(in.samples.size());
  out.u16(uint32_t(count));
  if (count > 0) {
    // Size of each sample header below: three 4-byte fields, six single bytes and a 22-byte name.
    out.u32(40);
    out.v.insert(out.v.end(), in.keymap, in.keymap + 96);
    writeEnvelopePoints(out, in.volumeEnvelope);
    writeEnvelopePoints(out, in.panningEnvelope);
    out.u8(uint32_t(in.volumeEnvelope.points.size()));
    out.u8(uint32_t(in.panningEnvelope.points.size()));
    out.u8(in.volumeEnvelope.sustain);
    out.u8(in.volumeEnvelope.loopStart);
    out.u8(in.volumeEnvelope.loopEnd);
    out.u8(in.panningEnvelope.sustain);
    out.u8(in.panningEnvelope.loopStart);
    out.u8(in.panningEnvelope.loopEnd);
    out.u8(in.volumeEnvelope.type);
    out.u8(in.panningEnvelope.type);
    out.u8(in.vibratoType);
    out.u8(in.vibratoSweep);
    out.u8(in.vibratoDepth);
    out.u8(in.vibratoRate);
    out.u16(in.fadeout);
    out.zeros(22);  // reserved, up to the usual 263-byte header
  }
  // Measured before the sample headers are appended, so they don't count towards the instrument
  // size.
  uint32_t size = uint32_t(out.v.size() - start);
  out.put32(start, in.headerSizeOverride >= 0 ? uint32_t(in.headerSizeOverride) : size);
  // The file wants every sample header before the first sample's data, so the encoded data waits
  // here.
  std::vector<std::vector<uint8_t>> data;
  for (const XmSample& s : in.samples) {
    data.push_back(sampleBytes(s));
    uint32_t unit = s.sixteenBit ? 2 : 1;
    out.u32(uint64_t(s.lengthBytesOverride >= 0 ? s.lengthBytesOverride : int64_t(data.back().size())));
    // The file counts loops in bytes: frame 100 of a 16-bit sample is stored as 200.
    out.u32(uint64_t(s.loopStartBytes >= 0 ? s.loopStartBytes : int64_t(s.loopStart * unit)));
    out.u32(uint64_t(s.loopLengthBytes >= 0 ? s.loopLengthBytes : int64_t(s.loopLength * unit)));
    out.u8(s.volume);
    out.u8(uint8_t(s.finetune));
    out.u8(uint32_t(s.loopType | (s.sixteenBit ? 0x10 : 0)));
    out.u8(s.panning);
    out.u8(uint8_t(s.relativeNote));
    out.u8(0);
    out.text("sample", 22);
  }
  for (const std::vector<uint8_t>& d : data) out.v.insert(out.v.end(), d.begin(), d.end());
}

}  // namespace

std::vector<uint8_t> writeXm(const XmSong& song) {
  Bytes out;
  out.text(song.magic, 17);
  out.text("test song", 20);
  out.u8(0x1A);
  out.text("lumvora tests", 20);
  out.u16(0x0104);
  // 276 covers this field itself (4), the eight 16-bit fields (16) and the order table (256).
  out.u32(uint64_t(song.headerSizeOverride >= 0 ? song.headerSizeOverride : 276));
  out.u16(uint32_t(song.songLengthOverride >= 0 ? song.songLengthOverride : int32_t(song.orders.size())));
  out.u16(uint32_t(song.restart));
  out.u16(uint32_t(song.channels));
  out.u16(uint32_t(song.patternCountOverride >= 0 ? song.patternCountOverride
                                                  : int32_t(song.patterns.size())));
  out.u16(uint32_t(song.instrumentCountOverride >= 0 ? song.instrumentCountOverride
                                                     : int32_t(song.instruments.size())));
  out.u16(song.flags);
  out.u16(uint32_t(song.speed));
  out.u16(uint32_t(song.bpm));
  for (size_t i = 0; i < 256; ++i) out.u8(i < song.orders.size() ? song.orders[i] : 0);
  for (const XmPattern& p : song.patterns) writePattern(out, p, song.channels);
  for (const XmInstrument& in : song.instruments) writeInstrument(out, in);
  return out.v;
}

std::vector<uint8_t> withLengthPrefix(const std::vector<uint8_t>& xm) {
  Bytes out;
  out.u32(xm.size());
  out.v.insert(out.v.end(), xm.begin(), xm.end());
  return out.v;
}

// The loader gets a bare pointer without a size, so the image must start with its length prefix.
// On rejection the partly filled module is destroyed here.
std::unique_ptr<Module> loadImage(const std::vector<uint8_t>& image, std::string* reason) {
  auto module = std::make_unique<Module>();
  ModuleFile file(memoryFileCallbacks(), image.data());
  if (!loadXm(*module, file, reason)) return nullptr;
  return module;
}

std::unique_ptr<Module> loadSong(const XmSong& song) { return loadImage(withLengthPrefix(writeXm(song))); }

XmCell cell(uint8_t note, uint8_t instrument, uint8_t volume, uint8_t effect, uint8_t parameter) {
  return XmCell{note, instrument, volume, effect, parameter};
}

// The keymap keeps its zeros, so all 96 notes select sample 0.
XmInstrument instrumentWith(const XmSample& sample) {
  XmInstrument in;
  in.samples.push_back(sample);
  return in;
}

XmPattern pattern(int32_t rows, int32_t channels) {
  XmPattern p;
  p.rows = rows;
  p.cells.assign(size_t(rows * channels), XmCell());
  return p;
}

// Cells lie row by row: with 4 channels, row 2, channel 1 is index 9. Pass the channel count the
// song uses, since writePattern walks the cells with that one.
XmCell& at(XmPattern& p, int32_t channels, int32_t row, int32_t channel) {
  return p.cells[size_t(row * channels + channel)];
}
