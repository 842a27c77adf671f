#include "platform/capture_png_output.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>


namespace {

// An existing target is only taken over when it is an empty directory.
bool isEmptyDirectory(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

uint64_t fileBytes(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

PngDirectoryOutput::~PngDirectoryOutput() {
  if (active_) discard();
}

std::string PngDirectoryOutput::frameName(uint32_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06u.png", index);
  return name;
}

bool PngDirectoryOutput::begin(std::string* error) {
  if (!capture_path::parentUsable(target_, error)) return false;
  struct stat st;
  if (::lstat(target_.c_str(), &st) == 0 && !(S_ISDIR(st.st_mode) && isEmptyDirectory(target_))) {
    *error = "'" + target_ + "' already exists; give a new directory name (or an empty one)";
    return false;
  }
  temporary_ = capture_path::temporaryFor(target_);
  if (::mkdir(temporary_.c_str(), 0755) != 0) {
    *error = "cannot create the directory '" + temporary_ + "'";
    return false;
  }
  active_ = true;
  encoder_ = std::make_unique<PngEncoderPool>(format_.width, format_.height, format_.scale,
                                              PngEncoderPool::defaultWorkers());
  if (!audio_.open(temporary_ + "/audio.wav", format_.sampleRate)) {
    *error = "cannot write '" + temporary_ + "/audio.wav'";
    discard();
    return false;
  }
  return true;
}

bool PngDirectoryOutput::writeFrame(const uint32_t* frame) {
  if (failed_ || !active_) return false;
  // Counted before writing, so a half-written frame is removed too.
  const std::string path = temporary_ + "/" + frameName(frames_++);
  if (!encoder_->submit(frame, path)) failed_ = true;
  return !failed_;
}

void PngDirectoryOutput::writeFrames(const int16_t* samples, uint32_t frames) {
  if (active_ && !audio_.write(samples, frames)) failed_ = true;
}

bool PngDirectoryOutput::commit(std::string* error) {
  if (!active_) return false;
  const bool framesWritten = encoder_->drain();
  encoder_.reset();
  if (!audio_.finish() || !framesWritten || failed_) {
    *error = "writing into '" + temporary_ + "' failed (disk full?)";
    discard();
    return false;
  }
  bytes_ = fileBytes(temporary_ + "/audio.wav");
  for (uint32_t i = 0; i < frames_; ++i) bytes_ += fileBytes(temporary_ + "/" + frameName(i));
  ::rmdir(target_.c_str());  // an empty directory of that name is replaced
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    *error = "cannot rename '" + temporary_ + "' to '" + target_ + "'";
    discard();
    return false;
  }
  active_ = false;
  return true;
}

void PngDirectoryOutput::discard() {
  if (!active_) return;
  encoder_.reset();  // every queued frame is written before the files go
  audio_.finish();
  ::unlink((temporary_ + "/audio.wav").c_str());
  for (uint32_t i = 0; i < frames_; ++i) ::unlink((temporary_ + "/" + frameName(i)).c_str());
  ::rmdir(temporary_.c_str());
  active_ = false;
}
