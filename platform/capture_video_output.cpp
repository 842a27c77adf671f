/*
 * Turns a capture into one video file by building ffmpeg's arguments, feeding its two pipes and
 * checking what it wrote. begin() validates the request, stages the output and starts the encoder;
 * the write methods pass raw pixels and samples on; commit() ends the encoder, inspects the file
 * and only then lets it take the target's name. checkVideoSettings() and ffmpegArguments() both
 * work from pictureRect(), so the enlargement that is checked is the one that is encoded.
 */
#include "platform/capture_video_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>


VideoFileOutput::~VideoFileOutput() { discard(); }

std::string VideoFileOutput::findOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // An empty entry means the current directory, so "/usr/bin::/bin" tries "./" second. The <= lets
  // a trailing colon count as such an entry too.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + name;
    struct stat st;
    // A searchable directory also passes X_OK, so the regular-file test is needed to skip one that
    // bears the name.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

namespace {

// A bound on the frames held for an encoder that wants sound first.
constexpr size_t kMostQueuedVideoBytes = size_t{512} << 20;

const char* const kH264Presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                    "medium",    "slow",      "slower",   "veryslow"};
// libvpx's deadline and the speed that goes with it.
const struct {
  const char* name;
  const char* cpuUsed;
} kVp9Presets[] = {{"realtime", "8"}, {"good", "4"}, {"best", "0"}};

// Lossless .mkv is FFV1 yet counts as H.264 here; checkVideoSettings() has refused its crf and
// preset before it asks.
bool isH264(CaptureKind kind) { return kind != CaptureKind::kWebm; }

const char* scalerFlag(CaptureScaler scaler) {
  switch (scaler) {
    case CaptureScaler::kLanczos: return "lanczos";
    case CaptureScaler::kArea: return "area";
    default: return "neighbor";
  }
}

}  // namespace

bool checkVideoSettings(CaptureKind kind, const CaptureFormat& f, std::string* error) {
  const PictureRect r = pictureRect(f);
  // A 320x240 picture in a 1280x720 frame becomes 960x720, a whole 3 times, and passes. In
  // 1920x1080 it becomes 1440x1080, 4.5 times, and is refused.
  if (f.scaler == CaptureScaler::kNearest && (r.width % f.width != 0 || r.height % f.height != 0)) {
    *error = "--scaler nearest needs a whole enlargement of the traced " +
             std::to_string(f.width) + "x" + std::to_string(f.height) + "; the picture is " +
             std::to_string(r.width) + "x" + std::to_string(r.height) + " in this frame";
    return false;
  }
  if (f.lossless && kind == CaptureKind::kWebm) {
    *error = "--lossless writes .mkv (FFV1 and FLAC), .mp4 or .mov (H.264 at qp 0), not .webm";
    return false;
  }
  // Tested before the general crf rule so that the .mkv message can name both options. A preset
  // stays allowed with lossless H.264.
  if (f.lossless && (f.crf >= 0 || !f.preset.empty()) && kind == CaptureKind::kMkv) {
    *error = "--crf and --preset do not apply to a lossless .mkv (FFV1)";
    return false;
  }
  if (f.lossless && f.crf >= 0) {
    *error = "--crf does not go with --lossless";
    return false;
  }
  // Only the upper bound is tested: a negative crf stands for the encoder's default, here and in
  // ffmpegArguments().
  const int32_t maxCrf = isH264(kind) ? 51 : 63;
  if (f.crf > maxCrf) {
    *error = "--crf " + std::to_string(f.crf) + " is out of range for " +
             (isH264(kind) ? "H.264 (0..51)" : "VP9 (0..63)");
    return false;
  }
  if (!f.preset.empty()) {
    std::string names;
    bool known = false;
    if (isH264(kind)) {
      for (const char* p : kH264Presets) {
        known |= f.preset == p;
        names += std::string(names.empty() ? "" : ", ") + p;
      }
    } else {
      for (const auto& p : kVp9Presets) {
        known |= f.preset == p.name;
        names += std::string(names.empty() ? "" : ", ") + p.name;
      }
    }
    if (!known) {
      *error = "--preset '" + f.preset + "' is not one of " + names;
      return false;
    }
  }
  return true;
}

