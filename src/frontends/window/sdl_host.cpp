// SPDX-License-Identifier: GPL-2.0-or-later
// The window back-end as the game sees it: the window opened, the clock paced
// by the wall clock, key events handed over where a replay takes them, and the
// trace with the milliseconds of each line.
#include "frontends/window/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "files/own_files.h"
#include "files/trace_file.h"
#include "frontends/window/sdl_host_impl.h"
#include "frontends/window/sdl_library.h"
#include "pc/pc.h"

namespace tamrik {

namespace {

constexpr int kPictureWidth = DrawingSurface::kWidth;

// `text` with every byte that is not printable ASCII written as \xNN: it
// comes from the environment and goes to a terminal.
std::string printable(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Wayland's library finds its server by these; without any it cannot
// connect, and says so on standard error when SDL tries.
bool waylandReachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return isSet("WAYLAND_SOCKET") || isSet("XDG_RUNTIME_DIR") || (display && display[0] == '/');
}

// Without SDL_VIDEODRIVER, SDL tries each of its drivers and ends with ones
// that show nothing (offscreen, dummy): a game there waits invisibly for keys
// nobody can give. It is given only the drivers that show a window, and
// Wayland only where Wayland has a server to reach. False where the user
// chose the drivers.
bool chooseVideoDrivers() {
  if (isSet("SDL_VIDEODRIVER")) return false;
  std::string list;
  for (int i = 0; i < sdl::api().GetNumVideoDrivers(); ++i) {
    std::string name = sdl::api().GetVideoDriver(i);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !waylandReachable()) continue;
    list += (list.empty() ? "" : ",") + name;
  }
  sdl::api().SetHint(SDL_HINT_VIDEODRIVER, list.empty() ? "x11" : list.c_str());
  return true;
}

std::string whyNoDisplay() {
  if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
    return "no display: DISPLAY is not set";
  std::string tried;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (isSet(variable))
      tried += std::string(tried.empty() ? "" : " or ") + variable + "=" + printable(std::getenv(variable));
  return "no display: cannot reach " + tried;
}

}  // namespace

SdlHost::Impl::~Impl() {
  for (auto& [id, pad] : controllers) sdl::api().GameControllerClose(pad);
  if (conversion) sdl::api().FreeSurface(conversion);
  x11.reset();
  if (window) sdl::api().DestroyWindow(window);
  if (sdlStarted) sdl::api().Quit();
  endingSignalsCloseTheWindow(false);
}

std::uint32_t SdlHost::Impl::msUntil(std::uint64_t until) {
  const std::uint64_t current = now();
  if (current >= until) return 0;
  const std::uint64_t ms = ((until - current) * 1000 + frequencyCounts - 1) / frequencyCounts;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, 0x7fffffff));
}

void SdlHost::Impl::sleepUntil(std::uint64_t until) {
  if (windowNeedsPresent && screenShown) show(*screenShown, true);
  const std::uint32_t ms = msUntil(until);
  if (ms == 0) return;
  // Sleep through the bulk of the wait in SDL's event wait, then finish in
  // short steps so that the wait ends close to the tick boundary.
  if (ms > 2) {
    waitForEvent(ms - 2);
  } else {
    sdl::api().Delay(1);
    pump();
  }
}

void SdlHost::Impl::waitForNews(std::uint64_t until) {
  // The window looks at itself again by the next tick at the latest.
  waitForEvent(std::max<std::uint32_t>(msUntil(until), 1));
}

void SdlHost::Impl::present(const Pc& pc) {
  screenShown = &pc.screen;
  showIfNeeded(pc.screen);
  // The pointer has no use over the picture in play; it comes back in the menus and a pause.
  const bool hide = live.inPlay(pc);
  if (hide != pointerHidden) {
    pointerHidden = hide;
    sdl::api().ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
  }
}

void SdlHost::Impl::service(const Pc& pc) {
  screenShown = &pc.screen;
  if (windowNeedsPresent) show(pc.screen, true);
  takeScreenshots(pc.screen);
}

SdlHost::SdlHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlHost::~SdlHost() = default;

