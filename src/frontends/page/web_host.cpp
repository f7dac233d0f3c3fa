// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/page/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "files/trace_file.h"
#include "pc/pc.h"
#include "pc/picture.h"

// The page's side: Module.page, set up by the page's script before the program starts.

EM_JS(double, tamrik_js_now, (), { return performance.now(); });

// Sleeps `ms` milliseconds: the browser has its event loop meanwhile.
EM_ASYNC_JS(void, tamrik_js_sleep, (double ms), {
  await new Promise(resolve => setTimeout(resolve, ms));
});

// Sleeps until the page has a key, touch or controller event for the game, or
// asks the program to stop: no timer runs meanwhile.
EM_ASYNC_JS(void, tamrik_js_wait_for_input, (), {
  await Module.page.inputArrives();
});

// Rows [first, last) of the picture changed.
EM_JS(void, tamrik_js_show_picture, (const void* rgba, int first, int last), {
  Module.page.showPicture(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), first, last);
});

EM_JS(void, tamrik_js_show_view, (const void* rgba, int width, int height, int first, int last), {
  Module.page.showView(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, first, last);
});

EM_JS(void, tamrik_js_reached, (const char* name, double tick, const char* json), {
  Module.page.reached(UTF8ToString(name), tick, UTF8ToString(json));
});

EM_JS(void, tamrik_js_waiting_for_key, (int waiting), { Module.page.waitingForKey(!!waiting); });

// Whether the game reads held keys (play) or typed keys (menus, questions):
// the touch pad shows the buttons for it.
EM_JS(void, tamrik_js_reads_held_keys, (int held), { Module.page.readsHeldKeys(!!held); });

