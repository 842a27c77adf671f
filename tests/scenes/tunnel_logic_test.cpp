// The tunnel's comets and the pulsing ball, and the cube's motion.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/cube_scene.h"
#include "scenes/tunnel_scene.h"

namespace {

// A start equal to tau already counts: comet 0 keeps phase 0 at 3.24 and takes 3.25 at 3.25. Ahead
// of a comet's first start, that first start comes back, so the result can lie after tau: index 2
// at tau 1 gives 2.
TEST(CometPhases, LatestStartNotAboveTauAndTheFirstBeforeTheSecond) {
  struct Case {
    int comet;
    float tau;
    float phase;
  } cases[] = {
      {0, 0.001f, 0.0f},  {0, 3.24f, 0.0f},  {0, 3.25f, 3.25f}, {0, 12.8f, 12.75f},
      {0, 20.0f, 12.75f}, {1, 0.001f, 1.0f}, {1, 0.5f, 1.0f},   {1, 4.25f, 4.25f},
      {1, 11.0f, 10.75f}, {2, 1.0f, 2.0f},   {2, 5.24f, 2.0f},  {2, 14.75f, 14.75f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(cometPhaseStart(kComets[c.comet], c.tau), c.phase)
        << "comet " << c.comet + 1 << " at " << c.tau;
  }
}

// The level falls linearly over 3.25 units of tau and the fraction is cut off, not rounded: comet
// 0 at 13.5 is 0.75 past its start at 12.75, so 2.5 / 3.25 * 255 = 196.15 gives 196. A start still
// ahead of tau makes the age negative and the quotient exceed 1, hence the upper limit.
TEST(CometLevels, FallFromFullToBlackAndAreClampedBeforeLaunch) {
  struct Case {
    int comet;
    float tau;
    int level;
  } cases[] = {
      {0, 0.001f, 254},  // (3.25 - 0.001) / 3.25 * 255
      {0, 3.24f, 0},     // nearly black just before the relaunch
      {0, 3.25f, 255},   // full again
      {0, 13.5f, 196},
      {0, 16.5f, 0},     // past its last phase: below zero, held at 0
      {1, 0.001f, 255},  // brightness 1.31, limited
      {1, 0.9f, 255},
      {1, 4.0f, 19},
      {2, 0.001f, 255},  // brightness 1.62, limited
      {2, 1.9f, 255},
      {2, 4.0f, 98},
  };
  for (const Case& c : cases) {
    const float p = cometPhaseStart(kComets[c.comet], c.tau);
    EXPECT_EQ(cometLevel(p, c.tau), c.level) << "comet " << c.comet + 1 << " at " << c.tau;
  }
  // The sweep runs tau from 0.001 to 19.991, so it takes in both limits: starts still ahead, and
  // comet 0 after it has burnt out at 12.75 + 3.25 = 16.
  for (const CometSetup& comet : kComets) {
    for (int i = 0; i < 2000; ++i) {
      const float tau = 0.001f + static_cast<float>(i) * 0.01f;
      const int level = cometLevel(cometPhaseStart(comet, tau), tau);
      EXPECT_GE(level, 0);
      EXPECT_LE(level, 255);
    }
  }
}

// Expected channels are channel * level / 256 rounded down, so 256 is the factor that changes
// nothing and level 255 still takes one off: 0x64 * 255 / 256 = 99.6 gives 0x63.
TEST(CometColours, ScaledPerChannel) {
  EXPECT_EQ(scaleColor(0x64C3FF, 255), 0x63C2FEu);
  EXPECT_EQ(scaleColor(0xFFD246, 128), 0x7F6923u);
  EXPECT_EQ(scaleColor(0x46FF83, 0), 0u);
  EXPECT_EQ(scaleColor(0xFFFFFF, 256), 0xFFFFFFu);
}

TEST(CometPlaces, LaunchedBehindTheCameraAndOvertakingIt) {
  const CometSetup& c = kComets[1];
  // At launch the age is zero, so z is the camera's 1000 less 100. The sway below uses the
  // absolute 4.25, not the age.
  const Vec3 launch = cometPosition(c, 4.25f, 4.25f, 1000.0f);
  EXPECT_FLOAT_EQ(launch.z, 900.0f);
  // With the camera held at 1000, one unit of tau gains 150, from 100 behind to 50 ahead.
  const Vec3 later = cometPosition(c, 5.25f, 4.25f, 1000.0f);
  EXPECT_FLOAT_EQ(later.z, 1050.0f);
  EXPECT_NEAR(launch.x, 20.0f * std::cos(0.87f * 4.25f + 1.0f), 1e-5f);
  EXPECT_NEAR(launch.y, 20.0f * std::sin(0.85f * 4.25f + 1.1f), 1e-5f);
}

TEST(CometSparks, TrailBehindTheCometWithABreathingJitter) {
  struct Case {
    Vec3 comet;
    int k;
    float r1, r2, r3;
    float tau;
  } cases[] = {
      {{1.0f, 2.0f, 300.0f}, 0, 0.5f, 0.5f, 0.5f, 2.0f},   // r = 0.5: no jitter
      {{1.0f, 2.0f, 300.0f}, 75, 0.5f, 0.5f, 0.5f, 7.0f},  // the last spark, 75 back
      {{-4.0f, 9.0f, 120.0f}, 10, 1.0f, 0.0f, 1.0f, 0.49f},
      {{-4.0f, 9.0f, 120.0f}, 40, 0.0f, 1.0f, 0.25f, 11.3f},
      // Grouped as (r - 0.5) * 13 * sine; other groupings round differently.
      {{7.25f, 7.25f, 7.25f}, 5, 97.0f / 32767.0f, 97.0f / 32767.0f, 97.0f / 32767.0f, 1.49f},
      {{7.25f, 7.25f, 7.25f}, 5, 97.0f / 32767.0f, 97.0f / 32767.0f, 97.0f / 32767.0f, 6.3f},
  };
  for (const Case& c : cases) {
    const Vec3 s = cometSparkPosition(c.comet, c.k, c.r1, c.r2, c.r3, c.tau);
    // The comparisons below are exact, so this must keep the grouping of the tested code; float
    // products depend on their order.
    const float jx = (c.r1 - 0.5f) * 13.0f * std::sin(3.2f * c.tau);
    const float jy = (c.r2 - 0.5f) * 13.0f * std::sin(3.3f * c.tau);
    const float jz = (c.r3 - 0.5f) * 13.0f * std::sin(3.5f * c.tau);
    EXPECT_EQ(s.x, c.comet.x + jx) << c.tau;
    EXPECT_EQ(s.y, c.comet.y + jy) << c.tau;
    EXPECT_EQ(s.z, c.comet.z - static_cast<float>(c.k) + jz) << c.tau;
    // With r in 0 to 1 the jitter is at most 0.5 * 13 = 6.5 each way.
    EXPECT_LE(std::fabs(s.x - c.comet.x), 6.5f);
    EXPECT_LE(std::fabs(s.z - (c.comet.z - static_cast<float>(c.k))), 6.5f);
  }
  const Vec3 still = cometSparkPosition({1.0f, 2.0f, 300.0f}, 75, 0.5f, 0.5f, 0.5f, 7.0f);
  EXPECT_EQ(still, (Vec3{1.0f, 2.0f, 225.0f}));
}

// The position holds the order in bits 8 to 15 and the row in the low byte: 0x0E1E is order 14,
// row 30. Before tau 10.5 the radius is set to 40 or 30 whatever it was; from 10.5 on the current
// one is returned, even on a beat row.
TEST(TunnelBall, SwellsOnTheBeatRowsBeforeOrder15AndFreezesLate) {
  struct Case {
    int32_t position;
    float tau;
    float current;
    float radius;
  } cases[] = {
      {0x0504, 5.0f, 30.0f, 40.0f},  {0x050A, 5.0f, 30.0f, 40.0f},  {0x050E, 5.0f, 30.0f, 40.0f},
      {0x0514, 5.0f, 30.0f, 40.0f},  {0x051A, 5.0f, 30.0f, 40.0f},  {0x0E1E, 5.0f, 30.0f, 40.0f},
      {0x0505, 5.0f, 40.0f, 30.0f},  {0x0524, 5.0f, 40.0f, 30.0f},  {0x0544, 5.0f, 40.0f, 30.0f},
      {0x0F04, 5.0f, 40.0f, 30.0f},  {0x0F1E, 5.0f, 40.0f, 30.0f},  {0x1E04, 5.0f, 40.0f, 30.0f},
      {0x10E04, 5.0f, 30.0f, 40.0f},  // only the low 16 bits count
      {0x0E04, 10.49f, 30.0f, 40.0f}, {0x0E05, 10.5f, 40.0f, 40.0f}, {0x0E04, 10.5f, 30.0f, 30.0f},
      {0x0F00, 12.0f, 40.0f, 40.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(tunnelBallRadius(c.position, c.tau, c.current), c.radius)
        << std::hex << c.position << " at " << c.tau;
  }
}

TEST(CubeMotion, TurnsWithTimeAndTheFountainCirclesAtHeight30) {
  const Vec3 turn = cubeTurn(2.0f);
  EXPECT_FLOAT_EQ(turn.x, 1.74f);
  EXPECT_FLOAT_EQ(turn.y, 1.06f);
  EXPECT_FLOAT_EQ(turn.z, 1.42f);
  const Vec3 s0 = cubeFountainSource(0.0f);
  EXPECT_FLOAT_EQ(s0.x, -50.0f);
  EXPECT_FLOAT_EQ(s0.y, 30.0f);
  EXPECT_FLOAT_EQ(s0.z, 50.0f);
  // x and z both reach zero here, where an absolute tolerance is needed; 0.01 on a radius of 50
  // allows an angle error of about 0.0002.
  const Vec3 s = cubeFountainSource(2810.1546f);  // a quarter turn: b = pi/2
  EXPECT_NEAR(s.x, 0.0f, 1e-2f);
  EXPECT_NEAR(s.z, 0.0f, 1e-2f);
}

}  // namespace
