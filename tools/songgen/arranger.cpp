/*
 * Turns the score's text plans into XM pattern cells and adds the instruments that play them. For
 * each plan a PatternBuilder parses the chords first, since bass, pad, arpeggio and echoes look
 * them up by row. Each part then appends events to its channels, and only afterwards are these
 * sorted, merged, shaped by the gain curves and written as cells. The pattern break comes last,
 * because it needs to know which effect columns are still free. A plan that does not fit stops the
 * work, with the reason passed back through the shared error string.
 */
#include "tools/songgen/arranger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "tools/songgen/sample_synth.h"
#include "tools/songgen/score.h"

namespace {

// Channel layout: drums, bass, a close-voiced pad doubled by a detuned and
// opposite-panned copy, the lead with two echoes, an arpeggio with one.
enum Channel {
  // The order carries meaning: sustains() compares against kBass, gainAt() treats kPad0 to kWide2
  // as one range, padHit() adds 0 to 2 to kPad0 and kWide0, and kPan is indexed by these values.
  kKick, kSnare, kHat, kBass, kPerc,
  kPad0, kPad1, kPad2, kWide0, kWide1, kWide2,
  kLead, kEcho1, kEcho2, kArp, kArpEcho,
  kChannelCount
};

// Numbered from 1, as a cell's instrument column is, where 0 means no instrument. Channels share
// voices: kPerc plays the snare, both pad layers play the bass sample, and the arpeggio plays the
// lead.
enum Instrument { kKickInst = 1, kSnareInst, kHatInst, kBassInst, kLeadInst };

constexpr int kPatternCount = 24;
constexpr int kEmptyPatterns[] = {14, 18, 21};
constexpr int kStoredRows = 64;
// Notes are 0-based here, 12 to the octave, so C-4 is 4 * 12 = 48. emit() adds 1 when it writes
// the cell.
constexpr int kC4 = 48;
constexpr uint8_t kEffectTonePorta = 0x3, kEffectPortaDown = 0x2, kEffectPan = 0x8,
                  kEffectBreak = 0xD, kEffectExtended = 0xE, kEffectRetrigger = 0x1B;
// Volume column values 0x10 to 0x50 set volume 0 to 64, so this constant alone means silence.
constexpr uint8_t kVolumeColumnSet = 0x10;
constexpr int kSlideSpeed = 0x28;
constexpr int kTomFall = 0x06;
constexpr uint8_t kRollRetrigger = 0x83;  // no volume change, every 3 ticks
constexpr uint8_t kDetune = 0x21;         // E21: a sixteenth of a semitone down

// The mix: the score's levels are relative within a part; these balance
// the parts against each other.
constexpr double kKickGain = 0.88, kSnareGain = 1.25, kHatGain = 0.85, kPercGain = 1.0;
constexpr double kPadGain = 0.3, kLeadGain = 0.9, kArpGain = 1.0;
constexpr int kBassLevel = 32, kBassLineLevel = 44;  // written lines lead their sections

// Per-row stereo placement (0 left .. 255 right as trackers show it).
constexpr int kPan[kChannelCount] = {128, 128, 150, 128, 118, 92, 92, 92, 164, 164, 164,
                                     128, 184, 72, 104, 176};

// One change on a channel. It has no length: a note sounds until a later event on the same channel
// replaces or silences it.
struct Event {
  int row = 0;
  int note = -1;  // 0-based note; -1 for a volume change only
  int volume = 0;
  bool slide = false;
  uint8_t effect = 0, parameter = 0;
};

struct Chord {
  int row, length, root;  // root pitch class, 0 = C
  bool minor;
  // The index runs from 0 to 3, with 3 the octave. The result is not folded into one octave: the
  // fifth of A is 9 + 7 = 16, so callers take it modulo 12 or subtract the root.
  int tone(int index) const {
    static const int major[] = {0, 4, 7, 12}, minorTones[] = {0, 3, 7, 12};
    return root + (minor ? minorTones : major)[index];
  }
};

// "A4", "C#6" -> 0-based note; -1 when unreadable.
int parseNote(const std::string& name) {
  static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
  int pc = steps[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#') {
    ++pc;
    ++i;
  }
  // Exactly one octave digit must remain. The length is tested first, so "A#" fails before a digit
  // is looked for. "A4" gives 9 + 12 * 4 = 57.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '7') return -1;
  return pc + 12 * (name[i] - '0');
}

std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "name:length" with a default length.
bool splitToken(const std::string& token, std::string& name, int& length, int defaultLength) {
  // Without a colon the whole token is the name. A default of 0 makes the length compulsory, as
  // line() wants, while chords fall back to 16 rows.
  size_t colon = token.find(':');
  name = token.substr(0, colon);
  length = defaultLength;
  if (colon == std::string::npos) return defaultLength > 0;
  length = std::atoi(token.c_str() + colon + 1);
  return length > 0;
}

class PatternBuilder {
 public:
  PatternBuilder(const PatternPlan& plan, std::string& error)
      : plan_(plan), error_(error), pattern_(kStoredRows, kChannelCount) {}

