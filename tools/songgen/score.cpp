// "Lumvora" in A minor, 148 BPM, 16 rows to the bar.
//
//   orders  0-5   title: pads swell, arpeggio, drums from order 2, fill into
//   orders  6-9   the main theme (A: Am F C G, B: F G E Am)
//   orders 10-11  the theme varied over Dm F C G / Dm F E E
//   orders 12-15  the drive: stabs on rows 4, 10 and 14 of every bar
//   orders 16-19  bouncing octave bass with slides
//   orders 20-21  a singing melody over Am Em F G
//   orders 22-26  breakdown, then the build with a snare roll
//   orders 27-30  the main theme again (the order table repeats 4 and 5)
//   order  31     fanfare hits F G F G on rows 0, 3, 6, 9 into a held A major
//                 from row 12
#include "tools/songgen/score.h"

namespace {

// Grooves shared by several sections.
constexpr const char* kFourKick = "x...x...x...x...";
constexpr const char* kBackbeat = "....x.......x...";
constexpr const char* kOffHats = "x.o.x.o.x.o.x.o.";
constexpr const char* kEighthBass = "R.O.R.O.R.O.R.O.";

std::vector<PatternPlan> makePlans() {
  std::vector<PatternPlan> p;

  // Title, first swell: the pad alone, an arpeggio joins in the second half.
  p.push_back({.number = 0, .rows = 64, .chords = "Am F C G",
               .padLevel = 40, .padEnvelope = "0:15 40:80 63:100",
               .arp = "................................0..2..1..3..2..1..0...2...1...3.",
               .arpLevel = 26});
  // Title, second swell: bass and a steady arpeggio; the lead enters with
  // the title text (row 36), a soft roll leads into the drums.
  p.push_back({.number = 1, .rows = 64, .chords = "Am F C G",
               .perc = "........................................................12345678",
               .bass = "R---------------", .bassLevel = 24, .padLevel = 36,
               .arp = "0.1.2.3.2.1.0.1.", .arpLevel = 24,
               .lead = "-:36 E5:6 A5:6 B5:4 D6:8 B5:4", .leadLevel = 30});
  // Title: the drums enter with the sprite ring (order 2).
  p.push_back({.number = 2, .rows = 32, .chords = "Am F",
               .kick = "x.........x.....", .snare = "........x.......", .hat = "x.x.o.x.x.x.o.x.",
               .bass = "R.....R.R.....R.", .padLevel = 40,
               .arp = "0123210101232101", .arpLevel = 26});
  // Title: played twice, a counter line from row 4, under the second text.
  p.push_back({.number = 3, .rows = 32, .chords = "C G",
               .kick = "x.........x.....", .snare = "........x.......", .hat = "x.x.o.x.x.x.o.x.",
               .bass = "R.....R.R.....R.", .padLevel = 40,
               .arp = "0123210101232101", .arpLevel = 24,
               .lead = "-:4 G5:8 E5:4 D5:12 B4:4", .leadLevel = 34});
  // Title, last 56 rows: the groove, then a tom and snare fill on E.
  p.push_back({.number = 10, .rows = 56, .chords = "Am F G E:8",
               .kick = "x.........x.....x.........x.....x.........x.....x...x...",
               .snare = "........x...............x...............x.......12345678",
               .hat = "x.x.o.x.x.x.o.x.x.x.o.x.x.x.o.x.x.x.o.x.x.x.o.x.........",
               .perc = "................................................t.t.T.T.",
               .bass = "R.....R.R.....R.", .padLevel = 40,
               .arp = "0123210101232101", .arpLevel = 24,
               .lead = "E5:12 C5:4 A4:8 C5:8 B4:12 D5:4 E5:8", .leadLevel = 38});

  // Main theme A (orders 6, 7, 27, 28).
  p.push_back({.number = 4, .rows = 64, .chords = "Am F C G",
               .kick = kFourKick, .snare = kBackbeat, .hat = kOffHats, .bass = kEighthBass,
               .padLevel = 30, .arp = "0.1.2.1.0.1.2.1.", .arpLevel = 18,
               .lead = "E5:4 A4:2 C5:2 E5:4 D5:2 C5:2 F5:4 E5:2 C5:2 A4:6 C5:2 "
                       "G5:4 E5:2 C5:2 D5:2 E5:2 G5:4 D5:6 B4:2 G4:6 B4:2",
               .leadLevel = 50});
  // Main theme B, resolving to A minor (orders 8, 9, 29, 30).
  p.push_back({.number = 5, .rows = 64, .chords = "F G E Am",
               .kick = kFourKick, .snare = "....x.......x...", .hat = kOffHats, .bass = kEighthBass,
               .padLevel = 30, .arp = "0.1.2.1.0.1.2.1.", .arpLevel = 18,
               .lead = "A5:4 G5:2 F5:2 C5:4 A4:4 D5:4 B4:2 D5:2 G5:6 F5:2 "
                       "E5:4 G#5:4 B5:4 G#5:2 E5:2 A5:10 -:2 E5:2 C5:2",
               .leadLevel = 50});

  // Cube: the theme varied, syncopated kick and sixteenth hats.
  p.push_back({.number = 6, .rows = 64, .chords = "Dm F C G",
               .kick = "x..x..x...x..x..", .snare = kBackbeat, .hat = "xxXxxxOxxxXxxxOx",
               .bass = "R..R..R.R..R..O.", .padLevel = 30,
               .arp = "0.2.1.2.0.2.3.2.", .arpLevel = 18,
               .lead = "D5:2 F5:2 A5:4 G5:2 F5:2 E5:2 D5:2 C5:2 F5:2 A5:4 C6:4 A5:4 "
                       "G5:4 E5:2 G5:2 C6:4 B5:2 G5:2 D5:4 G5:4 B4:4 D5:4",
               .leadLevel = 48});
  p.push_back({.number = 7, .rows = 64, .chords = "Dm F E E",
               .kick = "x..x..x...x..x..", .snare = kBackbeat, .hat = "xxXxxxOxxxXxxxOx",
               .perc = "................................................"
                       "........t.t.T.TT",
               .bass = "R..R..R.R..R..O.", .padLevel = 30,
               .arp = "0.2.1.2.0.2.3.2.", .arpLevel = 18,
               .lead = "A5:4 F5:2 D5:2 F5:2 A5:2 D6:4 C6:4 A5:2 F5:2 C5:4 F5:4 "
                       "E5:2 G#5:2 B5:4 E6:4 D6:2 B5:2 G#5:4 B5:4 E5:8",
               .leadLevel = 48});

  // Tunnel: the most driving part; kick, snare, pad stabs and the lead all
  // hit rows 4, 10 and 14 of each bar, where the ball swells.
  const char* tunnelKick = "x...X...x.X.x.X.";
  const char* tunnelSnare = "....X.....X...X.";
  const char* tunnelHat = "xxo.Xxo.xxXxxxX.";
  const char* tunnelStabs = "....x.....x...x.";
  p.push_back({.number = 11, .rows = 32, .chords = "Am F",
               .kick = tunnelKick, .snare = tunnelSnare, .hat = tunnelHat,
               .bass = "RROR", .padSteps = tunnelStabs, .padGate = 2, .padLevel = 68,
               .arp = "0123", .arpLevel = 16,
               .lead = "-:4 E5:6 G5:4 A5:2 -:4 F5:6 A5:4 C6:2", .leadLevel = 46});
  p.push_back({.number = 15, .rows = 32, .chords = "C G",
               .kick = tunnelKick, .snare = tunnelSnare, .hat = tunnelHat,
               .bass = "RROR", .padSteps = tunnelStabs, .padGate = 2, .padLevel = 68,
               .arp = "0123", .arpLevel = 16,
               .lead = "-:4 G5:6 E5:4 C6:2 -:4 D5:6 G5:4 B5:2", .leadLevel = 46});
  p.push_back({.number = 20, .rows = 32, .chords = "F E",
               .kick = "x...x...x...x...x...x...x.x.x.x.",
               .snare = "....x.......x...x.x.x.x.12345678",
               .hat = tunnelHat,
               .perc = "........................t.t.T.T.",
               .bass = "RROR", .padLevel = 36, .arp = "0123", .arpLevel = 16,
               .lead = "A5:16 G#5:8 B5:8", .leadLevel = 42});

  // Bouncing balls: the bass leads, in octaves with slides.
  const char* bounceKick = "x.....x...x.....";
  const char* bounceSnare = "....x.......x..o";
  const char* bounceHat = "x.x.x.x.x.x.x.x.";
  p.push_back({.number = 13, .rows = 32, .chords = "Am G",
               .kick = bounceKick, .snare = bounceSnare, .hat = bounceHat,
               .bassLine = "A1:2 A2:1 A1:1 -:2 A1:2 C2:2 E2:2 ~A2:2 G2:2 "
                           "G1:2 G2:1 G1:1 -:2 G1:2 B1:2 D2:2 ~G2:2 D2:2",
               .padSteps = "..o...o...o...o.", .padGate = 1, .padLevel = 34,
               .lead = "-:8 E5:2 A5:2 G5:2 E5:2 -:8 D5:2 G5:2 B5:2 D6:2", .leadLevel = 36});
  p.push_back({.number = 17, .rows = 32, .chords = "F E",
               .kick = bounceKick, .snare = bounceSnare, .hat = bounceHat,
               .bassLine = "F1:2 F2:1 F1:1 -:2 F1:2 A1:2 C2:2 ~F2:2 C2:2 "
                           "E1:2 E2:1 E1:1 -:2 E1:2 G#1:2 B1:2 ~E2:2 D2:2",
               .padSteps = "..o...o...o...o.", .padGate = 1, .padLevel = 34,
               .lead = "-:8 C5:2 F5:2 A5:2 C6:2 -:8 B4:2 E5:2 G#5:2 B5:2", .leadLevel = 36});
  p.push_back({.number = 16, .rows = 48, .chords = "F G E",
               .kick = bounceKick, .snare = "....x.......x..o....x.......x..o....x...x.x.xxxx",
               .hat = bounceHat,
               .bassLine = "F1:2 F2:1 F1:1 -:2 F1:2 A1:2 C2:2 ~F2:2 C2:2 "
                           "G1:2 G2:1 G1:1 -:2 G1:2 B1:2 D2:2 ~G2:2 D2:2 "
                           "E1:2 E2:2 E1:2 E2:2 B1:2 ~E2:2 G#2:2 B2:2",
               .padSteps = "..o...o...o...o.", .padGate = 1, .padLevel = 34,
               .lead = "-:8 C5:2 F5:2 A5:2 C6:2 -:8 D5:2 G5:2 B5:2 D6:2 E6:8 B5:4 G#5:4",
               .leadLevel = 36});

  // Greetings: a singing line over a lighter groove.
  p.push_back({.number = 8, .rows = 64, .chords = "Am Em F G",
               .kick = "x.......x.......", .snare = kBackbeat, .hat = "..o...o...o...o.",
               .bass = "R.....R.R.....O.", .padLevel = 36,
               .arp = "0.2.1.2.0.2.1.2.", .arpLevel = 16,
               .lead = "C5:6 B4:2 A4:4 E5:4 G5:6 D5:2 E5:4 B4:4 "
                       "A5:6 G5:2 F5:2 E5:2 C5:4 D5:6 E5:2 G5:4 B4:4",
               .leadLevel = 50});

  // Fountain: the breakdown (patterns 9 and 19), thinned and quieter so the
  // build (12, 23) rises out of it.
  p.push_back({.number = 9, .rows = 48, .chords = "Am F C",
               .hat = "........o.......", .bass = "R---------------", .bassLevel = 22, .padLevel = 36,
               .padEnvelope = "0:60 24:100",
               .lead = "E5:12 D5:4 C5:8 A4:8 G4:8 E5:8", .leadLevel = 34});
  p.push_back({.number = 19, .rows = 32, .chords = "G E",
               .hat = "........o.......", .bass = "R---------------", .bassLevel = 22, .padLevel = 36,
               .lead = "D5:8 B4:8 G#4:8 B4:8", .leadLevel = 34});
  p.push_back({.number = 12, .rows = 48, .chords = "F C G",
               .kick = "x.......x.......x...x...x...x...x...x...x...x.x.", .hat = "x.x.x.x.x.x.x.x.",
               .bass = "R.R.R.R.R.R.R.R.", .padLevel = 40,
               .arp = "0123012301230123", .arpLevel = 16,
               .lead = "A4:4 C5:4 F5:8 G4:4 C5:4 E5:8 B4:4 D5:4 G5:8", .leadLevel = 40});
  p.push_back({.number = 23, .rows = 32, .chords = "F E",
               .kick = kFourKick,
               .snare = "....x.......x...x.x.x.x.xxxxxxxx",
               .hat = "xxxxxxxxxxxxxxxx",
               .perc = "................1234567899999999",
               .bass = "RROR", .padLevel = 36, .arp = "0123", .arpLevel = 18,
               .lead = "C6:8 A5:8 B5:8 G#5:8", .leadLevel = 44});

  // End: short fanfare hits on rows 0, 3, 6, 9, each cut a row before the
  // next so it starts from near silence, and the held chord from row 12.
  p.push_back({.number = 22, .rows = 64, .chords = "F:3 G:3 F:3 G:3 A:52",
               .kick = "X..X..X..X..X...................................................",
               .snare = "X..X..X..X..X...................................................",
               .hat = "O..O..O..O......................................................",
               .bassLine = "F1:2 -:1 G1:2 -:1 F1:2 -:1 G1:2 -:1 A1:52",
               .padSteps = "x..x..x..x..X...................................................",
               .padGate = 2, .padLevel = 54,
               .arp = "................0.1.2.3.2.1.0.1.2.3.2.1.0.1.2.3.2.1.............",
               .arpLevel = 18,
               .lead = "C6:2 -:1 D6:2 -:1 C6:2 -:1 D6:2 -:1 E6:52", .leadLevel = 52, .fadeFrom = 30, .fadeTo = 62});
  return p;
}

}  // namespace

const std::vector<int>& songOrders() {
  static const std::vector<int> orders = {0,  1,  2,  3,  3,  10, 4, 4, 5, 5,  6,  7, 11, 15, 11, 20,
                                          13, 17, 13, 16, 8,  8,  9, 19, 9, 12, 23, 4, 4,  5,  5,  22};
  return orders;
}

const std::vector<PatternPlan>& songPlans() {
  static const std::vector<PatternPlan> plans = makePlans();
  return plans;
}
