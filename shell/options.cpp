/*
 * Turns the command line into an Options record, stopping at the first bad argument with a message
 * in *error. parseOptions walks the arguments once; its Parser holds the cursor, which value()
 * moves on when an option's value is a separate argument. Rules between options are tested after
 * the walk, so their order on the command line does not matter. Fields are written as they are
 * read, so after a false return *o may hold part of the options.
 */
#include "shell/options.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "usage: lumvora [options]\n"
    "Plays the Lumvora presentation. Escape or closing the window ends it;\n"
    "Alt+Enter switches between full-screen and a window.\n"
    "\n"
    "  --1x1               trace every pixel (answers the start-up question: Yes)\n"
    "  --2x2               trace on a 2*2 basis (answers the start-up question: No)\n"
    "  --window            play in a window (960x720) instead of full-screen\n"
    "  --scale N           window size N*320 x N*240 (1..16, default 3)\n"
    "  --depth 32|24|16    force the display's pixel format (default: first that works)\n"
    "  --no-vsync          present without waiting for vertical sync\n"
    "  --test-pattern      play colour-bar test scenes to the song instead of the\n"
    "                      presentation (to check a display or a capture)\n"
    "  --from-order N      start the music at order N, skipping the scenes that are\n"
    "                      over by then (up to 31, the last scene's order)\n"
    "  --capture OUT       record to OUT without a window: OUT ending in .mp4, .mkv or\n"
    "                      .webm is encoded by ffmpeg, any other OUT is a new directory\n"
    "                      of frame-NNNNNN.png files and audio.wav\n"
    "  --fps N             capture frame rate (1..240, default 60)\n"
    "  --capture-scale K   capture picture scale (1..8; default 3 for video, 1 for PNG)\n"
    "  --stills DIR        do the loader's work without a window and write its five\n"
    "                      still pictures to DIR/still0.png .. still4.png\n"
    "  --help              show this text\n";

struct Parser {
  int argc;
  const char* const* argv;
  int i = 1;
  std::string* error;

  // The value of option `name`: "--name=value" or the next argument.
  const char* value(const char* arg, const char* name) {
    const char* eq = std::strchr(arg, '=');
    // "--name=" yields an empty string, not null, so callers have to test for emptiness
    // themselves.
    if (eq) return eq + 1;
    // Moves the cursor onto the value, so that the loop in parseOptions does not read it as an
    // option next. The argument is taken whatever it looks like, even with leading dashes.
    if (i + 1 < argc) return argv[++i];
    *error = std::string("option ") + name + " needs a value";
    return nullptr;
  }

  bool integer(const char* arg, const char* name, int32_t lo, int32_t hi, int32_t* out) {
    const char* text = value(arg, name);
    if (!text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use: "12x" leaves end at 'x' and is refused.
    // An empty text would read as 0, hence its own test. Numbers too large for long come back as
    // its limit and fail the range.
    if (*text == '\0' || *end != '\0' || v < lo || v > hi) {
      *error = std::string("option ") + name + ": '" + text + "' is not a number from " +
               std::to_string(lo) + " to " + std::to_string(hi);
      return false;
    }
    *out = static_cast<int32_t>(v);
    return true;
  }
};

// True when `arg` is `name` or `name=...`.
bool is(const char* arg, const char* name) {
  const size_t n = std::strlen(name);
  // The character after the name must end it: "--capture-scale" is not "--capture", since '-'
  // follows. This keeps the order of the tests in parseOptions free.
  return std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

}  // namespace

// A repeated option overwrites the earlier one: "--scale 2 --scale 4" leaves 4.
bool parseOptions(int argc, const char* const* argv, Options* o, std::string* error) {
  Parser p{argc, argv, 1, error};
  bool fpsGiven = false;
  for (; p.i < argc; ++p.i) {
    const char* a = argv[p.i];
    bool ok = true;
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
      // The walk goes on, so a bad argument after --help still gives false.
      o->help = true;
    } else if (!std::strcmp(a, "--1x1")) {
      o->answer = AnswerChoice::k1x1;
    } else if (!std::strcmp(a, "--2x2")) {
      o->answer = AnswerChoice::k2x2;
    } else if (!std::strcmp(a, "--window")) {
      o->window = true;
    } else if (!std::strcmp(a, "--test-pattern")) {
      o->testPattern = true;
    } else if (!std::strcmp(a, "--no-vsync")) {
      o->vsync = false;
    } else if (is(a, "--scale")) {
      ok = p.integer(a, "--scale", 1, 16, &o->scale);
    } else if (is(a, "--depth")) {
      ok = p.integer(a, "--depth", 16, 32, &o->depth);
      // integer() checks only the range, so 20 gets this far and is refused here.
      if (ok && o->depth != 16 && o->depth != 24 && o->depth != 32) {
        *error = "option --depth: must be 32, 24 or 16";
        ok = false;
      }
    } else if (is(a, "--from-order")) {
      ok = p.integer(a, "--from-order", 0, 255, &o->fromOrder);
    } else if (is(a, "--capture-scale")) {
      ok = p.integer(a, "--capture-scale", 1, 8, &o->captureScale);
    } else if (is(a, "--stills")) {
      const char* dir = p.value(a, "--stills");
      ok = dir != nullptr;
      // An empty name must not get through: the checks after the loop take an empty string to mean
      // that the option was not given.
      if (ok && *dir == '\0') {
        *error = "option --stills needs a directory name";
        ok = false;
      }
      if (ok) o->stills = dir;
    } else if (is(a, "--capture")) {
      const char* out = p.value(a, "--capture");
      ok = out != nullptr;
      if (ok && *out == '\0') {
        *error = "option --capture needs a file or directory name";
        ok = false;
      }
      if (ok) o->capture = out;
    } else if (is(a, "--fps")) {
      ok = p.integer(a, "--fps", 1, 240, &o->fps);
      // Kept apart from o->fps, where asking for the default rate would look the same as not
      // asking.
      fpsGiven = true;
    } else {
      *error = std::string("unknown option '") + a + "'";
      ok = false;
    }
    if (!ok) return false;
  }
  if (!o->stills.empty() && !o->capture.empty()) {
    *error = "options --stills and --capture cannot be combined";
    return false;
  }
  // A captureScale of 0 means not given, as the option itself accepts only 1 to 8.
  if (o->capture.empty() && (fpsGiven || o->captureScale != 0)) {
    *error = "options --fps and --capture-scale need --capture";
    return false;
  }
  return true;
}

const char* usageText() { return kUsage; }
