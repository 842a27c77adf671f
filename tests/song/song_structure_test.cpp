// The song module's fixed facts and the shape of its patterns.
#include <gtest/gtest.h>

#include <set>

#include "tests/song/song_helpers.h"

namespace {

// Patterns 14, 18 and 21 do not occur here, so they can be empty without affecting playback. A
// position in this table is also the index into rowsPerOrder().
const std::vector<int> kOrderTable = {0,  1,  2,  3,  3,  10, 4, 4, 5, 5,  6,  7, 11, 15, 11, 20,
                                      13, 17, 13, 16, 8,  8,  9, 19, 9, 12, 23, 4, 4,  5,  5,  22};

class SongStructure : public ::testing::Test {
 protected:
  void SetUp() override {
    song = loadSong();
    ASSERT_NE(song, nullptr) << "the embedded image does not load";
  }
  // Cells lie row by row: with 16 channels, row 2 channel 3 is cell 35. Nothing checks the row, so
  // callers have to stay below the pattern's row count.
  const PatternCell& cell(int pattern, int row, int channel) const {
    return song->patterns[pattern].cells[size_t(row) * song->channelCount + channel];
  }
  std::unique_ptr<Module> song;
};

// XM numbers are stored low byte first: the bytes 2C 01 read as 0x012C = 300.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | uint32_t(le16(b, at + 2)) << 16; }

TEST(SongImage, LengthWordFramesAnXmModuleUnder64KiB) {
  std::vector<uint8_t> xm = songXmBytes();
  EXPECT_LT(xm.size(), 65536u);
  EXPECT_GT(xm.size(), 336u + 24 * 9);
  EXPECT_EQ(std::string(xm.begin(), xm.begin() + 17), "Extended Module: ");
}

// Reads the raw words without the loader. A wrong value here points to the file, while one that
// fails just in HeaderFactsAndOrderTable points to the loader.
TEST(SongImage, HeaderFieldsInTheFile) {
  std::vector<uint8_t> xm = songXmBytes();
  struct Field {
    size_t offset;
    int value;
    const char* name;
  } fields[] = {{64, 32, "song length"}, {66, 0, "restart"},   {68, 16, "channels"}, {70, 24, "patterns"},
                {72, 5, "instruments"},  {74, 1, "flags"},     {76, 6, "speed"},     {78, 148, "bpm"}};
  for (const Field& f : fields) EXPECT_EQ(le16(xm, f.offset), f.value) << f.name;
}

TEST_F(SongStructure, HeaderFactsAndOrderTable) {
  EXPECT_EQ(song->channelCount, 16);
  EXPECT_EQ(song->patternCount, 24);
  EXPECT_EQ(song->instrumentCount, 5);
  EXPECT_EQ(song->songLength, 32);
  EXPECT_EQ(song->restartPosition, 0);
  EXPECT_EQ(song->flags, 1);
  EXPECT_EQ(song->defaultSpeed, 6);
  EXPECT_EQ(song->defaultBpm, 148);
  for (int i = 0; i < kOrderTableSize; ++i) {
    int expected = i < int(kOrderTable.size()) ? kOrderTable[i] : 0;
    EXPECT_EQ(song->orderTable[i], expected) << "order " << i;
  }
}

TEST_F(SongStructure, FiveInstrumentsOfOnePlainSample) {
  for (int i = 0; i < song->instrumentCount; ++i) {
    const Instrument& in = song->instruments[i];
    SCOPED_TRACE("instrument " + std::to_string(i + 1));
    EXPECT_EQ(in.sampleCount, 1);
    EXPECT_EQ(in.volumeType, 0);
    EXPECT_EQ(in.panningType, 0);
    EXPECT_EQ(in.autoVibratoDepth, 0);
    EXPECT_EQ(in.autoVibratoRate, 0);
    const Sample* s = in.samples[0];
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->length, 0u);
    // 8-bit data lands in the high byte of each frame.
    for (uint32_t k = 0; k < s->length; ++k) ASSERT_EQ(s->data[k] & 0xFF, 0) << "frame " << k;
  }
}

