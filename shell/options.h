// The command line of the lumvora executable.
#pragma once

#include <cstdint>
#include <string>

enum class AnswerChoice { kAsk, k1x1, k2x2 };

struct Options {
  bool help = false;
  AnswerChoice answer = AnswerChoice::kAsk;
  bool window = false;
  int32_t scale = 3;
  int32_t depth = 0;  // 0: try 32, 24, 16 bits in turn
  bool vsync = true;
  bool testPattern = false;
  int32_t fromOrder = 0;
  std::string stills;        // non-empty: write the five still pictures there and stop
  std::string capture;       // empty: play on the screen
  int32_t fps = 60;
  int32_t captureScale = 0;  // 0: the output kind's default
};

// Parses argv[1..argc-1]. False with a one-line `error` on an unknown
// option, a missing or out-of-range value, or an option that needs
// --capture without it.
bool parseOptions(int argc, const char* const* argv, Options* options, std::string* error);

// The text of --help, listing every option.
const char* usageText();
