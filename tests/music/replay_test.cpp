/*
 * Plays small songs tick by tick through a harness and checks the sequencer: which rows follow
 * each other, on which tick an effect acts, and what it leaves in channel and voice. A song is
 * built from a basic template, gets its effects written into cells, and is loaded from its file
 * form, so the loader takes part as well. At the usual speed of 6 a row has ticks 0 to 5. Notes
 * and fine effects act on tick 0, slides on the later ticks, and several effects on a tick they
 * name. Rows are compared as pairs of order and row.
 */
#include "music/replay.h"

#include <gtest/gtest.h>

#include "tests/music/case_name.h"

#include <cmath>

#include "tests/music/song_harness.h"

namespace {

using Rows = std::vector<std::pair<int32_t, int32_t>>;

// Songs of two orders of 4-row patterns with one effect placed in them,
// and the rows they play.
struct SequenceCase {
  const char* name;
  std::vector<uint8_t> orders;
  std::vector<int32_t> rows;  // per pattern
  int32_t restart;
  // (pattern, row, channel, effect, parameter)
  std::vector<std::tuple<int32_t, int32_t, int32_t, uint8_t, uint8_t>> effects;
  Rows expected;
};

class RowSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(RowSequenceTest, PlaysTheRows) {
  const SequenceCase& c = GetParam();
  XmSong song = basicSong(2, c.rows, c.orders);
  song.restart = c.restart;
  for (const auto& [p, row, ch, effect, parameter] : c.effects) {
    // Cells belong to patterns, not orders, so an effect in a pattern that is used by two orders
    // acts in both.
    XmCell& x = at(song.patterns[size_t(p)], 2, row, ch);
    x.effect = effect;
    x.parameter = parameter;
  }
  SongHarness h(song);
  ASSERT_TRUE(h.module) << c.name;
  // The length of the expected list decides how many rows are played, so a case has to list the
  // row after the one it is about.
  EXPECT_EQ(h.playRows(int32_t(c.expected.size())), c.expected) << c.name;
}

// The break parameter is read as two decimal digits: 0x70 is row 70, above 63, and becomes row 0.
// A break on the last order goes to order 0 even though the restart position is 1. Channels are
// read from left to right: a break after a jump changes only the row, while a jump after a break
// sets the row back to 0. A row the pattern does not have, such as {1, 5} in a pattern of two
// rows, is played once as an empty row and then the next order follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowSequenceTest,
    ::testing::Values(
        SequenceCase{"running off the end goes to the restart position", {0, 1}, {2, 2}, 1, {},
                     {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}}},
        SequenceCase{"a restart past the end goes to order 0", {0, 1}, {2, 2}, 5, {},
                     {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}}},
        SequenceCase{"a restart of 65535 goes to order 0", {0, 1}, {2, 2}, 65535, {},
                     {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}}},
        SequenceCase{"break above 63 starts the next pattern at row 0", {0, 1}, {4, 4}, 0,
                     {{0, 1, 0, 0x0D, 0x70}}, {{0, 0}, {0, 1}, {1, 0}}},
        SequenceCase{"break on the last order goes to order 0", {0, 1}, {4, 4}, 1,
                     {{1, 0, 1, 0x0D, 0x02}}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {0, 2}}},
        SequenceCase{"jump then break: order from the jump, row from the break", {0, 1, 0}, {4, 4}, 0,
                     {{0, 0, 0, 0x0B, 0x02}, {0, 0, 1, 0x0D, 0x03}}, {{0, 0}, {2, 3}}},
        SequenceCase{"break then jump: row 0 of the jump's order", {0, 1, 0}, {4, 4}, 0,
                     {{0, 0, 0, 0x0D, 0x03}, {0, 0, 1, 0x0B, 0x02}}, {{0, 0}, {2, 0}}},
        SequenceCase{"jump beyond the song goes to order 0", {0, 1}, {4, 4}, 0,
                     {{1, 0, 0, 0x0B, 0x09}}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {0, 0}}},
        SequenceCase{"a pattern without rows plays as one empty row", {0, 1, 0}, {2, 0}, 0, {},
                     {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {2, 1}}},
        SequenceCase{"a break into rows the pattern lacks plays one empty row", {0, 1}, {4, 2}, 0,
                     {{0, 0, 0, 0x0D, 0x05}}, {{0, 0}, {1, 5}, {0, 0}}}), CaseName());

