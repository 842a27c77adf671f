#include "platform/capture_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/capture_png_output.h"
#include "platform/capture_video_output.h"

namespace {

bool endsWith(const std::string& s, const char* suffix) {
  const std::string tail(suffix);
  if (s.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), s.end() - tail.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

CaptureKind captureKindOf(const std::string& target) {
  if (endsWith(target, ".mp4")) return CaptureKind::kMp4;
  if (endsWith(target, ".mkv")) return CaptureKind::kMkv;
  if (endsWith(target, ".webm")) return CaptureKind::kWebm;
  return CaptureKind::kPngDirectory;
}

int32_t defaultCaptureScale(CaptureKind kind) {
  return kind == CaptureKind::kPngDirectory ? 1 : 3;
}

std::unique_ptr<CaptureOutput> makeCaptureOutput(const std::string& target,
                                                 const CaptureFormat& format) {
  const CaptureKind kind = captureKindOf(target);
  if (kind == CaptureKind::kPngDirectory) {
    return std::make_unique<PngDirectoryOutput>(capture_path::trimmed(target), format);
  }
  return std::make_unique<VideoFileOutput>(target, kind, format);
}

namespace capture_path {

std::string trimmed(const std::string& target) {
  std::string t = target;
  while (t.size() > 1 && t.back() == '/') t.pop_back();
  return t;
}

std::string parentOf(const std::string& target) {
  const std::string t = trimmed(target);
  const size_t slash = t.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return t.substr(0, slash);
}

std::string temporaryFor(const std::string& target) {
  const std::string t = trimmed(target);
  const size_t slash = t.rfind('/');
  const std::string base = slash == std::string::npos ? t : t.substr(slash + 1);
  const std::string dir = slash == std::string::npos ? "" : t.substr(0, slash + 1);
  return dir + "." + base + ".partial-" + std::to_string(::getpid());
}

bool parentUsable(const std::string& target, std::string* error) {
  const std::string parent = parentOf(target);
  struct stat st;
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "the directory '" + parent + "' does not exist";
    return false;
  }
  if (::access(parent.c_str(), W_OK | X_OK) != 0) {
    *error = "cannot write in the directory '" + parent + "'";
    return false;
  }
  return true;
}

}  // namespace capture_path
