// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>

namespace tamrik::sdl {

// A rectangle on the screen, in the X server's root window coordinates.
struct ScreenArea {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenArea&) const = default;
};

// The game's window as the X server has it. SDL's own idea of the window's
// size is what it last asked for: on a server without a window manager a
// request for full screen is never carried out, so SDL would scale for the
// whole screen into a window that kept its size. This asks the server.
//
// libX11 is SDL's own (SDL draws through it): its functions are taken at run
// time, so that the program needs no X library of its own and runs where SDL
// shows its windows some other way.
class X11Window {
 public:
  // Null where SDL does not show `window` through X11 or libX11 cannot be reached.
  static std::unique_ptr<X11Window> of(SDL_Window* window);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  // Where the window really is and how large; none when the server does not say.
  std::optional<ScreenArea> area() const;
  // A window manager runs that puts windows in full screen when asked (by
  // the freedesktop.org protocol SDL uses).
  bool fullScreenIsManaged() const;
  // A window manager has the window maximized (both ways), as the window's
  // state property says; SDL hears of it later than of the new size.
  bool maximized() const;
  // The window manager's frame around the window, as it says in the
  // window's frame property (x left, y top, w right, h bottom); none where no
  // manager has said it yet.
  std::optional<ScreenArea> frame() const;
  // Moves and resizes the window to `to` and puts it above the others.
  void place(const ScreenArea& to) const;

  struct Lib;

 private:
  X11Window() = default;
  std::unique_ptr<Lib> lib_;
  void* display_ = nullptr;
  unsigned long window_ = 0;
};

}  // namespace tamrik::sdl
