// The per-track playing state of the replay engine and its envelopes.
#pragma once

#include <cstdint>

struct Voice;

struct EnvelopeState {
  int32_t tick = 0;
  int32_t point = 0;         // next point to reach
  int32_t interpolated = 0;  // 16.16
  int32_t value = 0;
  int32_t delta = 0;         // 16.16 per tick
  uint8_t stopped = 0;
};

// Update requests a channel hands its voice each tick.
enum ChannelFlag : uint8_t {
  kFlagFrequency = 1,
  kFlagVolume = 2,
  kFlagPanning = 4,
  kFlagTrigger = 8,
  kFlagStop = 0x20,
};

struct Channel {
  uint8_t note = 0;  // 0-based
  uint8_t flags = 0;
  Voice* voice = nullptr;
  int32_t index = 0;
  int32_t period = 0;
  int32_t volume = 0;
  int32_t pan = 0;
  int32_t volumeDelta = 0;
  int32_t periodDelta = 0;
  EnvelopeState volumeEnvelopeState;
  EnvelopeState panningEnvelopeState;
  int32_t fadeoutVolume = 0;
  int32_t autoVibratoPosition = 0;
  int32_t autoVibratoSweepCount = 0;
  uint8_t keyOff = 0;
  uint8_t instrument = 0;  // 0-based
  uint8_t realNote = 0;
  int8_t finetune = 0;  // of the note playing: the sample's, or set by E5x with the note
  int32_t notePeriod = 0;
  int32_t sampleOffsetMemory = 0;
  uint8_t portaDownMemory = 0;
  uint8_t portaUpMemory = 0;
  uint8_t extraFinePortaDownMemory = 0;
  uint8_t extraFinePortaUpMemory = 0;
  uint8_t volumeSlideMemory = 0;
  uint8_t panSlideMemory = 0;
  uint8_t retrigType = 0;
  uint8_t retrigInterval = 0;
  int32_t portaTarget = 0;
  uint8_t portaSpeed = 0;
  int8_t vibratoPosition = 0;
  uint8_t vibratoSpeed = 0;
  uint8_t vibratoDepth = 0;
  uint8_t tremorCount = 0;
  uint8_t tremorOnTicks = 0;
  uint8_t tremorOffTicks = 0;
  int32_t loopRow = 0;
  int32_t loopCount = 0;
  uint8_t waveControl = 0;
  uint8_t fineVolumeSlideMemory = 0;
  uint8_t finePortaUpMemory = 0;
  uint8_t finePortaDownMemory = 0;
};

constexpr int32_t kChannelCount = 32;
