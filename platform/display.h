// Where the main loop shows its frames and takes its window events from:
// an SDL window, or the capture writer that has no window at all.
#pragma once

#include <cstdint>

// What one window event asks of the main loop. Keys: Escape quits, Space
// pauses and resumes, Right and Left go to the next and the previous scene,
// Home goes back to the first scene after the loader, Tab shows or hides the
// on-screen display.
enum class WindowMessage {
  kNone,
  kQuit,
  kOther,
  kPause,
  kNextScene,
  kPreviousScene,
  kRestart,
  kToggleOverlay,
};

class Display {
 public:
  virtual ~Display() = default;

  // Opens the output for frames of `width` x `height` pixels. False when
  // it cannot; then nothing is left open.
  virtual bool open(int32_t width, int32_t height) = 0;
  // Shows one frame of 0x00RRGGBB pixels, rows contiguous.
  virtual void present(const uint32_t* frame) = 0;
  virtual void close() = 0;
  // Takes at most one pending window event, without waiting. Escape and
  // requests to close the window come back as kQuit.
  virtual WindowMessage pollMessage() = 0;
  // As pollMessage, but waits up to `milliseconds` for an event (the main
  // loop while paused).
  virtual WindowMessage waitMessage(int32_t milliseconds) {
    (void)milliseconds;
    return pollMessage();
  }
  // A short line about the state of play shown with the window's title
  // (null: the title alone).
  virtual void showStatus(const char* status) { (void)status; }
  // True when a present waits for the display's vertical sync (the frame
  // rate is then at most the refresh rate).
  virtual bool presentsOnVsync() const { return false; }
};