namespace tamrik {

namespace {

// The PC timer runs at 1193180 / 65536 Hz: tick T begins T x 65536000 / 1193180 ms after start-up.
constexpr double kMsPerTick = 65536000.0 / 1193180.0;

// Long work without waits (the closing dissolve) is shown this many steps a second.
constexpr double kBusyShowMs = 1000.0 / 60.0;

// A waiting screen's key poll that finds nothing this many times in a row
// waits for the page, as a headless run then jumps to the next key.
constexpr std::uint64_t kPollsBeforeLooking = 1000;

double tickStartMs(std::uint64_t tick) { return static_cast<double>(tick) * kMsPerTick; }

// 0xRRGGBB as the canvas keeps a pixel in memory: R, G, B, A bytes.
std::uint32_t canvasOrder(std::uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

}  // namespace

void WebHost::begin() {
  startMs_ = tamrik_js_now();
  pausedMs_ = 0;
  gameTick_ = 0;
  lastBusyShowMs_ = startMs_;
  stopWanted_ = false;
  pictureLoaded_ = false;
  toldHeld_ = -1;
  record_.str("");
  record_ << "# Tamrik: keys of a game played in the web page, as the game saw them.\n";
  recorder_.emplace(record_);
}

double WebHost::elapsedMs() const { return tamrik_js_now() - startMs_ - pausedMs_; }

std::uint64_t WebHost::wallTick() const {
  const double ms = elapsedMs();
  return ms <= 0 ? 0 : static_cast<std::uint64_t>(std::floor(ms / kMsPerTick));
}

void WebHost::stopIfWanted() {
  if (!stopWanted_) return;
  stopWanted_ = false;
  throw EndOfRun(EndOfRun::Reason::WindowClosed);
}

void WebHost::tellKeys(const Pc& pc) {
  const int held = pc.keyboard.handlerInstalled() ? 1 : 0;
  if (held == toldHeld_) return;
  toldHeld_ = held;
  tamrik_js_reads_held_keys(held);
}

void WebHost::show(const Pc& pc) {
  tellKeys(pc);
  if (pictureLoaded_ && pc.screen.revision() == loadedRevision_) return;
  // The displayed page through the palette in force, as shownPicture gives
  // it, straight into the canvas's byte order; only the rows that changed go
  // to the canvas: a play frame changes a few rows around the figure.
  std::array<std::uint32_t, 16> colour{};
  for (int k = 0; k < 16; ++k)
    colour[static_cast<std::size_t>(k)] = canvasOrder(kStandardRgb[static_cast<std::size_t>(pc.screen.shownColour(k))]);
  const auto& page = pc.screen.displayed();
  constexpr int kWidth = DrawingSurface::kWidth, kHeight = DrawingSurface::kHeight;
  const bool whole = picture_.size() != page.size() || !pictureLoaded_;
  picture_.resize(page.size());
  int first = whole ? 0 : kHeight, last = whole ? kHeight : 0;
  for (int y = 0; y < kHeight; ++y) {
    bool changed = false;
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
      const std::uint32_t v = colour[page[i] & 15];
      changed |= picture_[i] != v;
      picture_[i] = v;
    }
    if (changed) {
      first = std::min(first, y);
      last = y + 1;
    }
  }
  pictureLoaded_ = true;
  loadedRevision_ = pc.screen.revision();
  if (first >= last) return;
  tamrik_js_show_picture(picture_.data(), first, last);
  drawView(false);
}

void WebHost::drawView(bool whole) {
  if (!pictureLoaded_ || viewWidth_ <= 0 || viewHeight_ <= 0) return;
  scaler_.resize(viewWidth_, viewHeight_);
  if (whole) scaler_.forget();
  // Only the rows of the picture that changed are scaled again: a play frame
  // changes a few rows around the figure.
  const auto spans = scaler_.scaleChanges(picture_.data(), view_.data(), static_cast<std::size_t>(viewWidth_));
  for (const SharpScaler::RowSpan& span : spans) {
    // Blending keeps the colour bytes only: every shown pixel is opaque.
    const auto from = view_.begin() + static_cast<std::ptrdiff_t>(span.first) * viewWidth_;
    const auto to = view_.begin() + static_cast<std::ptrdiff_t>(span.last) * viewWidth_;
    for (auto it = from; it != to; ++it) *it |= 0xFF000000u;
    tamrik_js_show_view(view_.data(), viewWidth_, viewHeight_, span.first, span.last);
  }
}

void WebHost::resizeView(int width, int height) {
  width = std::clamp(width, 1, 8192);
  height = std::clamp(height, 1, 8192);
  if (width == viewWidth_ && height == viewHeight_) return;
  viewWidth_ = width;
  viewHeight_ = height;
  view_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
  drawView(true);
}

void WebHost::waitForPage() { tamrik_js_wait_for_input(); }

bool WebHost::deliver(Pc& pc, std::uint64_t tick) {
  return input_.applyTo(pc.keyboard, tick, recorder_ ? &*recorder_ : nullptr);
}

// As in the window, the game's clock is the one a headless replay of this run
// would read: a wait of N ticks moves it on by N, and a waiting screen's poll
// moves it only when a key reaches the game. The browser's clock paces it on an
// absolute schedule: a wait ends at the boundary of its last tick.
void WebHost::waitTicks(Pc& pc, std::uint64_t ticks) {
  const std::uint64_t target = gameTick_ + ticks;
  show(pc);
  stopIfWanted();
  for (;;) {
    const double ms = tickStartMs(target) - elapsedMs();
    if (ms <= 0) break;
    tamrik_js_sleep(ms);
    stopIfWanted();
  }
  // A game more than a tick late (the tab was hidden, the machine was busy)
  // does not race to catch up: the lost time counts as a pause.
  const double now = elapsedMs();
  if (now > tickStartMs(target + 1)) pausedMs_ += now - tickStartMs(target);
  gameTick_ = target;
  // A wait of no ticks leaves the clock where the last look at the keys left
  // it; a replay took that tick's keys there already, so these wait for the next.
  if (ticks > 0) deliver(pc, gameTick_);
}

void WebHost::emptyPoll(Pc& pc, std::uint64_t count) {
  // The game empties its key buffer with runs of up to about a hundred polls;
  // those must cost nothing. Only a poll that has found nothing a thousand
  // times in a row is a screen waiting for a key: it sleeps until the page has
  // news, and a key that comes reaches the game at a later tick than the last
  // look, as a replay jumps to it.
  if (count % kPollsBeforeLooking != 0) return;
  show(pc);
  stopIfWanted();
  if (input_.empty()) {
    tamrik_js_waiting_for_key(1);
    tamrik_js_wait_for_input();
    tamrik_js_waiting_for_key(0);
    stopIfWanted();
  }
  if (input_.empty()) return;
  const std::uint64_t stamp = std::max(gameTick_ + 1, wallTick());
  // Events that change nothing the game reads (the release of a key typed in a
  // menu) leave the clock alone: a replay has no line for them.
  if (deliver(pc, stamp)) gameTick_ = stamp;
}

void WebHost::reached(Pc& /*pc*/, const GameEvent& event) {
  // The page has the name of a point ("" at the end of a frame) and, while it
  // watches play, the line the trace would have.
  const std::string name(eventName(event.name));
  tamrik_js_reached(name.c_str(), static_cast<double>(gameTick_), watching_ ? traceLineJson(event).c_str() : "");
}

void WebHost::busy(Pc& pc) {
  // One step of long visible work: the page shows the picture, and the steps
  // are paced so that a player can watch the work happen; that time is not
  // game time. Keys wait for the next wait, where a replay takes them too;
  // keys pressed while the handler has the keyboard type nothing, as then.
  if (pc.keyboard.handlerInstalled()) input_.swallowTyping();
  show(pc);
  stopIfWanted();
  const double now = tamrik_js_now();
  const double due = lastBusyShowMs_ + kBusyShowMs;
  if (now < due) {
    tamrik_js_sleep(due - now);
    const double after = tamrik_js_now();
    pausedMs_ += after - now;
    lastBusyShowMs_ = after;
  } else {
    lastBusyShowMs_ = now;
  }
}

}  // namespace tamrik
