// An audio device for the tests: records what the player asks of it and
// reports a play position the test sets, or one that runs in real time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/audio_device.h"

class FakeAudioDevice : public AudioDevice {
 public:
  bool open(int32_t sampleRate) override {
    ++opens;
    rate = sampleRate;
    return !failOpen;
  }
  void play(const int16_t* ring, uint32_t frames) override {
    ++plays;
    playedRing = ring;
    ringFrames = frames;
    bytes.store(0);
    started = std::chrono::steady_clock::now();
  }
  uint64_t positionBytes() const override {
    if (!realTime) return bytes.load();
    auto elapsed = std::chrono::steady_clock::now() - started;
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) *
           uint64_t(rate) / 1000000 * 4 * speedUp;
  }
  void reset() override { ++resets; }
  void close() override { ++closes; }

  // Puts the play position at the start of block `block` of `blockFrames`.
  void playBlock(uint64_t block, uint64_t blockFrames) { bytes.store(block * blockFrames * 4); }

  bool failOpen = false;
  bool realTime = false;
  uint64_t speedUp = 1;
  int32_t rate = 0;
  int32_t opens = 0, plays = 0, resets = 0, closes = 0;
  const int16_t* playedRing = nullptr;
  uint32_t ringFrames = 0;
  std::atomic<uint64_t> bytes{0};
  std::chrono::steady_clock::time_point started;
};
