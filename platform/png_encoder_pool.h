// Writes frames as PNG files on worker threads, so that the capture loop
// only copies each frame. A fixed set of frame slots: no allocation per
// frame once running.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PngEncoderPool {
 public:
  // Frames of `width` x `height` pixels, enlarged by `scale`; `workers`
  // threads (at least 1), twice as many slots. Large frames get fewer:
  // the slots hold at most kSlotBudgetBytes or two frames, whichever is
  // more, and there is one worker fewer than slots, so that one slot is
  // always free for the next frame while the others are written.
  PngEncoderPool(int32_t width, int32_t height, int32_t scale, int32_t workers);
  PngEncoderPool(const PngEncoderPool&) = delete;
  PngEncoderPool& operator=(const PngEncoderPool&) = delete;
  ~PngEncoderPool();

  // Queues a copy of `frame` for `path`, waiting while every slot is
  // taken. False once any file could not be written.
  bool submit(const uint32_t* frame, const std::string& path);
  // Waits until every queued frame is written. False if any failed.
  bool drain();
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // The errno of the first failed write (0 if none was set).
  int failure() const { return failure_.load(std::memory_order_acquire); }
  // Drops the frames still queued (the output is being thrown away); the
  // ones being written are finished.
  void abandon();

  static constexpr size_t kSlotBudgetBytes = size_t(32) << 20;

  // Workers for this process: the CPUs it may run on less the one that
  // traces, 1..8.
  static int32_t defaultWorkers();

  int32_t workers() const { return static_cast<int32_t>(workers_.size()); }
  size_t slots() const { return slots_.size(); }

 private:
  struct Slot {
    std::vector<uint32_t> pixels;
    std::string path;
  };
  void work();

  int32_t width_, height_, scale_;
  std::vector<Slot> slots_;
  std::vector<int32_t> freeSlots_;  // stack of free slot indices
  std::vector<int32_t> queue_;      // ring of queued slot indices
  size_t queueHead_ = 0, queued_ = 0, busy_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable jobReady_, slotFree_;
  std::atomic<bool> failed_{false};
  std::atomic<int> failure_{0};
  std::vector<std::thread> workers_;
};
