// The pieces that turn the main loop into a capture: a display that writes
// every presented frame, and a virtual clock that before each pass moves
// the capture sound output to the time of the frame about to be made.
#pragma once

#include <csignal>
#include <cstdint>
#include <vector>

#include "platform/capture_audio_device.h"
#include "platform/capture_output.h"
#include "platform/display.h"
#include "shell/demo_shell.h"
#include "shell/shell_music.h"

class CaptureDisplay : public Display {
 public:
  // `stop` (set from a signal handler) ends the loop after the current frame.
  CaptureDisplay(CaptureOutput& output, const volatile std::sig_atomic_t& stop)
      : output_(output), stop_(stop) {}

  bool open(int32_t width, int32_t height) override;
  void present(const uint32_t* frame) override;
  void close() override {}
  WindowMessage pollMessage() override;

  // Frames are written only once `device` plays (the loader's frames
  // before a later start order are left out).
  void skipUntilPlaying(const CaptureAudioDevice* device) { waitFor_ = device; }
  // At most `frames` frames are written; then the loop ends.
  void setFrameLimit(int64_t frames) { limit_ = frames; }
  // Writes no more frames and ends the loop.
  void end() { ended_ = true; }
  bool ended() const { return ended_; }

  int64_t frames() const { return frames_; }
  // Passes whose frames were left out before the first written one.
  int64_t skipped() const { return skipped_; }

 private:
  CaptureOutput& output_;
  const volatile std::sig_atomic_t& stop_;
  std::vector<uint32_t> black_;  // shown for a scene without an output
  const CaptureAudioDevice* waitFor_ = nullptr;
  int64_t limit_ = -1;
  int64_t frames_ = 0;
  int64_t skipped_ = 0;
  bool ended_ = false;
};

// Video frame i stands at time i / fps. Audio is counted in output frames
// from the start of the capture: silence until the music plays, then the
// bytes the capture device plays, advanced in steps of 5 ms (the stream
// thread's poll interval) with one stream step after each.
class CaptureClock : public PassHook {
 public:
  CaptureClock(CaptureAudioDevice& device, AudioSink& sink, ShellMusic& music, int32_t fps,
               int32_t sampleRate)
      : device_(device), sink_(sink), music_(music), fps_(fps), rate_(sampleRate) {}
  // The silence before the music first plays is counted but not written
  // (with CaptureDisplay::skipUntilPlaying).
  void skipLeadingSilence() { skipSilence_ = true; }

  void beforePass() override;
  // Brings the audio to the end of `videoFrames` frames (passes, counting
  // any whose frames were skipped).
  void finish(int64_t videoFrames);

  int64_t passes() const { return passes_; }
  uint64_t audioFrames() const { return written_; }
  // Output frames that stand for the first `videoFrames` video frames.
  uint64_t audioFramesFor(int64_t videoFrames) const;

 private:
  void advanceTo(uint64_t target);

  CaptureAudioDevice& device_;
  AudioSink& sink_;
  ShellMusic& music_;
  int32_t fps_;
  int32_t rate_;
  int64_t passes_ = 0;
  uint64_t written_ = 0;
  uint64_t playStart_ = 0;  // capture frame at which the device's position was 0
  bool playing_ = false;
  bool skipSilence_ = false;
  bool played_ = false;  // the music has played at some point
};
