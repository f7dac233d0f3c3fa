// SPDX-License-Identifier: GPL-2.0-or-later
// What the window shows and how large: full screen and the window's size, and
// the picture scaled into the window's pixels in the 4:3 shape of the
// original display, with black bars around it.
#include <SDL.h>

#include <algorithm>
#include <cstddef>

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

}  // namespace

void SdlHost::Impl::noteWindowSize() {
  if ((sdl::api().GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) return;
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
    if (x11) windowedArea = x11->area();
    sdl::api().SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    askedForFullScreen();
  } else {
    fullScreenDueAt = 0;
    sdl::api().SetWindowFullscreen(window, 0);
    // What the program placed it puts back; a window manager puts back its own.
    if (placedFullScreen && x11 && windowedArea) x11->place(*windowedArea);
    placedFullScreen = false;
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
