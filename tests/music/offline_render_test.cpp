/*
 * Renders songs to memory without an audio device and checks how long one pass is, which position
 * is reported and what level comes out. A renderer is started on a module and then asked for one
 * block after another; after each block the position, the number of frames belonging to the first
 * pass and its completion can be read. A pass ends where the song is about to enter a row it has
 * already played, but the repeats of a pattern loop belong to it.
 */
#include "music/offline_render.h"

#include <gtest/gtest.h>

#include "tests/music/case_name.h"

#include <vector>

#include "tests/music/song_harness.h"

namespace {

// Renders until the first pass is complete; the frames of that pass.
std::vector<int16_t> renderPass(Module& m, int32_t rate = 44000, int32_t blockLimit = 100000) {
  OfflineRenderer r;
  r.start(&m, rate);
  std::vector<int16_t> frames;
  for (int32_t b = 0; b < blockLimit; ++b) {
    const int16_t* block = r.renderBlock();
    int32_t n = r.passFramesInBlock();
    // Only the frames before the end of the pass are kept, and a frame is two samples, left and
    // right. They are copied before the next block is rendered.
    frames.insert(frames.end(), block, block + 2 * n);
    if (r.passComplete()) break;
  }
  return frames;
}

constexpr int32_t kRowFrames = 6 * 880;  // speed 6 at 125 BPM

struct PassCase {
  const char* name;
  std::vector<uint8_t> orders;
  int32_t restart;
  std::vector<std::tuple<int32_t, int32_t, uint8_t, uint8_t>> effects;  // pattern, row, effect, parameter
  int32_t rows;  // rows of the first pass
};

class PassLengthTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassLengthTest, StopsWhereTheSongEntersAPlayedRow) {
  const PassCase& c = GetParam();
  XmSong song = basicSong(1, {4, 4}, c.orders);
  song.restart = c.restart;
  for (const auto& [p, row, effect, parameter] : c.effects) {
    XmCell& x = at(song.patterns[size_t(p)], 1, row, 0);
    x.effect = effect;
    x.parameter = parameter;
  }
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  EXPECT_EQ(renderPass(*m).size(), size_t(c.rows) * kRowFrames * 2) << c.name;
}

// Jump back: four rows of order 0 and two of order 1 make 6. Forward jump: one row and then the
// four of order 2 make 5; order 2 uses the same pattern as order 1, but orders are what count.
// Pattern loop: row 0, rows 1 and 2 three times, and row 3 make 8, plus four of order 1 make 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassLengthTest,
    ::testing::Values(PassCase{"wrap to the restart position", {0, 1}, 1, {}, 8},
                      PassCase{"jump back", {0, 1, 0}, 0, {{1, 1, 0x0B, 0x00}}, 6},
                      PassCase{"break back into the same order", {0, 1}, 0, {{1, 2, 0x0D, 0x00}}, 7},
                      PassCase{"a jump forward is no repeat", {0, 1, 1}, 0, {{0, 0, 0x0B, 0x02}}, 5},
                      PassCase{"pattern loop is part of the pass", {0, 1}, 0,
                               {{0, 1, 0x0E, 0x60}, {0, 2, 0x0E, 0x62}}, 12}), CaseName());

TEST(OfflineRenderTest, RendersTheSameBytesEveryTime) {
  XmSong song = basicSong(2, {4}, {0});
  // Vibrato here and retriggering below leave state behind in the channels. The second pass uses
  // the same module, so it matches only if starting again resets that state.
  at(song.patterns[0], 2, 0, 0) = cell(49, 1, 0, 0x04, 0x37);
  at(song.patterns[0], 2, 1, 1) = cell(61, 1, 0xC2, 0x1B, 0x12);
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  std::vector<int16_t> first = renderPass(*m);
  std::vector<int16_t> second = renderPass(*m);
  ASSERT_EQ(first.size(), size_t(4) * kRowFrames * 2);
  EXPECT_EQ(first, second);
  bool sound = false;
  for (int16_t s : first) sound |= s != 0;
  EXPECT_TRUE(sound);
}