// The order of the list matters: ffmpeg applies options to the next file named, so each input's
// description stands before its -i and the codec settings stand before the output. The video is
// input 0 and the sound input 1, as the -map pairs expect.
std::vector<std::string> VideoFileOutput::ffmpegArguments(CaptureKind kind,
                                                          const CaptureFormat& f,
                                                          const std::string& file) {
  const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
  const PictureRect r = pictureRect(f);
  std::vector<std::string> a = {
      "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
      // Both inputs are fully described, so nothing is probed: ffmpeg
      // reading ahead on one pipe would stall the other.
      // The frame's memory layout: bytes B, G, R, 0 per pixel.
      "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pixel_format", "bgr0", "-video_size", size,
      "-framerate", std::to_string(f.fps), "-i", "pipe:0",
      "-probesize", "32", "-analyzeduration", "0", "-f", "s16le", "-ar", std::to_string(f.sampleRate), "-ac", "2", "-i", "pipe:3",
      "-map", "0:v:0", "-map", "1:a:0"};
  // FFV1 keeps the RGB pixels as they are; everything else is 4:2:0 (4:4:4
  // for lossless H.264) in limited range, with BT.709 from 720 lines up
  // and BT.601 (as SMPTE 170M) below, converted once, in the scaler, and
  // tagged so that players decode with the same matrix.
  const bool rgb = f.lossless && kind == CaptureKind::kMkv;
  const char* pixels = rgb ? "bgr0" : f.lossless ? "yuv444p" : "yuv420p";
  // The frame's height decides, not the picture's. 320x240 at scale 3 has 720 lines and gets
  // BT.709; at scale 2 it has 480 and gets BT.601.
  const bool hd = r.frameHeight >= 720;
  std::string vf = "scale=" + std::to_string(r.width) + ":" + std::to_string(r.height) +
                   ":flags=" + scalerFlag(f.scaler);
  if (!rgb) vf += std::string(":out_color_matrix=") + (hd ? "bt709" : "bt601") + ":out_range=tv";
  vf += std::string(",format=") + pixels;
  // Padding is added only where the picture leaves part of the frame free: 960x720 in 1280x720
  // gives pad=1280:720:160:0.
  if (r.width != r.frameWidth || r.height != r.frameHeight) {
    vf += ",pad=" + std::to_string(r.frameWidth) + ":" + std::to_string(r.frameHeight) + ":" +
          std::to_string(r.x) + ":" + std::to_string(r.y) + ":color=black";
  }
  a.insert(a.end(), {"-vf", vf, "-pix_fmt", pixels});
  if (!rgb) {
    const char* tag = hd ? "bt709" : "smpte170m";
    a.insert(a.end(), {"-colorspace", tag, "-color_primaries", tag, "-color_trc",
                       hd ? "bt709" : "smpte170m", "-color_range", "tv"});
  }
  const std::string crf = std::to_string(f.crf);
  if (rgb) {
    a.insert(a.end(), {"-c:v", "ffv1", "-level", "3", "-c:a", "flac", "-f", "matroska"});
  } else if (kind == CaptureKind::kWebm) {
    // With no preset the loop below matches no row, so these starting values stand; they equal the
    // "realtime" row.
    const char* deadline = f.preset.empty() ? "realtime" : f.preset.c_str();
    const char* cpuUsed = "8";
    for (const auto& p : kVp9Presets) {
      if (f.preset == p.name) cpuUsed = p.cpuUsed;
    }
    // A bit rate of 0 beside -crf puts libvpx in constant quality mode; otherwise crf would work
    // under a rate limit.
    a.insert(a.end(), {"-c:v", "libvpx-vp9", "-deadline", deadline, "-cpu-used", cpuUsed,
                       "-row-mt", "1", "-crf", f.crf >= 0 ? crf : "30", "-b:v", "0",
                       // The encoders take 48 kHz; the capture's audio is resampled for them.
                       "-c:a", "libopus", "-b:a", "160k", "-ar", "48000", "-f", "webm"});
  } else {
    a.insert(a.end(), {"-c:v", "libx264", "-preset", f.preset.empty() ? "veryfast" : f.preset});
    if (f.lossless) {
      a.insert(a.end(), {"-qp", "0"});
    } else {
      a.insert(a.end(), {"-crf", f.crf >= 0 ? crf : "16"});
    }
    a.insert(a.end(), {"-c:a", "aac", "-b:a", "192k", "-ar", "48000"});
    if (kind == CaptureKind::kMkv) {
      a.insert(a.end(), {"-f", "matroska"});
    } else {
      // faststart moves the index to the front of the file, so playback can begin before all of it
      // is read. The format is named outright here, as in the other branches, so the container
      // does not hang on the staged file's name.
      a.insert(a.end(), {"-movflags", "+faststart", "-f", kind == CaptureKind::kMov ? "mov" : "mp4"});
    }
  }
  // ffmpeg reads "name:" at the start of an output as a protocol (tcp:,
  // pipe:, ...); the explicit file protocol keeps every name a plain file.
  a.push_back("file:" + file);
  return a;
}

