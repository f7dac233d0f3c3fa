// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "files/trace_file.h"
#include "pc/host.h"
#include "pc/key_bindings.h"

namespace tamrik {

class Language;

struct WindowOptions {
  int scale = 3;            // window of scale x (320 x 240)
  int width = 0, height = 0;  // a window of this size instead; 0: from the scale
  bool fullscreen = false;  // start full-screen at the desktop's resolution
  bool maximized = false;   // the window maximized (out of full screen); `width` x `height` when restored
  // The window's icon: `iconSide` x `iconSide` pixels, 0xAARRGGBB, row by row; none when empty.
  std::vector<std::uint32_t> icon;
  int iconSide = 0;
  std::ostream* trace = nullptr;  // trace lines, each with "ms" since start-up
  // Every key event as the game saw it, as a headless script (--record).
  std::ostream* record = nullptr;
  // F12 writes the picture as shown into screenshots/ of this directory; empty: no screenshots.
  std::string saveDir;
  // Where a line about each screenshot goes (standard error when null).
  std::ostream* messages = nullptr;
  // The moment of start-up that trace lines count their "ms" from; the
  // opening of the window when not given.
  std::optional<std::chrono::steady_clock::time_point> startedAt;
  // The keys and controller buttons of the game's actions; the defaults where null.
  const KeyBindings* bindings = nullptr;
  // The language of the port's own texts over the picture; German where null.
  const Language* language = nullptr;
};

// What the player made of the window: full screen or not, maximized or not,
// and the size of the window out of both (the size it opened with until it was
// resized).
struct WindowChoice {
  bool fullscreen = false;
  bool maximized = false;  // maximized, or was when full screen began
  int width = 0, height = 0;
  bool resized = false;
};

// The window back-end: shows the displayed page through the palette in the 4:3
// shape of the original display, turns SDL key events into scan codes and
// code-page-437 characters, and paces the game by a high-resolution clock.
class SdlHost : public Host {
 public:
  // Opens the window; on failure returns nullptr and says why in `error`.
  static std::unique_ptr<SdlHost> open(const WindowOptions& options, std::string& error);
  ~SdlHost() override;

  std::uint64_t tick() const override;
  void waitTicks(Pc& pc, std::uint64_t ticks) override;
  void emptyPoll(Pc& pc, std::uint64_t count) override;
  void reached(Pc& pc, const GameEvent& event) override;
  bool wantsFrames() const override;
  void busy(Pc& pc) override;

  // Shows the picture now (also used by tests).
  void present(const Pc& pc);
  // Reads back what the window shows, as 0xRRGGBB values, row by row; for tests.
  bool readBack(int& width, int& height, std::vector<std::uint32_t>& pixels);
  // Game controllers open now.
  int controllersOpen() const;
  WindowChoice windowChoice() const;

  struct Impl;

 private:
  explicit SdlHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tamrik
