// Whether a real display can be reached before any window is opened.
#pragma once

// SDL falls back to its "offscreen" or "dummy" video drivers when no X11 or
// Wayland display is reachable; those count as no display unless the user
// chose them through SDL_VIDEODRIVER (`requested`, may be null).
bool isHeadlessVideoDriver(const char* driver, const char* requested);

// Initialises SDL's video subsystem (kept initialised on success) and
// checks that it reached a display. With DISPLAY set, the X server is
// probed first and used when it answers.
bool displayAvailable();
