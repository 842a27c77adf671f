#include "platform/capture_video_output.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

bool writeAll(int fd, const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

void closeFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

}  // namespace

VideoFileOutput::~VideoFileOutput() { discard(); }

std::string VideoFileOutput::findOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + name;
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

std::vector<std::string> VideoFileOutput::ffmpegArguments(CaptureKind kind,
                                                          const CaptureFormat& f,
                                                          const std::string& file) {
  const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
  std::vector<std::string> a = {
      "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
      // Both inputs are fully described, so nothing is probed: ffmpeg
      // reading ahead on one pipe would stall the other.
      // The frame's memory layout: bytes B, G, R, 0 per pixel.
      "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pixel_format", "bgr0", "-video_size", size,
      "-framerate", std::to_string(f.fps), "-i", "pipe:0",
      "-probesize", "32", "-analyzeduration", "0", "-f", "s16le", "-ar", std::to_string(f.sampleRate), "-ac", "2", "-i", "pipe:3",
      "-map", "0:v:0", "-map", "1:a:0",
      "-vf", "scale=" + std::to_string(f.width * f.scale) + ":" +
                 std::to_string(f.height * f.scale) + ":flags=neighbor",
      "-pix_fmt", "yuv420p"};
  // The encoders take 48 kHz; the capture's audio is resampled for them.
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16",
                                         "-c:a", "aac", "-b:a", "192k", "-ar", "48000"};
  switch (kind) {
    case CaptureKind::kWebm:
      a.insert(a.end(), {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                         "-row-mt", "1", "-crf", "30", "-b:v", "0", "-c:a", "libopus", "-b:a",
                         "160k", "-ar", "48000", "-f", "webm"});
      break;
    case CaptureKind::kMkv:
      a.insert(a.end(), h264.begin(), h264.end());
      a.insert(a.end(), {"-f", "matroska"});
      break;
    default:
      a.insert(a.end(), h264.begin(), h264.end());
      a.insert(a.end(), {"-movflags", "+faststart", "-f", "mp4"});
      break;
  }
  // ffmpeg reads "name:" at the start of an output as a protocol (tcp:,
  // pipe:, ...); the explicit file protocol keeps every name a plain file.
  a.push_back("file:" + file);
  return a;
}

bool VideoFileOutput::begin(std::string* error) {
  if (!capture_path::parentUsable(target_, error)) return false;
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = "'" + target_ + "' is a directory";
    return false;
  }
  const std::string ffmpeg = findOnPath("ffmpeg");
  if (ffmpeg.empty()) {
    *error = "ffmpeg was not found; it is needed to write '" + target_ +
             "' (install the Debian package ffmpeg, or give a directory name for PNG frames)";
    return false;
  }
  // An encoder that dies shows as a failed write (EPIPE), not as a signal
  // that ends this process.
  ::signal(SIGPIPE, SIG_IGN);
  const std::string temporary = capture_path::temporaryFor(target_);
  // An encoder that cannot create its file fails at once; check here so
  // the message is ours. The name becomes ours (and is removed by discard)
  // only once this call has created the file.
  const int probe = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (probe < 0) {
    *error = "cannot write '" + temporary + "'";
    return false;
  }
  ::close(probe);
  temporary_ = temporary;

  int video[2], audio[2];
  if (::pipe2(video, O_CLOEXEC) != 0) {
    ::unlink(temporary_.c_str());
    *error = "cannot create a pipe";
    return false;
  }
  if (::pipe2(audio, O_CLOEXEC) != 0) {
    ::close(video[0]);
    ::close(video[1]);
    ::unlink(temporary_.c_str());
    *error = "cannot create a pipe";
    return false;
  }
  // Room for a second of audio and a few frames while ffmpeg opens its
  // inputs one after the other.
  ::fcntl(audio[1], F_SETPIPE_SZ, 1 << 20);
  ::fcntl(video[1], F_SETPIPE_SZ, 1 << 20);

  std::vector<std::string> args = ffmpegArguments(kind_, format_, temporary_);
  args.insert(args.begin(), ffmpeg);
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, video[0], 0);
  posix_spawn_file_actions_adddup2(&actions, audio[0], 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group: Ctrl-C reaches only lumvora, which then ends
  // the encoder itself and removes the partial file.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  const int spawned = posix_spawn(&encoder_, ffmpeg.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(video[0]);
  ::close(audio[0]);
  videoFd_ = video[1];
  audioFd_ = audio[1];
  if (spawned != 0) {
    encoder_ = -1;
    discard();
    *error = "cannot start " + ffmpeg;
    return false;
  }
  return true;
}

bool VideoFileOutput::writeFrame(const uint32_t* frame) {
  if (failed_ || videoFd_ < 0) return false;
  const size_t bytes = static_cast<size_t>(format_.width) * format_.height * 4;
  if (!writeAll(videoFd_, frame, bytes)) failed_ = true;
  return !failed_;
}

void VideoFileOutput::writeFrames(const int16_t* samples, uint32_t frames) {
  if (failed_ || audioFd_ < 0) return;
  if (!writeAll(audioFd_, samples, static_cast<size_t>(frames) * 4)) failed_ = true;
}

int VideoFileOutput::finishEncoder() {
  closeFd(&videoFd_);
  closeFd(&audioFd_);
  if (encoder_ < 0) return -1;
  int status = 0;
  while (::waitpid(encoder_, &status, 0) < 0 && errno == EINTR) {
  }
  encoder_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool VideoFileOutput::commit(std::string* error) {
  if (temporary_.empty()) return false;
  const bool wrote = !failed_;
  const int status = finishEncoder();
  if (!wrote || status != 0) {
    *error = wrote ? "ffmpeg failed (exit status " + std::to_string(status) + ")"
                   : "ffmpeg stopped taking data";
    discard();
    return false;
  }
  struct stat st;
  bytes_ = ::stat(temporary_.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    *error = "cannot rename '" + temporary_ + "' to '" + target_ + "'";
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void VideoFileOutput::discard() {
  if (encoder_ > 0) ::kill(encoder_, SIGTERM);
  finishEncoder();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}