  bool build() {
    if (plan_.rows < 1 || plan_.rows > kStoredRows) return fail("row count");
    if (!parseChords()) return false;
    bool ok = drums(kKick, kKickInst, plan_.kick, kKickGain) && drums(kSnare, kSnareInst, plan_.snare, kSnareGain) &&
              drums(kHat, kHatInst, plan_.hat, kHatGain) && drums(kPerc, kSnareInst, plan_.perc, kPercGain) &&
              bass() && pad() && arpeggio() && lead();
    if (!ok) return false;
    // Every channel is written before endWithBreak() runs, since a later note could otherwise
    // overwrite the break's effect.
    for (int c = 0; c < kChannelCount; ++c) emit(c);
    return endWithBreak();
  }

  XmPattern& pattern() { return pattern_; }

 private:
  bool fail(const std::string& what) {
    error_ = "pattern " + std::to_string(plan_.number) + ": " + what;
    return false;
  }

  // The drum channels play one-shot samples that die away by themselves, so they need neither the
  // fade nor the silencing at row 0.
  static bool sustains(int channel) { return channel >= kBass && channel != kPerc; }

  bool parseChords() {
    int row = 0;
    for (const std::string& w : words(plan_.chords)) {
      std::string name;
      int length;
      if (!splitToken(w, name, length, 16)) return fail("chord " + w);
      // Adds octave 0 so that parseNote() yields a bare pitch class: "F#m" becomes "F#0", which is
      // 6. The trailing m is read separately, as the minor flag.
      int root = parseNote(name.substr(0, name[1] == '#' ? 2 : 1) + "0");
      if (root < 0) return fail("chord " + w);
      chords_.push_back({row, length, root, name.back() == 'm'});
      row += length;
    }
    // Chords must fill the pattern exactly: "Am F G E:8" makes 16 + 16 + 16 + 8 = 56 rows.
    if (row != plan_.rows) return fail("chords cover " + std::to_string(row) + " rows");
    return true;
  }

  const Chord& chordAt(int row) const {
    // Chords are contiguous and in row order, so the first one ending after the row contains it.
    // The reference points into chords_, and echo() compares such addresses to detect a chord
    // change, so chords_ must not change once parsed.
    for (const Chord& c : chords_) {
      if (row < c.row + c.length) return c;
    }
    return chords_.back();
  }

  // A step string either cycles evenly through the pattern or covers it.
  bool checkSteps(const char* steps, const char* what) {
    int n = static_cast<int>(std::strlen(steps));
    // An empty string passes, and callers take it as a part that does not play. Otherwise the
    // length must be the row count or 1, 2, 4, 8 or 16, so that "RROR" repeats four times per bar.
    if (n == 0 || n == plan_.rows || (n <= 16 && 16 % n == 0)) return true;
    return fail(std::string(what) + " steps of length " + std::to_string(n));
  }

  // The string must not be empty, or the remainder would divide by zero; callers test for that
  // first.
  static char step(const char* steps, int row) { return steps[row % std::strlen(steps)]; }

  // The floor of 1 keeps a quiet note from rounding to silence, and 64 is the loudest volume a
  // cell can hold. A snare 'X' reaches the ceiling: 58 * 1.25 = 72.5 becomes 64.
  static int scaled(double level, double gain) { return std::clamp(static_cast<int>(std::lround(level * gain)), 1, 64); }

