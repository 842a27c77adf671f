// The song drives the pictures: the tunnel's ball swells on rows 4, 10, 14,
// 20, 26 and 30 of orders 12 to 14, and the end scene changes pictures on
// rows 0, 3, 6, 9 and 12 of order 31. The rendered sound must have its
// accents there, as the player's clock reports the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/song/song_helpers.h"

namespace {

constexpr int32_t kRate = 44000;
constexpr int32_t kStep = 44;         // onset search resolution: 1 ms
constexpr int32_t kWindow = 10 * 44;  // energy windows either side of an onset: 10 ms
// An accent is at least this much louder than the row before it.
constexpr double kAccentRiseDb = 3.5;

struct Section {
  const char* name;
  std::vector<int> orders;
  int rows;  // rows looked at in each order
  std::vector<int> accents;
};

const Section kSections[] = {
    {"tunnel", {12, 13, 14}, 32, {4, 10, 14, 20, 26, 30}},
    {"fanfare", {31}, 56, {0, 3, 6, 9, 12}},
};

class SongSync : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::unique_ptr<Module> song = loadSong();
    ASSERT_NE(song, nullptr);
    positions_ = new std::vector<BlockPosition>(songBlockPositions(*song, kRate));
    std::unique_ptr<Module> again = loadSong();
    ASSERT_NE(again, nullptr);
    mono_ = new std::vector<float>();
    renderModule(*again, kRate, 0.0, [](const int16_t* f, int32_t n) {
      for (int32_t i = 0; i < n; ++i) mono_->push_back(0.5f * (float(f[2 * i]) + float(f[2 * i + 1])));
    });
  }
  static void TearDownTestSuite() {
    delete positions_;
    delete mono_;
    positions_ = nullptr;
    mono_ = nullptr;
  }

  // First audio frame of the blocks that report (order, row) or later.
  static int64_t rowFrame(int order, int row) {
    int64_t start = 0;
    for (const BlockPosition& p : *positions_) {
      if (p.order > order || (p.order == order && p.row >= row)) return start;
      start = p.endFrame;
    }
    return -1;
  }
  // The block audible at `frame`, whose position the clock reports.
  static const BlockPosition* blockAt(int64_t frame) {
    for (const BlockPosition& p : *positions_) {
      if (frame < p.endFrame) return &p;
    }
    return nullptr;
  }
  static double energy(int64_t from, int64_t to) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, int64_t(mono_->size()));
    double sum = 0.0;
    for (int64_t i = from; i < to; ++i) sum += double((*mono_)[i]) * (*mono_)[i];
    return sum / double(std::max<int64_t>(to - from, 1)) + 1.0;
  }
  static double db(double ratio) { return 10.0 * std::log10(ratio); }

  // How much louder a row sounds than the row before it, over the spans the
  // clock reports for each.
  static double rowRise(int order, int row) {
    int64_t from = rowFrame(order, row), to = rowFrame(order, row + 1);
    int64_t previous = 2 * from - to;
    return db(energy(from, to) / energy(previous, from));
  }

  // Frame of the sharpest onset within half a row either side of the row's start.
  static int64_t onsetNear(int order, int row) {
    int64_t from = rowFrame(order, row), half = (rowFrame(order, row + 1) - from) / 2;
    int64_t best = from;
    double bestRise = -1e9;
    for (int64_t f = from - half; f <= from + half; f += kStep) {
      double r = db(energy(f, f + kWindow) / energy(f - kWindow, f));
      if (r > bestRise) {
        bestRise = r;
        best = f;
      }
    }
    return best;
  }

  static std::vector<BlockPosition>* positions_;
  static std::vector<float>* mono_;
};

std::vector<BlockPosition>* SongSync::positions_ = nullptr;
std::vector<float>* SongSync::mono_ = nullptr;

bool isAccent(const Section& s, int row) { return std::find(s.accents.begin(), s.accents.end(), row) != s.accents.end(); }

// Each accent's onset sounds while the clock reports the accent's own row.
TEST_F(SongSync, AccentOnsetsSoundOnTheirRowsOnTheClock) {
  for (const Section& s : kSections) {
    for (int order : s.orders) {
      for (int row : s.accents) {
        const BlockPosition* block = blockAt(onsetNear(order, row));
        ASSERT_NE(block, nullptr) << s.name;
        EXPECT_EQ(block->order, order) << s.name << " row " << row;
        EXPECT_EQ(block->row, row) << s.name << " order " << order;
      }
    }
  }
}

// The accents stand out: each rises clearly over the row before it, and no
// other row of the section rises as much as the weakest accent.
TEST_F(SongSync, AccentsAreTheSectionsStrongestRises) {
  for (const Section& s : kSections) {
    double weakestAccent = 1e9, strongestOther = -1e9;
    int strongestOrder = -1, strongestRow = -1;
    for (int order : s.orders) {
      for (int row = 0; row < s.rows; ++row) {
        double rise = rowRise(order, row);
        if (isAccent(s, row)) {
          EXPECT_GE(rise, kAccentRiseDb) << s.name << " order " << order << " row " << row;
          weakestAccent = std::min(weakestAccent, rise);
        } else if (rise > strongestOther) {
          strongestOther = rise;
          strongestOrder = order;
          strongestRow = row;
        }
      }
    }
    std::printf("%s: weakest accent +%.1f dB, strongest other row +%.1f dB (order %d row %d)\n", s.name,
                weakestAccent, strongestOther, strongestOrder, strongestRow);
    EXPECT_LT(strongestOther, weakestAccent) << s.name << ": order " << strongestOrder << " row " << strongestRow;
  }
}

}  // namespace
