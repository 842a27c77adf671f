// The shared command line: what the programs' own tests do not reach
// (operands, `--`, fractional numbers, operand numbers, the --help layout).
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A command line with two options whose messages go to temporary files, so that tests can read
// them. The options hold pointers to `seconds` and `out` of this object; a copied Tool would still
// write to the original.
struct Tool {
  CommandLine cli{"tool", "[options] FILE...", "Does things."};
  double seconds = 0;
  std::string out;
  Tool() {
    cli.err = std::tmpfile();
    cli.out = std::tmpfile();
    cli.number("--seconds", "S", "how long", 0.5, 10, &seconds);
    cli.text("--out", "FILE", "where the result goes, a long help text that has to wrap onto a "
             "second line", &out);
  }
  ~Tool() {
    std::fclose(cli.err);
    std::fclose(cli.out);
  }
  bool parse(std::vector<const char*> args) {
    // Takes the place of argv[0], the program name.
    args.insert(args.begin(), "tool");
    return cli.parse(static_cast<int>(args.size()), args.data());
  }
  std::string error() const {
    std::string text;
    std::rewind(cli.err);
    // `c` is an int so that EOF stays distinct from a byte of 0xFF.
    for (int c; (c = std::fgetc(cli.err)) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

TEST(CommandLine, OperandsAroundOptionsAndAfterTheDoubleDash) {
  Tool t;
  // The first --seconds is an option and takes 2.5; the one after `--` is a plain operand, and
  // `--` itself is dropped.
  ASSERT_TRUE(t.parse({"a", "--seconds", "2.5", "b", "--", "-c", "--seconds"})) << t.error();
  EXPECT_EQ(t.cli.operands(), (std::vector<std::string>{"a", "b", "-c", "--seconds"}));
  EXPECT_EQ(t.seconds, 2.5);
  EXPECT_TRUE(t.cli.given("--seconds"));
  EXPECT_FALSE(t.cli.given("--out"));
}

TEST(CommandLine, NumbersOutsideTheirRangeNameIt) {
  // NaN compares false with both bounds, so a plain below-or-above test would let it through. A
  // value of -1 is read as a number and fails on range, while --out in the same place counts as a
  // missing value.
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--seconds", "0.25"}, "tool: option --seconds: '0.25' is not a number in 0.5..10"},
      {{"--seconds=nan"}, "'nan' is not a number in 0.5..10"},
      {{"--seconds", "2s"}, "'2s' is not a number"},
      {{"--seconds", "-1"}, "'-1' is not a number in 0.5..10"},
      {{"--seconds", "--out", "x"}, "option --seconds needs a value before '--out'"},
  };
  for (const auto& c : cases) {
    // A new Tool for each case, so no message or exit status carries over.
    Tool t;
    EXPECT_FALSE(t.parse(c.args));
    EXPECT_EQ(t.cli.exitStatus(), 2);
    EXPECT_NE(t.error().find(c.message), std::string::npos) << c.message << " in " << t.error();
  }
  Tool t;
  int32_t n = 0;
  EXPECT_TRUE(t.cli.integerOperand("7", "COUNT", 1, 9, &n));
  EXPECT_EQ(n, 7);
  EXPECT_FALSE(t.cli.integerOperand("10", "COUNT", 1, 9, &n));
  EXPECT_EQ(t.cli.exitStatus(), 2);
  // Compares the whole text, so the accepted operand 7 must have printed nothing.
  EXPECT_EQ(t.error(), "tool: COUNT: '10' is not a whole number in 1..9 (see 'tool --help')\n");
}

TEST(CommandLine, HelpAlignsAndWrapsWithinTheLine) {
  Tool t;
  const std::string help = t.cli.help();
  // rfind from position 0 finds the text only at the very start of the help.
  EXPECT_EQ(help.rfind("Usage: tool [options] FILE...\n\nDoes things.\n\nOptions:\n", 0), 0u) << help;
  EXPECT_NE(help.find("  --seconds S         how long (0.5..10)\n"), std::string::npos) << help;
  EXPECT_NE(help.find("  --out FILE          where the result goes, a long help text that has to wrap\n"
                      "                      onto a second line\n"),
            std::string::npos)
      << help;
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
