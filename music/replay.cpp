/*
 * Plays the song one tick at a time, turning pattern cells into settings of the mixer voices.
 * processTick drives it: tick 0 of a row takes up the pending order and row and runs processRow,
 * and the other ticks run processEffectsTick. For each channel both resolve the instrument and
 * sample, step the envelopes, apply the cell's effect and raise request flags, which updateVoice
 * then carries over to the voice. Where the song goes next waits in nextOrder, nextRow and
 * loopBackRow until the row has ended. resetSong has to come before the first tick, and
 * startAtOrder after resetSong.
 */
#include "music/replay.h"

#include <algorithm>

#include "music/modulators.h"

Sample EmptySample;
const Instrument EmptyInstrument = [] {
  Instrument empty;
  std::fill(std::begin(empty.samples), std::end(empty.samples), &EmptySample);
  return empty;
}();

namespace {

const PatternCell kEmptyCell;

struct Resolved {
  const Instrument* instrument;
  const Sample* sample;
};

// Neither pointer is ever null: a missing instrument, a note above 95 or an empty sample slot
// gives the silent sample, so callers need no checks. c.instrument and c.note count from 0.
Resolved resolve(const Module& module, const Channel& c) {
  if (c.instrument >= uint16_t(module.instrumentCount)) return {&EmptyInstrument, &EmptySample};
  const Instrument& instrument = module.instruments[c.instrument];
  uint8_t slot = c.note < 96 ? instrument.keymap[c.note] : uint8_t(kMaxSamples);
  Sample* sample = slot < kMaxSamples ? instrument.samples[slot] : nullptr;
  return {&instrument, sample ? sample : &EmptySample};
}

// Order 2, row 5 is slot 2 * 256 + 5 = 517; the masks keep the slot within the 65536 bits.
int32_t visitedSlot(int32_t order, int32_t row) { return (order & 0xFF) * 256 + (row & 0xFF); }

// Entering a row: a row already entered in this pass ends the pass.
void noteRowEntered(Module& module) {
  int32_t slot = visitedSlot(module.order, module.row);
  if (module.visitedRows.test(size_t(slot))) module.passComplete = true;
  module.visitedRows.set(size_t(slot));
}

// A pattern loop plays its rows again within the same pass.
void forgetLoopedRows(Module& module, int32_t fromRow, int32_t toRow) {
  for (int32_t r = std::max(fromRow, 0); r <= toRow && r < 256; ++r)
    module.visitedRows.reset(size_t(visitedSlot(module.order, r)));
}

// A release cuts only an instrument without a volume envelope; one whose
// envelope has come to rest at its last point fades out as any other.
void runEnvelopes(Channel& c, const Instrument& instrument, bool cutWithoutEnvelope) {
  bool envelope = instrument.volumeType & 1;
  if (envelope && !c.volumeEnvelopeState.stopped) {
    advanceEnvelope(c, c.volumeEnvelopeState, instrument.volumeType, instrument.volumePointCount,
                    instrument.volumeEnvelope, instrument.volumeLoopEnd, instrument.volumeLoopStart,
                    instrument.volumeSustain, kFlagVolume);
  } else if (!envelope && cutWithoutEnvelope && c.keyOff) {
    c.volumeEnvelopeState.value = 0;
  }
  if ((instrument.panningType & 1) && !c.panningEnvelopeState.stopped) {
    advanceEnvelope(c, c.panningEnvelopeState, instrument.panningType, instrument.panningPointCount,
                    instrument.panningEnvelope, instrument.panningLoopEnd,
                    instrument.panningLoopStart, instrument.panningSustain, kFlagPanning);
  }
  if (c.keyOff) applyFadeout(c, instrument);
}

// A release after the row's first tick: an instrument without a volume
// envelope falls silent, as it does on the first.
void keyOffNow(Channel& c, const Instrument& instrument) {
  c.keyOff = 1;
  if (!(instrument.volumeType & 1)) c.volumeEnvelopeState.value = 0;
  c.flags |= kFlagVolume;
}

void advanceVibratoPosition(Channel& c) {
  // Keeps the position in -32..31, one cycle of 64 steps whose negative half applyVibrato turns
  // the other way. From 30 at speed 4 the sum 34 becomes -30.
  int32_t p = int8_t(uint8_t(c.vibratoPosition + c.vibratoSpeed));
  if (p > 31) p -= 64;
  c.vibratoPosition = int8_t(p);
}

// A slide's high nibble raises the value up to `top`, else its low nibble
// lowers it down to 0.
int32_t slideByNibbles(int32_t value, uint8_t slide, int32_t top) {
  int32_t up = slide >> 4, down = slide & 0x0F;
  if (up) return std::min(value + up, top);
  if (down) return std::max(value - down, 0);
  return value;
}

void volumeSlide(Channel& c) {
  c.volume = slideByNibbles(c.volume, c.volumeSlideMemory, 64);
  c.flags |= kFlagVolume;
}

// Effects given with parameter 0 go on with the last value, so a zero must not overwrite it.
void remember(uint8_t& memory, uint8_t value) {
  if (value) memory = value;
}

// The result can leave 0..64, as 64 * 2 = 128 or 1 - 16 = -15 do; the caller clamps it. Types 0
// and 8 keep the volume.
int32_t retriggerVolume(int32_t type, int32_t v) {
  switch (type) {
    case 1: return v - 1;
    case 2: return v - 2;
    case 3: return v - 4;
    case 4: return v - 8;
    case 5: return v - 16;
    case 6: return v * 2 / 3;
    case 7: return v / 2;
    case 9: return v + 1;
    case 0xA: return v + 2;
    case 0xB: return v + 4;
    case 0xC: return v + 8;
    case 0xD: return v + 16;
    case 0xE: return v * 3 / 2;
    case 0xF: return v * 2;
    default: return v;
  }
}

struct Remembered {
  int32_t volume, period, pan;
};

void firstTickExtendedEffect(Module& m, Channel& c, uint8_t parameter, const Remembered& before) {
  int32_t y = parameter & 0x0F;
  switch (parameter >> 4) {
    case 0x1:  // fine portamento up
      remember(c.finePortaUpMemory, uint8_t(y));
      c.period -= c.finePortaUpMemory * 4;
      break;
    case 0x2:  // fine portamento down
      remember(c.finePortaDownMemory, uint8_t(y));
      c.period += c.finePortaDownMemory * 4;
      break;
    case 0x4:  // vibrato waveform
      // The low two bits choose the waveform; a value of 4 or more also makes resetVoiceState keep
      // the vibrato position. E44 is thus a sine that runs on over new notes.
      c.waveControl = uint8_t((c.waveControl & 0xF0) + y);
      break;
    case 0x6:  // pattern loop
      if (y == 0) {
        c.loopRow = m.row;
      } else {
        // Counts the repeats left. E62 sets 2 and jumps back, the next visit leaves 1 and jumps,
        // the one after leaves 0 and goes on, so the rows play three times in all.
        c.loopCount = c.loopCount == 0 ? y : c.loopCount - 1;
        if (c.loopCount != 0) {
          forgetLoopedRows(m, c.loopRow, m.row);
          m.loopBackRow = c.loopRow;
        }
      }
      break;
    case 0x8:  // set panning
      c.pan = y * 16;
      c.flags |= kFlagPanning;
      break;
    case 0xA:  // fine volume up
      remember(c.fineVolumeSlideMemory, uint8_t(y));
      c.volume = std::min(c.volume + c.fineVolumeSlideMemory, 64);
      c.flags |= kFlagVolume;
      break;
    case 0xB:  // fine volume down
      remember(c.fineVolumeSlideMemory, uint8_t(y));
      c.volume = std::max(c.volume - c.fineVolumeSlideMemory, 0);
      c.flags |= kFlagVolume;
      break;
    case 0xD:  // note delay: the note starts on a later tick
      // The old note sounds on until the delay is over. autoVibrato requests the frequency again
      // after this, so the old period has to be back or the sounding note would change pitch.
      c.flags &= uint8_t(~(kFlagTrigger | kFlagFrequency | kFlagVolume | kFlagPanning));
      c.volume = before.volume;
      c.period = before.period;
      c.pan = before.pan;
      break;
    case 0xE:  // pattern delay
      // The row lasts this much longer: EE2 at speed 6 gives 6 + 12 = 18 ticks. The notes do not
      // start again, as processRow runs on tick 0 alone.
      m.patternDelayTicks = y * m.speed;
      break;
    default:  // E3x, E5x (taken with the note), E7x, E9x, ECx, EFx: nothing now
      break;
  }
}

void firstTickEffect(Module& m, Channel& c, const PatternCell& cell, const Sample& sample,
                     const Instrument& instrument, const Remembered& before, bool& jumpSeen) {
  uint8_t parameter = cell.parameter;
  int32_t x = parameter >> 4, y = parameter & 0x0F;
  switch (cell.effect) {
    case 0x1:  // portamento up
      remember(c.portaUpMemory, parameter);
      break;
    case 0x2:  // portamento down
      remember(c.portaDownMemory, parameter);
      break;
    case 0x3:  // tone portamento
      remember(c.portaSpeed, parameter);
      c.portaTarget = c.notePeriod;
      // Without the trigger the sounding sample goes on and slides; processRow has left c.period
      // alone, and notePeriod is where the slide ends.
      c.flags &= uint8_t(~(kFlagTrigger | kFlagFrequency));
      break;
    case 0x4:  // vibrato
      remember(c.vibratoSpeed, uint8_t(x));
      remember(c.vibratoDepth, uint8_t(y));
      applyVibrato(c);
      break;
    case 0x5:  // tone portamento + volume slide
      c.portaTarget = c.notePeriod;
      remember(c.volumeSlideMemory, parameter);
      c.flags &= uint8_t(~(kFlagTrigger | kFlagFrequency));
      break;
    case 0x6:  // vibrato + volume slide
      remember(c.volumeSlideMemory, parameter);
      applyVibrato(c);
      break;
    case 0x8:  // set panning
      c.pan = parameter;
      c.flags |= kFlagPanning;
      break;
    case 0x9: {  // sample offset
      if (parameter) c.sampleOffsetMemory = parameter;
      uint32_t offset = uint32_t(c.sampleOffsetMemory) * 256;
      // Parameter 0x10 means frame 4096. An offset at or past the loop end has nothing to play, so
      // the voice is stopped; otherwise startOffset waits for updateVoice to use it with the
      // trigger.
      if (offset >= sample.loopStart + sample.loopLength) {
        c.flags &= uint8_t(~kFlagTrigger);
        c.flags |= kFlagStop;
      } else {
        c.voice->startOffset = offset;
      }
      break;
    }
    case 0xA:  // volume slide
      remember(c.volumeSlideMemory, parameter);
      break;
    case 0xB:  // position jump
      m.nextRow = 0;
      m.nextOrder = parameter >= m.songLength ? 0 : parameter;
      jumpSeen = true;
      break;
    case 0xC:  // set volume
      c.volume = std::min<int32_t>(parameter, 64);
      c.flags |= kFlagVolume;
      break;
    case 0xD:  // pattern break
      // The parameter's digits are read as decimal: 0x25 is row 25. 0x99 would be row 99 and
      // becomes 0.
      m.nextRow = x * 10 + y;
      if (m.nextRow > 63) m.nextRow = 0;
      // An order jump in an earlier channel keeps its target: B05 and then D16 lead to order 5,
      // row 16. With the channels the other way round the jump resets the row to 0.
      if (!jumpSeen) m.nextOrder = m.order + 1;
      if (m.nextOrder >= m.songLength) m.nextOrder = 0;
      break;
    case 0xE:
      firstTickExtendedEffect(m, c, parameter, before);
      break;
    case 0xF:  // set speed or tempo
      // Below 32 the value is ticks per row, from 32 on a tempo. Speed 0 plays like 1, because
      // processTick counts the tick before it compares.
      if (parameter < 32) m.speed = parameter;
      else setTempoBpm(m, parameter);
      break;
    case 0x10:  // set global volume
      m.globalVolume = std::min<int32_t>(parameter, 64);
      c.flags |= kFlagVolume;
      break;
    case 0x11:  // global volume slide
      remember(m.globalVolumeSlideMemory, parameter);
      break;
    case 0x15:  // envelope position
      if (instrument.volumeType & 1) setVolumeEnvelopePosition(c, instrument, parameter);
      break;
    case 0x19:  // panning slide
      if (parameter) {
        c.panSlideMemory = parameter;
        c.flags |= kFlagPanning;
      }
      break;
    case 0x1B:  // multi retrigger
      if (parameter) {
        c.retrigType = uint8_t(x);
        c.retrigInterval = uint8_t(y);
      }
      break;
    case 0x1D:  // tremor
      if (parameter) {
        c.tremorOnTicks = uint8_t(x + 1);
        c.tremorOffTicks = uint8_t(y + 1);
      }
      applyTremor(c);
      break;
    case 0x21:  // extra fine portamento
      if (x == 1) {
        remember(c.extraFinePortaUpMemory, uint8_t(y));
        c.period -= c.extraFinePortaUpMemory;
      } else if (x == 2) {
        remember(c.extraFinePortaDownMemory, uint8_t(y));
        c.period += c.extraFinePortaDownMemory;
      }
      break;
    default:  // arpeggio, tremolo, key off (handled with the note) and others
      break;
  }
}

// Slides of the volume column run on every tick; the others only on the
// first, except vibrato depth and tone portamento.
void laterTickVolumeColumn(Channel& c, uint8_t column) {
  switch (column >> 4) {
    case 0x6: case 0x7: case 0xD: case 0xE:
      applyVolumeColumn(c, column);
      break;
    case 0xB:
      c.vibratoDepth = uint8_t(column & 0x0F);
      applyVibrato(c);
      advanceVibratoPosition(c);
      break;
    case 0xF:
      tonePortamento(c);
      break;
    default:
      break;
  }
}

void laterTickExtendedEffect(Module& m, Channel& c, const PatternCell& cell, const Sample& sample,
                             const Instrument& instrument) {
  int32_t y = cell.parameter & 0x0F;
  switch (cell.parameter >> 4) {
    case 0x9:  // retrigger
      if (y && m.tick % y == 0) c.flags |= kFlagTrigger | kFlagVolume | kFlagFrequency;
      break;
    case 0xC:  // note cut
      if (m.tick == y) {
        c.volume = 0;
        c.flags |= kFlagVolume;
      }
      break;
    case 0xD:  // note delay
      if (m.tick == y) {
        // The note starts now as it would on a row's first tick, its
        // envelopes with it.
        resetVoiceState(c, sample);
        c.period = c.notePeriod;
        c.flags |= kFlagFrequency;
        if (cell.volume) applyVolumeColumn(c, cell.volume);
        runEnvelopes(c, instrument, false);
        // Set last, because a tone portamento in the volume column clears it.
        c.flags |= kFlagTrigger;
      } else if (m.tick < y) {
        // Drops what the envelopes and the volume column have requested, so the voice keeps the
        // old note's volume and panning.
        c.flags &= uint8_t(~(kFlagTrigger | kFlagFrequency | kFlagVolume | kFlagPanning));
      }
      break;
    default:
      break;
  }
}

void laterTickEffect(Module& m, Channel& c, const PatternCell& cell, const Sample& sample,
                     const Instrument& instrument, bool linear) {
  uint8_t parameter = cell.parameter;
  int32_t x = parameter >> 4, y = parameter & 0x0F;
  switch (cell.effect) {
    case 0x0:  // arpeggio
      if (parameter) {
        int32_t phase = m.tick % 3;
        int32_t n = phase == 1 ? x : phase == 2 ? y : 0;
        // Parameter 0x47 gives +0, +4 and +7 semitones in turn. The signs differ by table:
        // voiceFrequency adds a linear delta to the exponent, so a positive one raises the pitch,
        // while an Amiga delta adds to the divisor and has to be negative.
        c.periodDelta = linear ? 64 * n
                               : noteToPeriod(c.realNote + n, c.finetune) -
                                     noteToPeriod(c.realNote, c.finetune);
        c.flags |= kFlagFrequency;
      }
      break;
    case 0x1:  // portamento up
      // The floor of 56 keeps repeated slides from taking the period, the divisor of the Amiga
      // frequency, to 0 or below.
      c.period = std::max(c.period - c.portaUpMemory * 4, 56);
      c.flags |= kFlagFrequency;
      break;
    case 0x2:  // portamento down
      c.period += c.portaDownMemory * 4;
      c.flags |= kFlagFrequency;
      break;
    case 0x3:
      tonePortamento(c);
      break;
    case 0x4:
      applyVibrato(c);
      // Only later ticks move the position; processRow applies the vibrato without moving it, so a
      // row at speed 6 moves it five times.
      advanceVibratoPosition(c);
      break;
    case 0x5:
      tonePortamento(c);
      volumeSlide(c);
      break;
    case 0x6:
      applyVibrato(c);
      advanceVibratoPosition(c);
      volumeSlide(c);
      break;
    case 0xA:
      volumeSlide(c);
      break;
    case 0xE:
      laterTickExtendedEffect(m, c, cell, sample, instrument);
      break;
    case 0x14:  // key off on tick xx
      if (m.tick == parameter) keyOffNow(c, instrument);
      break;
    case 0x11:  // global volume slide
      m.globalVolume = slideByNibbles(m.globalVolume, m.globalVolumeSlideMemory, 64);
      break;
    case 0x19:  // panning slide
      c.pan = slideByNibbles(c.pan, c.panSlideMemory, 255);
      c.flags |= kFlagPanning;
      break;
    case 0x1B:  // multi retrigger
      if (c.retrigInterval && m.tick % c.retrigInterval == 0) {
        if (c.retrigType != 0) {
          c.volume = std::clamp(retriggerVolume(c.retrigType, c.volume), 0, 64);
          c.flags |= kFlagVolume;
        }
        c.flags |= kFlagTrigger;
      }
      break;
    case 0x1D:
      applyTremor(c);
      break;
    default:
      break;
  }
}

}  // namespace