  bool drums(int channel, int instrument, const char* steps, double gain) {
    if (!checkSteps(steps, "drum")) return false;
    if (!*steps) return true;
    instrument_[channel] = instrument;
    for (int row = 0; row < plan_.rows; ++row) {
      char s = step(steps, row);
      Event e{row, kC4, 0};
      switch (s) {
        case '.': continue;
        case 'o': case 'O': e.volume = scaled(s == 'O' ? 52 : 34, gain); break;
        case 'x': e.volume = scaled(48, gain); break;
        case 'X': e.volume = scaled(58, gain); break;
        case 't': case 'T':  // a tom: the snare low, falling in pitch
          e.note = s == 't' ? kC4 - 7 : kC4 - 12;
          e.volume = scaled(56, gain);
          e.effect = kEffectPortaDown;
          e.parameter = kTomFall;
          break;
        default:
          if (s < '1' || s > '9') return fail(std::string("drum step ") + s);
          // Digits grade the loudness of a roll, from 15 for '1' to 55 for '9' before the gain, so
          // "12345678" is a crescendo.
          e.volume = scaled(10 + (s - '0') * 5.0, gain);
          e.effect = kEffectRetrigger;
          e.parameter = kRollRetrigger;
      }
      if (channel == kHat && (s == 'x' || s == 'X')) e.note = kC4 + 12;  // closed: short and bright
      events_[channel].push_back(e);
    }
    return true;
  }

  bool line(int channel, const char* text, int level, int lowest, int highest) {
    int row = 0;
    for (const std::string& w : words(text)) {
      std::string name;
      int length;
      if (!splitToken(w, name, length, 0)) return fail("token " + w);
      Event e{row, -1, 0};
      if (name != "-") {
        e.slide = name[0] == '~';
        e.note = parseNote(e.slide ? name.substr(1) : name);
        // This also rejects unreadable names, because parseNote() returns -1 for them and that
        // lies below any lowest note used here.
        if (e.note < lowest || e.note > highest) return fail("note " + w);
        e.volume = level;
      }
      events_[channel].push_back(e);
      row += length;
    }
    // A row of 0 means the text held no tokens, which is allowed; anything else must fill the
    // pattern exactly.
    if (row != plan_.rows && row != 0) return fail("line covers " + std::to_string(row) + " rows");
    return true;
  }

  bool bass() {
    instrument_[kBass] = kBassInst;
    const int level = plan_.bassLevel > 0 ? plan_.bassLevel : kBassLevel;
    // A written line replaces the step string altogether. Its notes must lie between C-1 (12) and
    // B-3 (47), and it has its own default level.
    if (*plan_.bassLine) return line(kBass, plan_.bassLine, plan_.bassLevel > 0 ? level : kBassLineLevel, 12, 47);
    if (!checkSteps(plan_.bass, "bass")) return false;
    if (!*plan_.bass) return true;
    for (int row = 0; row < plan_.rows; ++row) {
      char s = step(plan_.bass, row);
      // Adds no event, so whatever the channel is playing carries on.
      if (s == '-') continue;
      const Chord& chord = chordAt(row);
      // Folds each root into the octave starting at E-1 (16): A gives 16 + (9 + 8) % 12 = 21,
      // which is A-1, while D# lands at the top on 27.
      int root = 16 + (chord.root + 12 - 4) % 12;  // between E-1 and D#2
      Event e{row, -1, 0};
      switch (s) {
        case '.': break;
        case 'R': e.note = root; break;
        case 'O': e.note = root + 12; break;
        case 'F': e.note = root + 7; break;
        case 'T': e.note = root + (chord.tone(1) - chord.root); break;
        default: return fail(std::string("bass step ") + s);
      }
      e.volume = s == 'O' ? level * 7 / 8 : level;
      events_[kBass].push_back(e);
    }
    return true;
  }

  // Chord tones between A-3 and G#4: close voicings that move smoothly.
  static void voicing(const Chord& chord, int notes[3]) {
    // Folds each tone into the octave from A-3 (45). Am becomes 45, 48, 52 and F becomes 45, 48,
    // 53 once sorted, so between them only the top voice moves, by a semitone.
    for (int i = 0; i < 3; ++i) notes[i] = 45 + (chord.tone(i) % 12 + 12 - 9) % 12;
    std::sort(notes, notes + 3);
  }