TEST(ReplayTest, PatternLoopPlaysItsRowsThreeTimes) {
  XmSong song = basicSong(1, {20}, {0});
  at(song.patterns[0], 1, 8, 0) = cell(0, 0, 0, 0x0E, 0x60);
  // E62 repeats the loop twice after the first time through, so rows 8 to 15 are heard three
  // times.
  at(song.patterns[0], 1, 15, 0) = cell(0, 0, 0, 0x0E, 0x62);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  Rows played = h.playRows(8 + 3 * 8 + 2);
  Rows expected;
  for (int r = 0; r < 8; ++r) expected.emplace_back(0, r);
  for (int pass = 0; pass < 3; ++pass)
    for (int r = 8; r <= 15; ++r) expected.emplace_back(0, r);
  expected.emplace_back(0, 16);
  expected.emplace_back(0, 17);
  EXPECT_EQ(played, expected);
}

TEST(ReplayTest, LaterTicksOfALoopingRowRunThatRowsEffects) {
  XmSong song = basicSong(2, {8}, {0});
  at(song.patterns[0], 2, 0, 1) = cell(49, 1);  // volume 32
  at(song.patterns[0], 2, 1, 0) = cell(0, 0, 0, 0x0E, 0x60);
  at(song.patterns[0], 2, 2, 0) = cell(0, 0, 0, 0x0E, 0x61);
  // Volume slide down by 1 on the row that loops back. Row 1 is already known to come next while
  // row 2 plays; if the later ticks read their cells from there, the slide would be missing.
  at(song.patterns[0], 2, 2, 1) = cell(0, 0, 0, 0x0A, 0x01);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  h.playRows(3);
  // The slide acts on ticks 1 to 5, not on tick 0, so the row takes 5 off the volume of 32. The
  // second time round takes it to 22.
  EXPECT_EQ(h.channel(1).volume, 27) << "the slide ran on the loop's last row";
  h.playRows(2);
  EXPECT_EQ(h.channel(1).volume, 22);
  EXPECT_EQ(h.playRows(1), (Rows{{0, 3}}));
}

// The song position the queries copy names the row being played on every
// tick of a row that loops back, also when the loop starts at row 0.
TEST(ReplayTest, PatternLoopRowReportsItselfOnAllItsTicks) {
  XmSong song = basicSong(1, {4}, {0});
  at(song.patterns[0], 1, 0, 0) = cell(0, 0, 0, 0x0E, 0x60);
  at(song.patterns[0], 1, 1, 0) = cell(0, 0, 0, 0x0E, 0x61);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  std::vector<int32_t> rows;
  for (int t = 0; t < 5 * 6; ++t) {
    h.tick();
    rows.push_back(h.module->row);
  }
  std::vector<int32_t> expected;
  for (int32_t r : {0, 1, 0, 1, 2}) expected.insert(expected.end(), 6, r);
  EXPECT_EQ(rows, expected);
}

TEST(ReplayTest, SpeedZeroStartsARowOnEveryTick) {
  XmSong song = basicSong(1, {8}, {0});
  at(song.patterns[0], 1, 0, 0) = cell(0, 0, 0, 0x0F, 0x00);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  // The row that sets speed 0 is finished first. After it, tick returns true each time because a
  // new row has begun.
  h.ticksOfRow();
  for (int r = 1; r < 6; ++r) {
    EXPECT_TRUE(h.tick());
    EXPECT_EQ(h.module->row, r);
  }
}

