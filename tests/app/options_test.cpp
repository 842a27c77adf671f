/*
 * Checks the command-line parser from the outside: each test passes an argument list through
 * parse, which runs parseOptions with two temporary streams, then looks at the filled Options, the
 * status and the printed text. The tests cover defaults, accepted spellings, the options that
 * print and stop, refusals, and the end-of-options mark. A refusal must be a single line on the
 * error stream with status 2, while help and version use the output stream with status 0.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Text written to a temporary stream.
std::string contents(FILE* f) {
  std::string text;
  // The parser's writes leave the stream at its end, so without this nothing would be read.
  std::rewind(f);
  // c is an int so that EOF stays distinct from a byte of value 0xFF.
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

// What one parser run gave back: its return value, its status and the text it wrote to each
// stream.
struct Parsed {
  bool ok;
  int status;
  std::string out, err;
};

// Runs the parser on args, which is taken by value because the program name has to go in front as
// argv[0]. The caller owns the Options, so a test can also inspect what a failed run left there.
Parsed parse(std::vector<const char*> args, Options* o) {
  args.insert(args.begin(), "lumvora");
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  // Value-initialised, so status reads 0 if the parser does not set it.
  Parsed run{};
  run.ok = parseOptions(static_cast<int>(args.size()), args.data(), o, &run.status, out, err);
  // Read before the fclose calls below, since closing a temporary file deletes it.
  run.out = contents(out);
  run.err = contents(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

// An empty command line is valid. Changing a default in Options means changing the expected value
// here.
TEST(Options, Defaults) {
  Options o;
  const Parsed run = parse({}, &o);
  ASSERT_TRUE(run.ok) << run.err;
  EXPECT_EQ(o.answer, AnswerChoice::kAsk);
  EXPECT_FALSE(o.window);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.depth, 0);
  EXPECT_TRUE(o.vsync);
  EXPECT_EQ(o.integerScale, Options::IntegerScale::kDefault);
  EXPECT_TRUE(o.capture.empty());
  EXPECT_EQ(o.fps, 60);
  EXPECT_EQ(o.captureScale, 0);
  EXPECT_EQ(o.fromOrder, 0);
  EXPECT_FALSE(o.testPattern);
  EXPECT_EQ(o.threads, 0);
}

// A value may follow as the next argument or after an equals sign, and both spellings are mixed
// here on purpose to cover each.
TEST(Options, AcceptedForms) {
  Options o;
  Parsed run = parse({"--2x2", "--window", "--scale", "2", "--depth=16", "--no-vsync", "--from-order",
                   "31", "--test-pattern"},
                  &o);
  ASSERT_TRUE(run.ok) << run.err;
  EXPECT_EQ(o.answer, AnswerChoice::k2x2);
  EXPECT_TRUE(o.window);
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.depth, 16);
  EXPECT_FALSE(o.vsync);
  EXPECT_EQ(o.fromOrder, 31);
  EXPECT_TRUE(o.testPattern);
  // The last of the two scaling options given wins.
  for (const auto& [args, expected] :
       {std::pair{std::vector<const char*>{"--integer-scale"}, Options::IntegerScale::kOn},
        std::pair{std::vector<const char*>{"--integer-scale", "--no-integer-scale"},
                  Options::IntegerScale::kOff}}) {
    // A fresh Options for each list, so the result of the first cannot pass for the second.
    Options s;
    ASSERT_TRUE(parse(args, &s).ok);
    EXPECT_EQ(s.integerScale, expected);
  }

  Options c;
  run = parse({"--capture", "out dir", "--fps=30", "--capture-scale", "2", "--1x1", "--threads", "7"},
              &c);
  ASSERT_TRUE(run.ok) << run.err;
  // The space belongs to the name: one argument is one value.
  EXPECT_EQ(c.capture, "out dir");
  EXPECT_EQ(c.fps, 30);
  EXPECT_EQ(c.captureScale, 2);
  EXPECT_EQ(c.answer, AnswerChoice::k1x1);
  EXPECT_EQ(c.threads, 7);

  Options st;
  run = parse({"--stills", "pictures", "--threads=1"}, &st);
  ASSERT_TRUE(run.ok) << run.err;
  EXPECT_EQ(st.stills, "pictures");
  // Stills are a mode of their own and leave the capture name empty.
  EXPECT_TRUE(st.capture.empty());
  EXPECT_EQ(st.threads, 1);
  EXPECT_EQ(st.frameScale, 1);
  EXPECT_EQ(st.textureFilter, TextureFilter::kDefault);

  // --hd K for every mode, --hd auto for the window's and a sized capture's,
  // a filter for all.
  struct HdCase {
    std::vector<const char*> args;
    // For a sized capture, auto is the output height over 240, rounded up: 1080 / 240 = 4.5 gives
    // 5, 720 gives 3, 2160 gives 9, and 4320 would give 18 but is held at 9. The order of --hd and
    // --capture-size does not matter. For the window, frameScale stays 1 and only hdAuto is set.
    int32_t frameScale;
    // Stays true for a capture even though frameScale already holds the computed value.
    bool hdAuto;
    TextureFilter filter;
  } hdCases[] = {
      {{"--hd", "4", "--window"}, 4, false, TextureFilter::kDefault},
      {{"--hd=9", "--capture", "o.mp4"}, 9, false, TextureFilter::kDefault},
      {{"--stills", "d", "--hd", "2", "--texture-filter", "nearest"}, 2, false,
       TextureFilter::kNearest},
      {{"--hd", "auto"}, 1, true, TextureFilter::kDefault},
      // A capture's: the smallest K whose frame covers the picture's place.
      {{"--capture", "o.mp4", "--capture-size", "1080p", "--hd", "auto"}, 5, true,
       TextureFilter::kDefault},
      {{"--capture", "o.mp4", "--hd", "auto", "--capture-size", "720p"}, 3, true,
       TextureFilter::kDefault},
      {{"--capture", "o.mp4", "--capture-size", "2160p", "--hd", "auto"}, 9, true,
       TextureFilter::kDefault},
      {{"--capture", "o.mp4", "--capture-size", "7680x4320", "--hd", "auto"}, 9, true,
       TextureFilter::kDefault},
      {{"--texture-filter=bilinear"}, 1, false, TextureFilter::kBilinear},
  };
  for (const HdCase& c : hdCases) {
    Options h;
    run = parse(c.args, &h);
    ASSERT_TRUE(run.ok) << run.err;
    EXPECT_EQ(h.frameScale, c.frameScale) << c.args[0];
    EXPECT_EQ(h.hdAuto, c.hdAuto) << c.args[0];
    EXPECT_EQ(h.textureFilter, c.filter) << c.args[0];
  }
}

// A false return does not always mean an error: status 0 tells a finished request for help or
// version from a refusal.
TEST(Options, HelpAndVersionPrintOnStdoutAndStop) {
  for (const char* arg : {"--help", "-h", "--version"}) {
    Options o;
    // The unknown option comes after the tested one, so an empty error text shows that parsing
    // stopped before reaching it.
    const Parsed run = parse({"--window", arg, "--bogus"}, &o);
    EXPECT_FALSE(run.ok) << arg;
    EXPECT_EQ(run.status, 0) << arg;
    EXPECT_EQ(run.err, "") << arg;
    EXPECT_NE(run.out.find("lumvora"), std::string::npos) << arg;
  }
  Options o;
  const std::string usage = parse({"--help"}, &o).out;
  // Searched as plain substrings, so the spelling of value names and ranges in the usage text must
  // match these exactly.
  for (const char* name : {"--1x1", "--2x2", "--window", "--scale N", "--depth 32|24|16",
                           "--no-vsync", "--integer-scale", "--no-integer-scale", "--from-order N",
                           "--test-pattern", "--capture OUT", "--fps N", "--capture-scale K",
                           "--stills DIR", "--threads N", "-h, --help", "--version",
                           "(0..31, default 0)", "(1..16, default 3)", "--hd K|auto",
                           "--texture-filter nearest|bilinear"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name << " in\n" << usage;
  }
}

// Covers unknown names, missing and malformed values, both sides of the ranges, and options that
// need or exclude each other.
TEST(Options, RefusedWithAMessageNamingTheRealRange) {
  struct Case {
    // A number too long for an integer gets the same range message as a word, and trailing letters
    // as in 24b are refused. --capture does not take a following --window as its name, whereas
    // --from-order does take -1 as its value and then refuses it by range. A shortened name that
    // fits several options is refused with the candidates listed.
    std::vector<const char*> args;
    // A fragment the message must contain; the text around it is checked the same way for every
    // case.
    const char* mentions;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"window"}, "unexpected argument 'window'"},
      {{"-"}, "'-' is not a name"},
      {{"--scale"}, "option --scale needs a value"},
      {{"--scale", "0"}, "1..16"},
      {{"--scale", "x"}, "1..16"},
      {{"--scale", "17"}, "1..16"},
      {{"--scale", "99999999999999999999"}, "1..16"},
      {{"--depth", "8"}, "'8' is not one of 32|24|16"},
      {{"--depth", "24b"}, "32|24|16"},
      {{"--from-order", "32"}, "'32' is not a whole number in 0..31"},
      {{"--from-order", "-1"}, "0..31"},
      {{"--threads", "0"}, "1..256"},
      {{"--threads", "257"}, "1..256"},
      {{"--fps", "30"}, "option --fps needs --capture"},
      {{"--capture-scale", "2"}, "option --capture-scale needs --capture"},
      {{"--capture"}, "option --capture needs a value"},
      {{"--capture="}, "option --capture: the name is empty"},
      {{"--capture", "--window"}, "needs a value before '--window'"},
      {{"--capture=-o.mp4"}, "'-o.mp4' is not a name"},
      {{"--capture", "o", "--fps", "0"}, "1..240"},
      {{"--capture", "o", "--window"}, "option --window applies to the window, not to --capture"},
      {{"--stills", "d", "--scale", "2"}, "option --scale applies to the window, not to --stills"},
      {{"--capture", "o", "--integer-scale"},
       "option --integer-scale applies to the window, not to --capture"},
      {{"--stills", "d", "--fps", "30"}, "option --fps needs --capture"},
      {{"--stills"}, "option --stills needs a value"},
      {{"--stills="}, "option --stills: the name is empty"},
      {{"--stills", "d", "--capture", "o"}, "cannot be combined"},
      {{"--window=yes"}, "option --window takes no value"},
      {{"--capture", "o.mp4", "--capture-size", "1080"}, "is not WxH"},
      {{"--capture", "o", "--capture-size", "720p"}, "--capture-size applies to a video file"},
      {{"--capture", "o.mp4", "--scaler", "bicubic"}, "not one of lanczos, area, nearest"},
      {{"--capture", "o.mp4", "--capture-size", "720p", "--capture-scale", "2"}, "cannot be combined"},
      {{"--capture", "o.avi"}, "unknown video extension '.avi' (known: .mp4, .mov, .mkv, .webm"},
      {{"--capture", "o", "--from-order", "5", "--to-order", "4"}, "before --from-order 5"},
      {{"--crf", "20"}, "option --crf needs --capture"},
      {{"--capt", "o"}, "ambiguous option '--capt' (--capture, --capture-scale, --capture-size)"},
      {{"--hd", "0"}, "--hd: '0' is not a whole number in 1..9"},
      {{"--hd", "10"}, "1..9"},
      {{"--hd", "fine"}, "1..9"},
      {{"--hd"}, "option --hd needs a value"},
      {{"--capture", "o.mp4", "--hd", "auto"}, "option --hd auto for a capture needs --capture-size"},
      {{"--stills", "d", "--hd", "auto"}, "option --hd auto applies to the window"},
      {{"--texture-filter", "linear"}, "'linear' is not one of nearest|bilinear"},
  };
  for (const Case& c : cases) {
    Options o;
    const Parsed run = parse(c.args, &o);
    EXPECT_FALSE(run.ok) << c.args[0];
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(run.err.rfind("lumvora: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << c.mentions << " in:\n" << run.err;
    EXPECT_NE(run.err.find(" (see 'lumvora --help')\n"), std::string::npos) << run.err;
    // With the hint above ending in a newline, a count of one means the hint closes the message
    // and nothing follows it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// After the double dash, --2x2 is a plain argument, and plain arguments are refused. The answer
// must therefore keep its default.
TEST(Options, DoubleDashEndsTheOptions) {
  Options o;
  const Parsed run = parse({"--window", "--", "--2x2"}, &o);
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.err.find("unexpected argument '--2x2'"), std::string::npos) << run.err;
  EXPECT_EQ(o.answer, AnswerChoice::kAsk);
}

}  // namespace
