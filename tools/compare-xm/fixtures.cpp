#include "tools/compare-xm/fixtures.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A short decaying click: every trigger is an onset the envelope shows.
XmSample clickSample() {
  XmSample s;
  s.name = "click";
  for (int i = 0; i < 1200; ++i) {
    double t = i / 8363.0;
    s.data.push_back(static_cast<int8_t>(std::lround(110 * std::exp(-t * 60) * std::sin(2 * kPi * 300 * t))));
  }
  return s;
}

// One cycle of 32 frames, looped forward or ping-pong (for ping-pong the
// frames hold half a cycle).
XmSample toneSample(uint8_t loopType) {
  XmSample s;
  s.name = loopType == 2 ? "pingpong" : "tone";
  const int frames = 32;
  for (int i = 0; i < 64 + frames; ++i) {
    double phase = loopType == 2 ? (i < 64 ? i / 64.0 : (i - 64) / (2.0 * frames)) : i / double(frames);
    s.data.push_back(static_cast<int8_t>(std::lround(90 * std::sin(2 * kPi * phase) + 20 * std::sin(6 * kPi * phase))));
  }
  s.loopType = loopType;
  s.loopStart = 64;
  s.loopLength = frames;
  s.relativeNote = 12;  // 32 frames per cycle: C-4 near middle C
  return s;
}

XmModule base(const char* name, int channels, int speed, int bpm) {
  XmModule m;
  m.name = name;
  m.channels = channels;
  m.speed = speed;
  m.bpm = bpm;
  for (auto sample : {clickSample(), toneSample(1), toneSample(2)}) {
    XmInstrument in;
    in.name = sample.name;
    in.sample = sample;
    m.instruments.push_back(in);
  }
  return m;
}

void note(XmPattern& p, int row, int channel, int noteNumber, int instrument, int volume = 0, int effect = 0,
          int parameter = 0) {
  XmCell& c = p.at(row, channel);
  c.note = static_cast<uint8_t>(noteNumber);
  c.instrument = static_cast<uint8_t>(instrument);
  c.volume = static_cast<uint8_t>(volume ? 0x10 + volume : 0);
  c.effect = static_cast<uint8_t>(effect);
  c.parameter = static_cast<uint8_t>(parameter);
}

void effect(XmPattern& p, int row, int channel, int effectNumber, int parameter) {
  p.at(row, channel).effect = static_cast<uint8_t>(effectNumber);
  p.at(row, channel).parameter = static_cast<uint8_t>(parameter);
}

constexpr int kC4 = 49, kClick = 1, kTone = 2, kPingPong = 3;

// A click on every row: the row-change times show in the envelope.
XmModule rowsFixture() {
  XmModule m = base("rows", 2, 6, 125);
  XmPattern p(32, 2);
  for (int r = 0; r < 32; ++r) note(p, r, r % 2, kC4 + (r % 4) * 3, kClick, r % 4 == 0 ? 64 : 40);
  m.patterns = {p, p};
  m.orders = {0, 1, 0};
  return m;
}

// Speed and BPM changes between rows.
XmModule tempoFixture() {
  XmModule m = base("tempo", 1, 6, 125);
  XmPattern p(32, 1);
  for (int r = 0; r < 32; ++r) note(p, r, 0, kC4, kClick, 48);
  effect(p, 8, 0, 0xF, 3);
  effect(p, 16, 0, 0xF, 160);
  effect(p, 24, 0, 0xF, 8);
  m.patterns = {p};
  m.orders = {0, 0};
  return m;
}

