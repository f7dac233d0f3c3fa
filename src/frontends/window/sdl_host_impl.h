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

#include "frontends/key_recorder.h"
#include "frontends/scaler.h"
#include "frontends/window/sdl_host.h"
#include "frontends/window/sdl_keymap.h"
#include "frontends/window/sdl_library.h"
#include "frontends/window/x11_window.h"
#include "pc/surface.h"

namespace tamrik {

struct SdlHost::Impl {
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

  Uint64 start = 0;
  Uint64 frequency = 1;
  std::uint64_t gameTick = 0;

  bool pictureLoaded = false;  // `picture` holds a picture at all
  std::uint64_t loadedRevision = 0;
  std::vector<std::uint32_t> picture;  // the picture as shown, 0xRRGGBB
  bool windowNeedsPresent = true;

  sdl::PendingInput pending;
  std::optional<KeyRecorder> recorder;
  std::chrono::steady_clock::time_point startedAt;

  // Open game controllers by their instance id.
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  // F12 was pressed: the picture is written at the next look at the game.
  int screenshotsWanted = 0;
  std::string lastScreenshotStem;
  int lastScreenshotCount = 0;

  // The window's size out of full screen, and whether it changed since it opened.
  int windowedWidth = 0, windowedHeight = 0;
  bool resized = false;

  Uint64 lastBusyShow = 0;
  // Time spent showing long work step by step: it is not game time, so the
  // timer reads after it as headless play reads it.
  Uint64 pausedCounts = 0;

  ~Impl();

  // --- time (sdl_host.cpp) ---

  // Whole timer ticks in `counts` of the performance counter, exactly:
  // floor(counts x 1193180 / (65536 x frequency)), without overflow.
  std::uint64_t ticksIn(Uint64 counts) const;
  // Counts of the performance counter from start-up to the beginning of tick
  // `tick`: ceil(tick x 65536 x frequency / 1193180).
  std::uint64_t countsUntil(std::uint64_t tick) const;
  Uint64 elapsed() const { return sdl::api().GetPerformanceCounter() - start - pausedCounts; }
  Uint64 realElapsed() const { return sdl::api().GetPerformanceCounter() - start; }
  std::uint64_t wallTick() const { return ticksIn(elapsed()); }
  // Whole milliseconds, rounded up, from now until tick `tick` begins; 0 when it has.
  std::uint32_t msUntil(std::uint64_t tick) const;
  // Hands the collected key events to the game, stamped with `tick`; true
  // when they changed what the game reads.
  bool deliver(Pc& pc, std::uint64_t tick);

  // --- the window's news (sdl_input.cpp) ---

  void handle(const SDL_Event& e);
  // Takes every event SDL has, without waiting.
  void pump();
  // Waits up to `ms` milliseconds for an event, then takes all there are.
  void waitForEvent(std::uint32_t ms);
  void openController(int deviceIndex);
  void closeController(SDL_JoystickID id);
  // The left stick leans like the arrows, with some play so that it does not flicker.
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
