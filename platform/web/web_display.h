// The browser's display: frames drawn into the page's <canvas> (scaled by
// the page to fit the window, 4:3, nearest-neighbour), Escape from the
// page's keyboard events, and the end of the presentation shown as a black
// frame with one line of text.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

class WebDisplay : public Display {
 public:
  WebDisplay();
  ~WebDisplay() override;
  WebDisplay(const WebDisplay&) = delete;
  WebDisplay& operator=(const WebDisplay&) = delete;

  bool open(int32_t width, int32_t height) override;
  void present(const uint32_t* frame) override;
  // Black frame and the line saying the presentation is over.
  void close() override;
  // kQuit on every call once Escape has been pressed.
  WindowMessage pollMessage() override;
  void requestQuit() { quit_ = true; }

 private:
  std::vector<uint8_t> rgba_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool quit_ = false;
};

// A black canvas and `line` under it; for an end before any display was
// opened (the start-up question cancelled) as well as after one.
void showPageEnd(const char* line);
