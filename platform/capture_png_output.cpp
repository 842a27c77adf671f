/*
 * Writes a capture as numbered PNG files and audio.wav in a staged directory that gets the
 * target's name only in commit(). begin() must succeed first, since it sets up the staging, the
 * encoder pool and the audio file that the write methods use. Pictures then go to the pool and
 * samples to the WAV writer, and commit() closes both before it adds up the sizes and renames.
 */
#include "platform/capture_png_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

uint64_t fileBytes(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

PngDirectoryOutput::~PngDirectoryOutput() { discard(); }

std::string PngDirectoryOutput::frameName(uint32_t index) {
  char name[32];
  // Six digits are a minimum: 7 gives frame-000007.png, and 1000000 gives frame-1000000.png.
  std::snprintf(name, sizeof name, "frame-%06u.png", index);
  return name;
}

bool PngDirectoryOutput::begin(std::string* error) {
  if (!checkCaptureTarget(target_, CaptureKind::kPngDirectory, format_.replace, error) ||
      !staged_.create(target_, error)) {
    return false;
  }
  if (::mkdir(staged_.path().c_str(), 0755) != 0) {
    *error = "cannot create the directory for '" + target_ + "': " + std::strerror(errno);
    staged_.discard();
    return false;
  }
  encoder_ = std::make_unique<PngEncoderPool>(format_.width, format_.height, format_.scale,
                                              PngEncoderPool::defaultWorkers());
  if (!audio_.open(staged_.path() + "/audio.wav", format_.sampleRate)) {
    *error = "cannot write the audio for '" + target_ + "': " + std::strerror(errno);
    discard();
    return false;
  }
  return true;
}

bool PngDirectoryOutput::writeFrame(const uint32_t* frame) {
  if (failed_ || !staged_.active()) return false;
  if (!encoder_->submit(frame, staged_.path() + "/" + frameName(frames_++))) failed_ = true;
  return !failed_;
}

void PngDirectoryOutput::writeFrames(const int16_t* samples, uint32_t frames) {
  if (staged_.active() && !audio_.write(samples, frames)) {
    // Only the first failure's errno is kept, as later ones may be mere consequences.
    if (!failed_) failure_ = errno;
    failed_ = true;
  }
}

bool PngDirectoryOutput::commit(std::string* error) {
  if (!staged_.active()) return false;
  const bool framesWritten = encoder_->drain();
  // Read after drain(), when the frames are settled, and before reset() destroys the pool.
  const int framesFailure = encoder_->failure();
  encoder_.reset();
  const bool audioWritten = audio_.finish();
  if (!audioWritten && !failure_) failure_ = errno;
  if (!framesWritten || !audioWritten || failed_) {
    const int why = framesWritten ? failure_ : framesFailure;
    *error = "cannot write the frames of '" + target_ + "': " +
             (why ? std::strerror(why) : "write failed");
    discard();
    return false;
  }
  bytes_ = fileBytes(staged_.path() + "/audio.wav");
  for (uint32_t i = 0; i < frames_; ++i) bytes_ += fileBytes(staged_.path() + "/" + frameName(i));
  if (!staged_.commit(format_.replace ? StagedOutput::kReplace : StagedOutput::kKeepExisting,
                      error)) {
    discard();
    return false;
  }
  return true;
}

// The pool goes before the directory, so that no worker is still writing there during removal.
void PngDirectoryOutput::discard() {
  if (encoder_) encoder_->abandon();
  encoder_.reset();
  audio_.finish();
  staged_.discard();
}
