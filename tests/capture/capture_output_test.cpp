#include "platform/capture_output.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/capture_png_output.h"
#include "platform/png_encoder_pool.h"
#include "platform/capture_video_output.h"
#include "shell/frame_buffers.h"
#include "tests/platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t{d[at + 3]} << 24);
}
uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
  return (uint32_t{d[at]} << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3];
}

// Sets PATH for one scope.
class PathOverride {
 public:
  explicit PathOverride(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathOverride() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(CaptureTarget, TrailingSlashesAreTrimmed) {
  const struct {
    const char* target;
    const char* trimmed;
  } cases[] = {{"out", "out"}, {"out/", "out"}, {"/a/out//", "/a/out"}, {"/", "/"}};
  for (const auto& c : cases) EXPECT_EQ(trimmedTarget(c.target), c.trimmed) << c.target;
}

TEST(CaptureKind, ByExtensionOrFrames) {
  const struct {
    const char* target;
    bool frames;
    int kind;  // -1: refused
  } cases[] = {
      {"x.mp4", false, int(CaptureKind::kMp4)},     {"x.MKV", false, int(CaptureKind::kMkv)},
      {"d/x.webm", false, int(CaptureKind::kWebm)}, {"x.Mov", false, int(CaptureKind::kMov)},
      {"frames", false, int(CaptureKind::kPngDirectory)},
      {"frames/", false, int(CaptureKind::kPngDirectory)},
      {".hidden", false, int(CaptureKind::kPngDirectory)},
      {"a.b/frames", false, int(CaptureKind::kPngDirectory)},
      {"x.avi", false, -1},                          {"x.mp4.d", false, -1},
      {"x.avi", true, int(CaptureKind::kPngDirectory)},
      {"x.mp4", true, int(CaptureKind::kPngDirectory)},
  };
  for (const auto& c : cases) {
    CaptureKind kind = CaptureKind::kMp4;
    std::string error;
    const bool known = captureKindFor(c.target, c.frames, &kind, &error);
    EXPECT_EQ(known, c.kind >= 0) << c.target;
    if (known) {
      EXPECT_EQ(int(kind), c.kind) << c.target;
    } else {
      EXPECT_NE(error.find(".mp4, .mov, .mkv, .webm"), std::string::npos) << error;
    }
  }
  EXPECT_EQ(defaultCaptureScale(CaptureKind::kMp4), 3);
  EXPECT_EQ(defaultCaptureScale(CaptureKind::kPngDirectory), 1);
}

// The picture keeps its shape, as large as fits, centred on even offsets.
TEST(CaptureSize, NamesAndPictureRect) {
  const struct {
    const char* text;
    int32_t width, height;  // 0: refused
    int32_t x, y, pictureWidth, pictureHeight;
    int32_t covering;  // the smallest frame scale that is only reduced to fit
  } cases[] = {
      {"1080p", 1920, 1080, 240, 0, 1440, 1080, 5}, {"720p", 1280, 720, 160, 0, 960, 720, 3},
      {"1440p", 2560, 1440, 320, 0, 1920, 1440, 6}, {"2160p", 3840, 2160, 480, 0, 2880, 2160, 9},
      {"640x480", 640, 480, 0, 0, 640, 480, 2},     {"1000x1000", 1000, 1000, 0, 124, 1000, 750, 4},
      {"642x480", 642, 480, 0, 0, 640, 480, 2},     {"320x240", 320, 240, 0, 0, 320, 240, 1},
      {"1080P", 0, 0, 0, 0, 0, 0, 0},               {"1921x1080", 0, 0, 0, 0, 0, 0, 0},
      {"100x100", 0, 0, 0, 0, 0, 0, 0},             {"1920x1080x", 0, 0, 0, 0, 0, 0, 0},
      {"8000x4000", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    CaptureFormat format;
    std::string error;
    const bool parsed = parseCaptureSize(c.text, &format.frameWidth, &format.frameHeight, &error);
    EXPECT_EQ(parsed, c.width > 0) << c.text;
    if (!parsed) continue;
    const PictureRect r = pictureRect(format);
    EXPECT_EQ(r.frameWidth, c.width) << c.text;
    EXPECT_EQ(r.frameHeight, c.height) << c.text;
    EXPECT_EQ(r.x, c.x) << c.text;
    EXPECT_EQ(r.y, c.y) << c.text;
    EXPECT_EQ(r.width, c.pictureWidth) << c.text;
    EXPECT_EQ(r.height, c.pictureHeight) << c.text;
    EXPECT_EQ(smallestFrameScaleCovering(r.width, r.height), c.covering) << c.text;
    // A finer picture of the same shape has the same place.
    format.width *= c.covering;
    format.height *= c.covering;
    const PictureRect finer = pictureRect(format);
    EXPECT_EQ(std::make_pair(finer.x, finer.y), std::make_pair(r.x, r.y)) << c.text;
    EXPECT_EQ(std::make_pair(finer.width, finer.height), std::make_pair(r.width, r.height))
        << c.text;
  }
}

TEST(PngDirectoryOutput, WritesScaledFramesAndWavThenRenames) {
  TempDir dir;
  const std::string target = dir.path() + "/frames";
  CaptureFormat format;
  format.scale = 2;
  format.sampleRate = 44000;
  std::vector<uint32_t> frame(320 * 240, 0x00FF8040);
  {
    PngDirectoryOutput out(target + "/", format);  // a trailing slash names the same directory
    std::string error;
    ASSERT_TRUE(out.begin(&error)) << error;
    const int16_t samples[6] = {1, -1, 2, -2, 3, -3};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(out.writeFrame(frame.data()));
      out.writeFrames(samples, 3);
    }
    // Nothing under the target's name until the end.
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(out.commit(&error)) << error;
    EXPECT_GT(out.outputBytes(), 44u + 36u);
  }
  EXPECT_EQ(dir.entries(), std::set<std::string>{"frames"});
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(target)) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"frame-000000.png", "frame-000001.png",
                                          "frame-000002.png", "audio.wav"}));
  const auto png = readFile(target + "/frame-000001.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(be32(png, 16), 640u);  // IHDR width and height: scale 2
  EXPECT_EQ(be32(png, 20), 480u);
  const auto wav = readFile(target + "/audio.wav");
  ASSERT_EQ(wav.size(), 44u + 9 * 4);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(le32(wav, 4), 36u + 36u);
  EXPECT_EQ(le32(wav, 24), 44000u);
  EXPECT_EQ(le32(wav, 28), 44000u * 4);
  EXPECT_EQ(le32(wav, 40), 36u);
  EXPECT_EQ(static_cast<int16_t>(wav[44 + 2] | (wav[45 + 2] << 8)), -1);
}