// Sample type bytes in the file: bit 4 (16-bit) must be clear.
TEST(SongImage, SamplesAreStoredWithEightBits) {
  std::vector<uint8_t> xm = songXmBytes();
  // The header size stored at offset 60 counts from its own position, so 60 plus its value is
  // where the first pattern starts.
  size_t at = 60 + le32(xm, 60);
  // A pattern takes its header length, at offset 0, plus its packed size, at offset 7. An empty
  // pattern has a packed size of 0 and advances the walk by its header alone.
  for (int p = 0; p < 24; ++p) at += le32(xm, at) + le16(xm, at + 7);
  for (int i = 0; i < 5; ++i) {
    uint32_t size = le32(xm, at);
    // The walk steps over one 40-byte sample header and one block of data per instrument, so a
    // different sample count would throw it off course; the assertion stops it first.
    ASSERT_EQ(le16(xm, at + 27), 1) << "instrument " << i + 1;
    size_t sample = at + size;
    EXPECT_EQ(xm[sample + 14] & 0x10, 0) << "instrument " << i + 1;
    at = sample + 40 + le32(xm, sample);
  }
  // Ending exactly at the file size shows that the sizes read on the way add up and that nothing
  // trails the last sample.
  EXPECT_EQ(at, xm.size());
}

TEST_F(SongStructure, PatternsFourteenEighteenTwentyOneAreEmpty) {
  const std::set<int> empty = {14, 18, 21};
  for (int p = 0; p < song->patternCount; ++p) {
    EXPECT_EQ(song->patterns[p].rows, empty.count(p) ? 0 : 64) << "pattern " << p;
  }
}

TEST_F(SongStructure, OnlyTheAllowedEffectsAndVolumeCommands) {
  for (int p = 0; p < song->patternCount; ++p) {
    for (int r = 0; r < song->patterns[p].rows; ++r) {
      for (int c = 0; c < song->channelCount; ++c) {
        const PatternCell& x = cell(p, r, c);
        SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(r) + " channel " +
                     std::to_string(c));
        // Effect 0 with a parameter would be an arpeggio and is refused. Effect 0xE passes with
        // sub-command 2 alone: parameter 0x21 >> 4 is 2.
        bool allowed = (x.effect == 0 && x.parameter == 0) || x.effect == 0x2 || x.effect == 0x3 ||
                       x.effect == 0x8 || x.effect == 0xA || x.effect == 0xD ||
                       (x.effect == 0xE && (x.parameter >> 4) == 2) || x.effect == 0x1B;
        EXPECT_TRUE(allowed) << "effect " << int(x.effect) << " parameter " << int(x.parameter);
        bool volumeAllowed = x.volume == 0 || (x.volume >= 0x10 && x.volume <= 0x50) ||
                             (x.volume >= 0xC0 && x.volume <= 0xCF);
        EXPECT_TRUE(volumeAllowed) << "volume column " << int(x.volume);
        // The loader turns the file's key-off note 97 into 255, so 97 itself must not appear here.
        EXPECT_TRUE(x.note <= 96 || x.note == 255) << "note " << int(x.note);
        EXPECT_LE(x.instrument, 5);
      }
    }
  }
}

// Rows before the first break (or all 64) of each pattern, as each order plays it.
TEST_F(SongStructure, BreaksCutEachPatternToItsLength) {
  for (size_t o = 0; o < kOrderTable.size(); ++o) {
    int p = kOrderTable[o], played = 64;
    // Rows are read up to 63 without asking for the row count, so the order table must name no
    // empty pattern. A break on row 31 sets played to 32 and ends this loop once the rest of that
    // row's channels are checked.
    for (int r = 0; r < 64 && played == 64; ++r) {
      for (int c = 0; c < song->channelCount; ++c) {
        const PatternCell& x = cell(p, r, c);
        if (x.effect == 0xD) {
          // Parameter 0 starts the next order at its row 0. Another value would skip rows there,
          // and the count for that order would no longer hold.
          EXPECT_EQ(x.parameter, 0) << "pattern " << p;
          played = r + 1;
        }
      }
    }
    EXPECT_EQ(played, rowsPerOrder()[o]) << "order " << o << " pattern " << p;
  }
}

TEST_F(SongStructure, InstrumentsFollowTheirChannels) {
  // Kick, snare, hi-hat and bass keep to their own channels; a cell that
  // names an instrument on another channel would be an arranging slip.
  const std::pair<int, int> fixed[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
  for (int p = 0; p < song->patternCount; ++p) {
    for (int r = 0; r < song->patterns[p].rows; ++r) {
      // Channels count from 0 and instruments from 1, so {0, 1} ties the first channel to the
      // first instrument. A 0 in the cell names no instrument and is allowed.
      for (auto [channel, instrument] : fixed) {
        int named = cell(p, r, channel).instrument;
        EXPECT_TRUE(named == 0 || named == instrument) << "pattern " << p << " row " << r;
      }
    }
  }
}

}  // namespace