TEST(OfflineRenderTest, ReportsThePositionOfEachBlock) {
  XmSong song = basicSong(1, {4, 4}, {0, 1});
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  OfflineRenderer r;
  r.start(m.get(), 44000);
  EXPECT_EQ(r.blockFrames(), 880);
  r.renderBlock();
  EXPECT_EQ(r.timeMs(), 19);
  // Thirty blocks of 880 frames are exactly five rows of 5280, so block 29 is the last tick of the
  // fifth row and not yet the sixth.
  for (int b = 1; b < 30; ++b) r.renderBlock();
  // Block 29 ends at frame 26400, in the song's fifth row: order 1, row 0.
  EXPECT_EQ(r.order(), 1);
  EXPECT_EQ(r.row(), 0);
  EXPECT_EQ(r.timeMs(), 19 * 30);
  EXPECT_FALSE(r.passComplete());
}

TEST(OfflineRenderTest, BlocksOfALoopingRowReportThatRow) {
  XmSong song = basicSong(1, {4}, {0});
  // E60 marks the start of the loop and E61 repeats it once. The jump is decided while row 1 is
  // still playing, and the reported row must not change before that row is over.
  at(song.patterns[0], 1, 0, 0) = cell(0, 0, 0, 0x0E, 0x60);
  at(song.patterns[0], 1, 1, 0) = cell(0, 0, 0, 0x0E, 0x61);
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  OfflineRenderer r;
  r.start(m.get(), 44000);
  // One tick per 880-frame block: rows 0, 1 (looping back), 0, 1, 2.
  std::vector<int32_t> rows;
  for (int b = 0; b < 5 * 6; ++b) {
    r.renderBlock();
    rows.push_back(r.row());
  }
  std::vector<int32_t> expected;
  for (int32_t row : {0, 1, 0, 1, 2}) expected.insert(expected.end(), 6, row);
  EXPECT_EQ(rows, expected);
}

// A C-4 note of a constant sample (8-bit 0x20: 8192) at volume 32 and
// global volume 64: voice volume 32 x 64 x 65536 x 64 x 127 / 2^34 = 63.5.
// Pan 128 gives gains 63.5 x 127 / 255^2 and 63.5 x 128 / 255^2, so
// 8192 x 0.124021 = 1016.0 and 8192 x 0.125 = 1024; pan 0 puts all of
// it on the left, 8192 x 63.5 / 255 = 2040. Reached after the ramp in.
struct LevelCase {
  uint8_t effect, parameter;
  int16_t left, right;
};

class SteadyLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SteadyLevelTest, RendersTheComputedLevel) {
  const LevelCase& c = GetParam();
  XmSong song = basicSong(1, {4}, {0});
  at(song.patterns[0], 1, 0, 0) = cell(49, 1, 0, c.effect, c.parameter);
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  OfflineRenderer r;
  r.start(m.get(), 44000);
  for (int b = 0; b < 3; ++b) {
    const int16_t* block = r.renderBlock();
    if (b == 0) {
      EXPECT_EQ(block[0], 0) << "the ramp starts from silence";
      EXPECT_EQ(block[1], 0);
    }
    // The ramp has to be finished by frame 127 of the first block. From there on the constant
    // sample must give exactly the same value in every frame, across block borders too.
    for (int32_t f = b == 0 ? 127 : 0; f < r.blockFrames(); ++f) {
      ASSERT_EQ(block[2 * f], c.left) << "block " << b << " frame " << f;
      ASSERT_EQ(block[2 * f + 1], c.right) << "block " << b << " frame " << f;
    }
  }
}

// Expected levels are rounded to the nearest integer: 1015.98, 1023.98 and 2039.97 become 1016,
// 1024 and 2040. Truncation would make each one less.
INSTANTIATE_TEST_SUITE_P(Pans, SteadyLevelTest,
                         ::testing::Values(LevelCase{0, 0, 1016, 1024},      // sample pan 128
                                           LevelCase{0x08, 0x00, 2040, 0},   // hard left
                                           LevelCase{0x08, 0xFF, 0, 2040}),  // hard right
                         CaseName());

}  // namespace