TEST(PngDirectoryOutput, DiscardLeavesNothing) {
  TempDir dir;
  std::vector<uint32_t> frame(320 * 240, 0);
  PngDirectoryOutput out(dir.path() + "/frames", CaptureFormat());
  std::string error;
  ASSERT_TRUE(out.begin(&error)) << error;
  ASSERT_TRUE(out.writeFrame(frame.data()));
  ASSERT_TRUE(out.writeFrame(frame.data()));
  EXPECT_EQ(dir.entries().size(), 1u);  // the hidden work directory
  out.discard();
  EXPECT_TRUE(dir.entries().empty());
}

TEST(PngDirectoryOutput, RefusedTargetsLeaveEverythingAsItWas) {
  TempDir dir;
  fs::create_directory(dir.path() + "/full");
  std::ofstream(dir.path() + "/full/keep.txt") << "keep";
  std::ofstream(dir.path() + "/file") << "file";
  const std::set<std::string> before = dir.entries();
  const std::string targets[] = {dir.path() + "/missing/frames", dir.path() + "/full",
                                 dir.path() + "/file", dir.path() + "/file/frames",
                                 "/proc/lumvora-frames"};
  for (const auto& target : targets) {
    PngDirectoryOutput out(target, CaptureFormat());
    std::string error;
    EXPECT_FALSE(out.begin(&error)) << target;
    EXPECT_FALSE(error.empty()) << target;
  }
  EXPECT_EQ(dir.entries(), before);
  EXPECT_TRUE(fs::exists(dir.path() + "/full/keep.txt"));
}