// Whatever can be refused is tested before staging, so a bad setting or a missing ffmpeg creates
// nothing that needs removing.
bool VideoFileOutput::begin(std::string* error) {
  if (!checkCaptureTarget(target_, kind_, format_.replace, error) ||
      !checkVideoSettings(kind_, format_, error)) {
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
  // The encoder may want a quarter of a second of sound past the frame it
  // reads (its audio encoder's delay and packets; FLAC's blocks are long):
  // room for that many frames, so that the capture makes the sound meanwhile.
  const size_t frameBytes = static_cast<size_t>(format_.width) * format_.height * 4;
  // Rounds a quarter of the frame rate up, with 2 as the least: 60 fps gives 15 frames, 5 fps
  // gives 2. For 320x240 at 60 fps that is 15 * 307200 = 4608000 bytes. The cap limits this share
  // alone; two whole frames always fit, however large they are.
  const size_t frames = std::max<size_t>(2, static_cast<size_t>(format_.fps + 3) / 4);
  encoder_.setVideoQueueBytes(
      std::max({EncoderProcess::kVideoQueueBytes, 2 * frameBytes,
                std::min(frames * frameBytes, kMostQueuedVideoBytes)}));
  return true;
}

bool VideoFileOutput::writeFrame(const uint32_t* frame) {
  // Must agree with the size and the 4-byte bgr0 pixels announced to ffmpeg. Raw video has no
  // frame marks, so a different count would shift every later frame.
  const size_t bytes = static_cast<size_t>(format_.width) * format_.height * 4;
  return encoder_.writeVideo(frame, bytes);
}

void VideoFileOutput::writeFrames(const int16_t* samples, uint32_t frames) {
  // One sample frame is 4 bytes, two 16-bit channels, matching s16le and -ac 2 in the arguments.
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
  // ffprobe is optional; without it a file that is not empty is accepted.
  if (ffprobe.empty()) return true;
  std::string streams;
  const int status = runHelper(
      ffprobe,
      {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_type", "-of",
       "csv=p=0", "file:" + staged_.pathForChild(EncoderProcess::kDirectoryFd)},
      {{staged_.directoryFd(), EncoderProcess::kDirectoryFd}}, stop_, 60000, &streams);
  // Both tests are needed: the exit status shows that the file could be read, and the printed
  // codec type that it has a video stream.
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
  // Taken before finish(), so that it describes the capture itself and not the shutdown.
  const bool broken = encoder_.broken();
  const int status = encoder_.finish();
  bool ok = false;
  // Interruption is tested first because a stopped encoder may also end with a bad status, and the
  // message should give the real cause.
  if (encoder_.stopped()) {
    *error = "interrupted while ffmpeg was finishing '" + target_ + "'";
  } else if (broken) {
    *error = "ffmpeg stopped taking data (" + describeExit(status) + ")";
  } else if (status != 0) {
    *error = "ffmpeg failed (" + describeExit(status) + ")";
  } else {
    // The rename is reached only when the check passes; a failure of either falls through to
    // discard().
    ok = checkOutput(error) &&
         staged_.commit(format_.replace ? StagedOutput::kReplace : StagedOutput::kKeepExisting, error);
  }
  if (!ok) discard();
  return ok;
}

// The encoder is ended before its directory is removed, so that ffmpeg does not write there
// meanwhile.
void VideoFileOutput::discard() {
  encoder_.end();
  staged_.discard();
}
