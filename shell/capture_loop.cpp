#include "shell/capture_loop.h"

#include <algorithm>

bool CaptureDisplay::open(int32_t width, int32_t height) {
  black_.assign(static_cast<size_t>(width) * height, 0);
  return true;
}

void CaptureDisplay::present(const uint32_t* frame) {
  if (ended_) return;
  if (waitFor_ && !waitFor_->playing() && frames_ == 0) {
    ++skipped_;
    return;
  }
  // Every pass writes a frame, so frame i stays at time i / fps.
  if (output_.writeFrame(frame ? frame : black_.data())) ++frames_;
  // Ended at once, so that the next pass's audio is not added.
  if (limit_ >= 0 && frames_ >= limit_) ended_ = true;
}

WindowMessage CaptureDisplay::pollMessage() {
  return stop_ || ended_ || output_.failed() ? WindowMessage::kQuit : WindowMessage::kNone;
}

uint64_t CaptureClock::audioFramesFor(int64_t videoFrames) const {
  return static_cast<uint64_t>(videoFrames) * static_cast<uint64_t>(rate_) /
         static_cast<uint64_t>(fps_);
}

void CaptureClock::beforePass() {
  advanceTo(audioFramesFor(passes_));
  ++passes_;
}

void CaptureClock::finish(int64_t videoFrames) { advanceTo(audioFramesFor(videoFrames)); }

void CaptureClock::advanceTo(uint64_t target) {
  if (target <= written_) return;
  if (!device_.playing()) {
    playing_ = false;
    if (!skipSilence_ || played_) writeSilence(sink_, target - written_);
    written_ = target;
    return;
  }
  // The music was started during the previous pass: its position 0 is
  // the time that pass stood for.
  if (!playing_) {
    playing_ = true;
    played_ = true;
    playStart_ = written_;
  }
  const uint64_t step = std::max<uint64_t>(1, static_cast<uint64_t>(rate_) / 200);
  while (written_ < target) {
    written_ = std::min(target, written_ + step);
    device_.advanceTo((written_ - playStart_) * 4);
    music_.streamStep();
  }
}
