/*
 * Builds small XM songs in memory, serialises them with the writer, loads the bytes and compares
 * the resulting module with hand-worked values. Most tests go through a helper that returns a
 * module or null; one calls the loader directly because it must install a sample callback first.
 * Parameterised suites run one test body over packed and unpacked cells, loop shapes and malformed
 * images. The tests share no state except two globals through which the sample callback reports
 * its calls.
 */
#include "music/xm_loader.h"

#include <gtest/gtest.h>

#include "tests/music/case_name.h"

#include "music/memory_file.h"
#include "music/replay.h"
#include "tests/music/xm_writer.h"

namespace {

// Two patterns under three order entries, with 4 and 2 rows, so a loader that confused song length
// with pattern count, or swapped the patterns, would fail.
XmSong twoPatternSong() {
  XmSong song;
  song.channels = 2;
  song.orders = {1, 0, 1};
  song.restart = 1;
  song.flags = 0;
  song.speed = 5;
  song.bpm = 148;
  song.patterns = {pattern(4, 2), pattern(2, 2)};
  song.instruments.push_back(instrumentWith(XmSample{{0x1000, -0x2000, 0x7F00}}));
  return song;
}

TEST(XmLoaderTest, ReadsTheHeaderFacts) {
  std::unique_ptr<Module> m = loadSong(twoPatternSong());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->channelCount, 2);
  EXPECT_EQ(m->songLength, 3);
  EXPECT_EQ(m->restartPosition, 1);
  EXPECT_EQ(m->flags, 0);
  EXPECT_EQ(m->defaultSpeed, 5);
  EXPECT_EQ(m->defaultBpm, 148);
  EXPECT_EQ(m->orderTable[0], 1);
  EXPECT_EQ(m->orderTable[2], 1);
  EXPECT_EQ(m->usedPatternCount, 2);
  EXPECT_EQ(m->patternCount, 2);
  EXPECT_EQ(m->instrumentCount, 1);
  EXPECT_EQ(m->defaultGlobalVolume, 64);
  EXPECT_EQ(m->tickHandler, &processTick);
  EXPECT_EQ(m->patterns[0].rows, 4);
  EXPECT_EQ(m->patterns[1].rows, 2);
  // The image went through the loader alone, without a reset, so this shows that loading does not
  // start the clock.
  EXPECT_EQ(m->timeMs, 0) << "playing state stays zero until play";
}

// The same cells stored packed and unpacked load the same.
class CellCodingTest : public ::testing::TestWithParam<bool> {};

TEST_P(CellCodingTest, DecodesNotesInstrumentsAndEffects) {
  XmSong song;
  song.channels = 3;
  XmPattern p = pattern(2, 3);
  p.packed = GetParam();
  at(p, 3, 0, 0) = cell(49, 1, 0x40, 0x0C, 0x20);
  at(p, 3, 0, 1) = cell(97, 0, 0, 0, 0);         // key off
  at(p, 3, 0, 2) = cell(0, 200, 0x10, 0, 0);     // instrument above 128
  at(p, 3, 1, 1) = cell(0, 2, 0x55, 0x0F, 0x7D);  // no note, four more fields
  song.patterns = {p};
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  // Cells lie row by row, so the index is row * 3 + channel: row 1, channel 1 is c[4], and the
  // untouched c[3] must come out all zero.
  const PatternCell* c = m->patterns[0].cells.get();
  EXPECT_EQ(c[0].note, 49);
  EXPECT_EQ(c[0].instrument, 1);
  EXPECT_EQ(c[0].volume, 0x40);
  EXPECT_EQ(c[0].effect, 0x0C);
  EXPECT_EQ(c[0].parameter, 0x20);
  // Key off is stored as 97 but loads as 255, which keeps it apart from 0, the value of a cell
  // without a note.
  EXPECT_EQ(c[1].note, 255);
  // An instrument number above 128 is dropped to 0, while the volume in the same cell survives.
  EXPECT_EQ(c[2].instrument, 0);
  EXPECT_EQ(c[2].volume, 0x10);
  EXPECT_EQ(c[4].note, 0);
  EXPECT_EQ(c[4].instrument, 2);
  EXPECT_EQ(c[4].volume, 0x55);
  EXPECT_EQ(c[4].effect, 0x0F);
  EXPECT_EQ(c[4].parameter, 0x7D);
  EXPECT_EQ(c[3].note | c[3].instrument | c[3].volume | c[3].effect | c[3].parameter, 0);
}

