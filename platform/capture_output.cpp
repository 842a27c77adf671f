#include "platform/capture_output.h"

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
    return std::make_unique<PngDirectoryOutput>(trimmedTarget(target), format);
  }
  return std::make_unique<VideoFileOutput>(target, kind, format);
}

std::string trimmedTarget(const std::string& target) {
  std::string t = target;
  while (t.size() > 1 && t.back() == '/') t.pop_back();
  return t;
}
