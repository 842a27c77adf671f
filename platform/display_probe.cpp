#include "platform/display_probe.h"

#include <SDL.h>

#include <strings.h>

#include "platform/x11_session.h"

bool isHeadlessVideoDriver(const char* driver, const char* requested) {
  if (!driver) return true;
  const bool headless = strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0;
  if (!headless) return false;
  return !(requested && strcasecmp(requested, driver) == 0);
}

bool displayAvailable() {
  // Without a display name and without a driver chosen by the user there is
  // nothing to reach; asking SDL would only add its own complaints.
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const bool chosen = requested && *requested;
  const bool hasWayland = wayland && *wayland;
  if (!chosen && !(x11 && *x11) && !hasWayland) return false;
  // With DISPLAY set, X11 is asked first and directly: SDL would try
  // Wayland before it, whose client library complains on stderr when it
  // finds no compositor.
  if (!chosen && x11 && *x11) {
    const bool answers = x11ServerAnswers(x11);
    if (!answers && !hasWayland) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, answers ? "x11" : "wayland");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (isHeadlessVideoDriver(SDL_GetCurrentVideoDriver(), requested) ||
      SDL_GetNumVideoDisplays() < 1) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}
