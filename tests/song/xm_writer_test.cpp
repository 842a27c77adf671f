// The song generator's XM writer, read back by the project's loader: cells
// in packed and plain form, 8-bit samples with their loops and tuning,
// instruments without samples, empty patterns.
#include <gtest/gtest.h>

#include "tests/song/song_helpers.h"
#include "tools/songgen/xm_writer.h"

namespace {

// The fixture writes one copy to XM and the cell test compares the result with a second, so two
// calls have to return the same contents.
XmModule smallModule() {
  XmModule m;
  m.channels = 3;
  m.speed = 4;
  m.bpm = 130;
  m.restartPosition = 1;
  m.orders = {1, 0, 1};
  XmPattern a(4, 3), b(0, 3);
  // The fields run note, instrument, volume, effect, parameter.
  a.at(0, 0) = {49, 1, 0x40, 0x3, 0x20};  // all five fields: the plain form
  a.at(1, 1) = {0, 0, 0x10, 0, 0};        // volume only
  a.at(2, 2) = {97, 0, 0, 0xE, 0x21};     // key off with an effect
  a.at(3, 0) = {0, 2, 0, 0xD, 0};
  m.patterns = {a, b};
  XmInstrument looped;
  looped.sample.data = {0, 10, 20, -30, 127, -127};
  looped.sample.loopType = 1;
  looped.sample.loopStart = 2;
  looped.sample.loopLength = 4;
  looped.sample.volume = 50;
  looped.sample.finetune = -7;
  looped.sample.panning = 200;
  looped.sample.relativeNote = 12;
  XmInstrument pingPong;
  pingPong.sample.data = {5, -5, 5, -5};
  pingPong.sample.loopType = 2;
  pingPong.sample.loopStart = 0;
  pingPong.sample.loopLength = 4;
  XmInstrument none;
  none.hasSample = false;
  m.instruments = {looped, pingPong, none};
  return m;
}

class XmWriterRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    image = makeModuleImage(writeXm(smallModule()));
    module = loadModuleImage(image.data());
    ASSERT_NE(module, nullptr);
  }
  // Declared before module and so destroyed after it: the bytes outlive the module that was loaded
  // from them.
  std::vector<uint8_t> image;
  std::unique_ptr<Module> module;
};

TEST_F(XmWriterRoundTrip, HeaderAndOrders) {
  EXPECT_EQ(module->channelCount, 3);
  EXPECT_EQ(module->songLength, 3);
  EXPECT_EQ(module->restartPosition, 1);
  EXPECT_EQ(module->defaultSpeed, 4);
  EXPECT_EQ(module->defaultBpm, 130);
  EXPECT_EQ(module->patternCount, 2);
  EXPECT_EQ(module->instrumentCount, 3);
  EXPECT_EQ(module->orderTable[0], 1);
  EXPECT_EQ(module->orderTable[1], 0);
  EXPECT_EQ(module->orderTable[2], 1);
  EXPECT_EQ(module->patterns[1].rows, 0);
}

TEST_F(XmWriterRoundTrip, CellsComeBackFieldForField) {
  XmModule source = smallModule();
  const XmPattern& a = source.patterns[0];
  ASSERT_EQ(module->patterns[0].rows, 4);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      const XmCell& w = a.at(r, c);
      const PatternCell& got = module->patterns[0].cells[size_t(r) * 3 + c];
      SCOPED_TRACE("row " + std::to_string(r) + " channel " + std::to_string(c));
      // Key off is 97 in the file and 255 in the loader's cells; the other notes keep their
      // number.
      EXPECT_EQ(got.note, w.note == 97 ? 255 : w.note);
      EXPECT_EQ(got.instrument, w.instrument);
      EXPECT_EQ(got.volume, w.volume);
      EXPECT_EQ(got.effect, w.effect);
      EXPECT_EQ(got.parameter, w.parameter);
    }
  }
}

TEST_F(XmWriterRoundTrip, SamplesKeepDataLoopsAndTuning) {
  // Loop types 1 and 2 come back as modes 2 and 4. The spare frame is the one the loop plays next:
  // a forward loop goes on at its start, data[2] = 20, and a ping-pong loop turns round on its
  // last frame, -5.
  struct Expect {
    int instrument;
    std::vector<int8_t> frames;
    uint32_t loopStart, loopLength;
    uint8_t loopMode;
    int8_t spare;  // the frame after the loop that the interpolation reads
  } cases[] = {{0, {0, 10, 20, -30, 127, -127}, 2, 4, 2, 20}, {1, {5, -5, 5, -5}, 0, 4, 4, -5}};
  for (const Expect& e : cases) {
    SCOPED_TRACE("instrument " + std::to_string(e.instrument + 1));
    const Instrument& in = module->instruments[e.instrument];
    ASSERT_EQ(in.sampleCount, 1);
    const Sample& s = *in.samples[0];
    ASSERT_EQ(s.length, e.frames.size());
    // 8-bit values come back scaled to 16 bits: -127 becomes -127 * 256 = -32512.
    for (size_t k = 0; k < e.frames.size(); ++k) EXPECT_EQ(s.data[k], e.frames[k] * 256) << "frame " << k;
    EXPECT_EQ(s.loopStart, e.loopStart);
    EXPECT_EQ(s.loopLength, e.loopLength);
    EXPECT_EQ(s.loopMode, e.loopMode);
    // Both loops end with the sample (2 + 4 = 6 and 0 + 4 = 4), so the frame after the loop is
    // data[length], one past the counted frames, and the loader has to provide it.
    EXPECT_EQ(s.data[s.length], e.spare * 256);
  }
  const Sample& s = *module->instruments[0].samples[0];
  EXPECT_EQ(s.volume, 50);
  EXPECT_EQ(s.finetune, -7);
  EXPECT_EQ(s.panning, 200);
  EXPECT_EQ(s.relativeNote, 12);
  EXPECT_EQ(module->instruments[2].sampleCount, 0);
}

// A packed cell starts with 0x80 plus a bit for each field present: 1 note, 2 instrument, 4
// volume, 8 effect, 16 parameter. Note and volume give 0x85; a break with parameter 0 gives 0x88
// and no parameter byte. Five fields would take 6 bytes packed, so the 5 plain bytes win, and
// their first byte, a note below 0x80, tells the two forms apart.
TEST(XmWriter, PackingPicksTheShorterForm) {
  struct Case {
    XmCell cell;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {{}, {0x80}},
      {{49, 1, 0x40, 0x3, 0x20}, {49, 1, 0x40, 0x3, 0x20}},
      {{49, 0, 0x30, 0, 0}, {0x85, 49, 0x30}},
      {{0, 0, 0, 0xD, 0}, {0x88, 0xD}},
  };
  for (const Case& c : cases) {
    XmPattern p(1, 1);
    p.at(0, 0) = c.cell;
    EXPECT_EQ(packPattern(p), c.bytes);
  }
}

}  // namespace