// An earlier capture's frames are replaced only when asked, and only once
// the new frames are complete.
TEST(PngDirectoryOutput, AnEarlierCaptureIsReplacedOnlyWhenAsked) {
  for (const bool replace : {false, true}) {
    TempDir dir;
    fs::create_directory(dir / "frames");
    for (const char* name : {"frame-000000.png", "frame-000001.png", "audio.wav"}) {
      std::ofstream(dir / "frames/" + name) << "old";
    }
    std::vector<uint32_t> frame(320 * 240, 0);
    CaptureFormat format;
    format.replace = replace;
    PngDirectoryOutput out(dir / "frames", format);
    std::string error;
    EXPECT_EQ(out.begin(&error), replace) << error;
    if (replace) {
      ASSERT_TRUE(out.writeFrame(frame.data()));
      EXPECT_EQ(readText(dir / "frames/frame-000001.png"), "old");  // until the end
      ASSERT_TRUE(out.commit(&error)) << error;
      EXPECT_FALSE(fs::exists(dir / "frames/frame-000001.png"));
    } else {
      EXPECT_NE(error.find("--force"), std::string::npos) << error;
      EXPECT_EQ(readText(dir / "frames/frame-000001.png"), "old");
    }
    EXPECT_TRUE(fs::exists(dir / "frames/frame-000000.png"));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"frames"});
  }
}

// More frames than slots, from two workers: every file is written with its
// own frame (the first pixel's red byte tells which), none is lost.
TEST(PngEncoderPool, WritesEveryQueuedFrame) {
  TempDir dir;
  PngEncoderPool pool(320, 240, 1, 2);
  std::vector<uint32_t> frame(320 * 240);
  for (uint32_t i = 0; i < 12; ++i) {
    std::fill(frame.begin(), frame.end(), i << 16);
    ASSERT_TRUE(pool.submit(frame.data(), dir.path() + "/" + PngDirectoryOutput::frameName(i)));
  }
  ASSERT_TRUE(pool.drain());
  EXPECT_EQ(dir.entries().size(), 12u);
  for (uint32_t i = 0; i < 12; ++i) {
    const auto png = readFile(dir.path() + "/" + PngDirectoryOutput::frameName(i));
    ASSERT_GT(png.size(), 33u) << i;
    EXPECT_EQ(be32(png, 16), 320u);
    // The pixels themselves are compressed; equal frames give equal files.
    std::fill(frame.begin(), frame.end(), i << 16);
    PngEncoderPool single(320, 240, 1, 1);
    const std::string again = dir.path() + "/again.png";
    ASSERT_TRUE(single.submit(frame.data(), again));
    ASSERT_TRUE(single.drain());
    EXPECT_EQ(readFile(again), png) << i;
  }
}

TEST(PngEncoderPool, AFailedWriteIsReported) {
  PngEncoderPool pool(320, 240, 1, 1);
  std::vector<uint32_t> frame(320 * 240, 0);
  pool.submit(frame.data(), "/nonexistent-dir/frame.png");
  EXPECT_FALSE(pool.drain());
  EXPECT_TRUE(pool.failed());
  EXPECT_FALSE(pool.submit(frame.data(), "/tmp/never-written.png"));
}

