// One mixer voice: the sample it plays, its 32.32 position and step, and
// the gains with their click-free ramp. Channel i of the song drives voice
// i; voice kMixedVoices + i carries channel i's previous note while it
// fades out after a new note has started.
#pragma once

#include <cstdint>

struct Sample;

struct Voice {
  int32_t index = 0;
  float volume = 0.0f;    // 0..127, kept unrounded so that quiet notes keep their level
  int32_t frequency = 0;  // Hz
  int32_t pan = 0;        // 0..255
  uint32_t startOffset = 0;
  const Sample* sample = nullptr;  // null: silent, skipped by the mixer
  float leftGain = 0.0f;  // target gains, 0..127/255
  float rightGain = 0.0f;
  uint32_t position = 0;
  uint32_t fraction = 0;    // units of 2^-32 frame
  uint32_t stepFraction = 0;
  uint32_t stepInteger = 0;
  int32_t playDirection = 1;  // 1 forward, 2 backward
  float rampTargetLeft = 0.0f;
  float rampTargetRight = 0.0f;
  float currentLeft = 0.0f;  // gains reached at the end of the last run
  float currentRight = 0.0f;
  float rampStepLeft = 0.0f;
  float rampStepRight = 0.0f;
  int32_t rampFramesLeft = 0;
  // Where a note cut off by a new one fades out; null: cut at once.
  Voice* fadeVoice = nullptr;
  // This voice only fades out: it is silenced when its ramp to zero ends.
  bool fading = false;
  // The next ramp is one side of the crossfade between a note and the one
  // that replaces it: short, so that the new attack keeps its edge, and as
  // long as the other side, so that the sum never exceeds either note.
  bool crossfade = false;
};

constexpr int32_t kVoiceCount = 256;
constexpr int32_t kMixedVoices = 32;
// Channel voices and their fading partners.
constexpr int32_t kVoicesWithFades = 2 * kMixedVoices;

// Silences a voice: no sample, position at the start.
inline void resetVoice(Voice& voice) {
  voice.sample = nullptr;
  voice.position = 0;
  voice.fraction = 0;
}

// Gives channel voice i the fading voice kMixedVoices + i.
inline void linkFadeVoices(Voice* voices) {
  for (int32_t i = 0; i < kMixedVoices; ++i) {
    voices[i].fadeVoice = &voices[kMixedVoices + i];
    voices[kMixedVoices + i].fading = true;
  }
}

// Hands the note `voice` is sounding to its fading voice, which ramps it
// down to silence from the gains reached, and silences `voice`.
inline void fadeOutVoice(Voice& voice) {
  if (voice.sample && voice.fadeVoice && (voice.currentLeft != 0.0f || voice.currentRight != 0.0f)) {
    Voice& f = *voice.fadeVoice;
    f.sample = voice.sample;
    f.position = voice.position;
    f.fraction = voice.fraction;
    f.stepInteger = voice.stepInteger;
    f.stepFraction = voice.stepFraction;
    f.playDirection = voice.playDirection;
    f.currentLeft = voice.currentLeft;
    f.currentRight = voice.currentRight;
    f.leftGain = f.rightGain = 0.0f;
    f.rampFramesLeft = 0;
    f.crossfade = true;
  }
  voice.currentLeft = voice.currentRight = 0.0f;
  voice.rampFramesLeft = 0;
  voice.crossfade = true;
}
