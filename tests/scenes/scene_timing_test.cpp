// Local time, text looks and picture fades of the title and phrases scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "scenes/phrases_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/scene_props.h"
#include "scenes/shared_resources.h"
#include "scenes/title_scene.h"
#include "texgen/random.h"
#include "tracer/sprite.h"
#include "tracer/tracer.h"

namespace {

// The result is play time in seconds less the start, with 0.001 in place of zero or less: against
// a start of 2.0, 2000 ms gives 0 and 1500 ms gives -0.5, so both become 0.001.
TEST(SceneLocalTime, ClampsToAMillisecondWhenNotAboveZero) {
  struct Case {
    int32_t ms;
    float start;
    float tau;
  } cases[] = {
      {5000, 2.0f, 3.0f}, {2000, 2.0f, 0.001f}, {1500, 2.0f, 0.001f}, {2019, 2.0f, 0.019f},
      {0, 0.0f, 0.001f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(sceneLocalTime(c.ms, c.start), c.tau, 1e-5f) << c.ms << " " << c.start;
  }
  EXPECT_FLOAT_EQ(sceneStartTime(12345), 12.345f);
}

TEST(SceneLocalTime, TitleClampsThePlayTimeBeforeSubtracting) {
  // max(t, 0.001) - start: the scene starting at play time 0.019 has tau 0
  // on its first frame, not 0.001.
  EXPECT_EQ(titleLocalTime(19, sceneStartTime(19)), 0.0f);
  // The clamp lifts play time 0 to 0.001 first, and subtracting a start of 0 leaves it there.
  EXPECT_FLOAT_EQ(titleLocalTime(0, 0.0f), 0.001f);
  EXPECT_NEAR(titleLocalTime(10019, sceneStartTime(19)), 10.0f, 1e-5f);
}

// Alpha is 0xFFFF less the whole part of time times rate, held within 0 and 0xFFFF. A rate of
// 21845.333, a third of 65536, empties it in three seconds; 32768 takes two.
TEST(FadingAlpha, RunsFromOpaqueToNothingWithinSixteenBits) {
  EXPECT_EQ(fadingAlpha(0.0f, 21845.333f), 0xFFFFu);
  // The product lands just under 32768 and is cut, not rounded, to 32767.
  EXPECT_EQ(fadingAlpha(1.5f, 21845.333f), 0xFFFFu - 32767u);
  EXPECT_EQ(fadingAlpha(1.0f, 32768.0f), 0x7FFFu);
  EXPECT_EQ(fadingAlpha(2.9999f, 21845.333f), 0xFFFFu - 65533u);
  EXPECT_EQ(fadingAlpha(3.0f, 21845.333f), 0u);
  // Past the end the product exceeds 0xFFFF, so without the lower limit the unsigned alpha would
  // wrap round to a large value.
  EXPECT_EQ(fadingAlpha(5.0f, 21845.333f), 0u);
  EXPECT_EQ(fadingAlpha(-1.0f, 21845.333f), 0xFFFFu);
}

// One moment of one text window. The size and alpha are compared only when shown is true, so
// hidden cases carry zeros there.
struct LookCase {
  const TextWindow* window;
  float tau;
  bool shown;
  float size;
  uint32_t alpha;
};

void expectLooks(const LookCase* cases, int count) {
  for (int i = 0; i < count; ++i) {
    const LookCase& c = cases[i];
    // Neither preset can pass for a result: the size is negative and the alpha needs more than
    // sixteen bits, so a field left unwritten fails the comparison.
    TextLook look{-1.0f, 0x12345};
    // A failed ASSERT leaves only this helper; the calling test carries on, though it is still
    // marked as failed.
    ASSERT_EQ(textLookAt(*c.window, c.tau, &look), c.shown) << c.window->text << " " << c.tau;
    if (!c.shown) continue;
    EXPECT_NEAR(look.size, c.size, 1e-3f) << c.window->text << " " << c.tau;
    EXPECT_NEAR(static_cast<double>(look.alpha), c.alpha, 2.0) << c.window->text << " " << c.tau;
  }
}

TEST(TitleTexts, GrowAndFadeOverTheirWindows) {
  const TextWindow* title = &kTitleTexts[0];
  const TextWindow* group = &kTitleTexts[1];
  const TextWindow* three = &kTitleTexts[2];
  const TextWindow* five = &kTitleTexts[4];
  // Sizes grow by 5 a second. The first two texts start at 10 and last three seconds, so 1.5 s in
  // gives 10 + 7.5 = 17.5; the names start at 5 and last two, so five at 22.7, 0.1 s in, gives
  // 5.5.
  const LookCase cases[] = {
      {title, 9.6f, false, 0, 0},          // open at both ends
      {title, 9.601f, true, 10.005f, 0xFFFF - 21},
      {title, 11.1f, true, 17.5f, 0xFFFF - 32768},
      {title, 12.599f, true, 24.995f, 21},
      {title, 12.6f, false, 0, 0},
      {group, 17.1f, true, 17.5f, 0xFFFF - 32768},
      {group, 15.0f, false, 0, 0},
      {three, 21.6f, true, 10.0f, 0x7FFF},
      {three, 22.6f, false, 0, 0},
      {five, 22.7f, true, 5.5f, 0xFFFF - 3277},
      {five, 24.5f, true, 14.5f, 0xFFFF - 62259},
  };
  expectLooks(cases, static_cast<int>(std::size(cases)));
}

TEST(TitleTexts, NamesAndHandlesOfThreeFourAndFiveLetters) {
  EXPECT_STREQ(kTitleTexts[0].text, "lumvora");
  EXPECT_STREQ(kTitleTexts[1].text, "quorvel");
  // Entry i of both arrays belongs to text 2 + i, so the order of the names in the table matters.
  const size_t lengths[] = {3, 4, 5};
  const float rows[] = {60.0f, 120.0f, 180.0f};
  for (int i = 0; i < 3; ++i) {
    const TextWindow& w = kTitleTexts[2 + i];
    EXPECT_EQ(std::strlen(w.text), lengths[i]);
    for (const char* c = w.text; *c; ++c) EXPECT_TRUE(*c >= 'a' && *c <= 'z') << w.text;
    EXPECT_FALSE(w.centred);
    EXPECT_FLOAT_EQ(w.x, 40.0f);
    EXPECT_FLOAT_EQ(w.y, rows[i]);
  }
}

TEST(Phrases, EachGrowsFromFiveToTwentyAndFadesOut) {
  // Both window ends are excluded, hence the samples 0.0001 s inside them. That step costs about 2
  // units of alpha, which the tolerance in expectLooks allows for.
  for (const TextWindow& w : kPhrases) {
    const LookCase cases[] = {
        {&w, w.open + 0.0001f, true, 5.0f, 0xFFFF},
        {&w, w.open + 1.0f, true, 10.0f, 0xFFFF - 21845},
        {&w, w.close - 0.0001f, true, 20.0f, 0},
        {&w, w.close, false, 0, 0},
        {&w, w.open, false, 0, 0},
    };
    expectLooks(cases, static_cast<int>(std::size(cases)));
    EXPECT_TRUE(w.centred);
  }
  EXPECT_STREQ(kPhrases[3].text, "too little time to do it");
  EXPECT_FLOAT_EQ(kPhrases[1].y, 180.0f);
}

// Levels are cut to whole numbers: 1.0 s into the first three-second rise gives 255 / 3 = 85. The
// fall from 4.6 to 6.6 has run 0.01 s at 4.61, leaving 253.7, so 253. Where fades is false, the
// level is not compared.
TEST(TitleFade, LevelsAtTheWindowEdgesAndCentres) {
  struct Case {
    float tau;
    bool fades;
    int level;
  } cases[] = {
      {0.0f, true, 0},      {0.001f, true, 0},    {1.0f, true, 85},     {2.99f, true, 254},
      {3.0f, false, 0},     {4.0f, false, 0},     {4.6f, false, 0},     {4.61f, true, 253},
      {6.6f, true, 0},      {7.6f, true, 127},    {8.59f, true, 253},   {8.6f, false, 0},
      {12.6f, true, 0},     {14.59f, true, 253},  {18.6f, true, 0},     {20.6f, false, 0},
      {22.6f, false, 0},    {22.61f, true, 254},  {24.6f, true, 127},   {26.6f, true, 0},
      {28.6f, true, 127},   {31.0f, true, 255},   {40.0f, true, 255},
  };
  for (const Case& c : cases) {
    int level = -1;
    ASSERT_EQ(titleFadeLevel(c.tau, &level), c.fades) << c.tau;
    if (c.fades) {
      EXPECT_EQ(level, c.level) << c.tau;
    }
  }
}

TEST(TitleFade, NeverLeavesZeroTo255OverTheScenesLife) {
  // The sweep runs from -1 s to 59.99 s in steps of 10 ms, so it also covers times before the
  // start and long after the last rise has reached 255.
  for (int i = -100; i < 6000; ++i) {
    const float tau = static_cast<float>(i) * 0.01f;
    // Lies outside the range checked below, so returning true without writing a level fails.
    int level = -1;
    if (titleFadeLevel(tau, &level)) {
      EXPECT_GE(level, 0) << tau;
      EXPECT_LE(level, 255) << tau;
    }
  }
  EXPECT_EQ(clampLevel(-3), 0);
  EXPECT_EQ(clampLevel(300), 255);
  EXPECT_EQ(clampLevel(128), 128);
}

TEST(TitleSpots, SwayAtTheObjectsLevel) {
  const TitleSpotTargets at0 = titleSpotTargets(0.0f);
  EXPECT_FLOAT_EQ(at0.light1.x, -25.0f);
  EXPECT_FLOAT_EQ(at0.light1.z, 50.0f);
  EXPECT_FLOAT_EQ(at0.light2.x, 25.0f);
  EXPECT_FLOAT_EQ(at0.light2.z, 50.0f);
  for (float m = 0.0f; m < 40000.0f; m += 997.0f) {
    const TitleSpotTargets t = titleSpotTargets(m);
    EXPECT_GE(t.light1.y, 25.0f);
    EXPECT_LE(t.light1.y, 50.0f);
    // Compared exactly: both lights share one height at any moment.
    EXPECT_EQ(t.light1.y, t.light2.y);
    EXPECT_LE(std::abs(t.light1.x + 25.0f), 25.0f);
    EXPECT_LE(std::abs(t.light2.z - 50.0f), 25.0f);
  }
}

TEST(PhrasesBands, SwayAtTheRightAndAreAlwaysAtLeastFiveWide) {
  const BandSpan first = phraseBand(0, 0.0f);  // cos 0 = 1, sin 0 = 0
  EXPECT_EQ(first.x0, 280);
  EXPECT_EQ(first.x1, 305);
  for (int k = 0; k < kBandCount; ++k) {
    for (float m = 0.0f; m < 60000.0f; m += 333.0f) {
      const BandSpan b = phraseBand(k, m);
      // x1 is the last column of the band, not one past it, so a difference of 4 means five
      // columns.
      EXPECT_GE(b.x1 - b.x0, 4) << k << " " << m;
      EXPECT_GE(b.x0, 220);
      // The limit lies beyond column 319, so a band may run off the right of a 320-wide picture.
      EXPECT_LE(b.x1, 325);
    }
  }
}

TEST(PhrasesMotion, CuttersCircleTheLensAndTheSourceCirclesTheScene) {
  for (float m = 0.0f; m < 40000.0f; m += 1234.0f) {
    const CutterPlaces c = phrasesCutters(m);
    const Vec3 centre{0.0f, 30.0f, 50.0f};
    EXPECT_NEAR(length(c.a - centre), 30.0f, 1e-3f);
    EXPECT_NEAR(length(c.b - centre), 30.0f, 1e-3f);
    EXPECT_NEAR(length(c.a + c.b - centre * 2.0f), 0.0f, 1e-3f);  // opposite sides
    const Vec3 s = phrasesFountainSource(m);
    // A fixed height together with a fixed distance from a centre at that same height makes the
    // path a level circle of radius 50.
    EXPECT_FLOAT_EQ(s.y, 50.0f);
    EXPECT_NEAR(length(s - Vec3{0.0f, 50.0f, 50.0f}), 50.0f, 1e-3f);
  }
  // At -30 degrees x is 30 * cos = 25.98 and z is 50 + 30 * sin = 35.
  const CutterPlaces start = phrasesCutters(0.0f);  // a = -30 degrees
  EXPECT_NEAR(start.a.x, 25.980762f, 1e-4f);
  EXPECT_NEAR(start.a.z, 35.0f, 1e-4f);
}

// Sprites as the title's ring and the fountains add them, on a tracer of
// their own; the random numbers come from a copy of the shared sequence.
struct SpriteTable : testing::Test {
  Tracer tracer{320, 240};
  RandomState expected;
  // Call this right before the code under test: a draw from only one of the two sequences in
  // between puts them out of step.
  void seedBoth(uint32_t seed) {
    seedRandom(seed);
    seedRandom(expected, seed);
  }
  // Advances only the copy, so the calls must match the tested code's draws in number and order.
  float nextUnit() { return static_cast<float>(nextRandom(expected)) / 32767.0f; }
  // Checks what ring and fountain sprites have in common, moving or not: a life still equal to its
  // span, the texture and the region size.
  void expectStill(const Sprite& s) {
    EXPECT_FLOAT_EQ(s.life, 20.0f);
    EXPECT_FLOAT_EQ(s.lifeSpan, 20.0f);
    EXPECT_EQ(s.texture, sceneTexture(16));
    EXPECT_EQ(s.regionWidth, 28);
    EXPECT_EQ(s.regionHeight, 28);
  }
};

TEST_F(SpriteTable, TitleRingJitteredXFirstAndTurningWithPlayTime) {
  for (float m : {0.0f, 14000.0f}) {
    SCOPED_TRACE(m);
    // Empties the slots so that the second pass fills them from 0 again. Reseeding repeats the
    // same jitter, which leaves the turn as the only difference.
    tracer.clearSprites();
    seedBoth(kTitleSeed);
    addTitleRing(tracer, m);
    for (int i = 0; i < kTitleRingSprites; ++i) {
      ASSERT_NE(tracer.sprites[i], nullptr) << i;
      const Sprite& s = *tracer.sprites[i];
      // Neighbours are about 2.8 degrees apart, and m = 14000 turns the whole ring by 1.4 radians.
      const float theta = static_cast<float>(i) * 2.0f * 0.0245436921875f + m * 0.0001f;
      // The x jitter must be drawn before the z jitter; swapping these two lines would exchange
      // their values.
      const float jx = (nextUnit() - 0.5f) * 10.0f;
      const float jz = (nextUnit() - 0.5f) * 10.0f;
      EXPECT_EQ(s.position, (Vec3{jx + 50.0f * std::cos(theta), 20.0f,
                                  jz + 50.0f * (std::sin(theta) + 1.0f)}))
          << i;
      // Half the jitter's width of 10, a limit that holds whichever numbers were drawn.
      EXPECT_LE(std::fabs(s.position.x - 50.0f * std::cos(theta)), 5.0f);
      EXPECT_EQ(s.velocity, (Vec3{0.0f, 0.0f, 0.0f}));
      EXPECT_EQ(s.acceleration, (Vec3{0.0f, 0.0f, 0.0f}));
      expectStill(s);
    }
    // The first slot after the ring is empty, so no extra sprite was added behind it.
    EXPECT_EQ(tracer.sprites[kTitleRingSprites], nullptr);
  }
}

TEST_F(SpriteTable, FountainsRiseAroundTenUnderGravity) {
  const Vec3 source = phrasesFountainSource(41000.0f);
  seedBoth(777);
  addFountainSprites(tracer, source);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(tracer.sprites[i], nullptr) << i;
    const Sprite& s = *tracer.sprites[i];
    // Three draws per sprite, used for x, y and z in that order.
    const float r1 = nextUnit();
    const float r2 = nextUnit();
    const float r3 = nextUnit();
    EXPECT_EQ(s.position, source);
    EXPECT_EQ(s.velocity,
              (Vec3{(r1 - 0.5f) * 5.0f, (r2 - 0.5f) * 5.0f + 10.0f, (r3 - 0.5f) * 5.0f}))
        << i;
    // The drawn part of the upward speed spans -2.5 to 2.5 around 10.
    EXPECT_GE(s.velocity.y, 7.5f);
    EXPECT_LE(s.velocity.y, 12.5f);
    EXPECT_EQ(s.acceleration, (Vec3{0.0f, -9.8f, 0.0f}));
    expectStill(s);
  }
  EXPECT_EQ(tracer.sprites[5], nullptr);
  // Five sprites took three numbers each; one draw more or fewer in the shared sequence would make
  // the next numbers differ.
  EXPECT_EQ(nextRandom(), nextRandom(expected));  // exactly 15 numbers drawn
}

}  // namespace
