#include "platform/wav_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "tests/platform/temp_dir.h"

namespace {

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
