// Where a capture goes: a directory of PNG frames with audio.wav, or a
// video file encoded by ffmpeg. Everything is written in a private
// directory beside the target (see safe_files.h) and renamed at the end, so
// an interrupted or failed capture leaves nothing under the target's name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/capture_audio_device.h"

class CaptureOutput : public AudioSink {
 public:
  // Checks the target and creates the temporary output. False with a
  // one-line message.
  virtual bool begin(std::string* error) = 0;
  // One 320x240 frame of 0x00RRGGBB pixels. False once writing failed.
  virtual bool writeFrame(const uint32_t* frame) = 0;
  // Completes the output and gives it the target's name. False with a
  // message; then nothing is left behind.
  virtual bool commit(std::string* error) = 0;
  // Removes everything written so far.
  virtual void discard() = 0;
  // True once any frame or audio write has failed.
  virtual bool failed() const = 0;
  // Bytes in the finished output (after commit).
  virtual uint64_t outputBytes() const = 0;
};

enum class CaptureKind { kPngDirectory, kMp4, kMkv, kWebm };

// The kind of output a target names: by its extension, case-insensitive.
CaptureKind captureKindOf(const std::string& target);
// Default picture scale of a kind: 3 for video, 1 for PNG frames.
int32_t defaultCaptureScale(CaptureKind kind);

struct CaptureFormat {
  int32_t fps = 60;
  int32_t scale = 1;
  int32_t sampleRate = 44000;
  int32_t width = 320;
  int32_t height = 240;
};

std::unique_ptr<CaptureOutput> makeCaptureOutput(const std::string& target,
                                                 const CaptureFormat& format);

// `target` without trailing slashes ("/" stays).
std::string trimmedTarget(const std::string& target);
