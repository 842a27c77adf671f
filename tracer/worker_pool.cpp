#include "tracer/worker_pool.h"

#include <sched.h>

#include <memory>

namespace {

// Rounds of polling before a waiting thread sleeps: the levels of a frame
// follow each other within microseconds, so waking from sleep at every one
// would cost more than the short spin.
constexpr int kSpinRounds = 2000;

// The pool whose task this thread is running, and its worker index there.
thread_local const WorkerPool* tPool = nullptr;
thread_local int tWorker = 0;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Waits until value differs from old: polls first, then sleeps.
template <class T>
T awaitChange(const std::atomic<T>& value, T old) {
  for (int i = 0; i < kSpinRounds; ++i) {
    T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
    relax();
  }
  for (;;) {
    value.wait(old, std::memory_order_acquire);
    T now = value.load(std::memory_order_acquire);
    if (now != old) return now;
  }
}

std::atomic<int> gSharedThreads{0};

}  // namespace

int cpusAllowed() {
#ifdef __EMSCRIPTEN__
  return 1;  // the browser build has no threads
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n < 1 ? 1 : n;
#endif
}

WorkerPool::WorkerPool(int threads)
    : threads_(threads < 1 ? 1 : threads), shares_(std::make_unique<Share[]>(size_t(threads_))) {
  workers_.reserve(size_t(threads_ - 1));
  for (int w = 1; w < threads_; ++w) workers_.emplace_back([this, w] { workerLoop(w); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(running_);
    stop_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
  }
  for (std::thread& t : workers_) t.join();
}

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool(sharedThreads());
  return pool;
}

void WorkerPool::setSharedThreads(int threads) { gSharedThreads.store(threads < 0 ? 0 : threads); }

int WorkerPool::sharedThreads() {
  const int n = gSharedThreads.load();
  return n > 0 ? n : cpusAllowed();
}

namespace {

uint64_t packRange(uint32_t front, uint32_t back) { return uint64_t(back) << 32 | front; }
uint32_t frontOf(uint64_t range) { return uint32_t(range); }
uint32_t backOf(uint64_t range) { return uint32_t(range >> 32); }

}  // namespace

int WorkerPool::takeOwn(int worker) {
  std::atomic<uint64_t>& share = shares_[size_t(worker)].range;
  uint64_t r = share.load(std::memory_order_relaxed);
  while (frontOf(r) < backOf(r)) {
    if (share.compare_exchange_weak(r, packRange(frontOf(r) + 1, backOf(r)),
                                    std::memory_order_relaxed)) {
      return int(frontOf(r));
    }
  }
  return -1;
}

int WorkerPool::takeOthers(int worker) {
  for (int k = 1; k < threads_; ++k) {
    std::atomic<uint64_t>& share = shares_[size_t((worker + k) % threads_)].range;
    uint64_t r = share.load(std::memory_order_relaxed);
    while (frontOf(r) < backOf(r)) {
      if (share.compare_exchange_weak(r, packRange(frontOf(r), backOf(r) - 1),
                                      std::memory_order_relaxed)) {
        return int(backOf(r) - 1);
      }
    }
  }
  return -1;
}

void WorkerPool::takeTasks(int worker) {
  for (;;) {
    int i = takeOwn(worker);
    if (i < 0) i = takeOthers(worker);
    if (i < 0) return;
    call_(context_, i, worker);
    // The one that finishes the last task wakes the caller.
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) done_.notify_one();
  }
}

void WorkerPool::workerLoop(int worker) {
  tPool = this;
  tWorker = worker;
  uint32_t seen = 0;
  for (;;) {
    seen = awaitChange(generation_, seen);
    if (stop_.load(std::memory_order_acquire)) return;
    // In only while the run is open: a closed one may be over already.
    uint32_t gate = gate_.load(std::memory_order_acquire);
    bool inside = false;
    while (!(gate & kClosed) && !inside) {
      inside = gate_.compare_exchange_weak(gate, gate + 1, std::memory_order_acq_rel,
                                           std::memory_order_acquire);
    }
    if (!inside) continue;
    takeTasks(worker);
    // The last one out of a closed run wakes the caller.
    if (gate_.fetch_sub(1, std::memory_order_acq_rel) - 1 == kClosed) gate_.notify_one();
  }
}

void WorkerPool::runErased(int count, void* context, Call call) {
  if (count <= 0) return;
  // Inside one of this pool's tasks the tally slot is that task's worker.
  const int self = tPool == this ? tWorker : 0;
  std::unique_lock<std::mutex> lock(running_, std::defer_lock);
  if (threads_ == 1 || count == 1 || tPool || !lock.try_lock()) {
    for (int i = 0; i < count; ++i) call(context, i, self);
    return;
  }
  context_ = context;
  call_ = call;
  count_ = count;
  for (int w = 0; w < threads_; ++w) {
    const auto front = uint32_t(int64_t(count) * w / threads_);
    const auto back = uint32_t(int64_t(count) * (w + 1) / threads_);
    shares_[size_t(w)].range.store(packRange(front, back), std::memory_order_relaxed);
  }
  done_.store(0, std::memory_order_relaxed);
  gate_.store(0, std::memory_order_release);  // open, nobody inside
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();

  tPool = this;
  tWorker = 0;
  takeTasks(0);
  tPool = nullptr;
  // Every task done (their writes visible here), then the workers still
  // inside let go of the run before the next one reuses its fields.
  for (int done = done_.load(std::memory_order_acquire); done != count;) {
    done = awaitChange(done_, done);
  }
  uint32_t gate = gate_.fetch_or(kClosed, std::memory_order_acq_rel) | kClosed;
  while (gate != kClosed) gate = awaitChange(gate_, gate);
}
