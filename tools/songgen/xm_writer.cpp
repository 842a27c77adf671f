/*
 * Serialises a module front to back into one growing byte vector, never going back to patch a
 * size. The put helpers append little-endian fields; writeXm emits the header and order table,
 * then the patterns, each packed first so that its size can precede it, then the instruments
 * through putInstrument. The header sizes are constants, so the fields written must add up to them
 * exactly, or a reader that skips by size lands in the wrong place.
 */
#include "tools/songgen/xm_writer.h"

#include <algorithm>

namespace {

void put8(std::vector<uint8_t>& out, int v) { out.push_back(static_cast<uint8_t>(v)); }

// Low byte first: 0x0104 becomes 04 01. Bits above the low 16 are dropped.
void put16(std::vector<uint8_t>& out, int v) {
  put8(out, v & 0xFF);
  put8(out, (v >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<int>(v & 0xFFFF));
  put16(out, static_cast<int>(v >> 16));
}

// Fixed-width text field, zero padded.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) put8(out, i < text.size() ? text[i] : 0);
}

void putZeros(std::vector<uint8_t>& out, size_t count) { out.insert(out.end(), count, 0); }

// 4 bytes of size, eight 16-bit fields and 256 order bytes: 4 + 16 + 256 = 276.
constexpr uint32_t kHeaderSize = 276;          // from the size field to the end of the order table
constexpr uint32_t kPatternHeaderSize = 9;     // size, packing type, rows, packed size
constexpr uint32_t kEmptyInstrumentSize = 29;  // size, name, type and a sample count of 0
constexpr uint32_t kInstrumentSize = 263;      // header with sample fields and reserved tail
constexpr uint32_t kSampleHeaderSize = 40;

void putInstrument(std::vector<uint8_t>& out, const XmInstrument& instrument) {
  const size_t start = out.size();
  if (!instrument.hasSample) {
    put32(out, kEmptyInstrumentSize);
    putText(out, instrument.name, 22);
    put8(out, 0);
    put16(out, 0);
    return;
  }
  const XmSample& s = instrument.sample;
  put32(out, kInstrumentSize);
  putText(out, instrument.name, 22);
  put8(out, 0);
  put16(out, 1);
  put32(out, kSampleHeaderSize);
  putZeros(out, 96);  // keymap: every note plays sample 0
  const auto& envelope = instrument.volumeEnvelope;
  // All 12 slots are written whatever the envelope's length, because the fields after them sit at
  // fixed offsets.
  for (size_t i = 0; i < 12; ++i) {
    put16(out, i < envelope.size() ? envelope[i].first : 0);
    put16(out, i < envelope.size() ? envelope[i].second : 0);
  }
  putZeros(out, 48);  // panning envelope, unused
  put8(out, static_cast<int>(envelope.size()));
  put8(out, 0);  // panning points
  put8(out, std::max(instrument.sustainPoint, 0));
  putZeros(out, 5);  // volume loop, panning sustain and loop
  // Bit 0 turns the envelope on and bit 1 the sustain. Point 0 is a valid sustain point, so only
  // bit 1 tells it from the -1 clamped to 0 above.
  put8(out, envelope.empty() ? 0 : (instrument.sustainPoint >= 0 ? 3 : 1));  // volume type: on, sustain
  putZeros(out, 5);  // panning type, auto-vibrato
  put16(out, instrument.fadeout);
  // 241 bytes are out by now, so this adds 22 to reach 263.
  putZeros(out, kInstrumentSize - (out.size() - start));  // reserved

  uint32_t length = static_cast<uint32_t>(s.data.size());
  // A loop needs both a type and a length; if either is 0, all three loop fields are written as 0.
  bool looped = s.loopType != 0 && s.loopLength > 0;
  put32(out, length);
  put32(out, looped ? s.loopStart : 0);
  put32(out, looped ? s.loopLength : 0);
  put8(out, s.volume);
  put8(out, static_cast<uint8_t>(s.finetune));
  put8(out, looped ? s.loopType : 0);
  put8(out, s.panning);
  put8(out, static_cast<uint8_t>(s.relativeNote));
  put8(out, 0);
  putText(out, s.name, 22);

  // Sample data is stored as differences of successive frames.
  int8_t previous = 0;
  for (int8_t v : s.data) {
    // The difference wraps modulo 256: from 100 to -100 it is -200, stored as 56, and 100 + 56
    // wraps back to -100 on reading.
    put8(out, static_cast<uint8_t>(v - previous));
    previous = v;
  }
}

}  // namespace

// A packed cell is a mask byte with bit 7 set, whose bits 0..4 name the nonzero fields that
// follow: note 49 with instrument 1 gives 0x83, 49, 1, and an empty cell is just 0x80. A plain
// cell needs no marker, since notes end at 97 and leave bit 7 clear.
std::vector<uint8_t> packPattern(const XmPattern& pattern) {
  std::vector<uint8_t> out;
  for (const XmCell& c : pattern.cells) {
    const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
    if (std::all_of(fields, fields + 5, [](uint8_t f) { return f != 0; })) {
      out.insert(out.end(), fields, fields + 5);  // full cell: the plain form is shorter
      continue;
    }
    uint8_t mask = 0x80;
    for (int i = 0; i < 5; ++i) {
      if (fields[i] != 0) mask |= static_cast<uint8_t>(1 << i);
    }
    out.push_back(mask);
    for (int i = 0; i < 5; ++i) {
      if (fields[i] != 0) out.push_back(fields[i]);
    }
  }
  return out;
}

std::vector<uint8_t> writeXm(const XmModule& m) {
  std::vector<uint8_t> out;
  putText(out, "Extended Module: ", 17);
  putText(out, m.name, 20);
  put8(out, 0x1A);
  putText(out, "lumvora songgen", 20);
  put16(out, 0x0104);
  put32(out, kHeaderSize);
  put16(out, static_cast<int>(m.orders.size()));
  put16(out, m.restartPosition);
  put16(out, m.channels);
  put16(out, static_cast<int>(m.patterns.size()));
  put16(out, static_cast<int>(m.instruments.size()));
  put16(out, m.flags);
  put16(out, m.speed);
  put16(out, m.bpm);
  for (size_t i = 0; i < 256; ++i) put8(out, i < m.orders.size() ? m.orders[i] : 0);

  for (const XmPattern& p : m.patterns) {
    // Without rows the packed size is 0 and no cell bytes follow the pattern header.
    std::vector<uint8_t> packed = p.rows > 0 ? packPattern(p) : std::vector<uint8_t>{};
    put32(out, kPatternHeaderSize);
    put8(out, 0);  // packing type
    put16(out, p.rows);
    put16(out, static_cast<int>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
  }
  for (const XmInstrument& instrument : m.instruments) putInstrument(out, instrument);
  return out;
}
