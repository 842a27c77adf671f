// Text windows, motions and picture choices of the greetings, fountain,
// carved ball, credits and end scenes, checked without tracing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "scenes/carved_ball_scene.h"
#include "scenes/credits_scene.h"
#include "scenes/end_scene.h"
#include "scenes/fountain_scene.h"
#include "scenes/greetings_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/scene_props.h"
#include "scenes/title_scene.h"

namespace {

// Checks the timing and motion functions of the late scenes against values worked out by hand,
// without starting or rendering a scene. Text goes through textLookAt in two ways: visibleAt asks
// which lines are open at a time, and expectWindowLooks compares size, fade and row of one line.
// Motions are pinned at easy angles such as a quarter turn, and several are then sampled over many
// times to hold them in range. The end scene's choices come from a table of song positions. The
// tests use no fixture and pass nothing to each other.
constexpr float kPhase1 = 2.094395066666667f;
// These are one third and two thirds of a turn in radians, the offsets that keep three otherwise
// equal motions evenly spread.
constexpr float kPhase2 = 4.188790133333334f;

// Accepts just a to z and the space, so capitals, digits and punctuation fail; the empty string
// fails too.
bool lowerCaseWords(const char* text) {
  for (const char* c = text; *c; ++c) {
    if (!((*c >= 'a' && *c <= 'z') || *c == ' ')) return false;
  }
  return *text != '\0';
}

// The indices of the windows that contain t, in order.
template <typename WindowOf>
std::string visibleAt(WindowOf windowOf, int count, float t) {
  std::string shown;
  for (int k = 0; k < count; ++k) {
    TextLook look;
    // Each index is followed by a space, the last one included, so two open lines read "0 1 " and
    // no open line gives "". Counting the spaces therefore counts the lines, even with two-digit
    // indices.
    if (textLookAt(windowOf(k), t, &look)) shown += std::to_string(k) + " ";
  }
  return shown;
}

struct WindowCase {
  float t;
  int line;
  float size;
  // Fade as a 16-bit value, 0xFFFF when fully opaque. The tables write it as 0xFFFF minus the
  // elapsed share of the window times 65536, cut to a whole number: a fifth of the way through
  // gives 0xFFFF - 13107.
  uint32_t alpha;
  float row;
};

template <typename WindowOf>
void expectWindowLooks(WindowOf windowOf, const WindowCase* cases, int count) {
  for (int i = 0; i < count; ++i) {
    const WindowCase& c = cases[i];
    const TextWindow w = windowOf(c.line);
    // Neither start value can pass for a real result: the size is negative and 0x12345 needs more
    // than 16 bits. A textLookAt that returned true without filling the look would fail the
    // comparisons below.
    TextLook look{-1.0f, 0x12345};
    // A failed ASSERT returns from this helper, so the remaining cases are skipped, but the
    // calling test goes on.
    ASSERT_TRUE(textLookAt(w, c.t, &look)) << "line " << c.line << " at " << c.t;
    EXPECT_NEAR(look.size, c.size, 1e-4f) << "line " << c.line << " at " << c.t;
    EXPECT_EQ(look.alpha, c.alpha) << "line " << c.line << " at " << c.t;
    EXPECT_FLOAT_EQ(w.y, c.row) << "line " << c.line;
    EXPECT_TRUE(w.centred);
  }
}

TEST(GreetingWindows, OneLineEveryHalfSecondAlternatingRows) {
  EXPECT_EQ(visibleAt(greetingWindow, kGreetingCount, 0.001f), "0 ");
  EXPECT_EQ(visibleAt(greetingWindow, kGreetingCount, 0.25f), "0 ");
  EXPECT_EQ(visibleAt(greetingWindow, kGreetingCount, 0.5f), "0 ");  // line 1 opens after 0.5
  EXPECT_EQ(visibleAt(greetingWindow, kGreetingCount, 0.75f), "0 1 ");
  EXPECT_EQ(visibleAt(greetingWindow, kGreetingCount, 1.0f), "1 ");
  EXPECT_EQ(visibleAt(greetingWindow, kGreetingCount, 11.9f), "22 23 ");
  EXPECT_EQ(visibleAt(greetingWindow, kGreetingCount, 12.25f), "23 ");
  for (float t : {12.5f, 12.6f, 13.0f, 20.0f}) {
    EXPECT_EQ(visibleAt(greetingWindow, kGreetingCount, t), "") << t;
  }
  const WindowCase cases[] = {
      {0.25f, 0, 6.25f, 0xFFFF - 16384, 60.0f},
      {0.75f, 0, 8.75f, 0xFFFF - 49152, 60.0f},
      {0.75f, 1, 6.25f, 0xFFFF - 16384, 180.0f},
      {5.5f + 0.5f, 11, 7.5f, 0xFFFF - 32768, 180.0f},
      {11.75f, 23, 6.25f, 0xFFFF - 16384, 180.0f},
      {11.2f, 22, 6.0f, 0xFFFF - 13107, 60.0f},
  };
  expectWindowLooks(greetingWindow, cases, static_cast<int>(std::size(cases)));
}

TEST(GreetingWindows, FadeNeverLeavesSixteenBits) {
  for (int k = 0; k < kGreetingCount; ++k) {
    const TextWindow w = greetingWindow(k);
    TextLook look;
    // Just before closing, the fade has taken about 65529 of 65535, leaving about 6. At the close
    // itself it would take 65536 and the unsigned alpha would wrap, so the window must already
    // exclude that instant.
    ASSERT_TRUE(textLookAt(w, w.close - 1e-4f, &look));
    EXPECT_LE(look.alpha, 8u) << k;
    EXPECT_NEAR(look.size, 10.0f, 1e-3f);
    EXPECT_FALSE(textLookAt(w, w.close, &look));
  }
}

TEST(GreetingTexts, TwentyFourNamesOwningUsThatFitTheWidth) {
  std::set<std::string> names;
  for (const char* line : kGreetingLines) {
    const size_t n = std::strlen(line);
    // Guards the pointer arithmetic below: with fewer than seven characters, line + n - 7 would
    // point before the string. Requiring more than seven also leaves room for a name.
    ASSERT_GT(n, 7u) << line;
    EXPECT_STREQ(line + n - 7, " own us");
    EXPECT_TRUE(lowerCaseWords(line)) << line;
    // 1.5 * size per character at the largest size, 10.
    EXPECT_LE(15.0f * static_cast<float>(n), 312.0f) << line;
    names.insert(std::string(line, n - 7));
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kGreetingCount));
}

