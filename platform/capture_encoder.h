// The encoder process of a video capture and the plumbing to run a helper
// program: started from an argument vector (never through a shell), in its
// own process group (Ctrl-C reaches only this program, which then ends the
// helper itself), with the default signal dispositions.
//
// The encoder reads raw video on its fd 0 and raw audio on its fd 3. The
// two are written so that neither can block the other: the pipes are
// non-blocking, audio waits in a queue while the encoder still wants video
// (it holds back frames, at a low frame rate many seconds of sound), video
// waits in a queue of its own while the encoder wants sound first (its
// audio encoder's delay and packets run ahead of the frame being written,
// more than a pipe holds of a large frame), and every wait polls both
// pipes and looks at the stop flag, so a stalled encoder never hangs the
// program.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <deque>
#include <string>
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
  // Each false once the encoder stopped taking data or a stop was asked for.
  bool writeVideo(const void* data, size_t bytes);
  bool writeAudio(const void* data, size_t bytes);
  // Hands over the queued video and audio, closes both pipes and waits for the
  // encoder to exit. The wait status; -1 when none was running or the
  // stop flag ended the wait (the encoder is then gone too).
  int finish();
  // Ends a running encoder (SIGTERM, SIGKILL after kGraceMs).
  void end();

  bool broken() const { return broken_; }
  bool stopped() const { return stopped_; }

 private:
  // Bytes waiting for a pipe, in the pieces they came in (a written piece
  // is let go of whole, so nothing queued is ever moved).
  struct Queue {
    std::deque<std::vector<uint8_t>> pieces;
    size_t head = 0;  // bytes of the first piece already written
    size_t bytes = 0;
    size_t size() const { return bytes; }
    void push(const void* data, size_t n);
    // As much as `fd` takes without blocking; false when the reader is gone.
    bool writeTo(int fd);
  };
  // Writes the queued video and audio until at most `videoLeft` and
  // `audioLeft` bytes are left queued (or, with `either`, one of them).
  bool pump(size_t videoLeft, size_t audioLeft, bool either = false);
  void closePipes();

  const volatile std::sig_atomic_t& stop_;
  pid_t pid_ = -1;
  int videoFd_ = -1;
  int audioFd_ = -1;
  Queue video_;
  Queue audio_;
  size_t videoQueueBytes_ = kVideoQueueBytes;
  bool broken_ = false;
  bool stopped_ = false;
};
