// The command line of the lumvora program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class AnswerChoice { kAsk, k1x1, k2x2 };
// kDefault: nearest at frame scale 1, bilinear above.
enum class TextureFilter { kDefault, kNearest, kBilinear };

// To add an option: a field here, one declaration in options.cpp (in the
// order --help lists them), and its name in the window-only or capture-only
// list there if it applies to one mode only.
struct Options {
  AnswerChoice answer = AnswerChoice::kAsk;
  bool window = false;
  int32_t scale = 3;
  int32_t depth = 0;  // 0: try 32, 24, 16 bits in turn
  bool vsync = true;
  // Whole multiples of the frame size only; by default in full-screen and
  // not in a window.
  enum class IntegerScale { kDefault, kOn, kOff } integerScale = IntegerScale::kDefault;
  bool testPattern = false;
  int32_t fromOrder = 0;
  std::string stills;        // non-empty: write the five still pictures there and stop
  std::string capture;       // empty: play on the screen
  int32_t fps = 60;
  int32_t captureScale = 0;  // 0: the output kind's default
  int32_t threads = 0;       // 0: the CPUs this process may run on
  std::string captureSizeText;
  int32_t captureWidth = 0;  // 0 x 0: the picture's own size
  int32_t captureHeight = 0;
  std::string scaler;        // empty: lanczos with --capture-size, else nearest
  int32_t crf = -1;          // -1: the encoder's default
  std::string preset;
  bool lossless = false;
  int32_t toOrder = -1;      // -1: to the end
  double duration = 0;       // seconds; 0: to the end
  bool force = false;
  bool frames = false;       // a directory of PNG frames whatever OUT's name
  int32_t frameScale = 1;    // --hd K: traced and drawn K times finer
  bool hdAuto = false;       // --hd auto: the largest K that fits the screen
  TextureFilter textureFilter = TextureFilter::kDefault;
};

// Parses argv[1..argc-1] into `options`. False when the program is to stop
// now, with `*status` its exit status: 0 after --help or --version (printed
// on `out`), 2 after a message on `err` (an unknown option, a missing or
// out-of-range value, options that do not go together).
bool parseOptions(int argc, const char* const* argv, Options* options, int* status,
                  FILE* out = stdout, FILE* err = stderr);