INSTANTIATE_TEST_SUITE_P(PackedAndUnpacked, CellCodingTest, ::testing::Bool());

// Only pattern 0 is stored, but the order list names pattern 3, so the loader must provide
// patterns up to 3, a count of 4. The stored empty pattern keeps its own 12 rows; the ones it
// fills in get 64 rows of blank cells, which can be read like loaded ones.
TEST(XmLoaderTest, EmptyPackedPatternAndMissingPatternsLoadAsEmptyRows) {
  XmSong song;
  song.channels = 2;
  song.orders = {0, 3};
  XmPattern empty = pattern(12, 2);
  empty.storeEmpty = true;
  song.patterns = {empty};
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->usedPatternCount, 4);
  EXPECT_EQ(m->patternCount, 4);
  EXPECT_EQ(m->patterns[0].rows, 12);
  for (int p = 1; p < 4; ++p) EXPECT_EQ(m->patterns[p].rows, 64) << "pattern " << p;
  for (int i = 0; i < 64 * 2; ++i) EXPECT_EQ(m->patterns[3].cells[i].note, 0);
}

TEST(XmLoaderTest, EightBitDeltasDecodeIntoTheHighByte) {
  XmSong song;
  song.instruments.push_back(instrumentWith(XmSample{{0x1000, 0x0000}}));
  std::vector<uint8_t> xm = writeXm(song);
  // Sample data ends the image, so its last two bytes are the deltas: 0x10, then 0x00 - 0x10 =
  // 0xF0 modulo 256. Summing them gives 0x10 and 0x00 again, each placed in the high byte of a
  // 16-bit frame.
  ASSERT_EQ(xm[xm.size() - 2], 0x10);
  ASSERT_EQ(xm[xm.size() - 1], 0xF0);
  std::unique_ptr<Module> m = loadImage(withLengthPrefix(xm));
  ASSERT_TRUE(m);
  const Sample& s = *m->instruments[0].samples[0];
  EXPECT_EQ(s.length, 2u);
  EXPECT_EQ(s.bits, 16);
  EXPECT_EQ(s.data[0], 0x1000);
  EXPECT_EQ(s.data[1], 0x0000);
  EXPECT_EQ(s.data[2], 0) << "zero spare frame after an unlooped sample";
  // Mode 1 means no loop; the loop fields then span the whole sample, here frames 0 to 2.
  EXPECT_EQ(s.loopMode, 1);
  EXPECT_EQ(s.loopStart, 0u);
  EXPECT_EQ(s.loopLength, 2u);
}

// The step from -2000 to 32767 is 34767, which is stored as -30769, so decoding must add modulo
// 65536 to get back to 32767. The file counts ten bytes, the module five frames. The loop covers
// frames 1 to 3, so frame 4, originally 5, is overwritten with frame 1.
TEST(XmLoaderTest, SixteenBitDeltasWrapAndLengthsCountFrames) {
  XmSample sample{{1000, -2000, 32767, -32768, 5}};
  sample.sixteenBit = true;
  sample.loopType = 1;
  sample.loopStart = 1;
  sample.loopLength = 3;
  XmSong song;
  song.instruments.push_back(instrumentWith(sample));
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  const Sample& s = *m->instruments[0].samples[0];
  EXPECT_EQ(s.length, 5u);
  EXPECT_EQ(s.loopStart, 1u);
  EXPECT_EQ(s.loopLength, 3u);
  EXPECT_EQ(s.loopMode, 2);
  const int16_t expected[] = {1000, -2000, 32767, -32768};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.data[k], expected[k]) << "frame " << k;
  EXPECT_EQ(s.data[4], -2000) << "forward loop: the frame after the loop becomes the first loop frame";
}

