// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "platform/pc.h"
#include "platform/picture.h"
#include "platform/png_file.h"
#include "platform/sdl/key_recorder.h"
#include "platform/sdl/sdl_keymap.h"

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
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;  // the 320 x 200 picture as shown
  SDL_Texture* sharp = nullptr;    // the picture scaled up by a whole factor
  int sharpFactor = 0;

  Uint64 start = 0;
  Uint64 frequency = 1;
  std::uint64_t gameTick = 0;

  bool pictureLoaded = false;  // the picture texture holds a picture at all
  std::uint64_t loadedRevision = 0;
  bool windowNeedsPresent = true;

  sdl::PendingInput pending;
  std::vector<std::uint32_t> staging;
  std::optional<sdl::KeyRecorder> recorder;
  std::chrono::steady_clock::time_point startedAt;

  // Open game controllers by their instance id.
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  // F12 was pressed: the picture is written at the next look at the game.
  int screenshotsWanted = 0;
  std::string lastScreenshotStem;
  int lastScreenshotCount = 0;

  Uint64 lastBusyShow = 0;
  // Time spent showing long work step by step: it is not game time, so the
  // timer reads after it as headless play reads it.
  Uint64 pausedCounts = 0;

  ~Impl() {
    if (recorder) recorder->flush();
    for (auto& [id, pad] : controllers) SDL_GameControllerClose(pad);
    if (sharp) SDL_DestroyTexture(sharp);
    if (picture) SDL_DestroyTexture(picture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (sdlStarted) SDL_Quit();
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

  Uint64 elapsed() const { return SDL_GetPerformanceCounter() - start - pausedCounts; }
  Uint64 realElapsed() const { return SDL_GetPerformanceCounter() - start; }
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
        const bool digitWanted = sdl::numberRowTypesDigit(k.scancode, SDL_GetKeyFromScancode(k.scancode), modifier);
        const sdl::PortKey action = pending.keyDown(static_cast<int>(k.scancode), (k.mod & KMOD_NUM) != 0,
                                                    (k.mod & KMOD_ALT) != 0, e.key.repeat != 0, digitWanted);
        if (action == sdl::PortKey::ToggleFullScreen) toggleFullScreen();
        if (action == sdl::PortKey::Screenshot) ++screenshotsWanted;
        break;
      }
      case SDL_KEYUP: pending.keyUp(static_cast<int>(e.key.keysym.scancode)); break;
      case SDL_TEXTINPUT: pending.text(e.text.text); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: pending.focusLost(); break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_RESTORED: windowNeedsPresent = true; break;
          default: break;
        }
        break;
      case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        pending.padControl(e.cbutton.which, e.cbutton.button, sdl::padButtonScan(e.cbutton.button),
                           e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION: stick(e.caxis.which, e.caxis.axis, e.caxis.value); break;
      case SDL_RENDER_TARGETS_RESET: windowNeedsPresent = true; break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone; build them again from the picture.
        dropTextures();
        windowNeedsPresent = true;
        break;
      default: break;
    }
  }

  // --- game controllers ---

  void openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (controllers.count(id)) {
      SDL_GameControllerClose(pad);  // already open: SDL reports present controllers again
      return;
    }
    controllers[id] = pad;
  }

  void closeController(SDL_JoystickID id) {
    pending.padRemoved(id);
    const auto it = controllers.find(id);
    if (it == controllers.end()) return;
    SDL_GameControllerClose(it->second);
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
    while (SDL_PollEvent(&e)) handle(e);
  }

  // Waits up to `ms` milliseconds for an event, then takes all there are.
  void waitForEvent(std::uint32_t ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) {
      handle(e);
      pump();
    }
  }

  void toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    windowNeedsPresent = true;
  }

  // --- the picture ---

  void dropTextures() {
    if (sharp) SDL_DestroyTexture(sharp);
    if (picture) SDL_DestroyTexture(picture);
    sharp = nullptr;
    picture = nullptr;
    sharpFactor = 0;
    pictureLoaded = false;
  }

  bool makePictureTexture() {
    if (picture) return true;
    picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kPictureWidth, kPictureHeight);
    if (!picture) return false;
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    return true;
  }

  void load(const DrawingSurface& screen) {
    if (!makePictureTexture()) return;
    const std::vector<std::uint32_t> rgb = shownPicture(screen);
    staging.resize(rgb.size());
    std::transform(rgb.begin(), rgb.end(), staging.begin(),
                   [](std::uint32_t c) { return 0xFF000000u | c; });
    SDL_UpdateTexture(picture, nullptr, staging.data(), kPictureWidth * 4);
    pictureLoaded = true;
    loadedRevision = screen.revision();
  }

  // The 4:3 rectangle of the picture, centred in the output with black bars.
  static SDL_Rect shapeIn(int width, int height) {
    // The widest 4:3 rectangle that fits: width 4 units, height 3.
    const long long w = std::min<long long>(width, static_cast<long long>(height) * 4 / 3);
    const long long h = std::min<long long>(height, (w * 3 + 2) / 4);
    SDL_Rect r;
    r.w = static_cast<int>(w);
    r.h = static_cast<int>(h);
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
  }

  // Draws the picture into the renderer's output, not yet shown.
  void draw() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (!pictureLoaded || width <= 0 || height <= 0) return;
    const SDL_Rect shape = shapeIn(width, height);
    if (shape.w <= 0 || shape.h <= 0) return;

    // Each picture pixel becomes a k x k block, so that every row and column
    // has the same size; the linear step down to the 4:3 rectangle then only
    // softens the block edges a little instead of making rows of unequal height.
    const int k = std::max({1, (shape.w + kPictureWidth - 1) / kPictureWidth,
                            (shape.h + kPictureHeight - 1) / kPictureHeight});
    if (k != sharpFactor) {
      if (sharp) SDL_DestroyTexture(sharp);
      sharp = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kPictureWidth * k, kPictureHeight * k);
      sharpFactor = sharp ? k : 0;
      if (sharp) SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
    }
    if (sharp && SDL_SetRenderTarget(renderer, sharp) == 0) {
      SDL_RenderCopy(renderer, picture, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_RenderCopy(renderer, sharp, nullptr, &shape);
    } else {
      // No render targets: plain nearest scaling is the best there is.
      SDL_SetRenderTarget(renderer, nullptr);
      SDL_RenderCopy(renderer, picture, nullptr, &shape);
    }
  }

  void show(const DrawingSurface& screen) {
    load(screen);
    draw();
    SDL_RenderPresent(renderer);
    windowNeedsPresent = false;
  }

  // Shows the picture if it changed since it was last shown or the window asks for it.
  void showIfNeeded(const DrawingSurface& screen) {
    if (windowNeedsPresent || !pictureLoaded || screen.revision() != loadedRevision) show(screen);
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
  auto impl = std::make_unique<Impl>();
  impl->options = options;

  impl->startedAt = options.startedAt ? *options.startedAt : std::chrono::steady_clock::now();
  if (options.record) impl->recorder.emplace(*options.record);
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // SDL's software renderer draws straight into the window's own pixels, not
  // through an OpenGL context of its own, which costs a start-up of tens of
  // milliseconds where OpenGL itself is software (Xvfb).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Controllers are read while the window has no focus too: the game pauses on nothing.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL cannot start its video: ") + SDL_GetError();
    return nullptr;
  }
  impl->sdlStarted = true;
  // Without controllers the game plays on: the keyboard is enough.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

  const int scale = std::clamp(options.scale, 1, 64);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->window = SDL_CreateWindow("Tamrik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kPictureWidth * scale, 240 * scale, flags);
  if (!impl->window) {
    error = std::string("SDL cannot create the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, kPictureWidth / 2, 120);

  impl->renderer =
      SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->renderer) {
    error = std::string("SDL has no renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  if (!impl->makePictureTexture()) {
    error = std::string("SDL cannot create the picture texture: ") + SDL_GetError();
    return nullptr;
  }

  // The game has no use for the mouse; its motion would only wake a waiting screen.
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  SDL_StartTextInput();
  impl->frequency = std::max<Uint64>(1, SDL_GetPerformanceFrequency());
  impl->start = SDL_GetPerformanceCounter();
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
    if (m.windowNeedsPresent) m.show(pc.screen);
    const std::uint32_t ms = m.msUntil(target);
    if (ms == 0) break;
    // Sleep through the bulk of the wait in SDL's event wait, then finish in
    // short steps so that the wait ends close to the tick boundary.
    if (ms > 2) {
      m.waitForEvent(ms - 2);
    } else {
      SDL_Delay(1);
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
  if (m.windowNeedsPresent) m.show(pc.screen);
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

void SdlHost::reached(Pc& /*pc*/, const TraceLine& line) {
  Impl& m = *impl_;
  if (!m.options.trace) return;
  TraceLine stamped = line;
  const auto since = std::chrono::steady_clock::now() - m.startedAt;
  stamped.integer("ms", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()));
  *m.options.trace << stamped.json() << '\n';
  m.options.trace->flush();
}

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
  Uint64 now = SDL_GetPerformanceCounter();
  if (now < m.lastBusyShow + period) {
    const Uint64 before = now;
    SDL_Delay(static_cast<Uint32>((m.lastBusyShow + period - now) * 1000 / m.frequency));
    now = SDL_GetPerformanceCounter();
    m.pausedCounts += now - before;
  }
  m.lastBusyShow = now;
}

int SdlHost::controllersOpen() const { return static_cast<int>(impl_->controllers.size()); }

void SdlHost::present(const Pc& pc) { impl_->show(pc.screen); }

bool SdlHost::readBack(int& width, int& height, std::vector<std::uint32_t>& pixels) {
  Impl& m = *impl_;
  // Take the window's news first: a change of size reaches the renderer as an event.
  m.pump();
  if (SDL_GetRendererOutputSize(m.renderer, &width, &height) != 0 || width <= 0 || height <= 0)
    return false;
  m.draw();
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const bool ok = SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       width * 4) == 0;
  SDL_RenderPresent(m.renderer);
  for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
  return ok;
}

}  // namespace tamrik
