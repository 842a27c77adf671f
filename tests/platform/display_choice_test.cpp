/*
 * Checks two choices made from plain values: which pixel converter fits an output, and whether a
 * video driver counts as having no display. chooseConverter asks a callback about each depth, so a
 * set of accepted depths stands in for the output.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/display_probe.h"
#include "platform/sdl_display.h"

namespace {

// The first format the output accepts wins, in the order 32, 24, 16; a
// forced depth tries only that one.
TEST(DisplayChoice, FormatOrderAndForcedDepth) {
  struct Case {
    std::set<int32_t> accepted;
    int32_t forced;
    int32_t expectedDepth;  // 0: none chosen
    PixelConverter expected;
    std::vector<int32_t> tried;
  } cases[] = {
      {{32, 24, 16}, 0, 32, convertFrame32, {32}},
      {{24, 16}, 0, 24, convertFrame24, {32, 24}},
      {{16}, 0, 16, convertFrame16, {32, 24, 16}},
      {{}, 0, 0, nullptr, {32, 24, 16}},
      {{32, 24, 16}, 16, 16, convertFrame16, {16}},
      {{32, 16}, 24, 0, nullptr, {24}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> tried;
    int32_t depth = 0;
    // The callback records every depth it is asked about, which also shows that the search stops
    // at the first match: with 24 and 16 accepted, 16 is never tried.
    const PixelConverter chosen = chooseConverter(
        c.forced,
        [&](int32_t d) {
          tried.push_back(d);
          return c.accepted.count(d) > 0;
        },
        &depth);
    EXPECT_EQ(chosen, c.expected);
    EXPECT_EQ(depth, c.expectedDepth);
    EXPECT_EQ(tried, c.tried);
  }
}

// A headless driver counts as a display only when the request names that same driver, in upper or
// lower case; no driver at all is headless.
TEST(DisplayProbe, HeadlessDriversCountAsNoDisplayUnlessChosen) {
  struct Case {
    const char* driver;
    const char* requested;
    bool headless;
  } cases[] = {
      {"x11", nullptr, false},        {"wayland", "wayland", false},
      {"offscreen", nullptr, true},   {"dummy", nullptr, true},
      {"offscreen", "x11", true},     {"offscreen", "offscreen", false},
      {"dummy", "DUMMY", false},      {nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isHeadlessVideoDriver(c.driver, c.requested), c.headless)
        << (c.driver ? c.driver : "null") << " / " << (c.requested ? c.requested : "null");
  }
}

}  // namespace
