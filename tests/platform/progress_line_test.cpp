/*
 * Checks a progress line that redraws itself with carriage returns, on a pseudo-terminal and on a
 * plain file, and the functions that format a bar and a clock. What the line wrote to the terminal
 * side is read back from the master side and compared byte for byte.
 */
#include "platform/progress_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ProgressLine, OnATerminalRedrawsInPlaceAndBlanksTheRest) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  FILE* terminal = std::fopen(ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  {
    ProgressLine line(terminal);
    ASSERT_TRUE(line.active());
    EXPECT_TRUE(line.due());
    line.show("frames 120");
    EXPECT_FALSE(line.due()) << "drawn just now";
    // The four letters are padded with six spaces to the ten of the text before, whose tail would
    // otherwise stay on screen.
    line.show("done");
    line.show(std::string(100, 'x'));  // never wraps an 80-column terminal
    line.finish();
    line.finish();
  }
  std::fclose(terminal);
  // Everything the terminal has passed on, which may take several reads.
  std::string shown;
  char buffer[256];
  pollfd ready = {master, POLLIN, 0};
  // With the terminal side closed, read fails or returns nothing once the output is drained;
  // failing that, a second without data ends the loop.
  while (poll(&ready, 1, 1000) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  // The terminal turns "\n" into "\r\n" on the way out.
  EXPECT_EQ(shown,
            "\rframes 120\rdone      \r" + std::string(ProgressLine::kMaxColumns, 'x') + "\r\n");
}

TEST(ProgressLine, OffATerminalPrintsNothing) {
  FILE* file = std::tmpfile();
  {
    ProgressLine line(file);
    EXPECT_FALSE(line.active());
    EXPECT_FALSE(line.due());
    line.show("frames 120");
  }
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);
}

TEST(ProgressLine, BarAndClockText) {
  EXPECT_EQ(progressBar(0.5, 10), "[=====     ]");
  EXPECT_EQ(progressBar(-1, 4), "[    ]");
  EXPECT_EQ(progressBar(2, 4), "[====]");
  EXPECT_EQ(clockText(0), "0:00");
  EXPECT_EQ(clockText(-5), "0:00");
  // 754 whole seconds are 12 * 60 + 34; the fraction is dropped, not rounded.
  EXPECT_EQ(clockText(754.9), "12:34");
}

}  // namespace
