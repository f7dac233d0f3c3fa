// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/window/x11_window.h"
#include "frontends/window/sdl_library.h"

#include <SDL_syswm.h>

#include <vector>

namespace tamrik::sdl {

// Asks the X server about the window, and moves it, over SDL's own display connection with libX11
// functions loaded at run time. of() returns an object only when SDL runs on X11 and every
// function was found, so the methods use lib_ without checking. Each of them sets up an
// ErrorsNoted guard first, and the queries give a positive answer only if fine() saw no error. The
// error flag and Xlib's handler belong to the whole process, so guards must not be nested: an
// inner one would clear what the outer one had noted.
struct X11Window::Lib {
  void* object = nullptr;
  decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&XTranslateCoordinates) translateCoordinates = nullptr;
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getWindowProperty = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XMoveResizeWindow) moveResizeWindow = nullptr;
  decltype(&XRaiseWindow) raiseWindow = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;

  // Also runs for a Lib whose load() failed, where object may still be null.
  ~Lib() {
    if (object) sdl::api().UnloadObject(object);
  }

  template <class F>
  bool take(F& f, const char* name) {
    f = reinterpret_cast<F>(sdl::api().LoadFunction(object, name));
    return f != nullptr;
  }

  bool load() {
    // The versioned name goes first, because the plain one often comes only with development
    // packages.
    for (const char* name : {"libX11.so.6", "libX11.so"})
      if ((object = sdl::api().LoadObject(name))) break;
    if (!object) return false;
    return take(getWindowAttributes, "XGetWindowAttributes") && take(translateCoordinates, "XTranslateCoordinates") &&
           take(internAtom, "XInternAtom") && take(getWindowProperty, "XGetWindowProperty") && take(free, "XFree") &&
           take(moveResizeWindow, "XMoveResizeWindow") && take(raiseWindow, "XRaiseWindow") &&
           take(sync, "XSync") && take(setErrorHandler, "XSetErrorHandler");
  }
};

namespace {

// An X error in these requests (a window manager's window that is gone, say)
// is a "no" to the question, not the end of the program, which is what the
// default error handler makes of it.
bool xErrorSeen = false;

// Xlib ignores the returned number; returning at all is what lets the program go on.
int noteXError(Display*, XErrorEvent*) {
  xErrorSeen = true;
  return 0;
}

// Runs X requests with errors noted instead of fatal; false when one failed.
class ErrorsNoted {
 public:
  ErrorsNoted(const X11Window::Lib& lib, Display* display) : lib_(lib), display_(display) {
    // Errors of earlier requests arrive during this sync, while the previous handler is still
    // installed, and so are not counted against the requests that follow.
    lib_.sync(display_, False);
    xErrorSeen = false;
    previous_ = lib_.setErrorHandler(noteXError);
  }
  // Restores the handler without a sync, so a request that brings no reply needs fine() before the
  // guard ends.
  ~ErrorsNoted() { lib_.setErrorHandler(previous_); }
  ErrorsNoted(const ErrorsNoted&) = delete;
  ErrorsNoted& operator=(const ErrorsNoted&) = delete;
  // Waits for the server's answers: true when none was an error.
  bool fine() {
    lib_.sync(display_, False);
    return !xErrorSeen;
  }

