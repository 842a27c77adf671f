#include "platform/capture_encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/stop_signals.h"

extern char** environ;

namespace {

// How often a wait looks at the stop flag and the helper's state.
constexpr int kPollMs = 50;

void closeFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// One non-blocking write: false when the reader is gone (or any error but
// a full pipe).
bool writeSome(int fd, const uint8_t** data, size_t* left) {
  const ssize_t n = ::write(fd, *data, *left);
  if (n > 0) {
    *data += n;
    *left -= static_cast<size_t>(n);
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EINTR);
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

pid_t spawnHelper(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::pair<int, int>>& fds, std::string* error) {
  std::vector<std::string> all = args;
  all.insert(all.begin(), program);
  std::vector<char*> argv;
  for (auto& s : all) argv.push_back(s.data());
  argv.push_back(nullptr);

  // Each source first moves above every target, so that no dup2 replaces
  // a source still to be copied, and none is its own target (which would
  // keep its close-on-exec flag).
  std::vector<int> sources;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const auto& [from, to] : fds) {
    sources.push_back(::fcntl(from, F_DUPFD_CLOEXEC, 10));
    posix_spawn_file_actions_adddup2(&actions, sources.back(), to);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t all_signals, none;
  sigfillset(&all_signals);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all_signals);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  for (const int fd : sources) {
    if (fd >= 0) ::close(fd);
  }
  if (std::find(sources.begin(), sources.end(), -1) != sources.end()) {
    *error = "cannot pass descriptors to " + program + ": " + std::strerror(errno);
    if (spawned == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    return -1;
  }
  if (spawned != 0) {
    *error = "cannot start " + program + ": " + std::strerror(spawned);
    return -1;
  }
  return pid;
}

int waitHelper(pid_t pid, const volatile std::sig_atomic_t& stop, int timeoutMs, int graceMs) {
  const int64_t start = nowMs();
  int64_t killAt = -1;  // when SIGKILL follows the SIGTERM
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
    const int64_t now = nowMs();
    if (killAt < 0 && (stop || (timeoutMs >= 0 && now - start >= timeoutMs))) {
      ::kill(-pid, SIGTERM);
      ::kill(-pid, SIGCONT);
      killAt = now + graceMs;
    }
    if (killAt >= 0 && now >= killAt) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return status;
    }
    ::usleep(kPollMs * 1000 / 5);
  }
}

int runHelper(const std::string& program, const std::vector<std::string>& args,
              std::vector<std::pair<int, int>> fds, const volatile std::sig_atomic_t& stop,
              int timeoutMs, std::string* output) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return -1;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  fds.push_back({out[1], 1});
  if (null >= 0) fds.push_back({null, 2});
  std::string error;
  const pid_t pid = spawnHelper(program, args, fds, &error);
  ::close(out[1]);
  if (null >= 0) ::close(null);
  if (pid < 0) {
    ::close(out[0]);
    return -1;
  }
  output->clear();
  const int64_t deadline = nowMs() + timeoutMs;
  for (;;) {
    pollfd p = {out[0], POLLIN, 0};
    if (stop || nowMs() >= deadline) break;
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output->size() < (size_t{1} << 20)) output->append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  return waitHelper(pid, stop, std::max<int64_t>(0, deadline - nowMs()), kPollMs * 20);
}

std::string describeExit(int status) {
  if (status == -1) return "lost";
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + signalName(WTERMSIG(status));
  return "stopped";
}

