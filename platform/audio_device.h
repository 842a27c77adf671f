// A sound output that plays one ring of 16-bit stereo frames in an endless
// loop and reports how far it has played. The music player's stream thread
// polls it; back-ends: SDL audio, a silent real-time clock, and the capture
// device whose position the capture loop advances.
#pragma once

#include <cstdint>

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Opens the output for 16-bit stereo at `sampleRate` frames per second.
  // False when no output can be opened. Opening again reopens.
  virtual bool open(int32_t sampleRate) = 0;
  // Starts looping over `frames` stereo frames of `ring` (left sample first)
  // from frame 0; the play position restarts at 0. The ring stays owned by
  // the caller and must outlive playback (until reset or close).
  virtual void play(const int16_t* ring, uint32_t frames) = 0;
  // Bytes played since play (4 per frame), counting on past the ring's end.
  // Safe to call from any thread.
  virtual uint64_t positionBytes() const = 0;
  // Stops playback; the ring is no longer read afterwards.
  virtual void reset() = 0;
  // Resets and releases the output.
  virtual void close() = 0;
  // While paused nothing is played and the position stands still; on
  // resume playing goes on from the same frame. A play while paused sets up
  // the ring but waits for the resume. Outputs that are never paused (the
  // capture, whose position only its loop moves) keep this default.
  virtual void setPaused(bool) {}
};