TEST(ReplayTest, PatternDelayStretchesTheRowAndReadsItsCellsOnce) {
  XmSong song = basicSong(2, {4}, {0});
  at(song.patterns[0], 2, 0, 0) = cell(49, 1, 0, 0x0E, 0xE2);
  at(song.patterns[0], 2, 0, 1) = cell(49, 1, 0x92, 0, 0);  // fine volume up by 2
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  // EE2 adds two further lengths of the row: 3 x 6 = 18 ticks.
  EXPECT_EQ(h.ticksOfRow(), 18);
  // The fine slide adds its 2 once. If the cells were read again for each repetition, the volume
  // would be 38.
  EXPECT_EQ(h.channel(1).volume, 34);
  EXPECT_EQ(h.ticksOfRow(), 6) << "the delay lasts one row";
}

TEST(ReplayTest, NoteDelayStartsTheNoteOnItsTickWithTheVolumeColumn) {
  XmSong song = basicSong(2, {4}, {0});
  // Volume column values from 0x10 upwards set the volume, so 0x28 means 24. ED3 starts the note
  // on tick 3, the fourth tick of the row.
  at(song.patterns[0], 2, 0, 0) = cell(49, 1, 0x28, 0x0E, 0xD3);
  at(song.patterns[0], 2, 0, 1) = cell(49, 1, 0x30, 0x0E, 0xD7);  // beyond the speed
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  for (int t = 0; t < 3; ++t) {
    h.tick();
    EXPECT_EQ(h.voice(0).sample, nullptr) << "tick " << t;
  }
  h.tick();
  ASSERT_NE(h.voice(0).sample, nullptr);
  EXPECT_EQ(h.channel(0).volume, 24);
  EXPECT_EQ(h.voice(0).frequency, 8363);
  h.ticksOfRow();
  EXPECT_EQ(h.voice(1).sample, nullptr) << "a delay at or above the speed never sounds";
}

TEST(ReplayTest, NoteCutSilencesOnItsTickAndEC0DoesNothing) {
  XmSong song = basicSong(2, {4}, {0});
  at(song.patterns[0], 2, 0, 0) = cell(49, 1, 0, 0x0E, 0xC2);
  at(song.patterns[0], 2, 0, 1) = cell(49, 1, 0, 0x0E, 0xC0);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  h.tick();
  h.tick();
  EXPECT_EQ(h.channel(0).volume, 32);
  // The cut on tick 2 comes with the third tick; the two before it still have the full volume. EC0
  // on the other channel has to leave its volume at 32 for the whole row.
  h.tick();
  EXPECT_EQ(h.channel(0).volume, 0);
  EXPECT_EQ(h.voice(0).volume, 0);
  h.ticksOfRow();
  EXPECT_EQ(h.channel(1).volume, 32);
}

TEST(ReplayTest, KeyOffWithoutEnvelopeFallsSilentAtOnce) {
  XmSong song = basicSong(4, {4}, {0});
  XmInstrument withEnvelope = song.instruments[0];
  withEnvelope.volumeEnvelope.points = {{0, 64}, {100, 0}};
  withEnvelope.volumeEnvelope.type = 1;
  // Instruments are numbered from 1 in the cells, so this one is 2 and the next is 3. Channels 2
  // and 3 use them; channels 0 and 1 use instrument 1 as it comes from the template.
  song.instruments.push_back(withEnvelope);
  // An envelope that has already stopped at 48 must still count as an envelope. If the replay
  // looked at whether it is moving, this channel would be cut on key off.
  withEnvelope.volumeEnvelope.points = {{0, 64}, {1, 48}};  // at rest on its last point by row 1
  song.instruments.push_back(withEnvelope);
  for (int ch = 0; ch < 4; ++ch) at(song.patterns[0], 4, 0, ch) = cell(49, ch < 2 ? 1 : ch);
  at(song.patterns[0], 4, 1, 0) = cell(97);                 // key off note
  at(song.patterns[0], 4, 1, 1) = cell(0, 0, 0, 0x14, 0x00);  // K00
  at(song.patterns[0], 4, 1, 2) = cell(97);
  at(song.patterns[0], 4, 1, 3) = cell(97);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  h.ticksOfRow();
  EXPECT_GT(h.voice(0).volume, 0);
  h.tick();
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(h.channel(ch).keyOff, 1) << ch;
    EXPECT_EQ(h.voice(ch).volume, 0) << ch;
  }
  for (int ch = 2; ch < 4; ++ch) {
    EXPECT_EQ(h.channel(ch).keyOff, 1) << ch;
    EXPECT_GT(h.voice(ch).volume, 0) << "channel " << ch << ": the envelope goes on after key off";
  }
}

