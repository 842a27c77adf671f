// Per-channel operations the replay engine runs every tick: periods,
// envelopes, fadeout, portamento, vibrato, tremor, auto-vibrato, and the
// update that turns a channel's state into its voice's settings.
#pragma once

#include <cstdint>

#include "music/channel.h"
#include "music/module.h"

// Amiga-table period of a 0-based note with a finetune.
int32_t noteToPeriod(int32_t note, int32_t finetune);
// Linear-table period of a 0-based note with a finetune.
int32_t linearPeriod(int32_t note, int32_t finetune);
// Restarts the channel's modulators for a new instrument or delayed note.
void resetVoiceState(Channel& channel, const Sample& sample);
// The first-tick volume column.
void applyVolumeColumn(Channel& channel, uint8_t column);
// One tick of an enabled envelope; `flag` is the update request it sets.
void advanceEnvelope(Channel& channel, EnvelopeState& state, uint8_t type, int32_t pointCount,
                     const EnvelopePoint* points, int32_t loopEnd, int32_t loopStart,
                     int32_t sustain, uint8_t flag);
// Moves the volume envelope to tick `position` (effect L).
void setVolumeEnvelopePosition(Channel& channel, const Instrument& instrument, int32_t position);
void applyFadeout(Channel& channel, const Instrument& instrument);
void tonePortamento(Channel& channel);
void applyVibrato(Channel& channel);
void applyTremor(Channel& channel);
void autoVibrato(Channel& channel, const Instrument& instrument);
// Applies the tick's update requests to the channel's voice.
void updateVoice(Channel& channel, const Sample& sample, const Module& module);
