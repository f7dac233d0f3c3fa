// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>

#include "platform/pc.h"
#include "platform/picture.h"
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

  Uint64 lastBusyShow = 0;
  // Time spent showing long work step by step: it is not game time, so the
  // timer reads after it as headless play reads it.
  Uint64 pausedCounts = 0;

  ~Impl() {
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
        const sdl::PortKey action = pending.keyDown(static_cast<int>(k.scancode), (k.mod & KMOD_NUM) != 0,
                                                    (k.mod & KMOD_ALT) != 0, e.key.repeat != 0);
        if (action == sdl::PortKey::ToggleFullScreen) toggleFullScreen();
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
      case SDL_RENDER_TARGETS_RESET: windowNeedsPresent = true; break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone; build them again from the picture.
        dropTextures();
        windowNeedsPresent = true;
        break;
      default: break;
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

  // Hands the collected key events to the game, at the game's current tick.
  void deliver(Pc& pc) { pending.applyTo(pc.keyboard); }
};

SdlHost::SdlHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlHost::~SdlHost() = default;

std::unique_ptr<SdlHost> SdlHost::open(const WindowOptions& options, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;

  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL cannot start its video: ") + SDL_GetError();
    return nullptr;
  }
  impl->sdlStarted = true;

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

  // A black window until the game shows its first picture.
  impl->draw();
  SDL_RenderPresent(impl->renderer);
  return std::unique_ptr<SdlHost>(new SdlHost(std::move(impl)));
}

std::uint64_t SdlHost::tick() const { return impl_->gameTick; }

void SdlHost::waitTicks(Pc& pc, std::uint64_t ticks) {
  Impl& m = *impl_;
  const std::uint64_t target = m.wallTick() + ticks;
  m.showIfNeeded(pc.screen);
  m.pump();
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
  }
  m.gameTick = std::max(m.gameTick, target);
  m.deliver(pc);
}

void SdlHost::emptyPoll(Pc& pc, std::uint64_t count) {
  // The game empties its key buffer with runs of up to about a hundred polls;
  // those must cost nothing. Only a poll that has found nothing a thousand
  // times in a row is a screen waiting for a key, and that one sleeps.
  if (count < 1000) return;
  Impl& m = *impl_;
  m.showIfNeeded(pc.screen);
  m.pump();
  if (m.pending.empty()) {
    const std::uint32_t ms = m.msUntil(m.wallTick() + 1);
    m.waitForEvent(std::max<std::uint32_t>(ms, 1));
  }
  if (m.windowNeedsPresent) m.show(pc.screen);
  m.gameTick = std::max(m.gameTick, m.wallTick());
  m.deliver(pc);
}

void SdlHost::reached(Pc& /*pc*/, const TraceLine& line) {
  Impl& m = *impl_;
  if (!m.options.trace) return;
  TraceLine stamped = line;
  stamped.integer("ms", static_cast<long long>(m.realElapsed() * 1000 / m.frequency));
  *m.options.trace << stamped.json() << '\n';
  m.options.trace->flush();
}

void SdlHost::busy(Pc& pc) {
  // One step of long visible work: keys reach the game as they would during
  // a wait, the picture is shown, and the steps are paced so that a player
  // can watch the work happen.
  Impl& m = *impl_;
  m.pump();
  m.deliver(pc);
  m.showIfNeeded(pc.screen);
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
