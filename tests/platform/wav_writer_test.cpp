// The WAV writer: a file gets its true sizes whatever the buffer did with
// the frames, and a failed open or write is reported with the system's
// reason.
#include "platform/wav_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/platform/temp_dir.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Runs of every size around the buffer's (256 KiB = 65536 frames) arrive
// whole and in order.
TEST(WavWriter, FramesOfAnyRunSizeArriveInOrderUnderTheirSizes) {
  char name[] = "/tmp/lumvora-wav-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  std::vector<int16_t> frames(2 * 200000);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = int16_t(i * 7919);
  WavWriter wav;
  std::string error;
  ASSERT_TRUE(wav.open(name, 22050, &error)) << error;
  size_t done = 0;
  for (uint32_t run : {1u, 65535u, 2u, 65536u, 68926u}) {
    ASSERT_TRUE(wav.write(frames.data() + 2 * done, run));
    done += run;
  }
  ASSERT_EQ(done, 200000u);
  ASSERT_TRUE(wav.finish(&error)) << error;
  std::ifstream f(name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  unlink(name);
  ASSERT_EQ(bytes.size(), 44 + 4 * done);
  EXPECT_EQ(le32(bytes, 4), 36 + 4 * done);
  EXPECT_EQ(le32(bytes, 24), 22050u);
  EXPECT_EQ(le32(bytes, 40), 4 * done);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()),
            std::vector<uint8_t>(reinterpret_cast<uint8_t*>(frames.data()),
                                 reinterpret_cast<uint8_t*>(frames.data() + frames.size())));
}

TEST(WavWriter, AFullDeviceIsReportedWithItsReason) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  WavWriter wav;
  std::string error;
  ASSERT_TRUE(wav.open("/dev/full", 44000, &error)) << error;
  std::vector<int16_t> frames(2 * 100000, 1);
  wav.write(frames.data(), 100000);
  EXPECT_FALSE(wav.finish(&error));
  EXPECT_EQ(error, "cannot write '/dev/full': No space left on device");
}

// A failed WAV keeps the system's reason for the first failure, whether it
// came from the open, a buffered write or the final flush, so a program can
// say why; a good one has none.
TEST(WavWriter, KeepsTheReasonForTheFirstFailure) {
  TempDir dir;
  const std::vector<int16_t> samples(2 * 4096, 7);
  const struct {
    std::string path;
    int reason;  // 0: written
  } cases[] = {
      {dir / "out.wav", 0},
      {dir / "missing/out.wav", ENOENT},
      {"/dev/full", ENOSPC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    WavWriter wav;
    const bool opened = wav.open(c.path, 44000);
    bool written = opened;
    for (int i = 0; i < 4 && written; ++i) written = wav.write(samples.data(), 4096);
    written = wav.finish() && written;
    EXPECT_EQ(written, c.reason == 0);
    EXPECT_EQ(wav.failure(), c.reason);
    if (c.reason == ENOENT) {
      EXPECT_FALSE(opened);
    }
  }
}

}  // namespace