// Kxx releases on tick xx of its row (never when xx is not below the
// speed); an instrument without an envelope falls silent then.
TEST(ReplayTest, KeyOffEffectReleasesOnItsTick) {
  // Covers both sides of the limit: 5 is the last tick at speed 6, 6 is the first value that never
  // comes, and 0x33 is far above it.
  for (uint8_t parameter : {0, 1, 3, 5, 6, 0x33}) {
    for (bool envelope : {false, true}) {
      XmSong song = basicSong(1, {4}, {0});
      song.instruments[0].volumeEnvelope.points = {{0, 64}, {100, 0}};
      // The points are there in both cases; only the type decides whether the envelope is used. It
      // falls over 100 ticks, so it is still well above 0 at any release tested here.
      song.instruments[0].volumeEnvelope.type = envelope ? 1 : 0;
      at(song.patterns[0], 1, 0, 0) = cell(49, 1);
      at(song.patterns[0], 1, 1, 0) = cell(0, 0, 0, 0x14, parameter);
      SongHarness h(song);
      ASSERT_TRUE(h.module);
      h.ticksOfRow();
      int32_t releasedAt = -1;
      for (int32_t tick = 0; tick < 6; ++tick) {
        h.tick();
        if (releasedAt < 0 && h.channel(0).keyOff) {
          releasedAt = tick;
          // On the tick of the release the voice must be silent exactly when the instrument has no
          // envelope.
          EXPECT_EQ(h.voice(0).volume == 0.0f, !envelope) << "K" << int(parameter) << " tick " << tick;
        }
      }
      EXPECT_EQ(releasedAt, parameter < 6 ? parameter : -1) << "K" << int(parameter) << " envelope " << envelope;
    }
  }
}

TEST(ReplayTest, TonePortamentoTakesOnlyTheTargetFromTheNote) {
  XmSong song = basicSong(1, {4}, {0});
  // A long row, because the slide needs 768 / 64 = 12 ticks and has to be seen stopping within the
  // same row.
  song.speed = 31;
  song.instruments.push_back(song.instruments[0]);
  at(song.patterns[0], 1, 0, 0) = cell(49, 1);
  // Asks for another note and another instrument together with a tone portamento. Both must stay
  // as they were, and only the target may change.
  at(song.patterns[0], 1, 1, 0) = cell(61, 2, 0, 0x03, 0x10);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  h.ticksOfRow();
  EXPECT_EQ(h.channel(0).period, 4608);
  h.tick();
  // A reference, so the checks below see the channel as it is after each further tick.
  const Channel& c = h.channel(0);
  EXPECT_EQ(c.note, 48);
  EXPECT_EQ(c.instrument, 0);
  EXPECT_EQ(c.period, 4608);
  EXPECT_EQ(c.realNote, 60);
  // Twelve notes of 64 units up from 4608 make 3840, the value at which the slide ends.
  EXPECT_EQ(c.notePeriod, 4608 - 12 * 64);
  EXPECT_EQ(c.portaTarget, c.notePeriod);
  h.tick();
  EXPECT_EQ(c.period, 4608 - 64) << "speed 16 moves 64 period units a tick";
  for (int t = 0; t < 20; ++t) h.tick();
  EXPECT_EQ(c.period, 3840) << "stops at the target";
}

