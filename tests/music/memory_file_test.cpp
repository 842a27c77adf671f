/*
 * Checks reading, seeking and telling on a file held in memory, at two levels. The memoryFile
 * functions are tested directly through an opaque handle that the fixture opens and closes around
 * each test. ModuleFile is then tested on top of the same functions, passed to it as callbacks,
 * and once with no callbacks.
 */
#include "music/memory_file.h"

#include <gtest/gtest.h>

#include "tests/music/case_name.h"

#include <vector>

namespace {

// A 20-byte image 0, 1, ..., 19 behind its length word.
std::vector<uint8_t> countingImage() {
  // The length is stored low byte first and does not count its own four bytes. Each data byte
  // equals its offset, so a value read also tells where it came from.
  std::vector<uint8_t> image = {20, 0, 0, 0};
  for (uint8_t i = 0; i < 20; ++i) image.push_back(i);
  return image;
}

class MemoryFileTest : public ::testing::Test {
 protected:
  // The handle is opened on the fixture's own image, which is built before SetUp and destroyed
  // after TearDown.
  void SetUp() override { handle = memoryFileOpen(image.data()); }
  void TearDown() override { memoryFileClose(handle); }
  std::vector<uint8_t> image = countingImage();
  void* handle = nullptr;
};

TEST_F(MemoryFileTest, OpensAtTheFirstByteAfterTheLength) {
  EXPECT_EQ(memoryFileTell(handle), 0);
  uint8_t b = 99;
  memoryFileRead(&b, 1, handle);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(memoryFileTell(handle), 1);
}

TEST_F(MemoryFileTest, ReadNearTheEndCopiesOnlyWhatRemains) {
  memoryFileSeek(handle, 15, 0);
  uint8_t buffer[10];
  // The filler lies outside the image's values 0 to 19, so an untouched byte can be told from a
  // copied one.
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  memoryFileRead(buffer, 10, handle);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buffer[i], 15 + i);
  for (int i = 5; i < 10; ++i) EXPECT_EQ(buffer[i], 0xEE) << "byte " << i << " must stay";
  EXPECT_EQ(memoryFileTell(handle), 20);
  memoryFileRead(buffer, 4, handle);
  EXPECT_EQ(buffer[0], 15) << "a read at the end copies nothing";
}

struct SeekCase {
  int32_t start, offset, mode, expected;
};

// Uses WithParamInterface because MemoryFileTest already derives from Test; TestWithParam would
// bring in a second Test base.
class MemoryFileSeekTest : public MemoryFileTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(MemoryFileSeekTest, LandsWithinTheImage) {
  const SeekCase& c = GetParam();
  // Sets the offset that a relative seek counts from: start 5 with offset -3 in mode 1 lands on 2.
  memoryFileSeek(handle, c.start, 0);
  memoryFileSeek(handle, c.offset, c.mode);
  EXPECT_EQ(memoryFileTell(handle), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryFileSeekTest,
                         ::testing::Values(SeekCase{0, 7, 0, 7},      // from the start
                                           SeekCase{5, 3, 1, 8},      // from the current offset
                                           SeekCase{5, -3, 1, 2},
                                           SeekCase{3, 0, 2, 20},     // to the end
                                           SeekCase{3, -12, 2, 20},   // the offset is not used
                                           SeekCase{0, 25, 0, 20},    // beyond the end
                                           SeekCase{10, 30, 1, 20},
                                           SeekCase{0, -4, 0, 0},     // never negative
                                           SeekCase{2, -9, 1, 0}), CaseName());

TEST(ModuleFileTest, ForwardsToTheCallbacksAndReportsTheSize) {
  std::vector<uint8_t> image = countingImage();
  ModuleFile file(memoryFileCallbacks(), image.data());
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(file.size(), 20);
  file.seek(4);
  file.seekRelative(2);
  uint8_t b = 0;
  file.read(&b, 1);
  // Seeking to 4 and then 2 further reaches offset 6, whose byte is 6; reading it moves on to 7.
  EXPECT_EQ(b, 6);
  EXPECT_EQ(file.tell(), 7);
}

TEST(ModuleFileTest, WithoutCallbacksReadsNothing) {
  std::vector<uint8_t> image = countingImage();
  ModuleFile file(FileCallbacks(), image.data());
  EXPECT_FALSE(file.isOpen());
  // A non-zero start value shows that the read leaves the buffer alone rather than clearing it.
  uint8_t b = 42;
  file.read(&b, 1);
  EXPECT_EQ(b, 42);
  EXPECT_EQ(file.tell(), 0);
  EXPECT_EQ(file.size(), 0);
}

}  // namespace