int32_t patternRows(const Module& module, int32_t order) {
  int32_t p = module.orderTable[order & 0xFF];
  // A pattern number the module does not have counts 0 rows, so processTick leaves that order
  // after one row.
  return p < module.patternCount ? module.patterns[p].rows : 0;
}

const PatternCell& patternCell(const Module& module, int32_t order, int32_t row, int32_t channel) {
  int32_t p = module.orderTable[order & 0xFF];
  if (p >= module.patternCount) return kEmptyCell;
  const Pattern& pattern = module.patterns[p];
  // A pattern break can name a row past the pattern's end; that row plays empty and processTick
  // then goes on to the next order.
  if (row < 0 || row >= pattern.rows) return kEmptyCell;
  return pattern.cells[size_t(row) * size_t(module.channelCount) + size_t(channel)];
}

void setTempoBpm(Module& module, int32_t bpm) {
  module.bpm = bpm;
  // A tempo of 0 from a header would divide by zero, and a tick of no
  // frames would never end; both are held to the smallest that plays.
  int32_t b = std::max(bpm, 1);
  // There are bpm * 0.4 ticks a second: 125 gives 50, or 20 ms each, which is 882 frames at 44100.
  int32_t frames = int32_t(1000.0 / (b * double(0.4f)) * module.outputRate * double(0.001f));
  module.samplesPerTick = std::max(frames, 1);
}