// The tolerance applies to each axis separately, not to the distance between the points.
void expectNear(Vec3 a, Vec3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(GreetingsBlob, CentresStartAThirdOfATurnApart) {
  const GreetingsCentres at0 = greetingsCentres(0.0f);
  expectNear(at0.c[0], {0.0f, 25.0f, 50.0f}, 1e-5f);
  const float s1 = std::sin(kPhase1);
  const float s2 = std::sin(kPhase2);
  expectNear(at0.c[1], {25.0f * s1, 10.0f * s1 + 25.0f, 10.0f * s1 + 50.0f}, 1e-4f);
  expectNear(at0.c[2], {25.0f * s2, 10.0f * s2 + 25.0f, 10.0f * s2 + 50.0f}, 1e-4f);
  // A quarter turn of centre 0's x: 0.76 t = pi / 2.
  const GreetingsCentres later = greetingsCentres(1.5707963f / 0.76f);
  EXPECT_NEAR(later.c[0].x, 25.0f, 1e-4f);
  // Sweeps 40 seconds in steps of 0.1. The limits are the middle plus or minus the swing, such as
  // 25 - 10 and 25 + 10 for y, and carry no tolerance.
  for (int i = 0; i < 400; ++i) {
    const GreetingsCentres g = greetingsCentres(static_cast<float>(i) * 0.1f);
    for (const Vec3& c : g.c) {
      EXPECT_LE(std::fabs(c.x), 25.0f);
      EXPECT_GE(c.y, 15.0f);
      EXPECT_LE(c.y, 35.0f);
      EXPECT_GE(c.z, 40.0f);
      EXPECT_LE(c.z, 60.0f);
    }
  }
}

TEST(FountainMotion, EmitterCirclesOnTheSongClockAndTheFloorWobbles) {
  expectNear(fountainEmitter(0.0f), {-20.0f, 50.0f, 50.0f}, 1e-5f);
  // A quarter turn: 0.0005589715 m = pi / 2.
  expectNear(fountainEmitter(2810.1f), {0.0f, 50.0f, 30.0f}, 3e-3f);
  // Half a turn. The millisecond values are rounded, which puts the place off by about a
  // thousandth, hence the wider tolerance.
  expectNear(fountainEmitter(5620.2f), {20.0f, 50.0f, 50.0f}, 3e-3f);
  expectNear(floorWobble(0.0f), {0.15f, 1.0f, 0.0f}, 1e-6f);
  expectNear(floorWobble(3.5699916f), {0.0f, 1.0f, 0.15f}, 1e-5f);  // 0.44 t = pi / 2
}

TEST(CarvedBallMotion, CuttersPulseBetweenThirtyAndFifty) {
  const float t = 0.001f;
  // The radius is 40 + 10 * sin(0.69 t + phase). Close to t = 0 the three sines are about 0, 0.866
  // and -0.866, giving 40, 48.66 and 31.34.
  const float expected[kCutterCount] = {40.0f + 10.0f * std::sin(0.00069f),
                                        40.0f + 10.0f * std::sin(0.00069f + kPhase1),
                                        40.0f + 10.0f * std::sin(0.00069f + kPhase2)};
  for (int k = 0; k < kCutterCount; ++k) EXPECT_NEAR(cutterRadius(k, t), expected[k], 1e-4f) << k;
  EXPECT_NEAR(cutterRadius(0, t), 40.0f, 0.01f);
  EXPECT_NEAR(cutterRadius(1, t), 40.0f + 8.660254f, 0.01f);
  EXPECT_NEAR(cutterRadius(2, t), 40.0f - 8.660254f, 0.01f);
  EXPECT_NEAR(cutterRadius(0, 1.5707963f / 0.69f), 50.0f, 1e-4f);
  for (int i = 0; i < 300; ++i) {
    for (int k = 0; k < kCutterCount; ++k) {
      const float r = cutterRadius(k, static_cast<float>(i) * 0.1f);
      EXPECT_GE(r, 30.0f);
      EXPECT_LE(r, 50.0f);
    }
  }
}

// The flight is a straight line that starts from the resting place without a jump, moving (-50,
// 40, -40) per second. Two seconds in, x is 80 - 2 * 50 = -20.
TEST(CarvedBallMotion, FlyerRestsUntilTenAndAHalfThenFlies) {
  struct Case {
    float t;
    Vec3 place;
  } cases[] = {
      {0.001f, {80.0f, -60.0f, 100.0f}}, {5.0f, {80.0f, -60.0f, 100.0f}},
      {10.49f, {80.0f, -60.0f, 100.0f}}, {10.5f, {80.0f, -60.0f, 100.0f}},
      {11.5f, {30.0f, -20.0f, 60.0f}},   {12.5f, {-20.0f, 20.0f, 20.0f}},
  };
  for (const Case& c : cases) {
    // All cases fail on the same lines of expectNear, so the trace is what tells which time was
    // wrong.
    SCOPED_TRACE(c.t);
    expectNear(flyerPlace(c.t), c.place, 1e-4f);
  }
}

TEST(CarvedBallMotion, EyeCirclesOnceInFiftyTwoSecondsWhileSinking) {
  expectNear(carvedBallEye(0.0f), {75.0f, 75.0f, 0.0f}, 1e-5f);
  expectNear(carvedBallEye(13.0f), {0.0f, 75.0f - 25.0f, -75.0f}, 1e-3f);  // a quarter turn
  expectNear(carvedBallEye(52.0f), {75.0f, -25.0f, 0.0f}, 1e-3f);
  // Times away from the quarter turns show that the path is a true circle of radius 75 round the
  // vertical axis, not just right at the points above.
  for (float t : {1.0f, 7.0f, 20.0f}) {
    const Vec3 e = carvedBallEye(t);
    EXPECT_NEAR(std::sqrt(e.x * e.x + e.z * e.z), 75.0f, 1e-3f) << t;
  }
}

TEST(CreditWindows, HeadingThenALineEverySecondAtMostThreeAtOnce) {
  TextLook heading{};
  ASSERT_TRUE(textLookAt(kCreditsHeading, 2.5f, &heading));
  EXPECT_NEAR(heading.size, 12.5f, 1e-4f);
  EXPECT_EQ(heading.alpha, 0xFFFFu - 32768u);
  ASSERT_TRUE(textLookAt(kCreditsHeading, 0.001f, &heading));
  // The heading fades over five seconds, so after a millisecond 65536 * 0.001 / 5 = 13.1 is cut to
  // 13.
  EXPECT_EQ(heading.alpha, 0xFFFFu - 13u);
  EXPECT_FALSE(kCreditsHeading.centred);
  EXPECT_FLOAT_EQ(kCreditsHeading.x, 40.0f);
  EXPECT_FLOAT_EQ(kCreditsHeading.y, 80.0f);
  EXPECT_STREQ(kCreditsHeading.text, "kisses to");
  for (float t : {5.0f, 5.5f, 12.0f}) EXPECT_FALSE(textLookAt(kCreditsHeading, t, &heading)) << t;

  const WindowCase cases[] = {
      {2.5f, 0, 12.5f, 0xFFFF - 32768, 165.0f},
      {2.5f, 1, 7.5f, 0xFFFF - 10922, 195.0f},
      {11.5f, 10, 7.5f, 0xFFFF - 10922, 165.0f},
      {13.9999f, 10, 19.9995f, 0xFFFF - 65533, 165.0f},
  };
  expectWindowLooks(creditWindow, cases, static_cast<int>(std::size(cases)));

  EXPECT_EQ(visibleAt(creditWindow, kCreditCount, 0.001f), "");
  EXPECT_EQ(visibleAt(creditWindow, kCreditCount, 1.0f), "");
  EXPECT_EQ(visibleAt(creditWindow, kCreditCount, 2.5f), "0 1 ");
  EXPECT_EQ(visibleAt(creditWindow, kCreditCount, 3.5f), "0 1 2 ");
  EXPECT_EQ(visibleAt(creditWindow, kCreditCount, 11.0f), "8 9 ");  // line 10 opens after 11
  EXPECT_EQ(visibleAt(creditWindow, kCreditCount, 11.01f), "8 9 10 ");
  EXPECT_EQ(visibleAt(creditWindow, kCreditCount, 14.0f), "");
  for (int i = 1; i < 1500; ++i) {
    const float t = static_cast<float>(i) * 0.01f;
    const std::string shown = visibleAt(creditWindow, kCreditCount, t);
    // A line that closes on a whole second is gone before the next one opens, so exact seconds
    // show two lines at most and the times between show up to three.
    EXPECT_LE(std::count(shown.begin(), shown.end(), ' '), 3) << t;
    for (int k = 0; k < kCreditCount; ++k) {
      TextLook look{};
      if (textLookAt(creditWindow(k), t, &look)) {
        EXPECT_LE(look.alpha, 0xFFFFu) << k << " at " << t;
      }
    }
  }
}

TEST(CreditTexts, TwoHandlesSevenSpacesApartWithTheTitlesMembers) {
  std::set<std::string> handles;
  for (const char* line : kCreditLines) {
    const std::string s(line);
    EXPECT_TRUE(lowerCaseWords(line)) << line;
    const size_t gap = s.find(' ');
    ASSERT_NE(gap, std::string::npos) << line;
    ASSERT_GT(gap, 0u);
    EXPECT_EQ(s.substr(gap, 7), "       ") << line;
    const std::string second = s.substr(gap + 7);
    ASSERT_FALSE(second.empty()) << line;
    // Rejects an eighth space in the gap as well as a third handle on the line.
    EXPECT_EQ(second.find(' '), std::string::npos) << line;
    handles.insert(s.substr(0, gap));
    handles.insert(second);
  }
  EXPECT_EQ(handles.size(), 2u * kCreditCount);  // nobody named twice
  // Title texts from index 2 on must each appear among the credited handles; the first two entries
  // are not compared.
  for (int i = 2; i < kTitleTextCount; ++i) {
    EXPECT_EQ(handles.count(kTitleTexts[i].text), 1u) << kTitleTexts[i].text;
  }
}

TEST(CreditsMotion, EyeRisesRoundTheBowlAndBallsStayLow) {
  expectNear(creditsEye(0.0f), {-4.0f, 80.0f, -51.0f}, 1e-4f);
  const Vec3 quarter = creditsEye(1.5707963f / 0.47f);
  // The eye circles the point x = -4, z = 24 at radius 75 while climbing 4 a second, so a quarter
  // turn takes it to x = -4 - 75 = -79 at z = 24.
  expectNear(quarter, {-79.0f, 4.0f * (1.5707963f / 0.47f) + 80.0f, 24.0f}, 1e-3f);
  for (int i = 0; i < 300; ++i) {
    const CreditsCentres g = creditsCentres(static_cast<float>(i) * 0.05f);
    for (const Vec3& c : g.c) {
      // 85 from (0, -25, 50), in the lower half: cos theta <= cos(pi - 1).
      const Vec3 d{c.x, c.y + 25.0f, c.z - 50.0f};
      EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 85.0f, 1e-3f);
      // 0.5403 is cos 1, so the centres stay below about y = -70.9; the last term allows for
      // rounding.
      EXPECT_LE(c.y, -25.0f - 85.0f * 0.5403f + 1e-3f);
    }
  }
}

