// SPDX-License-Identifier: GPL-2.0-or-later
// What the window shows and how large: full screen and the window's size, and
// the picture scaled into the window's pixels in the 4:3 shape of the
// original display, with black bars around it.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "frontends/window/sdl_host_impl.h"
#include "frontends/window/sdl_library.h"
#include "pc/picture.h"

namespace tamrik {

namespace {

// A window manager asked for full screen answers within this many
// milliseconds; where the window has not covered the screen by then, the
// program places it there itself.
constexpr Uint64 kFullScreenAnswerMs = 500;

// Whether the window's pixels are 32-bit RGB, which the picture is scaled into directly.
bool plainRgb(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0x00FF00u && f->Bmask == 0x0000FFu;
}

// `w` x `h` made smaller, where it must be, to fit inside `roomWidth` x
// `roomHeight`, keeping its shape: a window of 4:3 stays a whole multiple of
// 4 x 3 pixels, so that the picture fills it without bars.
std::pair<int, int> fitInside(int w, int h, int roomWidth, int roomHeight) {
  if (roomWidth <= 0 || roomHeight <= 0 || (w <= roomWidth && h <= roomHeight)) return {w, h};
  if (w * 3 == h * 4) {
    const int k = std::max(1, std::min(roomWidth / 4, roomHeight / 3));
    return {4 * k, 3 * k};
  }
  const double f = std::min(static_cast<double>(roomWidth) / w, static_cast<double>(roomHeight) / h);
  return {std::max(1, static_cast<int>(w * f)), std::max(1, static_cast<int>(h * f))};
}

// A window manager that frames windows says how at once when it takes a new
// window; this long is waited for its word.
constexpr Uint64 kFrameAnswerMs = 300;

// The window manager's frame around the window: x left, y top, w right, h
// bottom; none without a manager.
SDL_Rect frameOf(SDL_Window* window, const sdl::X11Window* x11) {
  if (x11) {
    if (!x11->fullScreenIsManaged()) return {0, 0, 0, 0};
    const Uint64 until = sdl::api().GetTicks64() + kFrameAnswerMs;
    for (;;) {
      if (const std::optional<sdl::ScreenArea> f = x11->frame())
        return {std::max(0, f->x), std::max(0, f->y), std::max(0, f->w), std::max(0, f->h)};
      if (sdl::api().GetTicks64() >= until) return {0, 0, 0, 0};
      sdl::api().Delay(5);
    }
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  if (sdl::api().GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return {0, 0, 0, 0};
  return {std::max(0, left), std::max(0, top), std::max(0, right), std::max(0, bottom)};
}

}  // namespace

bool SdlHost::Impl::maximized() const {
  return (sdl::api().GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0 || (x11 && x11->maximized());
}

void SdlHost::Impl::fitWindowedSize(int display, const SDL_Rect& frame) {
  SDL_Rect room;
  if (sdl::api().GetDisplayUsableBounds(display, &room) != 0) return;
  std::tie(windowedWidth, windowedHeight) =
      fitInside(windowedWidth, windowedHeight, room.w - frame.x - frame.w, room.h - frame.y - frame.h);
}

void SdlHost::Impl::fitToScreen() {
  // Full screen and a maximized window have the size the screen gives them;
  // their size out of it was fitted before the window was made.
  if (fullScreen() || maximized()) return;
  const int display = std::max(0, sdl::api().GetWindowDisplayIndex(window));
  SDL_Rect room;
  if (sdl::api().GetDisplayUsableBounds(display, &room) != 0) return;
  const SDL_Rect frame = frameOf(window, x11.get());
  const int before = windowedWidth, beforeHeight = windowedHeight;
  fitWindowedSize(display, frame);
  // The window's size is noted first: the change that comes back is not the player's.
  if (windowedWidth != before || windowedHeight != beforeHeight)
    sdl::api().SetWindowSize(window, windowedWidth, windowedHeight);
  const int outerWidth = windowedWidth + frame.x + frame.w, outerHeight = windowedHeight + frame.y + frame.h;
  const int left = room.x + std::max(0, (room.w - outerWidth) / 2), top = room.y + std::max(0, (room.h - outerHeight) / 2);
  // A window manager puts the frame's corner where the X server is asked
  // to move the window (SDL does not know the frame yet); SDL places the
  // inside of the window.
  if (x11)
    x11->place({left, top, windowedWidth, windowedHeight});
  else
    sdl::api().SetWindowPosition(window, left + frame.x, top + frame.y);
}

void SdlHost::Impl::setIcon() {
  const int side = options.iconSide;
  if (side <= 0 || options.icon.size() != static_cast<std::size_t>(side) * static_cast<std::size_t>(side)) return;
  SDL_Surface* icon = sdl::api().CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  for (int y = 0; y < side; ++y)
    std::copy_n(options.icon.data() + static_cast<std::ptrdiff_t>(y) * side, side,
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * icon->pitch));
  sdl::api().SetWindowIcon(window, icon);
  sdl::api().FreeSurface(icon);
}

void SdlHost::Impl::noteWindowSize() {
  // A maximized window's size is the screen's: the player's size is the one
  // it goes back to.
  if ((sdl::api().GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 || maximized()) return;
  int w = 0, h = 0;
  sdl::api().GetWindowSize(window, &w, &h);
  if (w <= 0 || h <= 0 || (w == windowedWidth && h == windowedHeight)) return;
  windowedWidth = w;
  windowedHeight = h;
  resized = true;
}

void SdlHost::Impl::measure() {
  int w = 0, h = 0;
  if (x11)
    if (const std::optional<sdl::ScreenArea> a = x11->area()) {
      w = a->w;
      h = a->h;
    }
  if (w != viewWidth || h != viewHeight) windowNeedsPresent = true;
  viewWidth = w;
  viewHeight = h;
}

void SdlHost::Impl::setFullScreen(bool full) {
  if (full) {
    maximizedBeforeFullScreen = maximized();
    if (x11) windowedArea = x11->area();
    sdl::api().SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    askedForFullScreen();
  } else {
    fullScreenDueAt = 0;
    sdl::api().SetWindowFullscreen(window, 0);
    // What the program placed it puts back; a window manager puts back its own.
    if (placedFullScreen && x11 && windowedArea) x11->place(*windowedArea);
    placedFullScreen = false;
    if (maximizedBeforeFullScreen) sdl::api().MaximizeWindow(window);
    maximizedBeforeFullScreen = false;
  }
  measure();
  windowNeedsPresent = true;
}

void SdlHost::Impl::askedForFullScreen() {
  if (!x11) return;
  if (x11->fullScreenIsManaged())
    fullScreenDueAt = sdl::api().GetTicks64() + kFullScreenAnswerMs;
  else
    coverScreen();
}

void SdlHost::Impl::coverScreen() {
  if (!x11 || !fullScreen()) return;
  SDL_Rect bounds;
  const int display = sdl::api().GetWindowDisplayIndex(window);
  if (display < 0 || sdl::api().GetDisplayBounds(display, &bounds) != 0) return;
  const sdl::ScreenArea screen{bounds.x, bounds.y, bounds.w, bounds.h};
  if (x11->area() != screen) {
    x11->place(screen);
    placedFullScreen = true;
  }
  measure();
}

void SdlHost::Impl::load(const DrawingSurface& screen) {
  picture = shownPicture(screen);
  // The port's layer goes over the picture as shown, never into the game's screen.
  const PortLayer& layer = live.layer();
  if (layer.visible()) layer.drawOver(picture, kStandardRgb);
  pictureLoaded = true;
  loadedRevision = screen.revision();
  loadedLayerRevision = layer.revision();
}

std::pair<int, int> SdlHost::Impl::shownSize(const SDL_Surface* surface) const {
  return {viewWidth > 0 ? std::min(viewWidth, surface->w) : surface->w,
          viewHeight > 0 ? std::min(viewHeight, surface->h) : surface->h};
}

SDL_Surface* SdlHost::Impl::draw(bool whole, std::vector<SDL_Rect>& changed) {
  changed.clear();
  SDL_Surface* surface = sdl::api().GetWindowSurface(window);
  if (!surface || surface->w <= 0 || surface->h <= 0) return nullptr;
  const auto [shownWidth, shownHeight] = shownSize(surface);
  if (surface != drawnSurface || surface->w != drawnWidth || surface->h != drawnHeight ||
      shownWidth != drawnViewWidth || shownHeight != drawnViewHeight)
    whole = true;
  drawnSurface = nullptr;  // until this drawing is done
  const ScreenRect r = fourToThreeRect(shownWidth, shownHeight);
  const Uint32 black = sdl::api().MapRGB(surface->format, 0, 0, 0);
  if (whole) {
    // The black bars around the 4:3 rectangle.
    const SDL_Rect bars[4] = {{0, 0, surface->w, r.y},
                              {0, r.y + r.h, surface->w, surface->h - r.y - r.h},
                              {0, r.y, r.x, r.h},
                              {r.x + r.w, r.y, surface->w - r.x - r.w, r.h}};
    for (const SDL_Rect& bar : bars)
      if (bar.w > 0 && bar.h > 0) sdl::api().FillRect(surface, &bar, black);
    changed.push_back({0, 0, surface->w, surface->h});
    scaler.forget();
  }
  if (r.w <= 0 || r.h <= 0) return surface;
  const SDL_Rect all{r.x, r.y, r.w, r.h};
  if (!pictureLoaded) {
    sdl::api().FillRect(surface, &all, black);
    scaler.forget();
    if (!whole) changed.push_back(all);
    return surface;
  }
  scaler.resize(r.w, r.h);
  std::vector<SharpScaler::RowSpan> spans;
  const bool direct = plainRgb(surface);
  if (direct) {
    if (SDL_MUSTLOCK(surface) && sdl::api().LockSurface(surface) != 0) return nullptr;
    auto* origin = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(r.x) * 4;
    spans = scaler.scaleChanges(picture.data(), reinterpret_cast<std::uint32_t*>(origin),
                                static_cast<std::size_t>(surface->pitch) / 4);
    if (SDL_MUSTLOCK(surface)) sdl::api().UnlockSurface(surface);
  } else {
    if (!conversion || conversion->w != r.w || conversion->h != r.h) {
      if (conversion) sdl::api().FreeSurface(conversion);
      conversion = sdl::api().CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_RGB888);
      scaler.forget();
      if (!conversion) return nullptr;
    }
    spans = scaler.scaleChanges(picture.data(), static_cast<std::uint32_t*>(conversion->pixels),
                                static_cast<std::size_t>(conversion->pitch) / 4);
  }
  for (const SharpScaler::RowSpan& span : spans) {
    SDL_Rect band{r.x, r.y + span.first, r.w, span.last - span.first};
    if (!direct) {
      SDL_Rect from{0, span.first, r.w, band.h};
      sdl::api().UpperBlit(conversion, &from, surface, &band);
    }
    if (!whole) changed.push_back(band);
  }
  drawnSurface = surface;
  drawnWidth = surface->w;
  drawnHeight = surface->h;
  drawnViewWidth = shownWidth;
  drawnViewHeight = shownHeight;
  return surface;
}

void SdlHost::Impl::show(const DrawingSurface& screen, bool whole) {
  load(screen);
  std::vector<SDL_Rect>& changed = changedRects;
  if (draw(whole, changed) && !changed.empty())
    sdl::api().UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size()));
  windowNeedsPresent = false;
}

void SdlHost::Impl::showIfNeeded(const DrawingSurface& screen) {
  if (windowNeedsPresent || !pictureLoaded || screen.revision() != loadedRevision ||
      live.layer().revision() != loadedLayerRevision)
    show(screen, windowNeedsPresent);
}

}  // namespace tamrik