// Large frames get fewer slots, and a worker fewer than slots; the bounded
// pool still writes every frame, in its own file.
TEST(PngEncoderPool, LargeFramesGetFewerSlots) {
  struct Case {
    int32_t width, height, workers;
    size_t slots;
    int32_t running;
  };
  const Case cases[] = {
      {320, 240, 2, 4, 2},    // small: two slots per worker, as before
      {320, 240, 8, 16, 8},   //
      {1280, 960, 8, 6, 5},   // 4.9 MB frames: 32 MiB hold six
      {1280, 960, 2, 4, 2},   // within the budget anyway
      {2560, 1920, 8, 2, 1},  // larger than half the budget: two slots
      {2048, 1024, 1, 2, 1},
  };
  for (const Case& c : cases) {
    PngEncoderPool pool(c.width, c.height, 1, c.workers);
    EXPECT_EQ(pool.slots(), c.slots) << c.width << "x" << c.height << " " << c.workers;
    EXPECT_EQ(pool.workers(), c.running) << c.width << "x" << c.height << " " << c.workers;
  }
  TempDir dir;
  PngEncoderPool pool(2048, 1024, 1, 8);
  ASSERT_EQ(pool.slots(), 4u);
  std::vector<uint32_t> frame(2048 * 1024);
  for (uint32_t i = 0; i < 6; ++i) {
    std::fill(frame.begin(), frame.end(), i << 8);
    ASSERT_TRUE(pool.submit(frame.data(), dir.path() + "/" + PngDirectoryOutput::frameName(i)));
  }
  ASSERT_TRUE(pool.drain());
  EXPECT_EQ(dir.entries().size(), 6u);
  PngEncoderPool single(2048, 1024, 1, 1);
  for (uint32_t i = 0; i < 6; ++i) {
    std::fill(frame.begin(), frame.end(), i << 8);
    const std::string again = dir.path() + "/again.png";
    ASSERT_TRUE(single.submit(frame.data(), again));
    ASSERT_TRUE(single.drain());
    EXPECT_EQ(readFile(again), readFile(dir.path() + "/" + PngDirectoryOutput::frameName(i))) << i;
  }
}

// The workers follow the CPUs the process may run on, not the machine's.
TEST(PngEncoderPool, DefaultWorkersFollowTheAffinity) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  }
  for (size_t n : {size_t(1), size_t(2), size_t(3)}) {
    if (n > cpus.size()) break;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
    EXPECT_EQ(PngEncoderPool::defaultWorkers(), std::max<int32_t>(1, int32_t(n) - 1)) << n;
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
}

// The values following each `option` in `args`.
std::vector<std::string> after(const std::vector<std::string>& args, const char* option) {
  std::vector<std::string> values;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == option) values.push_back(args[i + 1]);
  }
  return values;
}

TEST(VideoFileOutput, EncoderArguments) {
  CaptureFormat format;
  format.fps = 30;
  format.scale = 3;
  struct Case {
    CaptureKind kind;
    const char* videoCodec;
    const char* audioCodec;
    const char* muxer;
  } cases[] = {{CaptureKind::kMp4, "libx264", "aac", "mp4"},
               {CaptureKind::kMov, "libx264", "aac", "mov"},
               {CaptureKind::kMkv, "libx264", "aac", "matroska"},
               {CaptureKind::kWebm, "libvpx-vp9", "libopus", "webm"}};
  // Names a shell would split or interpret, or ffmpeg would take for a
  // protocol, stay one argument naming a plain file.
  const char* files[] = {"my clip; rm -rf $HOME.mp4", "tcp:x.mp4", "pipe:1", "-y.mp4",
                         "/tmp/a:b.mkv"};
  for (const char* file : files) {
    const auto args = VideoFileOutput::ffmpegArguments(CaptureKind::kMp4, format, file);
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.back(), std::string("file:") + file);
  }
  for (const auto& c : cases) {
    const auto args = VideoFileOutput::ffmpegArguments(c.kind, format, "clip");
    EXPECT_EQ(after(args, "-i"), (std::vector<std::string>{"pipe:0", "pipe:3"}));
    EXPECT_EQ(after(args, "-pixel_format"), std::vector<std::string>{"bgr0"});
    EXPECT_EQ(after(args, "-video_size"), std::vector<std::string>{"320x240"});
    EXPECT_EQ(after(args, "-framerate"), std::vector<std::string>{"30"});
    EXPECT_EQ(after(args, "-c:v"), std::vector<std::string>{c.videoCodec});
    EXPECT_EQ(after(args, "-c:a"), std::vector<std::string>{c.audioCodec});
    EXPECT_EQ(after(args, "-f").back(), c.muxer);
  }
}