TEST(ReplayTest, MultiRetriggerFiresOnEveryIntervalTick) {
  XmSong song = basicSong(1, {4}, {0});
  song.speed = 10;
  at(song.patterns[0], 1, 0, 0) = cell(49, 1, 0, 0x1B, 0x03);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  std::vector<int32_t> triggers;
  for (int t = 0; t < 10; ++t) {
    h.tick();
    if (h.channel(0).flags & kFlagTrigger) triggers.push_back(t);
  }
  // Tick 0 is the note itself; the retriggers follow on multiples of the interval 3.
  EXPECT_EQ(triggers, (std::vector<int32_t>{0, 3, 6, 9}));
}

class RetriggerVolumeTest : public ::testing::TestWithParam<std::pair<uint8_t, int32_t>> {};

TEST_P(RetriggerVolumeTest, ChangesTheVolumeByItsType) {
  auto [type, expected] = GetParam();
  XmSong song = basicSong(1, {4}, {0});
  song.speed = 4;
  // The high nibble is the type and the low one the interval. At speed 4 with interval 3 only tick
  // 3 retriggers, so the change is applied once to the starting volume of 32.
  at(song.patterns[0], 1, 0, 0) = cell(49, 1, 0x30, 0x1B, uint8_t(type << 4 | 3));
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  h.ticksOfRow();
  EXPECT_EQ(h.channel(0).volume, expected) << "type " << int(type);
}

// Types 1 to 5 take off 1, 2, 4, 8 and 16, and 9 to D add the same amounts. Type 6 takes two
// thirds, 64 / 3 cut to 21, and 7 takes a half; E gives three halves and F doubles. Types 0 and 8
// change nothing. D and E both give 48 from this starting volume, so this table cannot tell them
// apart.
INSTANTIATE_TEST_SUITE_P(Types, RetriggerVolumeTest,
                         ::testing::Values(std::pair<uint8_t, int32_t>{0, 32}, std::pair<uint8_t, int32_t>{1, 31},
                                           std::pair<uint8_t, int32_t>{2, 30}, std::pair<uint8_t, int32_t>{3, 28},
                                           std::pair<uint8_t, int32_t>{4, 24}, std::pair<uint8_t, int32_t>{5, 16},
                                           std::pair<uint8_t, int32_t>{6, 21}, std::pair<uint8_t, int32_t>{7, 16},
                                           std::pair<uint8_t, int32_t>{8, 32}, std::pair<uint8_t, int32_t>{9, 33},
                                           std::pair<uint8_t, int32_t>{0xA, 34}, std::pair<uint8_t, int32_t>{0xB, 36},
                                           std::pair<uint8_t, int32_t>{0xC, 40}, std::pair<uint8_t, int32_t>{0xD, 48},
                                           std::pair<uint8_t, int32_t>{0xE, 48}, std::pair<uint8_t, int32_t>{0xF, 64}), CaseName());

struct SlideCase {
  uint8_t effect, parameter;
  int32_t expected;  // after one row at speed 6 from volume 32
};

class VolumeSlideTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(VolumeSlideTest, SlidesOnLaterTicks) {
  const SlideCase& c = GetParam();
  XmSong song = basicSong(1, {4}, {0});
  at(song.patterns[0], 1, 0, 0) = cell(49, 1, 0, c.effect, c.parameter);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  h.ticksOfRow();
  EXPECT_EQ(h.channel(0).volume, c.expected) << std::hex << int(c.effect) << " " << int(c.parameter);
}

