// Capture into a video file: raw frames and raw audio go through two pipes
// into an ffmpeg process (started from an argument vector, never through a
// shell), which encodes them into a temporary file renamed at the end.
// begin() makes the process ignore SIGPIPE, so a dead encoder shows as a
// failed write.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/capture_output.h"

class VideoFileOutput : public CaptureOutput {
 public:
  VideoFileOutput(std::string target, CaptureKind kind, const CaptureFormat& format)
      : target_(std::move(target)), kind_(kind), format_(format) {}
  ~VideoFileOutput() override;

  bool begin(std::string* error) override;
  bool writeFrame(const uint32_t* frame) override;
  void writeFrames(const int16_t* samples, uint32_t frames) override;
  bool commit(std::string* error) override;
  void discard() override;
  bool failed() const override { return failed_; }
  uint64_t outputBytes() const override { return bytes_; }

  // The ffmpeg arguments (after the program name) that encode raw video
  // from fd 0 and raw audio from fd 3 into `file`.
  static std::vector<std::string> ffmpegArguments(CaptureKind kind, const CaptureFormat& format,
                                                  const std::string& file);
  // The full path of the first executable `name` on PATH; empty if none.
  static std::string findOnPath(const char* name);

 private:
  // Closes the pipes and waits for ffmpeg; its exit status (-1 if it died).
  int finishEncoder();

  std::string target_;
  CaptureKind kind_;
  CaptureFormat format_;
  std::string temporary_;
  pid_t encoder_ = -1;
  int videoFd_ = -1;
  int audioFd_ = -1;
  uint64_t bytes_ = 0;
  bool failed_ = false;
};
