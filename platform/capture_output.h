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

enum class CaptureKind { kPngDirectory, kMp4, kMov, kMkv, kWebm };

// The kind of output a target names: a known video extension (any case),
// a directory of PNG frames for a name without an extension, or for any
// name with `frames`. False with a message that lists the known
// extensions for any other extension.
bool captureKindFor(const std::string& target, bool frames, CaptureKind* kind,
                    std::string* error);
// Default picture scale of a kind: 3 for video, 1 for PNG frames.
int32_t defaultCaptureScale(CaptureKind kind);

// How the picture is brought to its size in the video frame.
enum class CaptureScaler { kNearest, kLanczos, kArea };

struct CaptureFormat {
  int32_t fps = 60;
  int32_t scale = 1;  // the picture's enlargement when no frame size is given
  int32_t sampleRate = 44000;
  int32_t width = 320;  // the frames handed to the output
  int32_t height = 240;
  // The video's frame, the picture scaled to fit it and centred on black;
  // 0 x 0: the picture alone, width * scale x height * scale.
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  CaptureScaler scaler = CaptureScaler::kNearest;
  int32_t crf = -1;     // -1: the default of the kind's encoder
  std::string preset;   // empty: the default of the kind's encoder
  bool lossless = false;
  bool replace = false;  // an existing target is replaced once the new output is complete
};

// Where the picture lies in the video frame: the largest size of the
// picture's aspect that fits (even, for 4:2:0 chroma), centred.
struct PictureRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t frameWidth = 0, frameHeight = 0;
};
PictureRect pictureRect(const CaptureFormat& format);

// A video frame size: "WxH" (even numbers, 320x240 to 7680x4320) or one
// of 720p, 1080p, 1440p, 2160p. False with a message.
bool parseCaptureSize(const std::string& text, int32_t* width, int32_t* height,
                      std::string* error);

// False with a message when `target` cannot receive a capture of `kind`:
// it names no entry of its own ('.', '..'), or it exists and `replace` is
// not set, or it exists as something a capture never replaces (a
// directory, for a video; a file, or a directory holding anything but a
// capture's frames and audio.wav, for frames).
bool checkCaptureTarget(const std::string& target, CaptureKind kind, bool replace,
                        std::string* error);

std::unique_ptr<CaptureOutput> makeCaptureOutput(const std::string& target, CaptureKind kind,
                                                 const CaptureFormat& format);

// `target` without trailing slashes ("/" stays).
std::string trimmedTarget(const std::string& target);
