// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/window/sdl_host.h"
#include "frontends/window/sdl_library.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "pc/pc.h"
#include "pc/picture.h"
#include "files/png_file.h"
#include "frontends/scaler.h"
#include "frontends/key_recorder.h"
#include "frontends/window/sdl_keymap.h"
#include "frontends/window/x11_window.h"

namespace tamrik {

namespace {

constexpr int kPictureWidth = DrawingSurface::kWidth;
constexpr int kPictureHeight = DrawingSurface::kHeight;

// The PC timer runs at 1193180 / 65536 Hz = 18.20648193359375 ticks a second.
constexpr std::uint64_t kTimerNumerator = 1193180;
constexpr std::uint64_t kTimerDenominator = 65536;

// Long work without waits (the closing dissolve) is shown this many steps a second.
constexpr int kBusyShowsPerSecond = 60;

// A waiting screen's key poll that finds nothing this many times in a row
// looks at the window, as a headless run then jumps to the next key.
constexpr std::uint64_t kPollsBeforeLooking = 1000;

// The stick's directions, as sources of the pad's keys beside its buttons.
constexpr int kStickLeft = 1000, kStickRight = 1001, kStickUp = 1002, kStickDown = 1003;

// A window manager asked for full screen answers within this many
// milliseconds; where the window has not covered the screen by then, the
// program places it there itself.
constexpr Uint64 kFullScreenAnswerMs = 500;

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

// "tamrik-2026-12-22-134501" for the local time `t`.
std::string screenshotStem(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "tamrik-%Y-%m-%d-%H%M%S", &local);
  return buf;
}

}  // namespace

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

  ~Impl() {
    if (recorder) recorder->flush();
    for (auto& [id, pad] : controllers) sdl::api().GameControllerClose(pad);
    if (conversion) sdl::api().FreeSurface(conversion);
    x11.reset();
    if (window) sdl::api().DestroyWindow(window);
    if (sdlStarted) sdl::api().Quit();
  }

  // --- time ---

  // Whole timer ticks in `counts` of the performance counter, exactly:
  // floor(counts x 1193180 / (65536 x frequency)), without overflow.
  std::uint64_t ticksIn(Uint64 counts) const {
    const std::uint64_t seconds = counts / frequency;
    const std::uint64_t rest = counts % frequency;
    const std::uint64_t whole = seconds * kTimerNumerator;
    const std::uint64_t ticks = whole / kTimerDenominator;
    const std::uint64_t carry = whole % kTimerDenominator;
    return ticks + (carry * frequency + rest * kTimerNumerator) / (kTimerDenominator * frequency);
  }

  // Counts of the performance counter from start-up to the beginning of tick
  // `tick`: ceil(tick x 65536 x frequency / 1193180).
  std::uint64_t countsUntil(std::uint64_t tick) const {
    const std::uint64_t scaled = tick * kTimerDenominator;
    const std::uint64_t seconds = scaled / kTimerNumerator;
    const std::uint64_t rest = scaled % kTimerNumerator;
    return seconds * frequency + (rest * frequency + kTimerNumerator - 1) / kTimerNumerator;
  }

  Uint64 elapsed() const { return sdl::api().GetPerformanceCounter() - start - pausedCounts; }
  Uint64 realElapsed() const { return sdl::api().GetPerformanceCounter() - start; }
  std::uint64_t wallTick() const { return ticksIn(elapsed()); }

  // Whole milliseconds, rounded up, from now until tick `tick` begins; 0 when it has.
  std::uint32_t msUntil(std::uint64_t tick) const {
    const std::uint64_t due = countsUntil(tick);
    const std::uint64_t now = elapsed();
    if (now >= due) return 0;
    const std::uint64_t ms = ((due - now) * 1000 + frequency - 1) / frequency;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, 0x7fffffff));
  }

  // --- events ---

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: throw EndOfRun(EndOfRun::Reason::WindowClosed);
      case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        const bool modifier = (k.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_MODE | KMOD_GUI)) != 0;
        const bool digitWanted = sdl::numberRowTypesDigit(k.scancode, sdl::api().GetKeyFromScancode(k.scancode), modifier);
        const sdl::PortKey action = pending.keyDown(static_cast<int>(k.scancode), (k.mod & KMOD_NUM) != 0,
                                                    (k.mod & KMOD_ALT) != 0, e.key.repeat != 0, digitWanted);
        if (action == sdl::PortKey::ToggleFullScreen) toggleFullScreen();
        if (action == sdl::PortKey::Screenshot) ++screenshotsWanted;
        break;
      }
      case SDL_KEYUP: pending.keyUp(static_cast<int>(e.key.keysym.scancode)); break;
      case SDL_TEXTINPUT: pending.text(e.text.text); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_RESIZED) noteWindowSize();
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: pending.focusLost(); break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_RESTORED:
            measure();
            windowNeedsPresent = true;
            break;
          default: break;
        }
        break;
      case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        pending.padButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION: stick(e.caxis.which, e.caxis.axis, e.caxis.value); break;
      default: break;
    }
  }

  // A size the window takes out of full screen is the player's window size.
  void noteWindowSize() {
    if ((sdl::api().GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) return;
    int w = 0, h = 0;
    sdl::api().GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0 || (w == windowedWidth && h == windowedHeight)) return;
    windowedWidth = w;
    windowedHeight = h;
    resized = true;
  }

  // --- game controllers ---

  void openController(int deviceIndex) {
    if (!sdl::api().IsGameController(deviceIndex)) return;
    SDL_GameController* pad = sdl::api().GameControllerOpen(deviceIndex);
    if (!pad) return;
    const SDL_JoystickID id = sdl::api().JoystickInstanceID(sdl::api().GameControllerGetJoystick(pad));
    if (controllers.count(id)) {
      sdl::api().GameControllerClose(pad);  // already open: SDL reports present controllers again
      return;
    }
    controllers[id] = pad;
  }

  void closeController(SDL_JoystickID id) {
    pending.padRemoved(id);
    const auto it = controllers.find(id);
    if (it == controllers.end()) return;
    sdl::api().GameControllerClose(it->second);
    controllers.erase(it);
  }

  // The left stick leans like the arrows, with some play so that it does not flicker.
  void stick(SDL_JoystickID id, Uint8 axis, Sint16 value) {
    auto lean = [&](int negative, int positive, int negScan, int posScan) {
      const int v = value;
      if (v <= -sdl::kStickPress) pending.padControl(id, negative, negScan, true);
      if (v > -sdl::kStickRelease) pending.padControl(id, negative, negScan, false);
      if (v >= sdl::kStickPress) pending.padControl(id, positive, posScan, true);
      if (v < sdl::kStickRelease) pending.padControl(id, positive, posScan, false);
    };
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) lean(kStickLeft, kStickRight, scan::kLeft, scan::kRight);
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) lean(kStickUp, kStickDown, scan::kUp, scan::kDown);
  }

  // --- screenshots ---

  std::ostream& messages() const { return options.messages ? *options.messages : std::cerr; }

  // Writes the picture as shown into screenshots/ of the save directory, named
  // by the date and time; a counter tells apart pictures of the same second.
  void takeScreenshots(const DrawingSurface& screen) {
    for (; screenshotsWanted > 0; --screenshotsWanted) {
      if (options.saveDir.empty()) continue;
      namespace fs = std::filesystem;
      const fs::path dir = fs::path(options.saveDir) / "screenshots";
      std::error_code ec;
      fs::create_directories(dir, ec);
      const std::string stem = screenshotStem(std::time(nullptr));
      lastScreenshotCount = stem == lastScreenshotStem ? lastScreenshotCount + 1 : 1;
      lastScreenshotStem = stem;
      fs::path file;
      for (;; ++lastScreenshotCount) {
        file = dir / (lastScreenshotCount == 1 ? stem + ".png"
                                              : stem + "-" + std::to_string(lastScreenshotCount) + ".png");
        if (!fs::exists(file, ec)) break;
      }
      const RgbPicture picture{kPictureWidth, kPictureHeight, shownPicture(screen)};
      std::string error;
      if (writePng(file.string(), picture, error))
        messages() << "tamrik: screenshot " << file.string() << '\n';
      else
        messages() << "tamrik: no screenshot: " << error << '\n';
      messages().flush();
    }
  }

  // Takes every event SDL has, without waiting.
  void pump() {
    SDL_Event e;
    while (sdl::api().PollEvent(&e)) handle(e);
    if (fullScreenDueAt != 0 && sdl::api().GetTicks64() >= fullScreenDueAt) {
      fullScreenDueAt = 0;
      coverScreen();
    }
  }

  // Waits up to `ms` milliseconds for an event, then takes all there are.
  void waitForEvent(std::uint32_t ms) {
    SDL_Event e;
    if (sdl::api().WaitEventTimeout(&e, static_cast<int>(ms))) {
      handle(e);
      pump();
    }
  }

  // --- the window's size ---

  bool fullScreen() const { return (sdl::api().GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

  // Asks the X server for the window's real size: the picture fits that.
  void measure() {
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

  void toggleFullScreen() { setFullScreen(!fullScreen()); }

  void setFullScreen(bool full) {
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

  // SDL asked for full screen. A window manager does it (or soon will); with
  // none, the window is placed over the screen here.
  void askedForFullScreen() {
    if (!x11) return;
    if (x11->fullScreenIsManaged())
      fullScreenDueAt = sdl::api().GetTicks64() + kFullScreenAnswerMs;
    else
      coverScreen();
  }

  // Puts the window over the whole screen it is on, if it is full screen and not there yet.
  void coverScreen() {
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

  // --- the picture ---

  void load(const DrawingSurface& screen) {
    picture = shownPicture(screen);
    pictureLoaded = true;
    loadedRevision = screen.revision();
  }

  // The part of the window's pixels that the window shows, from the top left.
  std::pair<int, int> shownSize(const SDL_Surface* surface) const {
    return {viewWidth > 0 ? std::min(viewWidth, surface->w) : surface->w,
            viewHeight > 0 ? std::min(viewHeight, surface->h) : surface->h};
  }

  static bool plainRgb(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0x00FF00u && f->Bmask == 0x0000FFu;
  }

  // Draws the picture into the window's pixels, not yet shown, and returns
  // the rectangles it changed; null when the window has no pixels to give.
  // Unless `whole` is asked for, only the rows of the picture that changed
  // since it was last drawn are drawn again: the window keeps the rest.
  SDL_Surface* draw(bool whole, std::vector<SDL_Rect>& changed) {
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

  void show(const DrawingSurface& screen, bool whole) {
    load(screen);
    std::vector<SDL_Rect>& changed = changedRects;
    if (draw(whole, changed) && !changed.empty())
      sdl::api().UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size()));
    windowNeedsPresent = false;
  }

  // Shows the picture if it changed since it was last shown or the window asks for it.
  void showIfNeeded(const DrawingSurface& screen) {
    if (windowNeedsPresent || !pictureLoaded || screen.revision() != loadedRevision) show(screen, windowNeedsPresent);
  }

  // Hands the collected key events to the game, stamped with `tick`; true
  // when they changed what the game reads.
  bool deliver(Pc& pc, std::uint64_t tick) {
    const bool changed = pending.applyTo(pc.keyboard, tick, recorder ? &*recorder : nullptr);
    if (changed && recorder) recorder->flush();
    return changed;
  }
};

SdlHost::SdlHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlHost::~SdlHost() = default;

std::unique_ptr<SdlHost> SdlHost::open(const WindowOptions& options, std::string& error) {
  if (!sdl::load(error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->options = options;

  impl->startedAt = options.startedAt ? *options.startedAt : std::chrono::steady_clock::now();
  if (options.bindings) impl->pending.setBindings(*options.bindings);
  if (options.record) impl->recorder.emplace(*options.record);
  // Where SDL shows the window's pixels through a renderer of its own
  // (Wayland), it must not wait for the display: 18.2 frames a second do not
  // divide 60 Hz.
  sdl::api().SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Controllers are read while the window has no focus too: the game pauses on nothing.
  sdl::api().SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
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
  impl->window = sdl::api().CreateWindow("Tamrik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, impl->windowedWidth,
                                  impl->windowedHeight, flags);
  if (!impl->window) {
    error = std::string("SDL cannot create the window: ") + sdl::api().GetError();
    return nullptr;
  }
  sdl::api().SetWindowMinimumSize(impl->window, kPictureWidth / 2, 120);
  impl->x11 = sdl::X11Window::of(impl->window);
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
  impl->frequency = std::max<Uint64>(1, sdl::api().GetPerformanceFrequency());
  impl->start = sdl::api().GetPerformanceCounter();
  impl->lastBusyShow = impl->start;

  // No black picture first: the game draws its first picture at once, and it
  // shows at the first wait, a millisecond later.
  return std::unique_ptr<SdlHost>(new SdlHost(std::move(impl)));
}

std::uint64_t SdlHost::tick() const { return impl_->gameTick; }

// The game's clock is the one a headless replay of this run would read: a wait
// of N ticks moves it on by N, and a waiting screen's poll moves it only when a
// key reaches the game. The wall clock paces it: a wait ends at the boundary of
// its last tick. Key events reach the game only at the points where a replay
// takes the script's events, stamped with the tick it will take them at.
void SdlHost::waitTicks(Pc& pc, std::uint64_t ticks) {
  Impl& m = *impl_;
  const std::uint64_t target = m.gameTick + ticks;
  m.showIfNeeded(pc.screen);
  m.pump();
  m.takeScreenshots(pc.screen);
  for (;;) {
    if (m.windowNeedsPresent) m.show(pc.screen, true);
    const std::uint32_t ms = m.msUntil(target);
    if (ms == 0) break;
    // Sleep through the bulk of the wait in SDL's event wait, then finish in
    // short steps so that the wait ends close to the tick boundary.
    if (ms > 2) {
      m.waitForEvent(ms - 2);
    } else {
      sdl::api().Delay(1);
      m.pump();
    }
    m.takeScreenshots(pc.screen);
  }
  // A game more than a tick late (the window was dragged, the machine was
  // busy) does not race to catch up: the lost time counts as a pause.
  const std::uint64_t due = m.countsUntil(target);
  const std::uint64_t now = m.elapsed();
  if (now > m.countsUntil(target + 1)) m.pausedCounts += now - due;
  m.pump();
  m.takeScreenshots(pc.screen);
  m.gameTick = target;
  // A wait of no ticks leaves the clock where the last look at the keys left
  // it; a replay took that tick's keys there already, so these wait for the next.
  if (ticks > 0) m.deliver(pc, m.gameTick);
}

void SdlHost::emptyPoll(Pc& pc, std::uint64_t count) {
  // The game empties its key buffer with runs of up to about a hundred polls;
  // those must cost nothing. Only a poll that has found nothing a thousand
  // times in a row is a screen waiting for a key: it sleeps until a key comes
  // or the next tick, and a key that comes reaches the game at a later tick
  // than the last look, as a replay jumps to it.
  if (count % kPollsBeforeLooking != 0) return;
  Impl& m = *impl_;
  m.showIfNeeded(pc.screen);
  m.pump();
  if (m.pending.empty()) {
    const std::uint32_t ms = m.msUntil(m.wallTick() + 1);
    m.waitForEvent(std::max<std::uint32_t>(ms, 1));
  }
  if (m.windowNeedsPresent) m.show(pc.screen, true);
  m.takeScreenshots(pc.screen);
  if (m.pending.empty()) return;
  const std::uint64_t stamp = std::max(m.gameTick + 1, m.wallTick());
  // Events that change nothing the game reads (the release of a key typed in a
  // menu) leave the clock alone: a replay has no line for them.
  if (m.deliver(pc, stamp)) {
    // The clock jumps to the key. When that is a tick ahead of the wall clock,
    // the next wait waits the longer.
    m.gameTick = stamp;
  }
}

void SdlHost::reached(Pc& /*pc*/, const GameEvent& event) {
  Impl& m = *impl_;
  if (!m.options.trace) return;
  // The line of a headless trace, and the milliseconds since start-up.
  const auto since = std::chrono::steady_clock::now() - m.startedAt;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  *m.options.trace << traceLineJson(event, static_cast<long long>(ms)) << '\n';
  m.options.trace->flush();
}

bool SdlHost::wantsFrames() const { return impl_->options.trace != nullptr; }

void SdlHost::busy(Pc& pc) {
  // One step of long visible work: the window takes its news and shows the
  // picture, and the steps are paced so that a player can watch the work
  // happen. Keys wait for the next wait, where a replay takes them too; keys
  // pressed while the handler has the keyboard type nothing, as then.
  Impl& m = *impl_;
  m.pump();
  if (pc.keyboard.handlerInstalled()) m.pending.swallowTyping();
  m.showIfNeeded(pc.screen);
  m.takeScreenshots(pc.screen);
  const Uint64 period = m.frequency / kBusyShowsPerSecond;
  Uint64 now = sdl::api().GetPerformanceCounter();
  if (now < m.lastBusyShow + period) {
    const Uint64 before = now;
    sdl::api().Delay(static_cast<Uint32>((m.lastBusyShow + period - now) * 1000 / m.frequency));
    now = sdl::api().GetPerformanceCounter();
    m.pausedCounts += now - before;
  }
  m.lastBusyShow = now;
}

int SdlHost::controllersOpen() const { return static_cast<int>(impl_->controllers.size()); }

WindowChoice SdlHost::windowChoice() const {
  const Impl& m = *impl_;
  return {(sdl::api().GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN) != 0, m.windowedWidth, m.windowedHeight, m.resized};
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
