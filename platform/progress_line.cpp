/*
 * Redraws one status line in place on a terminal and prints nothing elsewhere. show draws whenever
 * it is called, so limiting the rate is up to callers asking due first; finish ends the line so
 * that later output starts on a new one.
 */
#include "platform/progress_line.h"

#include <unistd.h>

#include <algorithm>

namespace {
constexpr std::chrono::milliseconds kRedrawInterval(100);
}  // namespace

ProgressLine::ProgressLine(FILE* stream)
    : stream_(stream), active_(::isatty(fileno(stream)) != 0),
      started_(std::chrono::steady_clock::now()) {}

bool ProgressLine::due() const {
  return active_ && (!drawn_ || std::chrono::steady_clock::now() - lastDrawn_ >= kRedrawInterval);
}

void ProgressLine::show(const std::string& whole) {
  if (!active_) return;
  const std::string text = whole.substr(0, kMaxColumns);
  // Spaces cover what a longer previous text left behind: 9 characters after 12 need 3.
  const size_t blank = shownLength_ > text.size() ? shownLength_ - text.size() : 0;
  std::fprintf(stream_, "\r%s%*s", text.c_str(), static_cast<int>(blank), "");
  std::fflush(stream_);
  shownLength_ = text.size();
  drawn_ = true;
  lastDrawn_ = std::chrono::steady_clock::now();
}

void ProgressLine::finish() {
  if (!drawn_) return;
  std::fputc('\n', stream_);
  drawn_ = false;
  shownLength_ = 0;
}

double ProgressLine::elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

// Drops fractions, treats negative times as 0 and has no hours field: 3725.9 gives "62:05".
std::string clockText(double seconds) {
  const auto s = static_cast<long>(std::max(seconds, 0.0));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

std::string progressBar(double fraction, int width) {
  // Clamping keeps both append counts from going negative; width 10 at 0.37 gives 3 marks and 7
  // spaces.
  const int filled = static_cast<int>(width * std::clamp(fraction, 0.0, 1.0));
  std::string bar(1, '[');
  bar.append(filled, '=');
  bar.append(width - filled, ' ');
  bar += ']';
  return bar;
}
