// The composition as data: one plan per pattern, written in short text
// notations that the arranger turns into pattern cells.
//
// Chords: "Am F C G" is one chord per bar (16 rows); "F:3" gives a chord a
// length in rows. Qualities: major (no suffix) and minor ("m").
// Step strings (drums, pad triggers, arpeggios): one character per row,
// cycled over the pattern. Drums: 'o' soft, 'x' normal, 'X' accent, digits
// 1..9 a roll (32nd-note retrigger) at that level; hi-hat 'x'/'X' closed,
// 'o'/'O' open; percussion 't'/'T' high and low tom falling in pitch.
// Pad triggers: 'x' a chord hit, 'o' a soft one, 'X' a hit held past the
// gate. Arpeggio: digits 0..3 pick
// root, third, fifth or the octave above the root of the bar's chord.
// Bass rhythm: 'R' root, 'O' octave, 'F' fifth, 'T' third, '-' hold,
// '.' silence.
// Lines (lead, explicit bass): "E5:4" a note of 4 rows, "-:2" a rest,
// "~C5:2" a slide into C5, "C#6:8" with a sharp.
// Envelopes: "row:percent ..." breakpoints, linear in between.
#pragma once

#include <vector>

struct PatternPlan {
  int number = 0;
  int rows = 64;  // rows played; a break ends shorter patterns
  const char* chords = "";
  const char* kick = "";
  const char* snare = "";
  const char* hat = "";
  const char* perc = "";
  const char* bass = "";      // rhythm over the chord roots
  const char* bassLine = "";  // explicit line; replaces the rhythm when set
  int bassLevel = 0;          // 0: the bass's usual level
  const char* padSteps = "";  // empty: a held chord at every chord change
  int padGate = 0;            // rows a pad hit sounds; 0 holds it
  int padLevel = 0;           // 0: no pad
  const char* padEnvelope = "";
  const char* arp = "";
  int arpLevel = 0;
  const char* lead = "";
  int leadLevel = 0;
  int fadeFrom = -1;  // all held notes fade to silence from here ...
  int fadeTo = -1;    // ... to here
};

// The song's order table and the plans of the patterns it plays.
const std::vector<int>& songOrders();
const std::vector<PatternPlan>& songPlans();