  void padHit(int row, int volume, bool held = false) {
    int notes[3];
    voicing(chordAt(row), notes);
    for (int i = 0; i < 3; ++i) {
      instrument_[kPad0 + i] = instrument_[kWide0 + i] = kBassInst;
      events_[kPad0 + i].push_back({row, notes[i], volume});
      events_[kWide0 + i].push_back({row, notes[i], volume});
      // The gate ends the hit after padGate rows, unless it is held or the cut would fall outside
      // the pattern. If another hit starts on the cut's row, withGain() keeps the note.
      if (!held && plan_.padGate > 0 && row + plan_.padGate < plan_.rows) {
        events_[kPad0 + i].push_back({row + plan_.padGate, -1, 0});
        events_[kWide0 + i].push_back({row + plan_.padGate, -1, 0});
      }
    }
  }

  bool pad() {
    if (plan_.padLevel == 0) return true;
    if (!checkSteps(plan_.padSteps, "pad")) return false;
    // Without steps the pad strikes once at the start of each chord.
    if (!*plan_.padSteps) {
      for (const Chord& c : chords_) padHit(c.row, scaled(plan_.padLevel, kPadGain));
      return true;
    }
    for (int row = 0; row < plan_.rows; ++row) {
      char s = step(plan_.padSteps, row);
      if (s == 'x' || s == 'X' || s == 'o') {
        // 'o' is a softer hit at two thirds of the gain, and 'X' ignores the gate and rings on.
        padHit(row, scaled(plan_.padLevel, s == 'o' ? kPadGain * 2 / 3 : kPadGain), s == 'X');
      }
    }
    return true;
  }

  bool arpeggio() {
    if (!checkSteps(plan_.arp, "arpeggio")) return false;
    if (plan_.arpLevel == 0 || !*plan_.arp) return true;
    instrument_[kArp] = instrument_[kArpEcho] = kLeadInst;
    for (int row = 0; row < plan_.rows; ++row) {
      char s = step(plan_.arp, row);
      if (s == '.') continue;
      if (s < '0' || s > '3') return fail(std::string("arpeggio step ") + s);
      const Chord& chord = chordAt(row);
      int base = 57 + (chord.root + 12 - 9) % 12;  // root between A-4 and G#5
      // Subtracting the root leaves the interval above base, so in Am the steps 0 to 3 play 57,
      // 60, 64 and 69.
      events_[kArp].push_back({row, base + chord.tone(s - '0') - chord.root, scaled(plan_.arpLevel, kArpGain)});
    }
    // Echoes copy the finished events, so this must follow the loop.
    echo(kArp, kArpEcho, 3, 0.5);
    return true;
  }

  bool lead() {
    if (plan_.leadLevel == 0 || !*plan_.lead) return true;
    instrument_[kLead] = instrument_[kEcho1] = instrument_[kEcho2] = kLeadInst;
    if (!line(kLead, plan_.lead, scaled(plan_.leadLevel, kLeadGain), 48, 84)) return false;
    echo(kLead, kEcho1, 3, 0.45);
    echo(kLead, kEcho2, 6, 0.25);
    return true;
  }

  // A semitone from a tone of the chord without being one of its tones.
  static bool rubs(int note, const Chord& chord) {
    for (int i = 0; i < 3; ++i) {
      // Adding 120, a multiple of 12, keeps the remainder from going negative without changing the
      // pitch class. For C-6 (72) against the B of E major (11), (72 - 11 + 120) % 12 is 1, so the
      // two rub.
      int d = (note - chord.tone(i) + 120) % 12;
      if (d == 0) return false;
    }
    for (int i = 0; i < 3; ++i) {
      int d = (note - chord.tone(i) + 120) % 12;
      if (d == 1 || d == 11) return true;
    }
    return false;
  }

