// A status line redrawn in place on a terminal, the same for every program
// (the capture's progress, lumvora-xm's render bar). Off a terminal it
// prints nothing, so logs and pipes stay clean.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

class ProgressLine {
 public:
  explicit ProgressLine(FILE* stream = stderr);
  ~ProgressLine() { finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool active() const { return active_; }
  // True when the line is shown and a tenth of a second has passed since
  // it was last drawn (or it was never drawn): the time to build new text.
  bool due() const;
  // The most a line shows: one less than a terminal's 80 columns, so that
  // it never wraps.
  static constexpr size_t kMaxColumns = 79;
  // Redraws the line with `text` (cut to kMaxColumns), blanking what a
  // longer text left.
  void show(const std::string& text);
  // Ends the line, once, if anything was drawn.
  void finish();
  // Seconds since the line was made.
  double elapsed() const;

 private:
  FILE* stream_;
  bool active_;
  size_t shownLength_ = 0;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastDrawn_;
};

// "m:ss" of `seconds` (negative counts as 0).
std::string clockText(double seconds);
// "[=====     ]": `width` cells, the share `fraction` (clamped to 0..1) filled.
std::string progressBar(double fraction, int width);