// The input loop is in bytes, as the file stores it; the expected one is in frames. Expected mode
// is 1 for none, 2 for forward and 4 for ping-pong. The spare frame repeats the first loop frame
// for a forward loop and the last one for ping-pong, and is 0 without a loop.
struct LoopCase {
  const char* name;
  uint8_t type;
  bool sixteenBit;
  int64_t loopStartBytes, loopLengthBytes;
  uint8_t mode;
  uint32_t loopStart, loopLength;
  int16_t spare;  // data[loopStart + loopLength]
};

class LoopPreparationTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopPreparationTest, PreparesTheLoop) {
  const LoopCase& c = GetParam();
  // Each frame has its own value, so the spare frame shows which one was copied. The low bytes are
  // zero, so storing the sample as 8-bit loses nothing.
  XmSample sample{{100 << 8, 101 << 8, 102 << 8, 103 << 8, 104 << 8, 105 << 8}};
  sample.sixteenBit = c.sixteenBit;
  sample.loopType = c.type;
  sample.loopStartBytes = c.loopStartBytes;
  sample.loopLengthBytes = c.loopLengthBytes;
  XmSong song;
  song.instruments.push_back(instrumentWith(sample));
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m) << c.name;
  const Sample& s = *m->instruments[0].samples[0];
  EXPECT_EQ(s.loopMode, c.mode) << c.name;
  EXPECT_EQ(s.loopStart, c.loopStart) << c.name;
  EXPECT_EQ(s.loopLength, c.loopLength) << c.name;
  EXPECT_EQ(s.data[s.loopStart + s.loopLength], c.spare) << c.name;
}

// In the 16-bit ping-pong case, bytes 4 and 6 become frames 2 and 3; the loop ends with frame 4,
// so the spare is 104 << 8. A one-byte loop in a 16-bit sample rounds down to no frames and is
// dropped. The loop of 100 from frame 4 is cut to 6 - 4 = 2 frames, and its spare repeats frame 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopPreparationTest,
    ::testing::Values(
        LoopCase{"ping-pong", 2, false, 1, 3, 4, 1, 3, 103 << 8},
        LoopCase{"both bits load as ping-pong", 3, false, 1, 3, 4, 1, 3, 103 << 8},
        LoopCase{"forward", 1, false, 2, 4, 2, 2, 4, 102 << 8},
        LoopCase{"16-bit loop below two bytes", 1, true, 2, 1, 1, 0, 6, 0},
        LoopCase{"16-bit ping-pong in frames", 2, true, 4, 6, 4, 2, 3, 104 << 8},
        LoopCase{"loop of length 0", 1, false, 2, 0, 1, 0, 6, 0},
        LoopCase{"loop past the end is cut at the end", 1, false, 4, 100, 2, 4, 2, 104 << 8},
        LoopCase{"loop starting past the end: none", 2, false, 9, 3, 1, 0, 6, 0}), CaseName());

TEST(XmLoaderTest, InstrumentWithoutSamplesUsesTheEmptySampleEverywhere) {
  XmSong song;
  song.instruments.push_back(XmInstrument());
  song.instruments.push_back(instrumentWith(XmSample{{0x4000}}));
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->instruments[0].sampleCount, 0);
  // Compares addresses, not contents: unfilled slots point at the one shared empty sample instead
  // of being null.
  for (Sample* s : m->instruments[0].samples) EXPECT_EQ(s, &EmptySample);
  EXPECT_EQ(m->instruments[1].sampleCount, 1);
  EXPECT_EQ(m->instruments[1].samples[0]->data[0], 0x4000);
  for (int k = 1; k < 16; ++k) EXPECT_EQ(m->instruments[1].samples[k], &EmptySample);
}

