#include "platform/capture_video_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>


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
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = "'" + target_ + "' is a directory; give the video a file name";
    return false;
  }
  const std::string ffmpeg = findOnPath("ffmpeg");
  if (ffmpeg.empty()) {
    *error = "ffmpeg was not found; it is needed to write '" + target_ +
             "' (install the Debian package ffmpeg, or give a directory name for PNG frames)";
    return false;
  }
  if (!staged_.create(target_, error)) return false;
  const auto args = ffmpegArguments(kind_, format_,
                                    staged_.pathForChild(EncoderProcess::kDirectoryFd));
  if (!encoder_.start(ffmpeg, args, staged_.directoryFd(), error)) {
    staged_.discard();
    return false;
  }
  return true;
}

bool VideoFileOutput::writeFrame(const uint32_t* frame) {
  const size_t bytes = static_cast<size_t>(format_.width) * format_.height * 4;
  return encoder_.writeVideo(frame, bytes);
}

void VideoFileOutput::writeFrames(const int16_t* samples, uint32_t frames) {
  encoder_.writeAudio(samples, static_cast<size_t>(frames) * 4);
}

bool VideoFileOutput::checkOutput(std::string* error) {
  struct stat st;
  if (::stat(staged_.path().c_str(), &st) != 0 || st.st_size == 0) {
    *error = "ffmpeg wrote nothing for '" + target_ + "'";
    return false;
  }
  bytes_ = static_cast<uint64_t>(st.st_size);
  const std::string ffprobe = findOnPath("ffprobe");
  if (ffprobe.empty()) return true;
  std::string streams;
  const int status = runHelper(
      ffprobe,
      {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_type", "-of",
       "csv=p=0", "file:" + staged_.pathForChild(EncoderProcess::kDirectoryFd)},
      {{staged_.directoryFd(), EncoderProcess::kDirectoryFd}}, stop_, 60000, &streams);
  if (status != 0 || streams.rfind("video", 0) != 0) {
    *error = "ffmpeg's output for '" + target_ + "' is not a readable video (ffprobe: " +
             describeExit(status) + ")";
    return false;
  }
  return true;
}

bool VideoFileOutput::commit(std::string* error) {
  if (!staged_.active()) {
    *error = "nothing was written for '" + target_ + "'";
    return false;
  }
  const bool broken = encoder_.broken();
  const int status = encoder_.finish();
  bool ok = false;
  if (encoder_.stopped()) {
    *error = "interrupted while ffmpeg was finishing '" + target_ + "'";
  } else if (broken) {
    *error = "ffmpeg stopped taking data (" + describeExit(status) + ")";
  } else if (status != 0) {
    *error = "ffmpeg failed (" + describeExit(status) + ")";
  } else {
    ok = checkOutput(error) && staged_.commit(StagedOutput::kReplace, error);
  }
  if (!ok) discard();
  return ok;
}

void VideoFileOutput::discard() {
  encoder_.end();
  staged_.discard();
}