  // A delayed, quieter copy; what falls past the pattern's end is dropped.
  // An echo carried over a chord change into a semitone against the new
  // chord is cut there instead, whether it starts after the change or is
  // still sounding at it.
  void echo(int from, int to, int delay, double gain) {
    std::vector<Event>& out = events_[to];
    for (Event e : events_[from]) {
      int source = e.row;
      e.row += delay;
      // Stopping here is enough because the source events are in ascending row order.
      if (e.row >= plan_.rows) break;
      if (e.note >= 0 && &chordAt(source) != &chordAt(e.row) && rubs(e.note, chordAt(e.row))) {
        e.note = -1;
        e.volume = 0;
      }
      if (e.note >= 0) e.volume = scaled(e.volume, gain);
      out.push_back(e);
    }
    // Second pass, for echoes that began before a chord change and are still sounding at it. The
    // last event before the chord's row decides, and an event on that row makes a cut needless.
    // Cuts are appended out of row order, which withGain() sorts out.
    for (const Chord& c : chords_) {
      const Event* sounding = nullptr;
      bool startsThere = false;
      for (const Event& e : out) {
        if (e.row < c.row && (!sounding || e.row >= sounding->row)) sounding = &e;
        startsThere = startsThere || e.row == c.row;
      }
      if (c.row > 0 && !startsThere && sounding && sounding->note >= 0 && rubs(sounding->note, c)) {
        out.push_back({c.row, -1, 0});
      }
    }
  }

  static double envelope(const char* text, int row) {
    std::vector<std::pair<int, double>> points;
    for (const std::string& w : words(text)) {
      size_t colon = w.find(':');
      points.emplace_back(std::atoi(w.c_str()), std::atof(w.c_str() + colon + 1) / 100.0);
    }
    // No points means full gain. Outside the points the nearest value holds, and between them it
    // is linear: with "0:15 40:80 63:100", row 20 gives 0.15 + 0.65 * 0.5 = 0.475. Points must be
    // listed in ascending row order.
    if (points.empty()) return 1.0;
    if (row <= points.front().first) return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
      if (row <= points[i].first) {
        double u = static_cast<double>(row - points[i - 1].first) / (points[i].first - points[i - 1].first);
        return points[i - 1].second + (points[i].second - points[i - 1].second) * u;
      }
    }
    return points.back().second;
  }

  double gainAt(int channel, int row) const {
    double g = 1.0;
    if (channel >= kPad0 && channel <= kWide2) g = envelope(plan_.padEnvelope, row);
    if (plan_.fadeFrom >= 0 && row >= plan_.fadeFrom && sustains(channel)) {
      // Falls linearly to zero at fadeTo and stays there. Fading from 30 to 62, row 46 gives 1 -
      // 16 / 32 = 0.5. fadeTo must be greater than fadeFrom.
      g *= std::max(0.0, 1.0 - static_cast<double>(row - plan_.fadeFrom) / (plan_.fadeTo - plan_.fadeFrom));
    }
    return g;
  }

  // Held notes follow the channel's gain curve with a volume change every
  // second row.
  std::vector<Event> withGain(int channel) const {
    std::vector<Event> in = events_[channel], out;
    // Cuts from pad gates and echoes may sit out of order, while the merge below needs ascending
    // rows. A stable sort keeps events on one row in the order they were added, so the later of
    // two notes wins.
    std::stable_sort(in.begin(), in.end(), [](const Event& a, const Event& b) { return a.row < b.row; });
    int held = 0, lastVolume = 0;
    size_t next = 0;
    for (int row = 0; row < plan_.rows; ++row) {
      if (next < in.size() && in[next].row == row) {
        Event e = in[next++];
        while (next < in.size() && in[next].row == row) {
          if (in[next].note >= 0 || e.note < 0) e = in[next];  // a note wins over a cut
          ++next;
        }
        if (e.note >= 0) {
          // Keeps the volume before gain, so each later change is computed from the original level
          // and rounding does not build up.
          held = e.volume;
          e.volume = lastVolume = std::max(1, static_cast<int>(std::lround(held * gainAt(channel, row))));
        } else {
          held = 0;
        }
        out.push_back(e);
      } else if (held > 0 && row % 2 == 0) {
        int v = static_cast<int>(std::lround(held * gainAt(channel, row)));
        // Writes only real changes. A pad held at 12 under the gain 0.475 becomes 6, and nothing
        // more is written until the rounded value differs.
        if (v != lastVolume) out.push_back({row, -1, lastVolume = v});
      }
    }
    return out;
  }