CaptureFormat videoFormat(int32_t frameWidth, int32_t frameHeight, CaptureScaler scaler,
                          bool lossless, int32_t crf, const char* preset) {
  CaptureFormat format;
  format.scale = 3;
  format.frameWidth = frameWidth;
  format.frameHeight = frameHeight;
  format.scaler = scaler;
  format.lossless = lossless;
  format.crf = crf;
  format.preset = preset;
  return format;
}

// Size, scaler, colour and quality settings as ffmpeg receives them.
TEST(VideoFileOutput, PictureColourAndQuality) {
  const struct {
    CaptureKind kind;
    int32_t frameWidth, frameHeight;
    CaptureScaler scaler;
    bool lossless;
    int32_t crf;
    const char* preset;
    const char* filter;
    const char* pixels;
    const char* colorspace;  // "": untagged
    const char* quality;     // "-crf 16", "-qp 0", ...
  } cases[] = {
      {CaptureKind::kMp4, 0, 0, CaptureScaler::kNearest, false, -1, "",
       "scale=960:720:flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p",
       "yuv420p", "bt709", "-crf 16"},
      {CaptureKind::kMp4, 1920, 1080, CaptureScaler::kLanczos, false, 20, "slow",
       "scale=1440:1080:flags=lanczos:out_color_matrix=bt709:out_range=tv,format=yuv420p,"
       "pad=1920:1080:240:0:color=black",
       "yuv420p", "bt709", "-crf 20"},
      {CaptureKind::kWebm, 640, 480, CaptureScaler::kArea, false, 40, "good",
       "scale=640:480:flags=area:out_color_matrix=bt601:out_range=tv,format=yuv420p",
       "yuv420p", "smpte170m", "-crf 40"},
      {CaptureKind::kMov, 1280, 720, CaptureScaler::kNearest, true, -1, "",
       "scale=960:720:flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv444p,"
       "pad=1280:720:160:0:color=black",
       "yuv444p", "bt709", "-qp 0"},
      {CaptureKind::kMkv, 0, 0, CaptureScaler::kNearest, true, -1, "",
       "scale=960:720:flags=neighbor,format=bgr0", "bgr0", "", "-level 3"},
  };
  for (const auto& c : cases) {
    const CaptureFormat format =
        videoFormat(c.frameWidth, c.frameHeight, c.scaler, c.lossless, c.crf, c.preset);
    std::string error;
    EXPECT_TRUE(checkVideoSettings(c.kind, format, &error)) << error;
    const auto args = VideoFileOutput::ffmpegArguments(c.kind, format, "clip");
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(after(args, "-vf"), std::vector<std::string>{c.filter});
    EXPECT_EQ(after(args, "-pix_fmt"), std::vector<std::string>{c.pixels});
    const std::vector<std::string> tag =
        *c.colorspace ? std::vector<std::string>{c.colorspace} : std::vector<std::string>{};
    EXPECT_EQ(after(args, "-colorspace"), tag);
    EXPECT_EQ(after(args, "-color_primaries"), tag);
    EXPECT_EQ(after(args, "-color_range"),
              *c.colorspace ? std::vector<std::string>{"tv"} : std::vector<std::string>{});
    const std::string quality = c.quality;
    const std::string option = quality.substr(0, quality.find(' '));
    EXPECT_EQ(after(args, option.c_str()),
              std::vector<std::string>{quality.substr(quality.find(' ') + 1)});
    if (*c.preset && c.kind != CaptureKind::kWebm) {
      EXPECT_EQ(after(args, "-preset"), std::vector<std::string>{c.preset});
    }
    if (*c.preset && c.kind == CaptureKind::kWebm) {
      EXPECT_EQ(after(args, "-deadline"), std::vector<std::string>{c.preset});
    }
  }
}