int32_t startTempo(const Module& module) { return std::clamp<int32_t>(module.defaultBpm, kMinTempo, kMaxTempo); }

void resetSong(Module& module, Voice* voices, int32_t outputRate) {
  module.outputRate = outputRate;
  module.globalVolume = module.defaultGlobalVolume;
  module.nextRow = module.nextOrder = -1;
  module.speed = module.defaultSpeed;
  module.row = module.order = 0;
  module.loopBackRow = -1;
  module.samplesLeftInTick = 0;
  module.tick = 0;
  module.patternDelayTicks = 0;
  module.timeMs = 0;
  setTempoBpm(module, startTempo(module));
  for (int32_t i = 0; i < module.channelCount; ++i) {
    module.channels[i] = Channel();
    // The channel keeps the pointer, so the caller's array needs channelCount voices that outlive
    // the playing.
    module.channels[i].voice = &voices[i];
    module.channels[i].index = i;
  }
  module.visitedRows.reset();
  module.passComplete = false;
}

void startAtOrder(Module& module, int32_t order) {
  if (order <= 0 || order >= module.songLength) return;
  // Left pending for the first processTick to take up; resetSong would clear it and the marks
  // below, so that has to run first.
  module.nextOrder = order;
  module.nextRow = 0;
  // Coming back to an order before the start is the end of the song.
  for (int32_t o = 0; o < order; ++o)
    for (int32_t r = 0; r < 256; ++r) module.visitedRows.set(size_t(visitedSlot(o, r)));
}

