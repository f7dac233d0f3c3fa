// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

#include "pc/host.h"
#include "frontends/scaler.h"
#include "frontends/live/live_host.h"
#include "frontends/page/web_input.h"

namespace tamrik {

// The page's back-end: shows the displayed page through the palette in the
// canvas, takes the page's keys, touches and game controllers as the PC
// keyboard, and paces the game by the browser's clock. The game loop blocks as
// on the desktop: a wait hands the browser its event loop (the build unwinds
// and rewinds the stack) until the time or a key has come.
class WebHost final : public LiveHost, private LiveDevice {
 public:
  WebHost() : LiveHost(static_cast<LiveDevice&>(*this)) {}

  // A new program starts: the clock counts from 0 again.
  void begin();

  void reached(Pc& pc, const GameEvent& event) override;
  // Frames go to the page only while it watches play (tests).
  bool wantsFrames() const override { return watching_; }

  // The page watches every frame line (true) or only the events.
  void watch(bool on) { watching_ = on; }
  // The page asks the running program to end at its next wait (a world was opened).
  void requestStop() { stopWanted_ = true; }
  bool stopWanted() const { return stopWanted_; }
  // Sleeps until the page has news for the game (an input event, a stop).
  void waitForPage();
  // Every key event of this program as the game took it, as a headless
  // script: `tamrik --headless --script` plays the same game again.
  std::string recording() const { return record_.str(); }
  // The shown area changed its size (device pixels): the picture is scaled anew at once.
  void resizeView(int width, int height);
  // The key card over the picture shows (the game paused) or goes (the game goes on).
  void toggleKeyCard();

 private:
  // --- the device below the live game: the browser's clock, its event loop, the canvas ---
  std::uint64_t now() override;
  std::uint64_t frequency() const override { return 1000000; }  // microseconds
  void sleepUntil(std::uint64_t until) override;
  void waitForNews(std::uint64_t until) override;
  void poll() override {}  // the page's events reach the input as they come
  void present(const Pc& pc) override;
  void service(const Pc& pc) override;

  void tellKeys(const Pc& pc);
  void drawView(bool whole);

  std::ostringstream record_;
  bool watching_ = false;
  bool stopWanted_ = false;
  int toldHeld_ = -1;  // what the page was last told of tellKeys

  // The picture as shown, one RGBA value a pixel in the canvas's byte order,
  // and the same with the port's layer over it, which is what is scaled.
  std::vector<std::uint32_t> picture_;
  std::vector<std::uint32_t> layered_;  // the picture with the port's layer over it, while it shows
  bool layerShown_ = false;
  bool pictureLoaded_ = false;
  std::uint64_t loadedRevision_ = 0;
  std::uint64_t loadedLayerRevision_ = 0;
  // The picture scaled sharp to the shown area, in the same byte order.
  SharpScaler scaler_;
  // The scaled picture, width x height; not filled when made: the first
  // scaling after a resize writes every pixel of it.
  std::unique_ptr<std::uint32_t[]> view_;
  int viewWidth_ = 0, viewHeight_ = 0;
};

}  // namespace tamrik