// Slides act on five of the six ticks: 32 + 5 x 2 = 42 and 32 - 5 x 3 = 17. With 0x42 the high
// nibble wins, 32 + 5 x 4 = 52. The fine slides act once. Set volume 0x50 is 80 and is held to 64.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeSlideTest,
                         ::testing::Values(SlideCase{0x0A, 0x20, 42},   // up 2 on 5 ticks
                                           SlideCase{0x0A, 0x03, 17},   // down 3
                                           SlideCase{0x0A, 0x42, 52},   // both nibbles: up only
                                           SlideCase{0x0A, 0xF0, 64},   // limited to 64
                                           SlideCase{0x0A, 0x0F, 0},    // limited to 0
                                           SlideCase{0x0E, 0xA5, 37},   // fine up, first tick
                                           SlideCase{0x0E, 0xB5, 27},   // fine down
                                           SlideCase{0x0C, 0x50, 64}),  // set volume, at most 64
                         CaseName());

TEST(ReplayTest, SampleOffsetBeyondTheLoopEndSilencesTheChannel) {
  XmSong song = basicSong(2, {4}, {0});
  song.instruments[0].samples[0].pcm.assign(600, 0x1000);
  song.instruments[0].samples[0].loopLength = 600;
  // The offset parameter counts in units of 256 samples, and the sample has 600.
  at(song.patterns[0], 2, 0, 0) = cell(49, 1, 0, 0x09, 0x02);  // 512: inside
  at(song.patterns[0], 2, 0, 1) = cell(49, 1, 0, 0x09, 0x03);  // 768: beyond
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  h.tick();
  EXPECT_EQ(h.voice(0).position, 512u);
  // An offset outside the sample leaves the voice without a sample; the note does not start from
  // the beginning instead.
  EXPECT_EQ(h.voice(1).sample, nullptr);
}

TEST(ReplayTest, ArpeggioRaisesThePitchBySemitones) {
  XmSong song = basicSong(1, {4}, {0});
  // The high nibble is used on tick 1 and the low one on tick 2, and the cycle starts again on
  // tick 3: 12 semitones, 7 semitones, none.
  at(song.patterns[0], 1, 0, 0) = cell(49, 1, 0, 0x00, 0xC7);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  std::vector<int32_t> frequencies;
  for (int t = 0; t < 4; ++t) {
    h.tick();
    frequencies.push_back(h.voice(0).frequency);
  }
  // Tick 1 is an octave up, tick 2 seven semitones, tick 3 the note again.
  EXPECT_EQ(frequencies[0], 8363);
  EXPECT_EQ(frequencies[1], 16726);
  // Seven semitones are 7 x 64 = 448 period units of the 768 in an octave. The exponent is formed
  // in float and the result truncated, so that the integer comparison can be exact.
  EXPECT_EQ(frequencies[2], int32_t(8363.0 * std::pow(2.0, double(448.0f * (1.0f / 768.0f)))));
  EXPECT_EQ(frequencies[3], 8363);
}

// E5x gives the note in its own cell the finetune (x - 8) x 16; the next
// note plays with the sample's own finetune again, which E5x left alone.
TEST(ReplayTest, SetFinetuneTunesTheNoteInItsCell) {
  for (uint8_t x : {0, 3, 8, 0xF}) {
    XmSong song = basicSong(1, {4}, {0});
    // None of the parameters tried gives a finetune of 16 (that would be x = 9), so a note played
    // with the sample's own value cannot pass by chance.
    song.instruments[0].samples[0].finetune = 16;
    at(song.patterns[0], 1, 0, 0) = cell(49, 1, 0, 0x0E, uint8_t(0x50 | x));
    at(song.patterns[0], 1, 1, 0) = cell(49, 1);
    SongHarness h(song);
    ASSERT_TRUE(h.module);
    h.ticksOfRow();
    int32_t finetune = (x - 8) * 16;
    // Half a period unit for each finetune step: x = 0 gives -128 and a period of 4672, x = 15
    // gives 112 and 4552.
    EXPECT_EQ(h.channel(0).period, 4608 - finetune / 2) << "E5" << int(x);
    h.ticksOfRow();
    EXPECT_EQ(h.channel(0).period, 4608 - 8) << "E5" << int(x) << ", next note";
    EXPECT_EQ(h.module->instruments[0].samples[0]->finetune, 16);
  }
}