void beginNextPass(Module& module) {
  module.visitedRows.reset();
  // The row playing now stays marked, so the pass ends when the song comes back to it.
  module.visitedRows.set(size_t(visitedSlot(module.order, module.row)));
  module.passComplete = false;
}

void processRow(Module& m) {
  m.nextRow = -1;
  m.nextOrder = -1;
  m.loopBackRow = -1;
  bool jumpSeen = false;
  bool linear = m.flags & 1;
  for (int32_t i = 0; i < m.channelCount; ++i) {
    Channel& c = m.channels[i];
    const PatternCell& cell = patternCell(m, m.order, m.row, i);
    bool hasNote = cell.note >= 1 && cell.note <= 96;
    bool portamento = cell.effect == 3 || cell.effect == 5;
    if (cell.instrument && !portamento) c.instrument = uint8_t(cell.instrument - 1);
    if (hasNote && !portamento) c.note = uint8_t(cell.note - 1);
    Resolved r = resolve(m, c);
    Remembered before{c.volume, c.period, c.pan};
    c.volumeDelta = 0;
    c.flags = 0;
    if (hasNote) {
      c.realNote = uint8_t(cell.note + r.sample->relativeNote - 1);
      // E5x in the note's own cell replaces the sample's finetune for it.
      bool setFinetune = cell.effect == 0xE && (cell.parameter >> 4) == 0x5;
      // E58 is no finetune, E50 is -128 and E5F is 112.
      c.finetune = setFinetune ? int8_t(((cell.parameter & 0x0F) - 8) * 16) : r.sample->finetune;
      c.notePeriod = linear ? linearPeriod(c.realNote, c.finetune) : noteToPeriod(c.realNote, c.finetune);
      if (!portamento) c.period = c.notePeriod;
      c.flags = kFlagTrigger;
    }
    c.periodDelta = 0;
    // Requested on every row so that an arpeggio, vibrato or tremor offset left by the last tick
    // is taken off the voice.
    c.flags |= kFlagFrequency | kFlagVolume;
    // The order decides which wins: the sample's volume, then the volume column, then the effect.
    if (cell.instrument) resetVoiceState(c, *r.sample);
    if (cell.volume) applyVolumeColumn(c, cell.volume);
    // K00 releases now, Kxx on tick xx.
    if (cell.note == 255 || (cell.effect == 0x14 && cell.parameter == 0)) c.keyOff = 1;
    runEnvelopes(c, *r.instrument, true);
    firstTickEffect(m, c, cell, *r.sample, *r.instrument, before, jumpSeen);
    // Comes after the effects, since it adds to periodDelta where vibrato and arpeggio overwrite
    // it.
    autoVibrato(c, *r.instrument);
    updateVoice(c, *r.sample, m);
  }
}

