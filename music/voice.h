// One mixer voice: the sample it plays, its 32.32 position and step, and
// the gains with their click-free ramp. Channel i of the song drives voice i.
#pragma once

#include <cstdint>

struct Sample;

struct Voice {
  int32_t index = 0;
  int32_t volume = 0;     // 0..127
  int32_t frequency = 0;  // Hz
  int32_t pan = 0;        // 0..255
  uint32_t startOffset = 0;
  const Sample* sample = nullptr;  // null: silent, skipped by the mixer
  uint8_t leftVolume = 0;   // target gains, value / 255
  uint8_t rightVolume = 0;
  uint32_t position = 0;
  uint32_t fraction = 0;    // units of 2^-32 frame
  uint32_t stepFraction = 0;
  uint32_t stepInteger = 0;
  int32_t playDirection = 1;  // 1 forward, 2 backward
  uint8_t rampTargetLeft = 0;
  uint8_t rampTargetRight = 0;
  uint8_t currentLeft = 0;
  uint8_t currentRight = 0;
  float rampStepLeft = 0.0f;
  float rampStepRight = 0.0f;
  int32_t rampFramesLeft = 0;
};

constexpr int32_t kVoiceCount = 256;
constexpr int32_t kMixedVoices = 32;

// Silences a voice: no sample, position at the start.
inline void resetVoice(Voice& voice) {
  voice.sample = nullptr;
  voice.position = 0;
  voice.fraction = 0;
}