 private:
  const X11Window::Lib& lib_;
  Display* display_;
  XErrorHandler previous_ = nullptr;
};

// The 32-bit items of property `property` of `window`, of type `type`.
std::vector<unsigned long> property32(const X11Window::Lib& lib, Display* d, Window window, Atom property,
                                      Atom type) {
  std::vector<unsigned long> items;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads at most 1024 items from the start of the property. A missing property, another type or
  // another item size leaves the list empty.
  if (lib.getWindowProperty(d, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                            &data) == Success &&
      data && actualType == type && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  // A buffer can come back even when the type or format was rejected, so it is freed outside the
  // check.
  if (data) lib.free(data);
  return items;
}

}  // namespace

std::unique_ptr<X11Window> X11Window::of(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version to know the layout of the struct and refuses to fill it otherwise, so
  // it must be set before the call.
  SDL_VERSION(&info.version);
  if (!sdl::api().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return nullptr;
  std::unique_ptr<X11Window> w(new X11Window);
  w->lib_ = std::make_unique<Lib>();
  if (!w->lib_->load()) return nullptr;
  w->display_ = info.info.x11.display;
  w->window_ = info.info.x11.window;
  return w;
}

// Defined here because destroying lib_ needs the complete Lib, which the header only declares.
X11Window::~X11Window() = default;

std::optional<ScreenArea> X11Window::area() const {
  auto* d = static_cast<Display*>(display_);
  ErrorsNoted guard(*lib_, d);
  XWindowAttributes a{};
  if (!lib_->getWindowAttributes(d, window_, &a)) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be the window manager's
  // frame. Translating the window's own corner gives its place on the root window: inside a frame
  // at (100, 50) with a 24-pixel title and no side border, that is (100, 74).
  if (!lib_->translateCoordinates(d, window_, a.root, 0, 0, &x, &y, &child)) return std::nullopt;
  if (!guard.fine() || a.width <= 0 || a.height <= 0) return std::nullopt;
  return ScreenArea{x, y, a.width, a.height};
}

bool X11Window::fullScreenIsManaged() const {
  auto* d = static_cast<Display*>(display_);
  ErrorsNoted guard(*lib_, d);
  XWindowAttributes a{};
  if (!lib_->getWindowAttributes(d, window_, &a)) return false;
  // A running manager names a window of its own on the root window, which
  // names itself again; a name left behind by a manager that ended does not.
  const Atom check = lib_->internAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const std::vector<unsigned long> named = property32(*lib_, d, a.root, check, XA_WINDOW);
  if (named.empty() || named[0] == 0) return false;
  // The named window may be gone by now; the X error is then noted and the list comes back empty,
  // which means no manager.
  const std::vector<unsigned long> again = property32(*lib_, d, named[0], check, XA_WINDOW);
  if (again.empty() || again[0] != named[0]) return false;
  // False lets the server create an atom it does not know yet, so the comparison below has a real
  // number that is simply not in the list.
  const Atom fullScreen = lib_->internAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  bool supported = false;
  for (unsigned long atom : property32(*lib_, d, a.root, lib_->internAtom(d, "_NET_SUPPORTED", False), XA_ATOM))
    supported = supported || atom == fullScreen;
  return guard.fine() && supported;
}

bool X11Window::maximized() const {
  auto* d = static_cast<Display*>(display_);
  ErrorsNoted guard(*lib_, d);
  const Atom across = lib_->internAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  const Atom down = lib_->internAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  // Both directions are required; a window stretched only in height does not count as maximized.
  bool wide = false, tall = false;
  for (unsigned long atom : property32(*lib_, d, window_, lib_->internAtom(d, "_NET_WM_STATE", False), XA_ATOM)) {
    wide = wide || atom == across;
    tall = tall || atom == down;
  }
  return guard.fine() && wide && tall;
}

// Borrows ScreenArea for four border widths, not a place on the screen. Extents of 1, 2, 24, 4
// become x 1, y 24, w 2, h 4. An empty result means that no frame has been announced, and
// frameOf() asks again until its time is up.
std::optional<ScreenArea> X11Window::frame() const {
  auto* d = static_cast<Display*>(display_);
  ErrorsNoted guard(*lib_, d);
  const std::vector<unsigned long> extents =
      property32(*lib_, d, window_, lib_->internAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
  if (!guard.fine() || extents.size() != 4) return std::nullopt;
  // Left, right, top, bottom.
  return ScreenArea{static_cast<int>(extents[0]), static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                    static_cast<int>(extents[3])};
}

void X11Window::place(const ScreenArea& to) const {
  auto* d = static_cast<Display*>(display_);
  ErrorsNoted guard(*lib_, d);
  lib_->moveResizeWindow(d, window_, to.x, to.y, static_cast<unsigned>(to.w), static_cast<unsigned>(to.h));
  lib_->raiseWindow(d, window_);
  // The result is not used, but the wait is needed: an error from the move must arrive while
  // noteXError is installed, before the guard puts the old handler back.
  guard.fine();
}

}  // namespace tamrik::sdl
