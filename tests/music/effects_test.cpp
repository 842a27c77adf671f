// One effect or volume-column command on a C-4 note of a sample at volume
// 32 and pan 128, played for a number of ticks; the channel, voice or song
// value it leaves, computed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/music/case_name.h"
#include "tests/music/song_harness.h"

namespace {

// Selects what read() fetches, so that one table can check values held in different places: the
// global volume comes from the module, the frequency from the voice, the others from the channel.
enum class Field { kPeriod, kVolume, kPan, kGlobalVolume, kPeriodDelta, kVibratoPosition,
                   kFrequency };

struct EffectCase {
  // Shown when a check fails, because CaseName labels the generated tests by index alone.
  const char* name;
  uint8_t volumeColumn, effect, parameter;
  bool amiga;
  // The first tick counts, so 6 plays a whole row at speed 6. A slide that skips the first tick
  // then acts five times, as in 128 + 5 x 2 = 138 for panning right by 2; one that acts on every
  // tick acts six times, as in 128 - 6 x 3 = 110.
  int32_t ticks;  // from the row's first tick
  Field field;
  // An integer even for frequencies, whose expected values use truncating division: 14317056 /
  // 1712 gives 8362.
  int32_t expected;
};

// Reads the state left by the last tick, so the ticks under test must have run first.
int32_t read(SongHarness& h, Field field) {
  const Channel& c = h.channel(0);
  switch (field) {
    case Field::kPeriod: return c.period;
    case Field::kVolume: return c.volume;
    case Field::kPan: return c.pan;
    case Field::kGlobalVolume: return h.module->globalVolume;
    case Field::kPeriodDelta: return c.periodDelta;
    case Field::kVibratoPosition: return c.vibratoPosition;
    case Field::kFrequency: return h.voice(0).frequency;
  }
  // Reached only by a value outside the enumerators; it gives the function a result on that path
  // too.
  return 0;
}

// Adds nothing to the gtest base; it exists to tie the case table to the TEST_P body.
class EffectTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectTest, LeavesTheComputedValue) {
  const EffectCase& c = GetParam();
  XmSong song = basicSong(1, {4}, {0});
  // Flag value 1 selects linear periods and 0 Amiga periods. The same note then starts from 4608
  // or 1712, so an expected value holds for one setting only.
  song.flags = c.amiga ? 0 : 1;
  // The command shares the cell with the note, on row 0 of a one-channel pattern, so the note's
  // start values are in place when the effect changes them. A volume column of 0 leaves the effect
  // to act alone.
  at(song.patterns[0], 1, 0, 0) = cell(49, 1, c.volumeColumn, c.effect, c.parameter);
  SongHarness h(song);
  // Has to be a fatal check, since read() goes through the module and the channel.
  ASSERT_TRUE(h.module) << c.name;
  for (int32_t t = 0; t < c.ticks; ++t) h.tick();
  EXPECT_EQ(read(h, c.field), c.expected) << c.name;
}

