// The replay engine: walks the song order by order, row by row, tick by
// tick, and drives each channel's voice.
#pragma once

#include <cstdint>

#include "music/module.h"
#include "music/voice.h"

// One tick of the song; the module's tick handler.
void processTick(Module& module);
// First tick of a row: reads every channel's cell.
void processRow(Module& module);
// Any other tick: the continuing effects.
void processEffectsTick(Module& module);
// Stores `bpm` and derives the frames per tick at the module's output rate.
void setTempoBpm(Module& module, int32_t bpm);
// The header's tempo held to what trackers play: 32..1000 BPM (a damaged
// header may hold anything up to 65535).
constexpr int32_t kMinTempo = 32;
constexpr int32_t kMaxTempo = 1000;
int32_t startTempo(const Module& module);
// Puts the song at order 0, row 0 with the header's speed and tempo, clears
// the channels and links channel i to voices[i]; forgets the rows visited.
void resetSong(Module& module, Voice* voices, int32_t outputRate);
// After resetSong: the song starts at `order` (0 < order < songLength,
// otherwise nothing changes), and a pass ends when it comes back to an
// earlier order.
void startAtOrder(Module& module, int32_t order);
// After a pass has ended: the next one starts at the row playing now.
void beginNextPass(Module& module);
// The cell of `channel` in `row` of the pattern at `order`; an empty cell
// for rows the pattern does not have.
const PatternCell& patternCell(const Module& module, int32_t order, int32_t row, int32_t channel);
// Row count of the pattern the order table names at `order`.
int32_t patternRows(const Module& module, int32_t order);
