// The capture loop over the real module player with a small generated song:
// the audio is exactly the song as rendered block by block, every frame
// shows the song position of the block audible at its time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "music/offline_render.h"
#include "shell/capture_loop.h"
#include "shell/demo_shell.h"
#include "shell/player_music.h"
#include "tests/capture/capture_fixtures.h"
#include "tests/music/xm_writer.h"

namespace {

// The reference render and the captures share this rate; block boundaries and samples are
// comparable only if both use it.
constexpr int32_t kRate = 44000;

// Four orders of 16 rows; a looping saw played on every fourth row.
std::vector<uint8_t> testSongImage() {
  XmSong song;
  song.channels = 2;
  song.orders = {0, 1, 2, 3};
  // Start from an empty list so that pattern p lands at index p, which the orders 0 to 3 refer to.
  song.patterns.clear();
  for (int32_t p = 0; p < 4; ++p) {
    XmPattern pat = pattern(16, song.channels);
    for (int32_t row = 0; row < 16; row += 4) {
      // Notes alternate between the two channels and climb within and across patterns: pattern 1,
      // row 8 puts note 37 + 3 + 2 = 42 in channel 0.
      at(pat, song.channels, row, row / 4 % 2) = cell(static_cast<uint8_t>(37 + p * 3 + row / 4), 1);
    }
    song.patterns.push_back(pat);
  }
  XmSample saw;
  for (int32_t i = 0; i < 64; ++i) saw.pcm.push_back(static_cast<int16_t>((i - 32) * 512));
  saw.sixteenBit = true;
  saw.loopType = 1;
  saw.loopLength = 64;
  song.instruments.push_back(instrumentWith(saw));
  return withLengthPrefix(writeXm(song));
}

// The capture has already run when the constructor returns, so tests read output straight away.
// The rig receives a bare pointer without a size.
struct PlayerCapture : CaptureRig<PlayerMusic> {
  PlayerCapture(const std::vector<uint8_t>& image, int32_t fps)
      : CaptureRig(fps, kRate, 0x0300, image.data()) {}
};

class CapturePlayer : public testing::Test {
 protected:
  // Runs once before the suite's first test; the tests only read what it builds.
  static void SetUpTestSuite() {
    image_ = new std::vector<uint8_t>(testSongImage());
    // The reference: the same song rendered block after block offline.
    std::unique_ptr<Module> module = loadImage(*image_);
    ASSERT_NE(module, nullptr);
    OfflineRenderer renderer;
    renderer.start(module.get(), kRate);
    blockFrames_ = renderer.blockFrames();
    reference_ = new std::vector<int16_t>;
    positions_ = new std::vector<std::pair<uint32_t, uint32_t>>;
    for (int32_t b = 0; b < 600; ++b) {
      const int16_t* block = renderer.renderBlock();
      // Samples are interleaved stereo, hence two per frame.
      reference_->insert(reference_->end(), block, block + blockFrames_ * 2);
      // Read after rendering, so entry b belongs to block b. Order and row are packed into one
      // number: order 2, row 5 gives 517.
      positions_->emplace_back(renderer.order() * 256 + renderer.row(), renderer.timeMs());
    }
  }
  static void TearDownTestSuite() {
    delete image_;
    delete reference_;
    delete positions_;
  }

  static std::vector<uint8_t>* image_;
  static std::vector<int16_t>* reference_;
  static std::vector<std::pair<uint32_t, uint32_t>>* positions_;
  static int32_t blockFrames_;
};

std::vector<uint8_t>* CapturePlayer::image_ = nullptr;
std::vector<int16_t>* CapturePlayer::reference_ = nullptr;
std::vector<std::pair<uint32_t, uint32_t>>* CapturePlayer::positions_ = nullptr;
int32_t CapturePlayer::blockFrames_ = 0;

TEST_F(CapturePlayer, AudioIsSilenceThenTheSongAndAsLongAsTheVideo) {
  PlayerCapture c(*image_, 60);
  ASSERT_GT(c.output.frames.size(), 120u);
  const uint64_t frames = c.output.audio.size() / 2;
  EXPECT_EQ(frames, c.clock->audioFramesFor(static_cast<int64_t>(c.output.frames.size())));
  const uint64_t silence = c.silence();
  // Keeps the reference lookup below in range. Were the silence longer than the audio, the
  // unsigned difference would wrap to a huge value and fail here too.
  ASSERT_LT(frames - silence, reference_->size() / 2);
  int wrong = 0, loud = 0;
  for (uint64_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < 2; ++ch) {
      const int16_t got = c.output.audio[f * 2 + ch];
      const int16_t want = f < silence ? 0 : (*reference_)[(f - silence) * 2 + ch];
      wrong += got != want;
      loud += got != 0;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(loud, 1000);  // the song is not silent
}

TEST_F(CapturePlayer, FramesShowTheBlockAudibleAtTheirTime) {
  for (int32_t fps : {60, 30}) {
    SCOPED_TRACE(fps);
    PlayerCapture c(*image_, fps);
    const auto& frames = c.output.frames;
    int wrong = 0;
    // Skips the lead-in: heard is unsigned, so a frame from before the song starts would wrap to a
    // bogus block index.
    for (size_t i = 60; i < frames.size(); ++i) {
      const uint64_t heard = c.clock->audioFramesFor(static_cast<int64_t>(i)) - c.silence();
      // Integer division picks the block containing that sample: with blocks of 1000 frames, 2500
      // would fall in block 2.
      const auto& [position, ms] = (*positions_)[heard / blockFrames_];
      wrong += frames[i][0] != position || frames[i][1] != ms;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(frames.back()[2], 3u);  // the last scene ran to its end
  }
}

TEST_F(CapturePlayer, SameCaptureTwiceIsIdentical) {
  PlayerCapture a(*image_, 60), b(*image_, 60);
  EXPECT_EQ(a.output.frames, b.output.frames);
  EXPECT_EQ(a.output.audio, b.output.audio);
}

TEST_F(CapturePlayer, ThirtyAndSixtyFramesPerSecondAgree) {
  PlayerCapture slow(*image_, 30), fast(*image_, 60);
  size_t compared = 0;
  // The captures are aligned at frame 60, not at equal times, which is 2 s in at 30 fps but 1 s at
  // 60. From there one slow frame spans two fast ones: i = 10 pairs frames 70 and 80, both a third
  // of a second later.
  for (size_t i = 0; 60 + i < slow.output.frames.size() && 60 + 2 * i < fast.output.frames.size(); ++i) {
    EXPECT_EQ(slow.output.frames[60 + i], fast.output.frames[60 + 2 * i]) << i;
    ++compared;
  }
  // Guards against passing on captures too short to compare.
  EXPECT_GT(compared, 100u);
}

}  // namespace