TEST(EndPictures, ThreeRowsEachAndTheLastToTheEnd) {
  // Within 0x1F00 the still is the low byte divided by three, capped at 4: 0x1F0B gives 11 / 3 = 3
  // and 0x1F20 stays at 4. Anything before that shows no still, -1, but already one word. 0x21F05
  // must match 0x1F05, so bits above the low sixteen do not count.
  struct Case {
    int32_t position;
    int still;
    int words;
  } cases[] = {
      {0x1E3F, -1, 1}, {0x1EFF, -1, 1}, {0x0005, -1, 1}, {0x1F00, 0, 1}, {0x1F02, 0, 1},
      {0x1F03, 1, 2},  {0x1F05, 1, 2},  {0x1F06, 2, 3},  {0x1F08, 2, 3}, {0x1F09, 3, 4},
      {0x1F0B, 3, 4},  {0x1F0C, 4, 5},  {0x1F20, 4, 5},  {0x1F37, 4, 5}, {0x21F05, 1, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(endStillIndex(c.position), c.still) << std::hex << c.position;
    EXPECT_EQ(endWordsShown(c.position), c.words) << std::hex << c.position;
  }
  const char* words[] = {"quorvel", "we", "are", "vastly", "superior"};
  // The local list has five entries, so kEndWordCount must not grow past it without adding words
  // here.
  for (int i = 0; i < kEndWordCount; ++i) EXPECT_STREQ(kEndWords[i].text, words[i]);
  EXPECT_FLOAT_EQ(kEndWords[2].size, 17.5f);
  EXPECT_FLOAT_EQ(kEndWords[4].x, 160.0f);
  EXPECT_FLOAT_EQ(kEndWords[4].y, 180.0f);
}

}  // namespace