// Out-of-range values are corrected rather than refused: volume 80 and envelope height 200 both
// become 64. The fadeout is doubled, 1024 to 2048, and an envelope with a single point is switched
// off despite its type of 1. Finetune and relative note must keep their signs. Key 5 keeps its
// mapping to sample 3 although the instrument has only one sample.
TEST(XmLoaderTest, InstrumentFieldsAndClamps) {
  XmSample sample{{0x100}};
  sample.volume = 80;  // above 64
  sample.finetune = -16;
  sample.panning = 200;
  sample.relativeNote = -12;
  XmInstrument in = instrumentWith(sample);
  in.fadeout = 1024;
  in.volumeEnvelope.points = {{0, 64}, {10, 200}};  // a value above 64
  in.volumeEnvelope.type = 1;
  in.panningEnvelope.points = {{0, 32}};  // one point: off
  in.panningEnvelope.type = 1;
  in.keymap[5] = 3;
  in.vibratoType = 2;
  in.vibratoRate = 9;
  XmSong song;
  song.instruments.push_back(in);
  std::unique_ptr<Module> m = loadSong(song);
  ASSERT_TRUE(m);
  const Instrument& i = m->instruments[0];
  EXPECT_EQ(i.fadeout, 2048);
  EXPECT_EQ(i.volumeType, 1);
  EXPECT_EQ(i.volumePointCount, 2);
  EXPECT_EQ(i.volumeEnvelope[1].x, 10);
  EXPECT_EQ(i.volumeEnvelope[1].y, 64);
  EXPECT_EQ(i.panningType, 0);
  EXPECT_EQ(i.keymap[5], 3);
  EXPECT_EQ(i.autoVibratoType, 2);
  EXPECT_EQ(i.autoVibratoRate, 9);
  const Sample& s = *i.samples[0];
  EXPECT_EQ(s.volume, 64);
  EXPECT_EQ(s.finetune, -16);
  EXPECT_EQ(s.panning, 200);
  EXPECT_EQ(s.relativeNote, -12);
}

// The callback's parameters leave no room for a test object, so it reports through these globals.
// The byte count is that of the latest call.
uint32_t gLoaderCalls = 0;
uint32_t gLoaderBytes = 0;
void fillWithRamp(void* buffer, uint32_t byteCount, int32_t bits, int32_t instrument, int32_t sample) {
  ++gLoaderCalls;
  gLoaderBytes = byteCount;
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(instrument, 0);
  EXPECT_EQ(sample, 1);
  uint8_t* b = static_cast<uint8_t*>(buffer);
  for (uint32_t k = 0; k < byteCount; ++k) b[k] = uint8_t(k + 1);
}

TEST(XmLoaderTest, SampleLoaderSuppliesFinalBytes) {
  XmInstrument in;
  in.samples = {XmSample{}, XmSample{{0, 0, 0}}};
  XmSong song;
  song.instruments.push_back(in);
  std::vector<uint8_t> image = withLengthPrefix(writeXm(song));
  // The module is built by hand because the callback has to be in place before loading starts.
  Module m;
  m.sampleLoader = fillWithRamp;
  ModuleFile file(memoryFileCallbacks(), image.data());
  // Globals outlive a test, so the count is cleared just before the load it measures.
  gLoaderCalls = 0;
  ASSERT_TRUE(loadXm(m, file));
  EXPECT_EQ(gLoaderCalls, 1u) << "called for the sample with data only";
  EXPECT_EQ(gLoaderBytes, 3u);
  const Sample& s = *m.instruments[0].samples[1];
  // The callback wrote 1, 2, 3. Delta decoding would have summed them to 1, 3, 6; the expected
  // frames are 0x100, 0x200 and 0x300, so the bytes are only widened.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s.data[k], (k + 1) << 8) << "not delta-decoded";
}

// Every image here is malformed; each must be refused without reading or
// writing outside its buffers.
struct RejectCase {
  const char* name;
  // Makes its change before the song is written. A plain function pointer is enough because the
  // lambdas below capture nothing.
  void (*spoil)(XmSong&);
  const char* reason;  // the loader's explanation starts so
};

class RejectTest : public ::testing::TestWithParam<RejectCase> {};

// A valid song with a pattern, an instrument and sample data. It has to load as it stands, or a
// refusal in the tests below would prove nothing about the change made to it.
XmSong songWithSample() {
  XmSong song;
  song.channels = 2;
  song.patterns = {pattern(4, 2)};
  at(song.patterns[0], 2, 0, 0) = cell(49, 1, 0, 0, 0);
  song.instruments.push_back(instrumentWith(XmSample{{1 << 8, 2 << 8, 3 << 8, 4 << 8}}));
  return song;
}

