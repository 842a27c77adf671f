/*
 * Turns a capture's target name and size options into the output that will write it.
 * captureKindFor picks the kind from the name, checkCaptureTarget decides with that kind whether
 * the path may be used, and makeCaptureOutput builds the matching writer. pictureRect and
 * parseCaptureSize handle the frame's geometry. Nothing here creates or deletes a file itself;
 * failures come back as false with a message in error.
 */
#include "platform/capture_output.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/capture_png_output.h"
#include "platform/capture_video_output.h"

namespace {

// Compares without regard to case, so "OUT.MP4" matches ".mp4". The casts matter because tolower
// is undefined for negative char values.
bool endsWith(const std::string& s, const char* suffix) {
  const std::string tail(suffix);
  if (s.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), s.end() - tail.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

bool captureKindFor(const std::string& target, bool frames, CaptureKind* kind,
                    std::string* error) {
  static const struct {
    const char* extension;
    CaptureKind kind;
  } kVideo[] = {{".mp4", CaptureKind::kMp4},
                {".mov", CaptureKind::kMov},
                {".mkv", CaptureKind::kMkv},
                {".webm", CaptureKind::kWebm}};
  // Tested before the extensions, so a request for frames wins even when the target is called
  // "out.mp4".
  if (frames) {
    *kind = CaptureKind::kPngDirectory;
    return true;
  }
  for (const auto& v : kVideo) {
    if (endsWith(target, v.extension)) {
      *kind = v.kind;
      return true;
    }
  }
  const std::string t = trimmedTarget(target);
  // Only the last path component is searched for a dot: "takes.v2/out" has the name "out" and
  // becomes a directory of frames.
  const std::string name = t.substr(t.rfind('/') == std::string::npos ? 0 : t.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  // A leading dot makes a hidden name, not an extension.
  if (dot == std::string::npos || dot == 0 || name == "..") {
    *kind = CaptureKind::kPngDirectory;
    return true;
  }
  std::string known;
  for (const auto& v : kVideo) known += std::string(known.empty() ? "" : ", ") + v.extension;
  *error = "'" + target + "': unknown video extension '" + name.substr(dot) + "' (known: " +
           known + "; a name without an extension, or --frames, makes a directory of PNG frames)";
  return false;
}

int32_t defaultCaptureScale(CaptureKind kind) {
  return kind == CaptureKind::kPngDirectory ? 1 : 3;
}

PictureRect pictureRect(const CaptureFormat& f) {
  PictureRect r;
  if (f.frameWidth <= 0 || f.frameHeight <= 0) {
    r.width = r.frameWidth = f.width * f.scale;
    r.height = r.frameHeight = f.height * f.scale;
    return r;
  }
  r.frameWidth = f.frameWidth;
  r.frameHeight = f.frameHeight;
  // In whole steps of the aspect ratio reduced (4:3 is 4 by 3), two of
  // them at a time, so that width and height stay even.
  int32_t a = f.width, b = f.height;
  while (b != 0) a = std::exchange(b, a % b);
  // For 320x240 the divisor is 80, so a step is 8 by 6. A 1920x1080 frame holds min(240, 180) =
  // 180 steps, giving a 1440x1080 picture at x 240, y 0.
  const int32_t stepW = f.width / a * 2, stepH = f.height / a * 2;
  const int32_t steps = std::min(f.frameWidth / stepW, f.frameHeight / stepH);
  r.width = steps * stepW;
  r.height = steps * stepH;
  // The mask applies after the division and keeps the offsets even: a 1024-wide picture in a
  // 1366-wide frame leaves 342, half is 171, and x becomes 170.
  r.x = (f.frameWidth - r.width) / 2 & ~1;
  r.y = (f.frameHeight - r.height) / 2 & ~1;
  return r;
}

bool parseCaptureSize(const std::string& text, int32_t* width, int32_t* height,
                      std::string* error) {
  static const struct {
    const char* name;
    int32_t width, height;
  } kNames[] = {{"720p", 1280, 720}, {"1080p", 1920, 1080}, {"1440p", 2560, 1440},
                {"2160p", 3840, 2160}};
  for (const auto& n : kNames) {
    if (text == n.name) {
      *width = n.width;
      *height = n.height;
      return true;
    }
  }
  int w = 0, h = 0;
  char end = 0;
  // The trailing %c catches leftover text: "1280x720" converts two fields and passes, "1280x720p"
  // converts three and is refused.
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 320 || h < 240 ||
      w > 7680 || h > 4320 || w % 2 != 0 || h % 2 != 0) {
    *error = "--capture-size '" + text +
             "' is not WxH (even, 320x240 to 7680x4320) nor 720p, 1080p, 1440p or 2160p";
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

namespace {

// A directory a capture of frames may replace: nothing in it but what a
// capture writes.
bool holdsOnlyFrames(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  // A directory that cannot be read counts as holding foreign files, so it is never offered for
  // replacement. An empty one passes.
  if (!dir) return false;
  bool only = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    unsigned index = 0;
    char end = 0;
    const bool frame = std::sscanf(name.c_str(), "frame-%6u.png%c", &index, &end) == 1 &&
                       name.size() == 16;
    if (name != "." && name != ".." && name != "audio.wav" && !frame) only = false;
  }
  ::closedir(dir);
  return only;
}

}  // namespace

bool checkCaptureTarget(const std::string& target, CaptureKind kind, bool replace,
                        std::string* error) {
  const std::string t = trimmedTarget(target);
  const std::string name = t.substr(t.rfind('/') == std::string::npos ? 0 : t.rfind('/') + 1);
  if (name.empty() || name == "." || name == ".." || t == "/") {
    *error = "'" + target + "' names no new file or directory; give a name such as 'out.mp4'";
    return false;
  }
  struct stat st;
  // lstat looks at a symbolic link itself, so a link to a directory counts as an existing
  // non-directory and is refused for frames.
  if (::lstat(t.c_str(), &st) != 0) return true;
  const bool directory = S_ISDIR(st.st_mode);
  const bool video = kind != CaptureKind::kPngDirectory;
  // The order matters: replace is consulted last, so it can permit overwriting a target of the
  // right sort but cannot override a mismatch of kind or a directory with other contents.
  if (video && directory) {
    *error = "'" + target + "' is a directory; give the video a file name";
  } else if (!video && !directory) {
    *error = "'" + target + "' exists and is not a directory; give the frames a new name";
  } else if (!video && !holdsOnlyFrames(t)) {
    *error = "'" + target + "' is a directory with other files than a capture's; give a new name";
  } else if (!replace) {
    *error = "'" + target + "' already exists; give a new name, or --force to replace it";
  } else {
    return true;
  }
  return false;
}

std::unique_ptr<CaptureOutput> makeCaptureOutput(const std::string& target, CaptureKind kind,
                                                 const CaptureFormat& format) {
  if (kind == CaptureKind::kPngDirectory) {
    return std::make_unique<PngDirectoryOutput>(trimmedTarget(target), format);
  }
  return std::make_unique<VideoFileOutput>(target, kind, format);
}

// Drops trailing slashes, so "out//" becomes "out" and the search for the last component finds a
// name. One character is always kept, which leaves "/" as it is.
std::string trimmedTarget(const std::string& target) {
  std::string t = target;
  while (t.size() > 1 && t.back() == '/') t.pop_back();
  return t;
}
