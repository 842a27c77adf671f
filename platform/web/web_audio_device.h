// The browser's sound output: a Web Audio script processor that plays the
// player's ring straight out of the module's memory, at the ring's rate
// when the browser's context takes it and resampled linearly otherwise.
//
// There is no stream thread in the page: the frame callback brings the
// published position (what positionBytes reports and the stream polls) up
// to the position really heard, in 5 ms steps with a stream poll after
// each (SteppedPosition).
// The processor never plays more than half a ring past the published
// position, so a page that stops calling back (a hidden tab) goes quiet
// instead of replaying old blocks, and picks up where it stopped.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/audio_device.h"
#include "platform/stepped_position.h"

class WebAudioDevice : public AudioDevice {
 public:
  // Creates (or resumes) the page's audio context. Browsers start sound
  // only from a user gesture: call this from one, before open.
  static void prepare(int32_t sampleRate);

  ~WebAudioDevice() override { close(); }

  bool open(int32_t sampleRate) override;
  void play(const int16_t* ring, uint32_t frames) override;
  uint64_t positionBytes() const override { return published_.bytes(); }
  void reset() override;
  void close() override;

  bool playing() const { return ring_ != nullptr; }
  // Bytes since play that the listener has heard, from the context's clock.
  uint64_t heardBytes() const;
  // Moves the published position up to the heard one in 5 ms steps,
  // calling `poll` (one stream poll) after each.
  void catchUp(const std::function<void()>& poll);

 private:
  bool open_ = false;
  const int16_t* ring_ = nullptr;
  SteppedPosition published_{1};
};
