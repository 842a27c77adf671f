// The song on the project's own player: when each order starts on the
// player's millisecond clock, when the presentation's end position comes,
// how long one pass lasts, and that the mix never clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/song/song_helpers.h"

namespace {

constexpr int32_t kRate = 44000;
// 64 rows last 6.10 s on the player's clock: each 20 ms block adds 19 ms.
constexpr double kClockMsPerRow = 6100.0 / 64.0;
constexpr double kRealMsPerRow = 6 * 743 * 1000.0 / kRate;  // 6 ticks of 743 frames

class SongTiming : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::unique_ptr<Module> song = loadSong();
    ASSERT_NE(song, nullptr);
    positions_ = new std::vector<BlockPosition>(songBlockPositions(*song, kRate));
  }
  static void TearDownTestSuite() {
    delete positions_;
    positions_ = nullptr;
  }
  // Clock time of the first block that reports (order, row) or later.
  static int32_t arrival(int order, int row) {
    for (const BlockPosition& p : *positions_) {
      if (p.order > order || (p.order == order && p.row >= row)) return p.timeMs;
    }
    return -1;
  }
  static std::vector<BlockPosition>* positions_;
};
std::vector<BlockPosition>* SongTiming::positions_ = nullptr;

TEST_F(SongTiming, EveryOrderStartsWithinOneRowOfItsPlace) {
  ASSERT_NE(positions_, nullptr);
  int rowsBefore = 0;
  for (size_t o = 0; o < rowsPerOrder().size(); ++o) {
    double expected = rowsBefore * kClockMsPerRow;
    int32_t seen = arrival(int(o), 0);
    ASSERT_GE(seen, 0) << "order " << o << " never plays";
    EXPECT_NEAR(seen, expected, kClockMsPerRow) << "order " << o;
    std::printf("order %2zu starts at %7.3f s on the player's clock (%7.3f s by its rows)\n", o, seen * 0.001,
                expected * 0.001);
    rowsBefore += rowsPerOrder()[o];
  }
}

// The scenes' lengths on the clock: title 26.7 s, phrases 24.4 s, cube,
// tunnel and greetings 12.2 s, bouncing balls 13.7 s, fountain 19.8 s.
TEST_F(SongTiming, ScenesLastWhatTheirTimingsAssume) {
  struct Scene {
    int firstOrder, endOrder;
    double seconds;
  } scenes[] = {{0, 6, 26.7},   {6, 10, 24.4},  {10, 12, 12.2}, {12, 16, 12.2}, {16, 20, 13.7},
                {20, 22, 12.2}, {22, 27, 19.8}, {27, 29, 12.2}, {29, 31, 12.2}};
  for (const Scene& s : scenes) {
    double length = (arrival(s.endOrder, 0) - arrival(s.firstOrder, 0)) * 0.001;
    EXPECT_NEAR(length, s.seconds, 0.1) << "orders " << s.firstOrder << " to " << s.endOrder - 1;
  }
}

TEST_F(SongTiming, EndPositionArrivesAfter1584Rows) {
  int32_t seen = arrival(31, 56);
  ASSERT_GE(seen, 0);
  EXPECT_NEAR(seen, 1584 * kClockMsPerRow, kClockMsPerRow);
  std::printf("end position 0x1F38 at %.3f s on the player's clock\n", seen * 0.001);
}

TEST_F(SongTiming, OnePassIsAllRowsOnce) {
  const BlockPosition& last = positions_->back();
  double seconds = double(last.endFrame) / kRate;
  EXPECT_NEAR(seconds, 1592 * kRealMsPerRow * 0.001, 0.021);
}

TEST(SongLevels, MixNeverClipsAndPeaksBelowFullScale) {
  std::unique_ptr<Module> song = loadSong();
  ASSERT_NE(song, nullptr);
  int peak = 0;
  int64_t clipped = 0, frames = 0;
  frames = renderModule(*song, kRate, 0.0, [&](const int16_t* f, int32_t n) {
    for (int32_t i = 0; i < 2 * n; ++i) {
      int v = std::abs(int(f[i]));
      peak = std::max(peak, v);
      clipped += v >= 32767;
    }
  });
  std::printf("peak %d (%.2f dBFS) over %lld frames, %lld samples at full scale\n", peak,
              20 * std::log10(peak / 32768.0), static_cast<long long>(frames), static_cast<long long>(clipped));
  EXPECT_EQ(clipped, 0);
  EXPECT_GT(peak, 16384) << "the mix is far quieter than intended";
}

}  // namespace
