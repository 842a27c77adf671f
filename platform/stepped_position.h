// A sound output's play position as the music stream is shown it, for a
// host that can poll the stream only now and then (the browser, once per
// animation frame). The position moves up to the one really heard a few
// milliseconds at a time with a poll after each step, so the stream sees
// every block boundary as its own thread polling every 5 ms would. One
// jump per slow frame could carry the play cursor past the ring's end and
// beyond block 1, and the stream would then wait a whole ring before
// rendering again.
#pragma once

#include <algorithm>
#include <cstdint>

class SteppedPosition {
 public:
  // Steps of `stepBytes` (at least 1).
  explicit SteppedPosition(uint64_t stepBytes) : step_(std::max<uint64_t>(1, stepBytes)) {}

  uint64_t bytes() const { return bytes_; }
  void restart() { bytes_ = 0; }
  // Moves up to `heard` (never back), calling poll() after every step.
  template <typename Poll>
  void catchUp(uint64_t heard, Poll poll) {
    while (bytes_ < heard) {
      bytes_ += std::min(step_, heard - bytes_);
      poll();
    }
  }

 private:
  uint64_t step_;
  uint64_t bytes_ = 0;
};
