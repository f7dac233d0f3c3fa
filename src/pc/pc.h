// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/numeric.h"
#include "pc/surface.h"

namespace tamrik {

// Ticks of the PC timer per second.
inline constexpr Single kTicksPerSecond = 18.20648193359375f;

// The number of ticks a delay of `seconds` waits: seconds x 18.20648193359375,
// rounded half to even (0.05 s is one tick, 1 s is 18).
std::uint64_t delayTicks(Single seconds);

// The machine the game runs on: its screen, its keyboard and its timer, with a
// back-end behind them. Every platform service of the game goes through here.
class Pc {
 public:
  explicit Pc(Host& host) : host_(host) {}
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  DrawingSurface screen;
  Keyboard keyboard;

  // Keyboard services.
  void installKeyHandler() { keyboard.installHandler(); }
  void removeKeyHandler() { keyboard.removeHandler(); }
  bool keyHeld(int scanCode) const { return keyboard.keyHeld(scanCode); }
  std::string readKey();
  int keyWaiting();

  // Timer: wait `seconds` (0..86400), counted in ticks.
  void delay(Single seconds);

  std::uint64_t tick() const { return host_.tick(); }
  // Tells the back-end that the program reached a named point (with the slot
  // for Loaded and Saved), or, with the state of play, a room start or the end
  // of a frame; the tick is the timer's now.
  void event(EventName name, int slot = 0);
  void event(EventName name, const FrameValues& frame);
  bool wantsFrames() const { return host_.wantsFrames(); }
  // Long work without waits calls this now and then.
  void busy() { host_.busy(*this); }

  Host& host() { return host_; }

 private:
  void noteEmptyPoll();

  Host& host_;
  std::uint64_t emptyPolls_ = 0;
};

// The key wait: empties the key buffer, then waits until a key is waiting and
// leaves it there; the held-key handler is out meanwhile and in again after.
void waitForKey(Pc& pc);

}  // namespace tamrik
