// What SDL does not say about an X11 session: whether the server named by
// DISPLAY answers at all, and whether a window manager runs on it (without
// one nobody carries out a request for full-screen, so the window places
// itself). Kept apart because Xlib's names clash with the project's.
#pragma once

struct SDL_Window;

// True when an X server accepts a connection on `displayName`.
bool x11ServerAnswers(const char* displayName);

// True when `window` is an X11 window and no window manager announces
// itself on its screen.
bool x11LacksWindowManager(SDL_Window* window);

// Moves and resizes the X window of `window` directly and raises it.
void x11PlaceWindow(SDL_Window* window, int x, int y, int width, int height);
