// The encoder process of a video capture and the plumbing to run a helper
// program: started from an argument vector (never through a shell), in its
// own process group (Ctrl-C reaches only this program, which then ends the
// helper itself), with the default signal dispositions.
//
// The encoder reads raw video on its fd 0 and raw audio on its fd 3. A
// writer thread of its own hands both over, so that the capture goes on
// with the next frame while the encoder takes this one. The two are
// written so that neither can block the other: the pipes are
// non-blocking, audio waits in a queue while the encoder still wants video
// (it holds back frames, at a low frame rate many seconds of sound), video
// waits in a queue of its own while the encoder wants sound first (its
// audio encoder's delay and packets run ahead of the frame being written,
// more than a pipe holds of a large frame), and every wait of the capture
// looks at the stop flag, so a stalled encoder never hangs the program.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Starts `program` with `args` (after the program's name); `fds` maps this
// process's descriptors onto the child's (from, to). Its pid, or -1 with a
// message.
pid_t spawnHelper(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::pair<int, int>>& fds, std::string* error);

// Waits for `pid` to exit. On `stop`, or when `timeoutMs` (>= 0) passes,
// ends its process group: SIGTERM (and SIGCONT, for a stopped one), then
// SIGKILL after `graceMs`. The wait status, as waitpid gives it; -1 when
// there was nothing to wait for.
int waitHelper(pid_t pid, const volatile std::sig_atomic_t& stop, int timeoutMs, int graceMs);

// Runs a helper to its end with `fds` mapped as for spawnHelper, its
// standard output collected into `output`, its standard error discarded;
// ended as by waitHelper after `timeoutMs`. The wait status (-1 when it
// could not be started).
int runHelper(const std::string& program, const std::vector<std::string>& args,
              std::vector<std::pair<int, int>> fds, const volatile std::sig_atomic_t& stop,
              int timeoutMs, std::string* output);

// "exit status 3", "killed by SIGKILL", ... for a wait status.
std::string describeExit(int status);

class EncoderProcess {
 public:
  // The encoder's descriptor for the directory its output goes into.
  static constexpr int kDirectoryFd = 4;
  // How long an encoder may take to exit once asked to stop.
  static constexpr int kGraceMs = 3000;
  // The most audio held back for an encoder that wants video first (three
  // minutes at 44 kHz).
  static constexpr size_t kAudioQueueBytes = size_t{32} << 20;

  // The video held back by default: a few frames of 320x240.
  static constexpr size_t kVideoQueueBytes = size_t{4} << 20;

  // `stop` (set from a signal handler) abandons any write or wait.
  explicit EncoderProcess(const volatile std::sig_atomic_t& stop) : stop_(stop) {}
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;
  ~EncoderProcess() { end(); }

  // Starts `program` with `args`; `directoryFd` becomes its kDirectoryFd.
  bool start(const std::string& program, const std::vector<std::string>& args, int directoryFd,
             std::string* error);
  // The most video that writeVideo leaves queued when it returns; the
  // capture goes on meanwhile, and with it the sound the encoder wants.
  void setVideoQueueBytes(size_t bytes) { videoQueueBytes_ = bytes; }
  // Each queues a copy of the data for the writer, then waits while more
  // than the bounds is queued. False once the encoder stopped taking data
  // or a stop was asked for.
  bool writeVideo(const void* data, size_t bytes);
  bool writeAudio(const void* data, size_t bytes);
  // Hands over the queued video and audio, closes both pipes and waits for the
  // encoder to exit. The wait status; -1 when none was running or the
  // stop flag ended the wait (the encoder is then gone too).
  int finish();
  // Ends a running encoder (SIGTERM, SIGKILL after kGraceMs).
  void end();

  bool broken() const { return broken_.load(std::memory_order_acquire); }
  bool stopped() const { return stopped_.load(std::memory_order_acquire); }

 private:
  // One pipe's bytes, in the pieces they came in. The capture appends to
  // `incoming` and the writer takes them over into `writing`, so that a
  // piece being written is never touched by the capture; a written piece
  // is kept for reuse (`spare`), so no frame allocates once running.
  struct Stream {
    int fd = -1;                                // the writer's while it runs
    std::deque<std::vector<uint8_t>> incoming;  // under mutex_
    std::deque<std::vector<uint8_t>> writing;   // the writer's own
    size_t head = 0;                            // bytes of writing.front() written
    size_t queued = 0;                          // under mutex_: not yet written
    std::vector<std::vector<uint8_t>> spare;    // under mutex_
  };
  // Queues a copy of `data` on `s` and waits for room; false once broken
  // or stopped.
  bool write(Stream& s, const void* data, size_t bytes);
  // Waits until at most the bounds are queued (or the writer is done, with
  // `all`, until it is); false once broken or stopped. `lock` holds mutex_.
  bool waitForWriter(std::unique_lock<std::mutex>& lock, bool all);
  // Wakes the writer out of its poll; under mutex_.
  void wakeWriter();
  // The writer thread: hands the queued bytes to the pipes until finished
  // (each pipe closed once written out), broken or abandoned.
  void writeLoop();
  // Writes what `s->fd` takes without blocking; false when the reader is
  // gone. Pieces written out go to `done`.
  static bool writeStream(Stream* s, size_t* written, std::vector<std::vector<uint8_t>>* done);
  // Abandons the writer and waits for it to end.
  void stopWriter();
  void closePipes();

  const volatile std::sig_atomic_t& stop_;
  pid_t pid_ = -1;
  Stream video_;
  Stream audio_;
  size_t videoQueueBytes_ = kVideoQueueBytes;
  std::atomic<bool> broken_{false};
  std::atomic<bool> stopped_{false};

  std::mutex mutex_;
  std::condition_variable progress_;  // the writer wrote something, or ended
  int wakeFd_ = -1;                   // an eventfd the writer polls
  bool polling_ = false;              // the writer waits in poll (under mutex_)
  bool finishing_ = false;            // each pipe is closed once written out
  bool abandoned_ = false;            // the writer ends at once
  bool writerDone_ = false;
  std::thread writer_;
};
