#include "shell/capture_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "shell/demo_shell.h"
#include "tests/capture/capture_fixtures.h"

namespace {

// A player in miniature that streams the way the real one does: a ring of
// blocks filled ahead, a poll that re-renders the blocks the device has
// finished, and position records of the block now audible. The n-th block
// it renders holds the sample value n and the record (n / 32, n % 32,
// (n + 1) * 19), so the audio and the reported song tell which block was
// heard.
struct BlockPlayer : ShellMusic {
  static constexpr uint32_t kBlockFrames = 160;
  static constexpr uint32_t kBlocks = 10;
  struct Record {
    int32_t order, row, time;
  };

  CaptureAudioDevice& device;
  std::vector<int16_t> ring = std::vector<int16_t>(kBlockFrames * kBlocks * 2);
  Record records[kBlocks] = {};
  uint32_t fill = 0, query = 0;
  int32_t rendered = 0;
  bool playing = false;
  int32_t polls = 0;

  explicit BlockPlayer(CaptureAudioDevice& d) : device(d) {}

  void renderBlock() {
    for (uint32_t i = 0; i < kBlockFrames * 2; ++i) {
      ring[fill * kBlockFrames * 2 + i] = static_cast<int16_t>(rendered);
    }
    records[fill] = {rendered / 32, rendered % 32, (rendered + 1) * 19};
    ++rendered;
    fill = (fill + 1) % kBlocks;
  }
  void startMusic(int32_t rate) override { device.open(rate); }
  bool setManualStream(bool) override { return true; }
  void playModule(const uint8_t*) override {
    for (uint32_t b = 0; b < kBlocks; ++b) renderBlock();
    device.play(ring.data(), kBlockFrames * kBlocks);
    playing = true;
  }
  void stopMusic() override {
    playing = false;
    device.close();
  }
  void streamStep() override {
    ++polls;
    const uint32_t play =
        static_cast<uint32_t>(device.positionBytes() / 4 % (kBlockFrames * kBlocks)) / kBlockFrames;
    while (fill != play && (fill < play || play <= 1)) {
      renderBlock();
      query = (query + 1) % kBlocks;
    }
  }
  SongRecord songRecord() override {
    if (!playing) return {};
    return {records[query].order, records[query].row, records[query].time};
  }
};

constexpr int32_t kRate = 8000;

struct Capture : CaptureRig<BlockPlayer> {
  explicit Capture(int32_t fps) : CaptureRig(fps, kRate, 0x0400, nullptr) {}
};

TEST(CaptureClock, AudioIsTheBlocksHeardInOrderAfterSilence) {
  Capture c(60);
  ASSERT_GT(c.output.frames.size(), 60u);
  const uint64_t audioFrames = c.output.audio.size() / 2;
  // Audio and video are the same length, to the output frame.
  EXPECT_EQ(audioFrames, c.clock->audioFramesFor(static_cast<int64_t>(c.output.frames.size())));
  const uint64_t silence = c.silence();
  int wrong = 0;
  for (uint64_t f = 0; f < audioFrames; ++f) {
    const int16_t expected =
        f < silence ? 0 : static_cast<int16_t>((f - silence) / BlockPlayer::kBlockFrames);
    wrong += c.output.audio[f * 2] != expected || c.output.audio[f * 2 + 1] != expected;
  }
  EXPECT_EQ(wrong, 0);
}

// Frame i shows what the scenes were given at time i / fps: the record of
// the block audible then.
TEST(CaptureClock, FrameShowsTheSongReportedAtItsTime) {
  for (int32_t fps : {60, 25}) {
    SCOPED_TRACE(fps);
    Capture c(fps);
    const auto& frames = c.output.frames;
    ASSERT_GT(frames.size(), 61u);
    for (size_t i = 0; i < 60; ++i) {
      EXPECT_EQ(frames[i][2], 1u);
      EXPECT_EQ(frames[i][0], 0u);
    }
    int wrong = 0;
    for (size_t i = 60; i < frames.size(); ++i) {
      const uint64_t heard = c.clock->audioFramesFor(static_cast<int64_t>(i)) - c.silence();
      const auto n = static_cast<int32_t>(heard / BlockPlayer::kBlockFrames);
      const uint32_t position = static_cast<uint32_t>((n / 32) * 256 + n % 32);
      wrong += frames[i][0] != position || frames[i][1] != static_cast<uint32_t>((n + 1) * 19);
    }
    EXPECT_EQ(wrong, 0);
    // The last scene ends at order 4: its last frame is within order 3.
    EXPECT_EQ(frames.back()[2], 3u);
    EXPECT_LT(frames.back()[0], 0x0400u);
    EXPECT_GE(frames.back()[0], 0x0300u);
  }
}

TEST(CaptureClock, TheStreamIsPolledEveryFiveMilliseconds) {
  Capture c(10);  // 100 ms per frame: 20 polls per frame once the music plays
  const uint64_t musicFrames = c.output.audio.size() / 2 - c.silence();
  EXPECT_EQ(static_cast<uint64_t>(c.music.polls), (musicFrames + 39) / 40);
}

TEST(CaptureClock, SameCaptureTwiceIsIdentical) {
  Capture a(60), b(60);
  EXPECT_EQ(a.output.frames, b.output.frames);
  EXPECT_EQ(a.output.audio, b.output.audio);
}

// Once the music runs, the same song time shows the same thing at 30 and
// at 60 fps: frame 60 + i at 30 fps against frame 60 + 2i at 60 fps.
TEST(CaptureClock, ThirtyAndSixtyFramesPerSecondAgree) {
  Capture slow(30), fast(60);
  ASSERT_GT(slow.output.frames.size(), 100u);
  size_t compared = 0;
  for (size_t i = 0; 60 + i < slow.output.frames.size() && 60 + 2 * i < fast.output.frames.size(); ++i) {
    EXPECT_EQ(slow.output.frames[60 + i], fast.output.frames[60 + 2 * i]) << i;
    ++compared;
  }
  EXPECT_GT(compared, 50u);
}

// A stop request (Ctrl-C) is seen at the start of a pass; that pass still
// renders and presents, then the loop ends.
TEST(CaptureClock, StopEndsAfterTheCurrentFrame) {
  struct StopAt : PassHook {
    volatile std::sig_atomic_t& stop;
    int32_t pass = 0;
    explicit StopAt(volatile std::sig_atomic_t& s) : stop(s) {}
    void beforePass() override {
      if (pass++ == 5) stop = 1;
    }
  };
  ASSERT_TRUE(allocateFrameBuffers());
  MemoryOutput output;
  CaptureAudioDevice device(output);
  BlockPlayer player(device);
  volatile std::sig_atomic_t stop = 0;
  CaptureDisplay display(output, stop);
  DemoShell shell(display, player);
  ProbeScene loader(1, 0);
  shell.scenes.reserve(1);
  shell.scenes.add(&loader);
  StopAt hook(stop);
  shell.setPassHook(&hook);
  ASSERT_TRUE(shell.run(320, 240, kRate, nullptr));
  EXPECT_EQ(display.frames(), 6);
  EXPECT_EQ(output.frames.size(), 6u);
}

// A scene that names no output still gives a (black) frame for its pass.
TEST(CaptureDisplay, WritesBlackForAMissingOutput) {
  MemoryOutput output;
  volatile std::sig_atomic_t stop = 0;
  CaptureDisplay display(output, stop);
  ASSERT_TRUE(display.open(320, 240));
  const uint32_t frame[3] = {1, 2, 3};
  display.present(frame);
  display.present(nullptr);
  EXPECT_EQ(display.frames(), 2);
  ASSERT_EQ(output.frames.size(), 2u);
  EXPECT_EQ(output.frames[0], (std::array<uint32_t, 3>{1, 2, 3}));
  EXPECT_EQ(output.frames[1], (std::array<uint32_t, 3>{0, 0, 0}));
}

}  // namespace
