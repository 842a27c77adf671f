#include "tools/compare-xm/fixtures.h"

#include <cmath>
#include <utility>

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

// The module with `p` as its one pattern, played once.
XmModule playedOnce(XmModule m, const XmPattern& p) {
  m.patterns = {p};
  m.orders = {0};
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
  return playedOnce(std::move(m), p);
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

// One held tone stepping through the volumes 1..64, two rows (0.24 s) a
// step: every step keeps its level, the quietest included.
XmModule ladderFixture() {
  XmModule m = base("ladder", 1, 6, 125);
  XmPattern p(128, 1);
  note(p, 0, 0, kC4, kTone, 1);
  for (int v = 2; v <= 64; ++v) p.at(2 * (v - 1), 0).volume = static_cast<uint8_t>(0x10 + v);
  return playedOnce(std::move(m), p);
}

// Fade-ins by C00, C02, ... and by the volume column, then slides down to
// zero on a short loop (runs cut every 32 frames) and three seconds in
// which everything must be silent.
XmModule fadesFixture() {
  XmModule m = base("fades", 2, 6, 125);
  XmPattern p(64, 2);
  note(p, 0, 0, kC4, kTone, 0, 0xC, 0);
  for (int r = 1; r < 32; ++r) effect(p, r, 0, 0xC, 2 * r);
  for (int r = 32; r < 46; ++r) effect(p, r, 0, 0xA, 0x01);
  note(p, 0, 1, kC4 + 7, kTone, 1);
  for (int r = 1; r < 32; ++r) p.at(r, 1).volume = static_cast<uint8_t>(0x11 + r);
  for (int r = 32; r < 40; ++r) p.at(r, 1).volume = 0x64;  // volume column slide down
  XmPattern quiet(32, 2);
  m.patterns = {p, quiet};
  m.orders = {0, 1};
  return m;
}

// A melody of full-scale cosines (starting at their peak) panned hard, a
// new note on every row: a note that starts at full gain, or one cut off
// mid-wave, would step by half the output range.
XmModule notesFixture() {
  XmModule m = base("notes", 2, 4, 140);
  for (uint8_t pan : {0, 255}) {
    XmInstrument in;
    in.name = "sine";
    in.sample = toneSample(1);
    for (size_t i = 0; i < in.sample.data.size(); ++i)
      in.sample.data[i] = static_cast<int8_t>(std::lround(127 * std::cos(2 * kPi * double(i) / 32)));
    in.sample.panning = pan;
    m.instruments.push_back(in);
  }
  const int kLeft = 4, kRight = 5;
  XmPattern p(64, 2);
  const int line[] = {0, 4, 7, 12, 7, 4, 2, 5, 9, 14, 9, 5, -1, 3, 7, 10};
  const int accent[] = {64, 16, 40, 8, 56, 24, 64, 4};
  for (int r = 0; r < 64; ++r) {
    note(p, r, 0, kC4 + line[r % 16], kLeft, accent[r % 8]);
    if (r % 2 == 0) note(p, r, 1, kC4 - 12 + line[(r / 2) % 16], kRight, accent[(r / 2 + 3) % 8]);
  }
  return playedOnce(std::move(m), p);
}

// Set finetune in the note's own cell (E50, E53, E58, E5C, E5F), then the
// same note without it, which plays with the sample's own finetune: one
// note per 8 rows (0.96 s).
XmModule finetuneFixture() {
  XmModule m = base("finetune", 1, 6, 125);
  XmPattern p(48, 1);
  const int x[] = {0x0, 0x3, 0x8, 0xC, 0xF};
  const int volume[] = {48, 20, 64, 12, 36, 56};
  for (int i = 0; i < 5; ++i) note(p, 8 * i, 0, kC4, kTone, volume[i], 0xE, 0x50 | x[i]);
  note(p, 40, 0, kC4, kTone, volume[5]);
  return playedOnce(std::move(m), p);
}

// An instrument with a sustained volume envelope and a fadeout, and one with
// neither.
XmInstrument envelopeTone(const char* name, std::vector<std::pair<uint16_t, uint16_t>> points, int sustain,
                          uint16_t fadeout) {
  XmInstrument in;
  in.name = name;
  in.sample = toneSample(1);
  in.volumeEnvelope = std::move(points);
  in.sustainPoint = sustain;
  in.fadeout = fadeout;
  return in;
}

// Key off on tick xx (K00..K06): a note on one row, Kxx on the next, every
// two rows; first on an instrument without an envelope (silent from tick
// xx), then on one whose envelope sustains and fades out from tick xx.
XmModule keyoffFixture() {
  XmModule m = base("keyoff", 1, 6, 125);
  m.instruments.push_back(envelopeTone("sustain", {{0, 64}, {4, 48}}, 1, 2048));
  const int kSustain = 4;
  XmPattern p(28, 1);
  for (int k = 0; k < 7; ++k) {
    note(p, 2 * k, 0, kC4, kTone, 48);
    effect(p, 2 * k + 1, 0, 0x14, k);
    note(p, 14 + 2 * k, 0, kC4, kSustain, 48);
    effect(p, 15 + 2 * k, 0, 0x14, k);
  }
  return playedOnce(std::move(m), p);
}

// Note delay (ED1..ED5) on an instrument whose volume envelope starts
// quiet: the envelope must start on the delay tick, not after a burst at
// full volume.
XmModule delayFixture() {
  XmModule m = base("delay", 1, 6, 125);
  m.instruments.push_back(envelopeTone("swell", {{0, 4}, {12, 64}, {40, 16}}, -1, 0));
  const int kSwell = 4;
  XmPattern p(20, 1);
  for (int d = 1; d <= 5; ++d) note(p, 4 * (d - 1), 0, kC4, kSwell, 48, 0xE, 0xD0 | d);
  return playedOnce(std::move(m), p);
}

}  // namespace

std::vector<std::pair<std::string, XmModule>> comparisonFixtures() {
  return {{"rows", rowsFixture()},         {"tempo", tempoFixture()},     {"slides", slidesFixture()},
          {"loops", loopsFixture()},       {"jumps", jumpsFixture()},     {"retrig", retrigFixture()},
          {"ladder", ladderFixture()},     {"fades", fadesFixture()},     {"notes", notesFixture()},
          {"finetune", finetuneFixture()}, {"keyoff", keyoffFixture()},   {"delay", delayFixture()}};
}
