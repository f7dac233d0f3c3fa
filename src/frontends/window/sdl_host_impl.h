// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The inside of the window back-end, shared by its files: the clock and the
// Host's side (sdl_host.cpp), the window's news of keys, controllers and F12
// (sdl_input.cpp), and the window's size and picture (sdl_view.cpp).

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "frontends/live/live_host.h"
#include "frontends/scaler.h"
#include "frontends/window/sdl_host.h"
#include "frontends/window/sdl_keymap.h"
#include "frontends/window/sdl_library.h"
#include "frontends/window/x11_window.h"
#include "pc/surface.h"

namespace tamrik {

struct SdlHost::Impl final : LiveDevice {
  WindowOptions options;
  bool sdlStarted = false;
  SDL_Window* window = nullptr;
  // The window as the X server has it; null where SDL shows it otherwise.
  std::unique_ptr<sdl::X11Window> x11;
  // The window's real size as the X server tells it; 0 x 0 where it does
  // not. The picture fits the part of SDL's pixels that the window shows,
  // which is not all of them where a request for full screen was never
  // carried out.
  int viewWidth = 0, viewHeight = 0;
  // Full screen by the program's own placing, with no window manager to do
  // it, and where the window was before it.
  bool placedFullScreen = false;
  std::optional<sdl::ScreenArea> windowedArea;
  // The window was maximized when full screen began: it is maximized again
  // when full screen ends, as a window manager does not do it by itself.
  bool maximizedBeforeFullScreen = false;
  // When a window manager should have answered a request for full screen; 0: none pending.
  Uint64 fullScreenDueAt = 0;
  // The picture is scaled here, straight into the window's own pixels: no
  // renderer, no OpenGL; only the rows of the picture that changed are drawn again.
  SharpScaler scaler;
  // Where the window's pixels are not 32-bit RGB, the picture is scaled into
  // this and converted on the way.
  SDL_Surface* conversion = nullptr;
  // The window pixels the picture was last drawn into, whole.
  SDL_Surface* drawnSurface = nullptr;
  int drawnWidth = 0, drawnHeight = 0, drawnViewWidth = 0, drawnViewHeight = 0;
  std::vector<SDL_Rect> changedRects;

  Uint64 frequencyCounts = 1;
  // The live game: clock, keys, pause and the port's layer.
  LiveHost live{*this};

  bool pictureLoaded = false;  // `picture` holds a picture at all
  std::uint64_t loadedRevision = 0;
  std::uint64_t loadedLayerRevision = 0;
  // The pointer is hidden over the window while the game is in play.
  bool pointerHidden = false;
  // The game's screen, as last shown: a wait shows it again when the window asks.
  const DrawingSurface* screenShown = nullptr;
  std::vector<std::uint32_t> picture;  // the picture as shown, 0xRRGGBB
  bool windowNeedsPresent = true;

  std::chrono::steady_clock::time_point startedAt;

  // Open game controllers by their instance id.
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  // Where each controller's left stick leans, each axis from -1 to 1.
  std::map<SDL_JoystickID, std::pair<double, double>> sticks;
  // F12 was pressed: the picture is written at the next look at the game.
  int screenshotsWanted = 0;
  std::string lastScreenshotStem;
  int lastScreenshotCount = 0;

  // The window's size out of full screen, and whether it changed since it opened.
  int windowedWidth = 0, windowedHeight = 0;
  bool resized = false;

  ~Impl() override;

  // --- the device below the live game (sdl_host.cpp) ---

  std::uint64_t now() override { return sdl::api().GetPerformanceCounter(); }
  std::uint64_t frequency() const override { return frequencyCounts; }
  void sleepUntil(std::uint64_t until) override;
  void waitForNews(std::uint64_t until) override;
  void poll() override { pump(); }
  void present(const Pc& pc) override;
  void service(const Pc& pc) override;
  // Whole milliseconds, rounded up, from now until the clock reads `until`; 0 when it has.
  std::uint32_t msUntil(std::uint64_t until);

  // --- the window's news (sdl_input.cpp) ---

  void handle(const SDL_Event& e);
  // Takes every event SDL has, without waiting.
  void pump();
  // Waits up to `ms` milliseconds for an event, then takes all there are.
  void waitForEvent(std::uint32_t ms);
  void openController(int deviceIndex);
  void closeController(SDL_JoystickID id);
  // The left stick leans like the arrows.
  void stick(SDL_JoystickID id, Uint8 axis, Sint16 value);
  // Where lines about screenshots go.
  std::ostream& messages() const;
  // Writes the picture as shown into screenshots/ of the save directory, named
  // by the date and time; a counter tells apart pictures of the same second.
  void takeScreenshots(const DrawingSurface& screen);

  // --- the window's size (sdl_view.cpp) ---

  bool fullScreen() const { return (sdl::api().GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }
  // A size the window takes out of full screen is the player's window size.
  void noteWindowSize();
  // Asks the X server for the window's real size: the picture fits that.
  void measure();
  // Maximized by the window manager now, by SDL's word or the window's own state.
  bool maximized() const;
  // The window's size out of full screen and maximized state made to fit
  // inside the part of display `display` that windows may take (without the
  // panels), `frame` pixels of the window manager's frame around it, in the
  // shape it has; a 4:3 window stays exactly 4:3.
  void fitWindowedSize(int display, const SDL_Rect& frame);
  // Once the window is shown with its frame: fits it and its frame inside
  // that part of its display and centres it there.
  void fitToScreen();
  // Gives the window the icon of the options, where there is one.
  void setIcon();
  void toggleFullScreen() { setFullScreen(!fullScreen()); }
  void setFullScreen(bool full);
  // SDL asked for full screen. A window manager does it (or soon will); with
  // none, the window is placed over the screen here.
  void askedForFullScreen();
  // Puts the window over the whole screen it is on, if it is full screen and not there yet.
  void coverScreen();

  // --- the picture (sdl_view.cpp) ---

  void load(const DrawingSurface& screen);
  // The part of the window's pixels that the window shows, from the top left.
  std::pair<int, int> shownSize(const SDL_Surface* surface) const;
  // Draws the picture into the window's pixels, not yet shown, and returns
  // the rectangles it changed; null when the window has no pixels to give.
  // Unless `whole` is asked for, only the rows of the picture that changed
  // since it was last drawn are drawn again: the window keeps the rest.
  SDL_Surface* draw(bool whole, std::vector<SDL_Rect>& changed);
  void show(const DrawingSurface& screen, bool whole);
  // Shows the picture if it changed since it was last shown or the window asks for it.
  void showIfNeeded(const DrawingSurface& screen);
};

}  // namespace tamrik
