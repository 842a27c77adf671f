// Capture into a video file: raw frames and raw audio go through two pipes
// into an ffmpeg process (see capture_encoder.h), which writes into a
// private directory beside the target; the file is checked (not empty, and
// readable by ffprobe when that is installed) and renamed at the end.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "platform/capture_encoder.h"
#include "platform/capture_output.h"
#include "platform/safe_files.h"
#include "platform/stop_signals.h"

// False with a message when the settings do not go with the kind: the
// --scaler nearest with a fractional enlargement, --crf out of the
// encoder's range, a --preset it does not have, --lossless for WebM.
bool checkVideoSettings(CaptureKind kind, const CaptureFormat& format, std::string* error);

class VideoFileOutput : public CaptureOutput {
 public:
  // `stop` (set from a signal handler) abandons any write or wait.
  VideoFileOutput(std::string target, CaptureKind kind, const CaptureFormat& format,
                  const volatile std::sig_atomic_t& stop = stopFlag())
      : target_(std::move(target)), kind_(kind), format_(format), stop_(stop), encoder_(stop) {}
  ~VideoFileOutput() override;

  bool begin(std::string* error) override;
  bool writeFrame(const uint32_t* frame) override;
  void writeFrames(const int16_t* samples, uint32_t frames) override;
  bool commit(std::string* error) override;
  void discard() override;
  bool failed() const override { return encoder_.broken() || encoder_.stopped(); }
  uint64_t outputBytes() const override { return bytes_; }

  // The ffmpeg arguments (after the program name) that encode raw video
  // from fd 0 and raw audio from fd 3 into `file`.

  static std::vector<std::string> ffmpegArguments(CaptureKind kind, const CaptureFormat& format,
                                                  const std::string& file);
  // The full path of the first executable `name` on PATH; empty if none.
  static std::string findOnPath(const char* name);

 private:
  // False with a message unless the finished file holds a video stream.
  bool checkOutput(std::string* error);

  std::string target_;
  CaptureKind kind_;
  CaptureFormat format_;
  const volatile std::sig_atomic_t& stop_;
  StagedOutput staged_;
  EncoderProcess encoder_;
  uint64_t bytes_ = 0;
};
