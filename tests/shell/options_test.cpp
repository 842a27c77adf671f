/*
 * Checks how a command line becomes an Options value: accepted input by the exact fields it sets,
 * refused input by a false return with a message. The parsing cases go through one helper that
 * supplies the program name, so their lists hold just the user's arguments. The usage text is
 * checked apart from parsing.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the list by value so the insert leaves the caller's cases alone. An empty list still gives
// a count of 1. No null follows the last pointer, so parseOptions has to stop at the count.
bool parse(std::vector<const char*> args, Options* o, std::string* error) {
  args.insert(args.begin(), "lumvora");
  return parseOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(Options, Defaults) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse({}, &o, &error));
  EXPECT_EQ(o.answer, AnswerChoice::kAsk);
  EXPECT_FALSE(o.window);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.depth, 0);
  EXPECT_TRUE(o.vsync);
  EXPECT_TRUE(o.capture.empty());
  EXPECT_EQ(o.fps, 60);
  EXPECT_EQ(o.captureScale, 0);
  EXPECT_EQ(o.fromOrder, 0);
  EXPECT_FALSE(o.testPattern);
}

TEST(Options, AcceptedForms) {
  Options o;
  std::string error;
  // Values come both as a separate argument and joined with "=".
  ASSERT_TRUE(parse({"--2x2", "--window", "--scale", "2", "--depth=16", "--no-vsync",
                     "--from-order", "12", "--test-pattern"},
                    &o, &error))
      << error;
  EXPECT_EQ(o.answer, AnswerChoice::k2x2);
  EXPECT_TRUE(o.window);
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.depth, 16);
  EXPECT_FALSE(o.vsync);
  EXPECT_EQ(o.fromOrder, 12);
  EXPECT_TRUE(o.testPattern);

  Options c;
  // A fresh Options, as --fps and --capture-scale are refused without --capture.
  ASSERT_TRUE(parse({"--capture", "out dir", "--fps=30", "--capture-scale", "2", "--1x1"}, &c,
                    &error))
      << error;
  EXPECT_EQ(c.capture, "out dir");
  EXPECT_EQ(c.fps, 30);
  EXPECT_EQ(c.captureScale, 2);
  EXPECT_EQ(c.answer, AnswerChoice::k1x1);

  Options st;
  ASSERT_TRUE(parse({"--stills", "pictures"}, &st, &error)) << error;
  EXPECT_EQ(st.stills, "pictures");
  EXPECT_TRUE(st.capture.empty());

  Options h;
  ASSERT_TRUE(parse({"--help"}, &h, &error));
  EXPECT_TRUE(h.help);
}

TEST(Options, RefusedWithAMessage) {
  const std::vector<std::vector<const char*>> refused = {
      {"--bogus"},        {"-x"},           {"window"},          {"--scale"},
      {"--scale", "0"},   {"--scale", "x"}, {"--scale", "17"},   {"--depth", "8"},
      {"--depth", "24b"}, {"--fps", "30"},  {"--capture-scale", "2"},
      {"--capture"},      {"--capture="},   {"--capture", "o", "--fps", "0"},
      {"--from-order", "256"}, {"--from-order", "-1"},
      {"--stills"},       {"--stills="},    {"--stills", "d", "--capture", "o"},
  };
  for (const auto& args : refused) {
    Options o;
    // Declared per case, so a message left by an earlier refusal cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(parse(args, &o, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(Options, UsageListsEveryOption) {
  const std::string usage = usageText();
  // Kept by hand: a new option needs its name added here.
  for (const char* name : {"--1x1", "--2x2", "--window", "--scale", "--depth", "--no-vsync",
                           "--from-order", "--test-pattern", "--capture", "--fps", "--capture-scale", "--stills", "--help"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

}  // namespace