std::unique_ptr<SdlHost> SdlHost::open(const WindowOptions& options, std::string& error) {
  if (!sdl::load(error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->options = options;

  impl->startedAt = options.startedAt ? *options.startedAt : std::chrono::steady_clock::now();
  if (options.bindings) impl->live.input().setBindings(*options.bindings);
  impl->live.setLanguage(options.language);
  // Where SDL shows the window's pixels through a renderer of its own
  // (Wayland), it must not wait for the display: 18.2 frames a second do not
  // divide 60 Hz.
  sdl::api().SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Controllers are read while the window has no focus too: the game pauses on nothing.
  sdl::api().SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SIGINT, SIGTERM and SIGHUP close the window through the program's own
  // handler (files/own_files.h), which also removes its new files when one
  // comes before the window is open or after it is closed.
  sdl::api().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  endingSignalsCloseTheWindow(true);
  const bool driversChosen = chooseVideoDrivers();
  if (sdl::api().Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = driversChosen ? whyNoDisplay() + " (" + sdl::api().GetError() + ")"
                          : std::string("SDL cannot start its video: ") + sdl::api().GetError();
    return nullptr;
  }
  impl->sdlStarted = true;
  // Under X11 the window's pixels are its own (shared memory), not a texture
  // of an OpenGL context, which costs tens of milliseconds of start-up and,
  // where OpenGL itself is software (Xvfb), a lot of CPU per picture. Other
  // video drivers (Wayland, the console) have no pixels of their own and
  // keep SDL's texture.
  if (const char* driver = sdl::api().GetCurrentVideoDriver(); driver && std::string(driver) == "x11")
    sdl::api().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without controllers the game plays on: the keyboard is enough.
  sdl::api().InitSubSystem(SDL_INIT_GAMECONTROLLER);

  const int scale = std::clamp(options.scale, 1, 64);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const bool sized = options.width > 0 && options.height > 0;
  impl->windowedWidth = sized ? options.width : kPictureWidth * scale;
  impl->windowedHeight = sized ? options.height : 240 * scale;
  // Made where SDL centres it, on the first display: it fits there first
  // without the frame, which is known once the window is shown.
  impl->fitWindowedSize(0, SDL_Rect{0, 0, 0, 0});
  if (options.maximized && !options.fullscreen) flags |= SDL_WINDOW_MAXIMIZED;
  impl->maximizedBeforeFullScreen = options.maximized && options.fullscreen;
  impl->window = sdl::api().CreateWindow("Tamrik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, impl->windowedWidth,
                                  impl->windowedHeight, flags);
  if (!impl->window) {
    error = std::string("SDL cannot create the window: ") + sdl::api().GetError();
    return nullptr;
  }
  sdl::api().SetWindowMinimumSize(impl->window, kPictureWidth / 2, 120);
  impl->x11 = sdl::X11Window::of(impl->window);
  impl->setIcon();
  impl->fitToScreen();
  if (options.fullscreen && impl->x11) {
    // Where no window manager makes the window full screen, it is still as
    // it was made: that is where it goes back to.
    impl->windowedArea = impl->x11->area();
    impl->askedForFullScreen();
  }
  impl->measure();

  if (!sdl::api().GetWindowSurface(impl->window)) {
    error = std::string("SDL cannot draw into the window: ") + sdl::api().GetError();
    return nullptr;
  }

  // The game has no use for the mouse; its motion would only wake a waiting screen.
  sdl::api().EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  sdl::api().StartTextInput();
  impl->frequencyCounts = std::max<Uint64>(1, sdl::api().GetPerformanceFrequency());
  impl->live.begin(options.record);

  // No black picture first: the game draws its first picture at once, and it
  // shows at the first wait, a millisecond later.
  return std::unique_ptr<SdlHost>(new SdlHost(std::move(impl)));
}

std::uint64_t SdlHost::tick() const { return impl_->live.tick(); }
void SdlHost::waitTicks(Pc& pc, std::uint64_t ticks) { impl_->live.waitTicks(pc, ticks); }
void SdlHost::emptyPoll(Pc& pc, std::uint64_t count) { impl_->live.emptyPoll(pc, count); }
void SdlHost::busy(Pc& pc) { impl_->live.busy(pc); }

void SdlHost::reached(Pc& /*pc*/, const GameEvent& event) {
  Impl& m = *impl_;
  m.live.noteEvent(event);
  if (!m.options.trace) return;
  // The line of a headless trace, and the milliseconds since start-up.
  const auto since = std::chrono::steady_clock::now() - m.startedAt;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  *m.options.trace << traceLineJson(event, static_cast<long long>(ms)) << '\n';
  m.options.trace->flush();
}

bool SdlHost::wantsFrames() const { return impl_->options.trace != nullptr; }

int SdlHost::controllersOpen() const { return static_cast<int>(impl_->controllers.size()); }

WindowChoice SdlHost::windowChoice() const {
  const Impl& m = *impl_;
  const bool full = m.fullScreen();
  return {full, full ? m.maximizedBeforeFullScreen : m.maximized(), m.windowedWidth, m.windowedHeight, m.resized};
}

void SdlHost::present(const Pc& pc) { impl_->show(pc.screen, true); }

bool SdlHost::readBack(int& width, int& height, std::vector<std::uint32_t>& pixels) {
  Impl& m = *impl_;
  // Take the window's news first: a change of size reaches the window's pixels as an event.
  m.pump();
  std::vector<SDL_Rect> changed;
  SDL_Surface* surface = m.draw(true, changed);
  if (!surface) return false;
  std::tie(width, height) = m.shownSize(surface);
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  if (SDL_MUSTLOCK(surface) && sdl::api().LockSurface(surface) != 0) return false;
  const bool ok = sdl::api().ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                    SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
  if (SDL_MUSTLOCK(surface)) sdl::api().UnlockSurface(surface);
  sdl::api().UpdateWindowSurface(m.window);
  for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
  return ok;
}

}  // namespace tamrik