// A delayed note starts its volume envelope on the delay tick, and the
// envelope goes on moving through the rest of the row.
TEST(ReplayTest, NoteDelayStartsTheVolumeEnvelopeOnItsTick) {
  XmSong song = basicSong(1, {4}, {0});
  // Rises by 8 a tick, so every tick has its own value. The first sounding tick must show 16: an
  // envelope started with the row would already be at 32 there.
  song.instruments[0].volumeEnvelope.points = {{0, 16}, {6, 64}};
  song.instruments[0].volumeEnvelope.type = 1;
  at(song.patterns[0], 1, 0, 0) = cell(49, 1, 0, 0x0E, 0xD2);
  SongHarness h(song);
  ASSERT_TRUE(h.module);
  std::vector<float> volumes;
  for (int32_t t = 0; t < 6; ++t) {
    h.tick();
    volumes.push_back(h.voice(0).volume);
  }
  // Volume 32 of 64 (voice 63.5 at full), envelope 16, 24, 32, 40 of 64.
  std::vector<float> expected = {0, 0, 63.5f * 16 / 64, 63.5f * 24 / 64, 63.5f * 32 / 64, 63.5f * 40 / 64};
  for (size_t t = 0; t < expected.size(); ++t) EXPECT_FLOAT_EQ(volumes[t], expected[t]) << "tick " << t;
}

struct TempoCase {
  int32_t bpm, rate, frames;
};

class TempoTest : public ::testing::TestWithParam<TempoCase> {};

TEST_P(TempoTest, DerivesFramesPerTick) {
  Module m;
  m.outputRate = GetParam().rate;
  setTempoBpm(m, GetParam().bpm);
  // The tempo is stored as given, 0 and 255 included. Holding it to a range happens when a song
  // starts, not in setTempoBpm.
  EXPECT_EQ(m.bpm, GetParam().bpm);
  EXPECT_EQ(m.samplesPerTick, GetParam().frames);
}

// The header's tempo is unsigned and held to 32..1000 when the song starts.
TEST(ReplayTest, HeaderTempoIsUnsignedAndHeldToThePlayableRange) {
  struct Case { int32_t header, played; };
  // 32768 and 65535 would be negative as signed 16-bit numbers and end up at the lower limit of
  // 32; read as unsigned they are held to 1000.
  for (const Case& k : {Case{32768, 1000}, Case{65535, 1000}, Case{1000, 1000}, Case{600, 600}, Case{148, 148},
                        Case{20, 32}, Case{0, 32}}) {
    XmSong song = basicSong(1, {4}, {0});
    song.bpm = k.header;
    SongHarness h(song);
    ASSERT_TRUE(h.module);
    // The header value is kept unchanged in defaultBpm; only the tempo being played is limited.
    EXPECT_EQ(h.module->defaultBpm, k.header);
    EXPECT_EQ(h.module->bpm, k.played) << k.header;
  }
}

// Frames per tick are rate x 5 / (bpm x 2), truncated: 220000 / 296 is 743 and 220000 / 64 is
// 3437. A tempo of 0 gives the tick length of tempo 1, 220000 / 2, which avoids a division by
// zero. 500 / 510 would be 0 and is raised to 1.
INSTANTIATE_TEST_SUITE_P(Cases, TempoTest,
                         ::testing::Values(TempoCase{125, 44000, 880}, TempoCase{148, 44000, 743},
                                           TempoCase{32, 44000, 3437}, TempoCase{125, 22050, 441},
                                           TempoCase{0, 44000, 110000},  // a header tempo of 0
                                           TempoCase{255, 100, 1}),     // never a tick of no frames
                         CaseName());

}  // namespace
