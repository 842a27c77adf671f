// The browser's sound output: a Web Audio script processor that plays the
// player's ring straight out of the module's memory, at the ring's rate
// when the browser's context takes it and resampled linearly otherwise.
//
// There is no stream thread in the page: the frame callback brings the
// published position (what positionBytes reports and the stream polls) up
// to the position really heard, in small steps with a stream poll after
// each, as a thread polling every few milliseconds would have seen it.
// The processor never plays more than half a ring past the published
// position, so a page that stops calling back (a hidden tab) goes quiet
// instead of replaying old blocks, and picks up where it stopped.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/audio_device.h"

class WebAudioDevice : public AudioDevice {
 public:
  // Creates (or resumes) the page's audio context. Browsers start sound
  // only from a user gesture: call this from one, before open.
  static void prepare(int32_t sampleRate);

  ~WebAudioDevice() override { close(); }

  bool open(int32_t sampleRate) override;
  void play(const int16_t* ring, uint32_t frames) override;
  uint64_t positionBytes() const override { return published_; }
  void reset() override;
  void close() override;

  bool playing() const { return ring_ != nullptr; }
  // Bytes since play that the listener has heard, from the context's clock.
  uint64_t heardBytes() const;
  // Moves the published position up to the heard one in steps of 5 ms,
  // calling `poll` (one stream poll) after each step.
  void catchUp(const std::function<void()>& poll);

 private:
  bool open_ = false;
  int32_t rate_ = 0;
  const int16_t* ring_ = nullptr;
  uint64_t published_ = 0;
};
