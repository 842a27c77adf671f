/*
 * Asks Xlib directly about the session and the window. The server test opens and closes a
 * connection of its own, while the other calls borrow SDL's connection and window through
 * x11Handles and must not close them. For a window that is not on X11 they do nothing or answer
 * false.
 */
#include "platform/x11_session.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool x11Handles(SDL_Window* window, ::Display** display, ::Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // SDL needs the version filled in first, and the x11 part of the union is valid only for this
  // subsystem.
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return *display != nullptr;
}

}  // namespace

bool x11ServerAnswers(const char* displayName) {
  ::Display* display = XOpenDisplay(displayName);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

bool x11LacksWindowManager(SDL_Window* window) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!x11Handles(window, &display, &xwindow)) return false;
  // A running window manager keeps its check window's id in this property
  // of the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  // With only-if-exists set, None means no client has ever named this property.
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  // A missing property still returns Success, with type None, so type and count decide.
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return !found;
}

void x11PlaceWindow(SDL_Window* window, int x, int y, int width, int height) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!x11Handles(window, &display, &xwindow) || width <= 0 || height <= 0) return;
  XMoveResizeWindow(display, xwindow, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XRaiseWindow(display, xwindow);
  // Xlib queues requests; without the flush they could wait for later traffic.
  XFlush(display);
}
