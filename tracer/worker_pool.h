#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept for the whole run that share out numbered tasks. run hands
// every index of [0, count) to exactly one thread (the caller is one of
// them) and returns once all are done, so whatever the tasks wrote is
// visible to the caller afterwards. Tasks must write disjoint data: which
// thread runs which index depends on timing.
//
// A pool of one thread runs the indices in order on the caller. So does a
// run issued from inside a task, or while another thread is running one.
//
// A run waits for its tasks, not for its threads: a worker that wakes
// late (on a busy machine, one whose core went to another process) finds
// the run closed and leaves it to the threads that came, so a frame never
// waits for a thread that took no task of it.
//
// Each thread first takes the indices of its own share, the same part of
// [0, count) in every run, from its start; then, its share done, the last
// ones left in the others'. Runs over a frame's rows so give each thread
// the same rows pass after pass, which stay in its core's caches, instead
// of rows another core wrote.
class WorkerPool {
 public:
  // threads < 1 counts as 1; threads - 1 workers are started.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int size() const { return threads_; }

  // task(index, worker) for every index; worker is 0 for the caller and
  // 1 .. size() - 1 for the pool's threads, so per-thread tallies can be
  // indexed by it. Nothing is allocated per run.
  template <class Task>
  void run(int count, Task&& task) {
    using T = std::remove_reference_t<Task>;
    runErased(count, &task, [](void* context, int index, int worker) {
      (*static_cast<T*>(context))(index, worker);
    });
  }

  // The process's pool, created on first use with sharedThreads() threads.
  static WorkerPool& shared();
  // Thread count of the process's pool; takes effect only before its first
  // use. 0 restores the default, the CPUs this process may run on.
  static void setSharedThreads(int threads);
  static int sharedThreads();

 private:
  using Call = void (*)(void* context, int index, int worker);

  void runErased(int count, void* context, Call call);
  void workerLoop(int worker);
  void takeTasks(int worker);
  // The next index of worker's own share, or the last one left of another
  // share; -1 when none is left.
  int takeOwn(int worker);
  int takeOthers(int worker);

  // A thread's share of the run's indices, front and back (one past the
  // last) in one word so that the owner's take from the front and another
  // thread's take from the back never hand out the same index.
  struct alignas(64) Share {
    std::atomic<uint64_t> range{0};
  };

  int threads_;
  std::vector<std::thread> workers_;
  std::mutex running_;  // one run at a time; others run serially
  // The current run, published by opening gate_ and bumping generation_.
  void* context_ = nullptr;
  Call call_ = nullptr;
  int count_ = 0;
  std::unique_ptr<Share[]> shares_;  // one per thread
  alignas(64) std::atomic<int> done_{0};  // tasks of this run finished
  alignas(64) std::atomic<uint32_t> generation_{0};
  // kClosed while no run takes workers; below it, the workers inside the
  // open run. The caller closes it once every task is done and returns when
  // the last worker inside has left.
  static constexpr uint32_t kClosed = 1u << 31;
  alignas(64) std::atomic<uint32_t> gate_{kClosed};
  // Atomic: a worker that woke late may look at it while the pool ends.
  std::atomic<bool> stop_{false};
};

// The --threads option of every program that traces.
inline constexpr int kMaxThreads = 256;
inline constexpr const char* kThreadsHelp =
    "trace on N threads (default: the CPUs this process may run on); 1 traces on the main "
    "thread alone";

// Number of CPUs in this process's affinity mask (at least 1): what it may
// run on, which under taskset or a container is less than the machine has.
int cpusAllowed();
