// Capture into a new directory: frame-000000.png, frame-000001.png, ...
// (enlarged by the format's scale) and audio.wav, made in a private
// directory beside the target and renamed at the end. Frames are encoded
// on worker threads.
#pragma once

#include <memory>

#include "platform/capture_output.h"
#include "platform/png_encoder_pool.h"
#include "platform/safe_files.h"
#include "platform/wav_writer.h"

class PngDirectoryOutput : public CaptureOutput {
 public:
  PngDirectoryOutput(std::string target, const CaptureFormat& format)
      : target_(std::move(target)), format_(format) {}
  ~PngDirectoryOutput() override;

  bool begin(std::string* error) override;
  bool writeFrame(const uint32_t* frame) override;
  void writeFrames(const int16_t* samples, uint32_t frames) override;
  bool commit(std::string* error) override;
  void discard() override;
  bool failed() const override { return failed_ || (encoder_ && encoder_->failed()); }
  uint64_t outputBytes() const override { return bytes_; }

  static std::string frameName(uint32_t index);

 private:
  std::string target_;
  CaptureFormat format_;
  StagedOutput staged_;
  WavWriter audio_;
  std::unique_ptr<PngEncoderPool> encoder_;
  uint32_t frames_ = 0;
  uint64_t bytes_ = 0;
  bool failed_ = false;
  int failure_ = 0;  // errno of the first failed audio write
};