bool EncoderProcess::start(const std::string& program, const std::vector<std::string>& args,
                           int directoryFd, std::string* error) {
  end();
  // A dead encoder shows as a failed write (EPIPE), not as a signal that
  // ends this process; a stop-signal handler, if installed, stays.
  struct sigaction pipeAction;
  if (::sigaction(SIGPIPE, nullptr, &pipeAction) == 0 && pipeAction.sa_handler == SIG_DFL) {
    ::signal(SIGPIPE, SIG_IGN);
  }
  int video[2], audio[2];
  if (::pipe2(video, O_CLOEXEC) != 0) {
    *error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  if (::pipe2(audio, O_CLOEXEC) != 0) {
    *error = std::string("cannot create a pipe: ") + std::strerror(errno);
    ::close(video[0]);
    ::close(video[1]);
    return false;
  }
  // Room for a few frames and a second of audio while the encoder opens
  // its inputs one after the other.
  ::fcntl(audio[1], F_SETPIPE_SZ, 1 << 20);
  ::fcntl(video[1], F_SETPIPE_SZ, 1 << 20);
  pid_ = spawnHelper(program, args, {{video[0], 0}, {audio[0], 3}, {directoryFd, kDirectoryFd}},
                     error);
  ::close(video[0]);
  ::close(audio[0]);
  video_ = Stream();
  audio_ = Stream();
  video_.fd = video[1];
  audio_.fd = audio[1];
  ::fcntl(video_.fd, F_SETFL, O_NONBLOCK);
  ::fcntl(audio_.fd, F_SETFL, O_NONBLOCK);
  broken_ = stopped_ = false;
  if (pid_ < 0) {
    closePipes();
    return false;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    *error = std::string("cannot create an eventfd: ") + std::strerror(errno);
    end();
    return false;
  }
  polling_ = finishing_ = abandoned_ = writerDone_ = false;
  // The writer takes no signals: they go to the threads that look at the
  // stop flag, and interrupt their waits.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    writer_ = std::thread(&EncoderProcess::writeLoop, this);
  } catch (const std::system_error& e) {
    *error = std::string("cannot start the encoder's writer thread: ") + e.what();
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!writer_.joinable()) {
    closeFd(&wakeFd_);
    end();
    return false;
  }
  return true;
}

bool EncoderProcess::writeStream(Stream* s, size_t* written,
                               std::vector<std::vector<uint8_t>>* done) {
  while (!s->writing.empty()) {
    std::vector<uint8_t>& piece = s->writing.front();
    const uint8_t* from = piece.data() + s->head;
    size_t left = piece.size() - s->head;
    const size_t before = left;
    const bool ok = writeSome(s->fd, &from, &left);
    *written += before - left;
    if (!ok) return false;
    if (left > 0) {  // the pipe is full
      s->head = piece.size() - left;
      return true;
    }
    done->push_back(std::move(piece));
    s->writing.pop_front();
    s->head = 0;
  }
  return true;
}

void EncoderProcess::writeLoop() {
  std::vector<std::vector<uint8_t>> videoDone, audioDone;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!abandoned_) {
    for (Stream* s : {&video_, &audio_}) {
      for (auto& piece : s->incoming) s->writing.push_back(std::move(piece));
      s->incoming.clear();
      // Each stream ends as soon as it is written out: the encoder may
      // want either to its end before it takes the rest of the other.
      if (finishing_ && s->writing.empty()) closeFd(&s->fd);
    }
    if (video_.fd < 0 && audio_.fd < 0) break;
    lock.unlock();
    size_t videoWritten = 0, audioWritten = 0;
    bool ok = video_.fd < 0 || writeStream(&video_, &videoWritten, &videoDone);
    ok = (audio_.fd < 0 || writeStream(&audio_, &audioWritten, &audioDone)) && ok;
    lock.lock();
    video_.queued -= videoWritten;
    audio_.queued -= audioWritten;
    for (auto* d : {&videoDone, &audioDone}) {
      Stream& s = d == &videoDone ? video_ : audio_;
      // A few pieces of each size in use are plenty to reuse.
      for (auto& piece : *d) {
        if (s.spare.size() < 4) s.spare.push_back(std::move(piece));
      }
      d->clear();
    }
    if (videoWritten + audioWritten > 0) progress_.notify_all();
    if (!ok) {
      broken_ = true;
      break;
    }
    const bool moreCame = !video_.incoming.empty() || !audio_.incoming.empty();
    const bool toClose = finishing_ && ((video_.fd >= 0 && video_.writing.empty()) ||
                                        (audio_.fd >= 0 && audio_.writing.empty()));
    if (moreCame || toClose || abandoned_) continue;
    // Wait for a pipe with bytes for it to take some, or for more bytes.
    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = {wakeFd_, POLLIN, 0};
    if (video_.fd >= 0 && !video_.writing.empty()) fds[count++] = {video_.fd, POLLOUT, 0};
    if (audio_.fd >= 0 && !audio_.writing.empty()) fds[count++] = {audio_.fd, POLLOUT, 0};
    polling_ = true;
    lock.unlock();
    ::poll(fds, count, kPollMs);
    uint64_t wakes;
    if (::read(wakeFd_, &wakes, sizeof wakes) < 0) {
      // Nothing to take: the poll ended for a pipe or its timeout.
    }
    lock.lock();
    polling_ = false;
  }
  writerDone_ = true;
  progress_.notify_all();
}

