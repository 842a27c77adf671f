// A frame for rasteriser tests: the row table points at width x height
// pixels between two guard zones, so a write outside the rows shows up as
// a changed guard word. Row table entries beyond the height are null.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/frame_buffers.h"

class GuardedFrame {
 public:
  static constexpr uint32_t kGuard = 0xA5C3E1F7u;
  static constexpr int kGuardWords = 4096;

  GuardedFrame(int width, int height, uint32_t fill)
      : width_(width), height_(height),
        storage_(static_cast<size_t>(width) * height + 2 * kGuardWords, kGuard) {
    for (auto& row : gRows) row = nullptr;
    for (int i = 0; i < width * height; ++i) pixels()[i] = fill;
    initRowTable(width, height, pixels());
  }

  uint32_t* pixels() { return storage_.data() + kGuardWords; }
  uint32_t at(int x, int y) const { return storage_[kGuardWords + y * width_ + x]; }
  int width() const { return width_; }
  int height() const { return height_; }

  bool guardsIntact() const {
    const size_t end = storage_.size();
    for (size_t i = 0; i < static_cast<size_t>(kGuardWords); ++i) {
      if (storage_[i] != kGuard || storage_[end - 1 - i] != kGuard) return false;
    }
    return true;
  }

 private:
  int width_;
  int height_;
  std::vector<uint32_t> storage_;
};