void processEffectsTick(Module& m) {
  bool linear = m.flags & 1;
  for (int32_t i = 0; i < m.channelCount; ++i) {
    Channel& c = m.channels[i];
    const PatternCell& cell = patternCell(m, m.order, m.row, i);
    Resolved r = resolve(m, c);
    c.volumeDelta = 0;
    c.periodDelta = 0;
    // Requests start empty, so a volume or panning that nothing changes is not recomputed.
    // autoVibrato requests the frequency on each tick, which also takes the last tick's
    // periodDelta off the voice.
    c.flags = 0;
    runEnvelopes(c, *r.instrument, false);
    laterTickVolumeColumn(c, cell.volume);
    laterTickEffect(m, c, cell, *r.sample, *r.instrument, linear);
    autoVibrato(c, *r.instrument);
    updateVoice(c, *r.sample, m);
  }
}

void processTick(Module& m) {
  if (m.tick == 0) {
    // The move happens here and not at the end of the row before, so that order and row still name
    // the playing row during its last tick.
    if (m.nextOrder >= 0) m.order = m.nextOrder;
    if (m.nextRow >= 0) m.row = m.nextRow;
    // Has to come before processRow: a pattern loop there unmarks its rows up to this one, and
    // marking it later would make the repeat end the pass.
    noteRowEntered(m);
    processRow(m);
    if (m.nextRow == -1) {
      // A jump or break takes precedence over a pattern loop, which is followed only when neither
      // has set nextRow.
      m.nextRow = m.loopBackRow >= 0 ? m.loopBackRow : m.row + 1;
      if (m.nextRow >= patternRows(m, m.order)) {
        m.nextOrder = m.order + 1;
        if (m.nextOrder >= m.songLength) {
          // A restart position past the song's end would name an order
          // the song does not have.
          bool valid = m.restartPosition >= 0 && m.restartPosition < m.songLength;
          m.nextOrder = valid ? m.restartPosition : 0;
        }
        m.nextRow = 0;
      }
    }
  } else {
    processEffectsTick(m);
  }
  m.tick += 1;
  // Speed 6 plays ticks 0 to 5. Clearing the delay keeps it to the one row.
  if (m.tick >= m.speed + m.patternDelayTicks) {
    m.tick = 0;
    m.patternDelayTicks = 0;
  }
}