void EncoderProcess::wakeWriter() {
  if (!polling_) return;
  polling_ = false;
  const uint64_t one = 1;
  if (::write(wakeFd_, &one, sizeof one) < 0) {
    // Already woken: the counter only grows.
  }
}

bool EncoderProcess::waitForWriter(std::unique_lock<std::mutex>& lock, bool all) {
  for (;;) {
    if (broken_ || stopped_) return false;
    if (all ? writerDone_
            : video_.queued <= videoQueueBytes_ && audio_.queued <= kAudioQueueBytes) {
      return true;
    }
    if (stop_) {
      stopped_ = true;
      abandoned_ = true;
      wakeWriter();
      return false;
    }
    // A signal goes to this thread or another that looks at the flag; the
    // timeout brings the look here.
    progress_.wait_for(lock, std::chrono::milliseconds(kPollMs));
  }
}

bool EncoderProcess::write(Stream& s, const void* data, size_t bytes) {
  if (!writer_.joinable() || broken_ || stopped_) return false;
  if (bytes == 0) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<uint8_t> piece;
  for (size_t i = 0; i < s.spare.size(); ++i) {
    if (s.spare[i].capacity() >= bytes) {
      piece = std::move(s.spare[i]);
      s.spare.erase(s.spare.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  // The copy is made outside the lock: the piece is this thread's until queued.
  lock.unlock();
  const auto* p = static_cast<const uint8_t*>(data);
  piece.assign(p, p + bytes);
  lock.lock();
  s.incoming.push_back(std::move(piece));
  s.queued += bytes;
  wakeWriter();
  return waitForWriter(lock, false);
}

bool EncoderProcess::writeVideo(const void* data, size_t bytes) {
  return write(video_, data, bytes);
}

bool EncoderProcess::writeAudio(const void* data, size_t bytes) {
  return write(audio_, data, bytes);
}

int EncoderProcess::finish() {
  if (pid_ < 0) return -1;
  if (writer_.joinable()) {
    std::unique_lock<std::mutex> lock(mutex_);
    finishing_ = true;
    wakeWriter();
    waitForWriter(lock, true);
  }
  stopWriter();
  closePipes();
  const int status = waitHelper(pid_, stop_, -1, kGraceMs);
  pid_ = -1;
  if (stop_) {
    stopped_ = true;
    return -1;
  }
  return status;
}

void EncoderProcess::stopWriter() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    wakeWriter();
  }
  writer_.join();
  closeFd(&wakeFd_);
}

void EncoderProcess::end() {
  stopWriter();
  closePipes();
  if (pid_ < 0) return;
  static const volatile std::sig_atomic_t kNow = 1;
  waitHelper(pid_, kNow, 0, kGraceMs);
  pid_ = -1;
}

void EncoderProcess::closePipes() {
  closeFd(&video_.fd);
  closeFd(&audio_.fd);
}