// Held tones under porta up/down, tone portamento, vibrato, volume slides
// and panning.
XmModule slidesFixture() {
  XmModule m = base("slides", 4, 6, 125);
  XmPattern p(64, 4);
  note(p, 0, 0, kC4, kTone, 48, 0x8, 0x40);
  for (int r = 1; r < 16; ++r) effect(p, r, 0, 0x1, 0x08);
  for (int r = 16; r < 32; ++r) effect(p, r, 0, 0x2, 0x08);
  note(p, 32, 0, kC4 + 7, 0, 0, 0x3, 0x10);
  for (int r = 33; r < 48; ++r) effect(p, r, 0, 0x3, 0);
  note(p, 48, 0, kC4 - 5, 0, 0, 0x3, 0x20);
  note(p, 0, 1, kC4 + 12, kPingPong, 40, 0x8, 0xC0);
  for (int r = 1; r < 32; ++r) effect(p, r, 1, 0x4, 0x46);
  for (int r = 32; r < 64; ++r) effect(p, r, 1, 0xA, r < 48 ? 0x02 : 0x20);
  note(p, 8, 2, kC4 + 4, kTone, 20);
  for (int r = 9; r < 40; ++r) effect(p, r, 2, 0xA, 0x10);
  note(p, 16, 3, kC4 - 12, kTone, 50, 0xE, 0x24);
  effect(p, 24, 3, 0xE, 0x14);
  effect(p, 40, 3, 0xE, 0xA8);
  m.patterns = {p};
  m.orders = {0};
  return m;
}

// Forward and ping-pong loops across the keyboard, key off, sample offset.
XmModule loopsFixture() {
  XmModule m = base("loops", 3, 6, 140);
  XmPattern p(64, 3);
  const int notes[] = {kC4 - 24, kC4 - 12, kC4, kC4 + 7, kC4 + 12, kC4 + 19, kC4 + 24, kC4 + 31};
  for (int i = 0; i < 8; ++i) {
    note(p, i * 8, 0, notes[i], kTone, 40);
    note(p, i * 8 + 2, 1, notes[7 - i], kPingPong, 40);
    note(p, i * 8 + 6, 1, 97, 0);
    note(p, i * 8 + 4, 2, kC4, kClick, 50, 0x9, i % 3);
  }
  m.patterns = {p};
  m.orders = {0, 0};
  return m;
}

// Position jump, pattern break into a row, pattern loop and pattern delay.
XmModule jumpsFixture() {
  XmModule m = base("jumps", 2, 6, 125);
  XmPattern a(32, 2), b(32, 2), c(32, 2);
  for (int r = 0; r < 32; ++r) {
    note(a, r, 0, kC4, kClick, 40);
    note(b, r, 0, kC4 + 5, kClick, 40);
    note(c, r, 0, kC4 + 9, kClick, 40);
  }
  effect(a, 4, 1, 0xE, 0x60);
  effect(a, 11, 1, 0xE, 0x62);
  effect(a, 15, 1, 0xD, 0x08);  // into row 8 of the next order
  effect(b, 12, 1, 0xE, 0xE3);
  effect(b, 20, 1, 0xB, 0x03);
  effect(c, 31, 1, 0xD, 0x16);
  m.patterns = {a, b, c};
  m.orders = {0, 1, 0, 2, 1};
  return m;
}

// Multi-retrigger, retrigger, note cut and note delay.
XmModule retrigFixture() {
  XmModule m = base("retrig", 2, 6, 125);
  XmPattern p(32, 2);
  for (int r = 0; r < 32; r += 2) {
    note(p, r, 0, kC4, kClick, 40, 0x1B, r < 16 ? 0x83 : 0x32);
    note(p, r + 1, 1, kC4 + 7, kClick, 50, 0xE, r < 16 ? 0x93 : 0xD2);
  }
  note(p, 30, 0, kC4 + 12, kTone, 50, 0xE, 0xC3);
  m.patterns = {p};
  m.orders = {0, 0};
  return m;
}

}  // namespace

std::vector<std::pair<std::string, XmModule>> comparisonFixtures() {
  return {{"rows", rowsFixture()},   {"tempo", tempoFixture()}, {"slides", slidesFixture()},
          {"loops", loopsFixture()}, {"jumps", jumpsFixture()}, {"retrig", retrigFixture()}};
}
