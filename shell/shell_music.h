// The seam between the main loop and the music player: the music
// operations of the shell. The presentation uses the player-backed
// implementation; tests of the main loop use a scripted one.
#pragma once

#include <cstdint>

// Where the song is while a block is audible. The three fields come from
// the same block, so a frame never pairs one block's order with another's
// row.
struct SongRecord {
  int32_t order = 0;
  int32_t row = 0;
  int32_t milliseconds = 0;
  // Order and row as one number, order in the high byte.
  int32_t packed() const { return order * 256 + row; }
  bool operator==(const SongRecord&) const = default;
};

class ShellMusic {
 public:
  virtual ~ShellMusic() = default;

  // Opens the sound output at `sampleRate` frames per second.
  virtual void startMusic(int32_t sampleRate) = 0;
  // Loads the length-prefixed module image and starts playing it.
  virtual void playModule(const uint8_t* moduleImage) = 0;
  // Frees the module (stopping the stream) and closes the output.
  virtual void stopMusic() = 0;
  // Position and play time of the audio now heard, read once; all zero
  // while nothing is loaded.
  virtual SongRecord songRecord() = 0;

  // Stops the song clock and the sound together, or lets both go on from
  // the same sample.
  virtual void setPaused(bool paused) { (void)paused; }
  // Makes the next playModule start the song at `order` instead of 0.
  // False when this music can only start at the beginning.
  virtual bool setStartOrder(int32_t order) { return order == 0; }
  // Capture mode: with `manual` set, the music renders only in
  // streamStep and never starts a stream thread of its own. False when
  // that is not supported.
  virtual bool setManualStream(bool manual) { return !manual; }
  // One iteration of the stream thread's body: reads the output's play
  // position and renders the blocks it has finished.
  virtual void streamStep() {}
};
