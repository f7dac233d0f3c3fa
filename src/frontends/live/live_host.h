// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The live game, the same in the window and the page: the game's clock paced
// by the device's, key events handed over where a replay takes them, the
// port's pause and the port's layer over the picture. What differs between the
// two is only the device below it.

#include <cstdint>
#include <optional>
#include <ostream>

#include "frontends/key_recorder.h"
#include "frontends/live/live_input.h"
#include "frontends/live/port_layer.h"
#include "frontends/live/script_replay.h"
#include "pc/host.h"

namespace tamrik {

class Language;

// What a live back-end gives the core.
class LiveDevice {
 public:
  virtual ~LiveDevice() = default;
  // The device's clock, `frequency()` counts a second, from any origin.
  virtual std::uint64_t now() = 0;
  virtual std::uint64_t frequency() const = 0;
  // Sleeps until the clock reads `until`, or a little less; takes the news that comes meanwhile.
  virtual void sleepUntil(std::uint64_t until) = 0;
  // A screen waits for a key: sleeps until news comes; a device that wants to
  // look at itself again may wake by `until`.
  virtual void waitForNews(std::uint64_t until) = 0;
  // Takes the news there is (keys, its own events), without waiting.
  virtual void poll() = 0;
  // Shows the picture with the port's layer, if either changed or the device asks for it.
  virtual void present(const Pc& pc) = 0;
  // Between steps of a wait: what the device does besides (screenshots, a stop asked for).
  virtual void service(const Pc& pc) = 0;
};

class LiveHost : public Host {
 public:
  explicit LiveHost(LiveDevice& device) : device_(device) {}

  // A new program starts: the clock counts from now; key events of the game go to `record` (when given).
  void begin(std::ostream* record);

  std::uint64_t tick() const override { return gameTick_; }
  void waitTicks(Pc& pc, std::uint64_t ticks) override;
  void emptyPoll(Pc& pc, std::uint64_t count) override;
  void busy(Pc& pc) override;
  // The back-end's reached() tells the core too: the screens the controller
  // types for, the notes of a save and a pause.
  void noteEvent(const GameEvent& event);
  void reached(Pc& /*pc*/, const GameEvent& event) override { noteEvent(event); }
  bool wantsFrames() const override { return false; }

  // From here on the game takes its keys from `replay` instead of the player:
  // each at the tick a headless run of the script takes it, the waiting
  // screens waiting for it as for a player's key. The player's keys (not the
  // port's) go nowhere meanwhile; once the script has played, they are the
  // game's again. The events of tick 0 reach the keyboard at once, as a
  // headless run hands them over before the program starts.
  void replay(Pc& pc, ScriptReplay replay);
  bool replaying() const { return replay_.has_value(); }

  LiveInput& input() { return input_; }
  PortLayer& layer() {
    syncBindings();
    return layer_;
  }
  const PortLayer& layer() const { return layer_; }
  // The key card names the input's bindings as they are now.
  void syncBindings();
  // The language of the port's texts.
  void setLanguage(const Language* language) { layer_.setLanguage(language); }
  // A screenshot was written (or not).
  void noteScreenshot(bool written);
  // Whether the game is in play (it reads held keys) and not paused: the pointer hides over the picture.
  bool inPlay(const Pc& pc) const;

  // Whole timer ticks in `counts` of the device's clock, exactly.
  std::uint64_t ticksIn(std::uint64_t counts) const;
  // Counts of the device's clock from start-up to the beginning of tick `tick`, rounded up.
  std::uint64_t countsUntil(std::uint64_t tick) const;

 private:
  std::uint64_t elapsed() { return device_.now() - start_ - pausedCounts_; }
  std::uint64_t wallTick() { return ticksIn(elapsed()); }
  // The device's clock when the game's clock reads `counts`.
  std::uint64_t deviceTime(std::uint64_t counts) const { return start_ + pausedCounts_ + counts; }
  bool deliver(Pc& pc, std::uint64_t tick);
  // The device's own work, the layer brought up to date, and a pause of the port held.
  void service(Pc& pc);
  void holdWhilePaused(Pc& pc);

  LiveDevice& device_;
  LiveInput input_;
  PortLayer layer_;
  std::optional<KeyRecorder> recorder_;
  std::optional<ScriptReplay> replay_;
  std::uint64_t start_ = 0;
  std::uint64_t gameTick_ = 0;
  // Time that is not game time: long work shown step by step, a late frame,
  // the port's pause. The timer reads after it as headless play reads it.
  std::uint64_t pausedCounts_ = 0;
  std::uint64_t lastBusyShow_ = 0;
  std::uint64_t layerBindings_ = 0;  // the input's bindings revision the layer names
};

}  // namespace tamrik
