/*
 * Hands frames to worker threads through a fixed set of slots. A slot index moves from freeSlots_
 * to the submitter, into the ring queue_, on to a worker and back; mutex_ guards these moves,
 * while pixels are copied and encoded outside the lock by the slot's current holder. After a
 * failed write submit refuses new frames, but those already queued are still attempted unless
 * abandon drops them.
 */
#include "platform/png_encoder_pool.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/png_writer.h"

PngEncoderPool::PngEncoderPool(int32_t width, int32_t height, int32_t scale, int32_t workers)
    : width_(width), height_(height), scale_(scale) {
  workers = std::max<int32_t>(1, workers);
  const size_t frameBytes =
      std::max<size_t>(1, static_cast<size_t>(width) * height * sizeof(uint32_t));
  // A 1920x1080 frame takes 8294400 bytes, so the budget gives 4 slots; with 8 workers requested
  // that is below 16, and 3 workers remain.
  const size_t slots = std::clamp<size_t>(kSlotBudgetBytes / frameBytes, 2, size_t(workers) * 2);
  if (slots < size_t(workers) * 2) workers = std::min(workers, static_cast<int32_t>(slots) - 1);
  slots_.resize(slots);
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].pixels.resize(static_cast<size_t>(width) * height);
    slots_[i].path.reserve(256);
    freeSlots_.push_back(static_cast<int32_t>(i));
  }
  // One entry per slot means the ring cannot overflow.
  queue_.resize(slots_.size());
  for (int32_t i = 0; i < workers; ++i) workers_.emplace_back(&PngEncoderPool::work, this);
}

PngEncoderPool::~PngEncoderPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Workers leave only once the queue is empty, so destruction waits for the frames still queued.
  jobReady_.notify_all();
  for (auto& w : workers_) w.join();
}

int32_t PngEncoderPool::defaultWorkers() {
  // The affinity, not the machine: under taskset the other cores' workers
  // would only hold frame slots.
  cpu_set_t set;
  CPU_ZERO(&set);
  const int32_t cpus = sched_getaffinity(0, sizeof(set), &set) == 0
                           ? CPU_COUNT(&set)
                           : static_cast<int32_t>(std::thread::hardware_concurrency());
  return std::clamp(cpus - 1, 1, 8);
}

bool PngEncoderPool::submit(const uint32_t* frame, const std::string& path) {
  if (failed()) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  slotFree_.wait(lock, [&] { return !freeSlots_.empty(); });
  const int32_t slot = freeSlots_.back();
  freeSlots_.pop_back();
  lock.unlock();
  // The slot belongs to this thread until it is queued.
  Slot& s = slots_[slot];
  std::memcpy(s.pixels.data(), frame, s.pixels.size() * sizeof(uint32_t));
  s.path = path;
  lock.lock();
  queue_[(queueHead_ + queued_) % queue_.size()] = slot;
  ++queued_;
  lock.unlock();
  jobReady_.notify_one();
  return !failed();
}

void PngEncoderPool::abandon() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (; queued_ > 0; --queued_) {
    freeSlots_.push_back(queue_[queueHead_]);
    queueHead_ = (queueHead_ + 1) % queue_.size();
  }
  slotFree_.notify_all();
}

bool PngEncoderPool::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  // queued_ reaches 0 as soon as the last frame is taken, so busy_ must be checked too.
  slotFree_.wait(lock, [&] { return queued_ == 0 && busy_ == 0; });
  return !failed();
}

void PngEncoderPool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    jobReady_.wait(lock, [&] { return stopping_ || queued_ > 0; });
    if (queued_ == 0) return;  // stopping with nothing left
    const int32_t slot = queue_[queueHead_];
    queueHead_ = (queueHead_ + 1) % queue_.size();
    --queued_;
    ++busy_;
    lock.unlock();
    Slot& s = slots_[slot];
    // Cleared so that an older error is not reported for this write.
    errno = 0;
    const bool ok = writePngRgb(s.path.c_str(), s.pixels.data(), width_, height_, width_, scale_, 1);
    const int why = errno;
    lock.lock();
    // Stored before failed_, so a thread that sees failed() true also reads the matching errno.
    if (!ok && !failed()) failure_.store(why, std::memory_order_release);
    if (!ok) failed_.store(true, std::memory_order_release);
    --busy_;
    freeSlots_.push_back(slot);
    // submit and drain wait here on different conditions; waking just one could pick the wrong
    // waiter.
    slotFree_.notify_all();
  }
}