  void emit(int channel) {
    std::vector<Event> events = withGain(channel);
    if (sustains(channel) && (events.empty() || events.front().row != 0)) {
      pattern_.at(0, channel).volume = kVolumeColumnSet;  // silence what the last pattern left ringing
    }
    for (size_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      XmCell& cell = pattern_.at(e.row, channel);
      cell.volume = static_cast<uint8_t>(kVolumeColumnSet + e.volume);
      if (e.note < 0) continue;
      cell.note = static_cast<uint8_t>(e.note + 1);
      if (e.slide) {  // keeps instrument and panning; only the pitch moves
        cell.effect = kEffectTonePorta;
        cell.parameter = kSlideSpeed;
        continue;
      }
      cell.instrument = static_cast<uint8_t>(instrument_[channel]);
      // A cell has a single effect column, so a tom's pitch fall or a roll's retrigger takes the
      // place of the panning.
      if (e.effect) {
        cell.effect = e.effect;
        cell.parameter = e.parameter;
      } else if (kPan[channel] != 128) {
        cell.effect = kEffectPan;
        cell.parameter = static_cast<uint8_t>(kPan[channel]);
      }
      bool wide = channel >= kWide0 && channel <= kWide2;
      int after = e.row + 1;
      // The detune goes on the following row because the note's own row already holds the panning.
      // It is left out when that row is past the pattern's end or has an event of its own.
      if (wide && after < plan_.rows && (i + 1 == events.size() || events[i + 1].row > after)) {
        XmCell& next = pattern_.at(after, channel);
        next.effect = kEffectExtended;
        next.parameter = kDetune;
      }
    }
  }

  bool endWithBreak() {
    // A full pattern ends by itself. A shorter one is still stored with 64 rows and needs a break
    // on its last used row, such as row 55 of 56, in any channel whose effect column is free.
    if (plan_.rows == kStoredRows) return true;
    int row = plan_.rows - 1;
    for (int c = kChannelCount - 1; c >= 0; --c) {
      XmCell& cell = pattern_.at(row, c);
      if (cell.effect == 0) {
        cell.effect = kEffectBreak;
        cell.parameter = 0;
        return true;
      }
    }
    return fail("no free effect column for the break");
  }

  // Plan and error string are borrowed, so both must outlive the builder.
  const PatternPlan& plan_;
  std::string& error_;
  XmPattern pattern_;
  std::vector<Chord> chords_;
  std::vector<Event> events_[kChannelCount];
  // Stays 0 until a part claims the channel; emit() reads it only for notes that are not slides.
  int instrument_[kChannelCount] = {};
};

}  // namespace

bool arrangeSong(XmModule& module, std::string& error) {
  // Starts from a blank module, so earlier contents are lost even when the function fails, and a
  // failure leaves it partly filled.
  module = XmModule{};
  module.name = "lumvora";
  module.channels = kChannelCount;
  module.restartPosition = 0;
  module.flags = 1;
  // At 6 ticks per row and 2.5 / 148 seconds per tick, a row lasts about 0.101 seconds and a bar
  // of 16 rows about 1.62.
  module.speed = 6;
  module.bpm = 148;
  for (int o : songOrders()) module.orders.push_back(static_cast<uint8_t>(o));

  module.patterns.assign(kPatternCount, XmPattern(kStoredRows, kChannelCount));
  for (int p : kEmptyPatterns) module.patterns[p] = XmPattern(0, kChannelCount);
  std::vector<bool> written(kPatternCount, false);
  for (const PatternPlan& plan : songPlans()) {
    // The range is tested before written is indexed, and a second plan for a number is refused
    // rather than replacing the first.
    if (plan.number < 0 || plan.number >= kPatternCount || written[plan.number]) {
      error = "pattern " + std::to_string(plan.number) + " planned twice or out of range";
      return false;
    }
    PatternBuilder builder(plan, error);
    if (!builder.build()) return false;
    module.patterns[plan.number] = builder.pattern();
    written[plan.number] = true;
  }
  // Without this check an order naming an unplanned pattern would play one of the blanks assigned
  // above.
  for (int o : songOrders()) {
    if (!written[o]) {
      error = "pattern " + std::to_string(o) + " is played but has no plan";
      return false;
    }
  }

  // The list order must match the Instrument enum: each voice is appended in turn, so kick becomes
  // instrument 1 and lead instrument 5.
  const struct {
    const char* name;
    XmSample (*make)();
  } voices[] = {{"kick", synthKick}, {"snare", synthSnare}, {"hihat", synthHiHat},
                {"bass", synthBass}, {"lead", synthLead}};
  for (const auto& v : voices) {
    XmInstrument instrument;
    instrument.name = v.name;
    instrument.sample = v.make();
    module.instruments.push_back(instrument);
  }
  return true;
}
