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

// In play the pointer has no use over the picture: it hides there.
EM_JS(void, tamrik_js_hide_pointer, (int hide), {
  const canvas = Module.canvas || document.querySelector("canvas");
  if (canvas) canvas.style.cursor = hide ? "none" : "auto";
});

// The page asked for a new start (another world): this run is given up where
// it stands. Its stack is unwound into the browser as at every wait and never
// rewound; the program's entry `tamrik_start_again` then runs the next program
// from the top. (The page's game is built without exceptions, which would cost
// a detour through the runtime on every call that might throw.) The buffer the
// unwound stack was kept in is freed: it would never be read again.
EM_ASYNC_JS(void, tamrik_js_give_up_run, (), {
  setTimeout(() => {
    if (Asyncify.currData) _free(Asyncify.currData);
    Asyncify.currData = null;
    Module._tamrik_start_again();
  });
  await new Promise(() => {});
});

namespace tamrik {

namespace {

// 0xRRGGBB as the canvas keeps a pixel in memory: R, G, B, A bytes.
std::uint32_t canvasOrder(std::uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

}  // namespace

void WebHost::begin() {
  stopWanted_ = false;
  pictureLoaded_ = false;
  toldHeld_ = -1;
  record_.str("");
  record_ << "# Tamrik: keys of a game played in the web page, as the game saw them.\n";
  LiveHost::begin(&record_);
}

std::uint64_t WebHost::now() { return static_cast<std::uint64_t>(std::llround(tamrik_js_now() * 1000.0)); }

void WebHost::sleepUntil(std::uint64_t until) {
  const std::uint64_t current = now();
  if (until > current) tamrik_js_sleep(static_cast<double>(until - current) / 1000.0);
}

void WebHost::waitForNews(std::uint64_t /*until*/) {
  // No timer runs meanwhile: the page wakes the game with its news.
  tamrik_js_waiting_for_key(1);
  tamrik_js_wait_for_input();
  tamrik_js_waiting_for_key(0);
}

void WebHost::service(const Pc& /*pc*/) {
  if (!stopWanted_) return;
  stopWanted_ = false;
  tamrik_js_give_up_run();
}

void WebHost::toggleKeyCard() {
  if (input().keyCardShown()) input().resume();
  else input().pause(true);
}

void WebHost::tellKeys(const Pc& pc) {
  // Bit 0: the game reads held keys; bit 1: it is in play and not paused, and the pointer hides.
  const bool reads = pc.keyboard.handlerInstalled();
  const bool hide = inPlay(pc);
  const int state = (reads ? 1 : 0) | (hide ? 2 : 0);
  if (state == toldHeld_) return;
  if (toldHeld_ < 0 || ((toldHeld_ & 1) != 0) != reads) tamrik_js_reads_held_keys(reads ? 1 : 0);
  if (toldHeld_ < 0 || ((toldHeld_ & 2) != 0) != hide) tamrik_js_hide_pointer(hide ? 1 : 0);
  toldHeld_ = state;
}

void WebHost::present(const Pc& pc) {
  tellKeys(pc);
  if (pictureLoaded_ && pc.screen.revision() == loadedRevision_ && layer().revision() == loadedLayerRevision_) return;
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
  // The port's layer goes over the scaled picture only: the page's picture stays the game's.
  layerShown_ = layer().visible();
  if (layerShown_) {
    layered_ = picture_;
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t k = 0; k < 16; ++k) colours[k] = canvasOrder(kStandardRgb[k]);
    layer().drawOver(layered_, colours);
  }
  const bool layerChanged = layer().revision() != loadedLayerRevision_;
  loadedLayerRevision_ = layer().revision();
  if (first < last) tamrik_js_show_picture(picture_.data(), first, last);
  if (first < last || layerChanged) drawView(false);
}

void WebHost::drawView(bool whole) {
  if (!pictureLoaded_ || viewWidth_ <= 0 || viewHeight_ <= 0) return;
  scaler_.resize(viewWidth_, viewHeight_);
  if (whole) scaler_.forget();
  // Only the rows of the picture that changed are scaled again: a play frame
  // changes a few rows around the figure.
  // The picture's colours are opaque, and so is every pixel scaled from them.
  const std::uint32_t* shown = layerShown_ ? layered_.data() : picture_.data();
  const auto spans = scaler_.scaleChanges(shown, view_.get(), static_cast<std::size_t>(viewWidth_));
  for (const SharpScaler::RowSpan& span : spans)
    tamrik_js_show_view(view_.get(), viewWidth_, viewHeight_, span.first, span.last);
}

void WebHost::resizeView(int width, int height) {
  width = std::clamp(width, 1, 8192);
  height = std::clamp(height, 1, 8192);
  if (width == viewWidth_ && height == viewHeight_) return;
  viewWidth_ = width;
  viewHeight_ = height;
  // A buffer of 3 to 13 MB filled pixel by pixel would hold up the first
  // picture; the scaling below (or the first one, once there is a picture)
  // writes all of it before any of it is shown.
  view_.reset(new std::uint32_t[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)]);
  scaler_.forget();
  drawView(true);
}

void WebHost::waitForPage() { tamrik_js_wait_for_input(); }

void WebHost::reached(Pc& /*pc*/, const GameEvent& event) {
  // The page has the name of a point ("" at the end of a frame) and, while it
  // watches play, the line the trace would have.
  noteEvent(event);
  const std::string name(eventName(event.name));
  tamrik_js_reached(name.c_str(), static_cast<double>(tick()), watching_ ? traceLineJson(event).c_str() : "");
}

}  // namespace tamrik