TEST_P(RejectTest, RefusesTheImageAndSaysWhy) {
  XmSong song = songWithSample();
  GetParam().spoil(song);
  std::string reason;
  EXPECT_FALSE(loadImage(withLengthPrefix(writeXm(song)), &reason)) << GetParam().name;
  // Searching backwards from position 0 can only match at 0, so this tests for a prefix. The cases
  // can therefore leave out the tail of a message, such as how many bytes were left.
  EXPECT_EQ(reason.rfind(GetParam().reason, 0), 0u) << GetParam().name << ": " << reason;
}

// The overrides write a false count or size while the real data stays as it was. Where another
// check could answer first, the case removes the cause: the 33-channel song gets patterns of
// matching width, and the missing-patterns case drops the instruments so that their bytes cannot
// be taken for patterns. The 4 GB length would wrap if added to an offset in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectTest,
    ::testing::Values(
        RejectCase{"wrong magic", [](XmSong& s) { s.magic = "Extended Module; "; }, "not an XM module"},
        RejectCase{"header size beyond the image", [](XmSong& s) { s.headerSizeOverride = 100000; },
                   "truncated: the header claims 100000 bytes"},
        RejectCase{"33 channels", [](XmSong& s) { s.channels = 33; s.patterns = {pattern(4, 33)}; }, "33 channels (1 to 32)"},
        RejectCase{"no channels", [](XmSong& s) { s.channels = 0; s.patterns = {pattern(4, 0)}; }, "0 channels"},
        RejectCase{"song length 0", [](XmSong& s) { s.songLengthOverride = 0; }, "song length 0 (1 to 256)"},
        RejectCase{"song length above the order table", [](XmSong& s) { s.songLengthOverride = 257; }, "song length 257"},
        RejectCase{"more than 256 patterns", [](XmSong& s) { s.patternCountOverride = 300; }, "300 patterns (at most 256)"},
        RejectCase{"more than 256 rows", [](XmSong& s) { s.patterns[0] = pattern(300, 2); s.patterns[0].storeEmpty = true; },
                   "pattern 0 has 300 rows (at most 256)"},
        RejectCase{"packed size beyond the image", [](XmSong& s) { s.patterns[0].packedSizeOverride = 60000; },
                   "truncated: pattern 0 needs 60000 bytes, "},
        RejectCase{"patterns missing from the file", [](XmSong& s) { s.patternCountOverride = 5; s.instruments.clear(); },
                   "truncated"},
        RejectCase{"instrument size beyond the image", [](XmSong& s) { s.instruments[0].headerSizeOverride = 1 << 30; },
                   "truncated: instrument 1 claims 1073741824 bytes"},
        RejectCase{"instruments missing from the file", [](XmSong& s) { s.instrumentCountOverride = 3; }, "truncated"},
        // A count no file holds is refused before anything is allocated for it.
        RejectCase{"40000 instruments", [](XmSong& s) { s.instrumentCountOverride = 40000; }, "40000 instruments (at most 256)"},
        RejectCase{"17 samples", [](XmSong& s) { s.instruments[0].samples.assign(17, XmSample{{0}}); },
                   "instrument 1 has 17 samples (at most 16)"},
        RejectCase{"sample length beyond the image", [](XmSong& s) { s.instruments[0].samples[0].lengthBytesOverride = 0x7FFFFFF0; },
                   "truncated: sample 1 of instrument 1 needs 2147483632 bytes"},
        RejectCase{"sample length of 4 GB", [](XmSong& s) { s.instruments[0].samples[0].lengthBytesOverride = 0xFFFFFFFF; },
                   "truncated: sample 1 of instrument 1 needs"}), CaseName());

// The whole image is loaded first to show that only the cut causes the refusal. The length prefix
// is made anew for each cut and agrees with the shortened data, so the loader has to notice the
// loss from the contents. Cuts run from an empty image to one lacking just the last sample byte.
TEST(XmLoaderTest, EveryTruncationOfAnImageIsRejected) {
  std::vector<uint8_t> xm = writeXm(songWithSample());
  ASSERT_TRUE(loadImage(withLengthPrefix(xm)));
  for (size_t n = 0; n < xm.size(); ++n) {
    std::vector<uint8_t> cut(xm.begin(), xm.begin() + long(n));
    EXPECT_FALSE(loadImage(withLengthPrefix(cut))) << "image cut to " << n << " bytes";
  }
}

}  // namespace