TEST(VideoFileOutput, SettingsThatDoNotGoTogetherAreRefused) {
  const struct {
    CaptureKind kind;
    int32_t frameWidth;  // with a 16:9 height
    CaptureScaler scaler;
    bool lossless;
    int32_t crf;
    const char* preset;
    const char* message;
  } cases[] = {
      {CaptureKind::kMp4, 1920, CaptureScaler::kNearest, false, -1, "", "whole enlargement"},
      {CaptureKind::kMp4, 0, CaptureScaler::kLanczos, false, 52, "", "H.264 (0..51)"},
      {CaptureKind::kWebm, 0, CaptureScaler::kLanczos, false, 64, "", "VP9 (0..63)"},
      {CaptureKind::kMp4, 0, CaptureScaler::kLanczos, false, -1, "realtime", "ultrafast"},
      {CaptureKind::kWebm, 0, CaptureScaler::kLanczos, false, -1, "veryfast", "realtime"},
      {CaptureKind::kWebm, 0, CaptureScaler::kLanczos, true, -1, "", "not .webm"},
      {CaptureKind::kMp4, 0, CaptureScaler::kLanczos, true, 10, "", "--crf"},
      {CaptureKind::kMkv, 0, CaptureScaler::kLanczos, true, -1, "slow", "FFV1"},
  };
  for (const auto& c : cases) {
    const CaptureFormat format =
        videoFormat(c.frameWidth, c.frameWidth * 9 / 16, c.scaler, c.lossless, c.crf, c.preset);
    std::string error;
    EXPECT_FALSE(checkVideoSettings(c.kind, format, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  CaptureFormat pixelLook;  // 720p: three times the picture
  pixelLook.frameWidth = 1280;
  pixelLook.frameHeight = 720;
  std::string error;
  EXPECT_TRUE(checkVideoSettings(CaptureKind::kMp4, pixelLook, &error)) << error;
}

volatile std::sig_atomic_t gStop = 0;

void raiseStop(int) { gStop = 1; }

// Raises gStop after `ms` milliseconds, from SIGALRM on this thread (the
// process's only one), as a signal would in the program.
class StopAfter {
 public:
  explicit StopAfter(int ms) {
    gStop = 0;
    struct sigaction action = {};
    action.sa_handler = &raiseStop;
    sigaction(SIGALRM, &action, nullptr);
    itimerval timer = {};
    timer.it_value.tv_sec = ms / 1000;
    timer.it_value.tv_usec = (ms % 1000) * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  ~StopAfter() {
    itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    gStop = 0;
  }
};

class FakeEncoder : public testing::Test {
 protected:
  TempDir bin;
  TempDir out;
  // An executable `name` in `bin` running `script`.
  void tool(const char* name, const std::string& script) {
    const std::string path = bin / name;
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    ::chmod(path.c_str(), 0755);
  }
  // Begins a capture into out/clip.mp4 and writes `frames` frames, each
  // after `audio` frames of sound in steps of 5 ms, as the capture clock
  // makes them. Every pixel and sample differs from its neighbours (see
  // capturedVideo), so that a byte out of place shows.
  bool capture(int frames, std::string* error, uint32_t audio = 735) {
    PathOverride path(bin.path() + ":/bin:/usr/bin");
    VideoFileOutput video(out / "clip.mp4", CaptureKind::kMp4, CaptureFormat(), gStop);
    if (!video.begin(error)) return false;
    const std::vector<uint8_t> pictures = capturedVideo(frames);
    const std::vector<uint8_t> sound = capturedAudio(frames, audio);
    const size_t frameBytes = pictures.size() / frames, step = 220;
    for (int i = 0; i < frames; ++i) {
      for (uint32_t done = 0; done < audio; done += step) {
        const uint32_t n = std::min<uint32_t>(step, audio - done);
        video.writeFrames(reinterpret_cast<const int16_t*>(sound.data()) + (i * audio + done) * 2, n);
      }
      video.writeFrame(reinterpret_cast<const uint32_t*>(pictures.data() + i * frameBytes));
    }
    return video.commit(error);
  }
  // The bytes capture() hands over for the video and for the sound.
  static std::vector<uint8_t> capturedVideo(int frames) {
    std::vector<uint32_t> pixels(size_t{320} * 240 * frames);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) >> 8;
    const auto* p = reinterpret_cast<const uint8_t*>(pixels.data());
    return std::vector<uint8_t>(p, p + pixels.size() * 4);
  }
  static std::vector<uint8_t> capturedAudio(int frames, uint32_t audio) {
    std::vector<int16_t> samples(size_t{2} * audio * frames);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 40503u);
    const auto* p = reinterpret_cast<const uint8_t*>(samples.data());
    return std::vector<uint8_t>(p, p + samples.size() * 2);
  }
};

// Processes of group `group` that are not zombies (killed orphans wait
// for an init that may never reap them).
int liveProcessesInGroup(pid_t group) {
  int live = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string line;
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    int parent = 0, pgrp = 0;
    fields >> state >> parent >> pgrp;
    if (pgrp == group && state != 'Z') ++live;
  }
  return live;
}

// The output file's name: ffmpeg's last argument without "file:".
constexpr const char* kOutput = "for last; do :; done; out=${last#file:}; ";

TEST_F(FakeEncoder, MissingFfmpegIsOneClearError) {
  std::string error;
  PathOverride path(bin.path());
  VideoFileOutput video(out / "clip.mp4", CaptureKind::kMp4, CaptureFormat());
  EXPECT_FALSE(video.begin(&error));
  EXPECT_NE(error.find("ffmpeg"), std::string::npos) << error;
  EXPECT_TRUE(out.entries().empty());
}

// Every way an encoder can fail is reported, and leaves nothing behind.
TEST_F(FakeEncoder, FailingEncoderLeavesNothing) {
  struct Case {
    std::string ffmpeg;
    std::string ffprobe;  // "": none found (PATH is searched in bin first)
    int frames;
    const char* message;
  } cases[] = {
      {"cat >/dev/null; exit 3", "", 4, "exit status 3"},        // takes everything, then fails
      {"exit 1", "", 40, "stopped taking data"},                 // dies at once: the writes fail
      {"kill -9 $$", "", 40, "killed by SIGKILL"},
      {"cat >/dev/null", "", 4, "wrote nothing"},                // exits 0 with no file
      {std::string(kOutput) + ": > \"$out\"; cat >/dev/null", "", 4, "wrote nothing"},
      {std::string(kOutput) + "cat > \"$out\"", "exit 1", 2, "not a readable video"},
      {std::string(kOutput) + "cat > \"$out\"", "echo audio", 2, "not a readable video"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ffmpeg + " / " + c.ffprobe);
    tool("ffmpeg", c.ffmpeg);
    tool("ffprobe", c.ffprobe.empty() ? "echo video" : c.ffprobe);
    if (c.ffprobe.empty()) fs::remove(bin / "ffprobe");
    std::string error;
    EXPECT_FALSE(capture(c.frames, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(out.entries().empty());
  }
}

TEST_F(FakeEncoder, CheckedOutputIsRenamedAndNothingElseTouched) {
  tool("ffmpeg", std::string(kOutput) + "cat > \"$out\"");
  tool("ffprobe", "echo video");
  // Names like the ones the capture once used are not the capture's.
  std::ofstream(out / ".clip.mp4.partial-1") << "not ours";
  std::string error;
  ASSERT_TRUE(capture(2, &error)) << error;
  EXPECT_EQ(out.entries(), (std::set<std::string>{".clip.mp4.partial-1", "clip.mp4"}));
  EXPECT_EQ(fs::file_size(out / "clip.mp4"), 2u * 320 * 240 * 4);
  const std::vector<uint8_t> kept = readFile(out / ".clip.mp4.partial-1");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "not ours");
}

// An encoder that reads twenty frames of video before any audio (as ffmpeg
// does while its video encoder holds frames back) at one frame a second:
// far more audio than a pipe holds must wait without blocking the video.
TEST_F(FakeEncoder, AudioWaitsWhileTheEncoderWantsVideo) {
  tool("ffmpeg", std::string(kOutput) + "head -c " + std::to_string(20 * 320 * 240 * 4) +
                     " >\"$out\"; cat <&3 >/dev/null & cat >>\"$out\"; wait");
  tool("ffprobe", "echo video");
  const StopAfter watchdog(30000);  // a capture that hangs is ended here, and fails
  std::string error;
  EXPECT_TRUE(capture(24, &error, 44000)) << error;
  EXPECT_EQ(fs::file_size(out / "clip.mp4"), 24u * 320 * 240 * 4);
}

// Encoders that want sound ahead of the frames: ten frames' worth before
// the first frame (an audio encoder's delay and packets), or all of it
// before any video. Frames wait meanwhile, more than the pipe holds, and
// each stream ends once it is written out; neither case may hang.
TEST_F(FakeEncoder, VideoWaitsWhileTheEncoderWantsSound) {
  const std::string ahead = std::to_string(10 * 735 * 4);
  for (const std::string& reads :
       {"head -c " + ahead + " <&3 >/dev/null; cat <&3 >/dev/null & cat >\"$out\"; wait",
        std::string("cat <&3 >/dev/null; cat >\"$out\"")}) {
    tool("ffmpeg", kOutput + reads);
    tool("ffprobe", "echo video");
    const StopAfter watchdog(20000);  // a capture that hangs is ended here, and fails
    std::string error;
    ASSERT_TRUE(capture(12, &error)) << error << " with " << reads;
    EXPECT_EQ(fs::file_size(out / "clip.mp4"), 12u * 320 * 240 * 4) << reads;
    fs::remove(out / "clip.mp4");
  }
}

// The writer thread hands every frame and every step of sound over whole
// and in order, whichever pipe the encoder reads first, in whatever
// pieces: the video is what the frames were, the sound what it was.
TEST_F(FakeEncoder, EveryByteReachesItsPipeInOrder) {
  const std::string audio = out / "audio.raw";
  for (const std::string& reads :
       {"cat <&3 >" + audio + " & cat >\"$out\"; wait",
        "cat >\"$out\"; cat <&3 >" + audio,
        "cat <&3 >" + audio + "; cat >\"$out\"",
        "dd bs=4093 status=none <&3 >" + audio + " & dd bs=65521 status=none >\"$out\"; wait"}) {
    tool("ffmpeg", kOutput + reads);
    tool("ffprobe", "echo video");
    const StopAfter watchdog(20000);  // a capture that hangs is ended here, and fails
    std::string error;
    ASSERT_TRUE(capture(12, &error)) << error << " with " << reads;
    EXPECT_TRUE(readFile(out / "clip.mp4") == capturedVideo(12)) << reads;
    EXPECT_TRUE(readFile(audio) == capturedAudio(12, 735)) << reads;
    fs::remove(out / "clip.mp4");
    fs::remove(audio);
  }
}

// A stop while an encoder takes nothing and ignores SIGTERM: the capture
// gives up, the encoder and its children are killed within the grace time.
TEST_F(FakeEncoder, AStalledEncoderIsKilledOnStop) {
  tool("ffmpeg", "echo $$ > " + (bin / "pid") + "; trap '' TERM; sleep 60");
  const StopAfter stopper(300);
  const auto started = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_FALSE(capture(40, &error));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::milliseconds(EncoderProcess::kGraceMs + 2000));
  const pid_t pid = std::stoi(readText(bin / "pid"));
  // SIGKILL takes a moment to end the others in the group.
  for (int i = 0; i < 100 && liveProcessesInGroup(pid) > 0; ++i) ::usleep(10000);
  EXPECT_EQ(liveProcessesInGroup(pid), 0);
  EXPECT_TRUE(out.entries().empty());
}

}  // namespace