// Linear C-4: period 4608. Amiga C-4: period 1712, an octave up 856.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectTest,
    ::testing::Values(
        EffectCase{"portamento up 16 on five later ticks", 0, 0x01, 0x10, false, 6, Field::kPeriod,
                   4608 - 5 * 64},
        EffectCase{"portamento up stops at 56", 0, 0x01, 0xFF, false, 6, Field::kPeriod, 56},
        EffectCase{"portamento down", 0, 0x02, 0x08, false, 6, Field::kPeriod, 4608 + 5 * 32},
        EffectCase{"fine portamento up, first tick only", 0, 0x0E, 0x14, false, 6, Field::kPeriod,
                   4592},
        EffectCase{"fine portamento down", 0, 0x0E, 0x23, false, 6, Field::kPeriod, 4620},
        EffectCase{"extra fine portamento up", 0, 0x21, 0x15, false, 6, Field::kPeriod, 4603},
        EffectCase{"extra fine portamento down", 0, 0x21, 0x27, false, 6, Field::kPeriod, 4615},
        EffectCase{"set panning", 0, 0x08, 0x40, false, 1, Field::kPan, 0x40},
        EffectCase{"set panning, extended", 0, 0x0E, 0x8C, false, 1, Field::kPan, 192},
        EffectCase{"panning slide right", 0, 0x19, 0x20, false, 6, Field::kPan, 138},
        EffectCase{"panning slide left", 0, 0x19, 0x03, false, 6, Field::kPan, 113},
        EffectCase{"panning slide stops at 255", 0xCF, 0x19, 0x40, false, 6, Field::kPan, 255},
        EffectCase{"column panning", 0xC4, 0, 0, false, 6, Field::kPan, 64},
        EffectCase{"column panning slide left, every tick", 0xD3, 0, 0, false, 6, Field::kPan,
                   128 - 6 * 3},
        EffectCase{"column panning slide right, every tick", 0xE2, 0, 0, false, 6, Field::kPan,
                   128 + 6 * 2},
        EffectCase{"column volume slide down, every tick", 0x65, 0, 0, false, 6, Field::kVolume,
                   2},
        EffectCase{"column volume slide up, every tick", 0x73, 0, 0, false, 6, Field::kVolume, 50},
        EffectCase{"column fine volume down, first tick", 0x85, 0, 0, false, 6, Field::kVolume, 27},
        EffectCase{"column fine volume up, first tick", 0x93, 0, 0, false, 6, Field::kVolume, 35},
        EffectCase{"column set volume 0x50 is 64", 0x50, 0, 0, false, 1, Field::kVolume, 64},
        EffectCase{"column 0x51 does nothing", 0x51, 0, 0, false, 1, Field::kVolume, 32},
        EffectCase{"set global volume, at most 64", 0, 0x10, 0x50, false, 1, Field::kGlobalVolume,
                   64},
        EffectCase{"global volume slide down from 64", 0, 0x11, 0x02, false, 6,
                   Field::kGlobalVolume, 64 - 5 * 2},
        // Position 16 before the last advance: |sin(16 x 2 x 0.049087375)| x 256 = 255,
        // (255 x 8) >> 5 = 63, low bits cleared 60; positive positions lower the offset.
        EffectCase{"vibrato offset at position 16", 0, 0x04, 0x48, false, 6, Field::kPeriodDelta,
                   -60},
        EffectCase{"vibrato position after five advances", 0, 0x04, 0x48, false, 6,
                   Field::kVibratoPosition, 20},
        EffectCase{"vibrato speed from the column", 0xA4, 0x04, 0x08, false, 6,
                   Field::kVibratoPosition, 20},
        EffectCase{"Amiga vibrato raises the pitch", 0, 0x04, 0x48, true, 6, Field::kFrequency,
                   14317056 / (1712 - 60)},
        EffectCase{"Amiga arpeggio an octave up", 0, 0x00, 0xC0, true, 2, Field::kFrequency,
                   14317056 / 856},
        EffectCase{"Amiga arpeggio offset", 0, 0x00, 0xC0, true, 2, Field::kPeriodDelta, -856},
        EffectCase{"Amiga note", 0, 0, 0, true, 1, Field::kFrequency, 8362}),
    CaseName());

// Ticks of a row at speed 6 on which the channel's trigger request is set.
std::vector<int32_t> triggerTicks(uint8_t volumeColumn, uint8_t effect, uint8_t parameter) {
  // Plays one row and lists the ticks, counted from 0, after which the flag was set. The six ticks
  // match the row's speed, so the list stays within that row.
  XmSong song = basicSong(1, {4}, {0});
  at(song.patterns[0], 1, 0, 0) = cell(49, 1, volumeColumn, effect, parameter);
  SongHarness h(song);
  std::vector<int32_t> ticks;
  if (!h.module) return ticks;
  for (int32_t t = 0; t < 6; ++t) {
    h.tick();
    // Sampled after each tick. The expected lists hold only if the flag does not linger: a note
    // that triggers once must give {0}, not every tick from 0 on.
    if (h.channel(0).flags & kFlagTrigger) ticks.push_back(t);
  }
  return ticks;
}

// A plain TEST beside the parameterised suite of the same name; gtest runs the latter under the
// prefix Cases/, so the two stay apart.
TEST(EffectTest, RetriggersOnTheirTicks) {
  // The low digit is the interval: 2 gives the multiples of 2 below 6, with the note's own start
  // at tick 0.
  EXPECT_EQ(triggerTicks(0, 0x0E, 0x92), (std::vector<int32_t>{0, 2, 4}));
  EXPECT_EQ(triggerTicks(0, 0x0E, 0x90), (std::vector<int32_t>{0})) << "E90 never retriggers";
  // The delay moves the trigger rather than adding one, so tick 0 is absent from the list.
  EXPECT_EQ(triggerTicks(0, 0x0E, 0xD2), (std::vector<int32_t>{2})) << "note delay";
  // Tone portamento slides towards the note instead of starting it, so neither form requests a
  // trigger, even on the first row.
  EXPECT_EQ(triggerTicks(0xF4, 0, 0), (std::vector<int32_t>{})) << "column tone portamento";
  EXPECT_EQ(triggerTicks(0, 0x03, 0x04), (std::vector<int32_t>{})) << "tone portamento";
}

}  // namespace
