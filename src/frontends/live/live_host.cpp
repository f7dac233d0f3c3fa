// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/live/live_host.h"

#include <algorithm>

#include "pc/pc.h"

namespace tamrik {

namespace {

// The PC timer runs at 1193180 / 65536 Hz = 18.20648193359375 ticks a second.
constexpr std::uint64_t kTimerNumerator = 1193180;
constexpr std::uint64_t kTimerDenominator = 65536;

// Long work without waits (the closing dissolve) is shown this many steps a second.
constexpr std::uint64_t kBusyShowsPerSecond = 60;

// A waiting screen's key poll that finds nothing this many times in a row
// looks at the device, as a headless run then jumps to the next key.
constexpr std::uint64_t kPollsBeforeLooking = 1000;

}  // namespace

void LiveHost::begin(std::ostream* record) {
  start_ = device_.now();
  gameTick_ = 0;
  pausedCounts_ = 0;
  lastBusyShow_ = start_;
  recorder_.reset();
  replay_.reset();
  if (record) recorder_.emplace(*record);
}

std::uint64_t LiveHost::ticksIn(std::uint64_t counts) const {
  const std::uint64_t frequency = device_.frequency();
  const std::uint64_t seconds = counts / frequency;
  const std::uint64_t rest = counts % frequency;
  const std::uint64_t whole = seconds * kTimerNumerator;
  const std::uint64_t ticks = whole / kTimerDenominator;
  const std::uint64_t carry = whole % kTimerDenominator;
  return ticks + (carry * frequency + rest * kTimerNumerator) / (kTimerDenominator * frequency);
}

std::uint64_t LiveHost::countsUntil(std::uint64_t tick) const {
  const std::uint64_t frequency = device_.frequency();
  const std::uint64_t scaled = tick * kTimerDenominator;
  const std::uint64_t seconds = scaled / kTimerNumerator;
  const std::uint64_t rest = scaled % kTimerNumerator;
  return seconds * frequency + (rest * frequency + kTimerNumerator - 1) / kTimerNumerator;
}

void LiveHost::replay(Pc& pc, ScriptReplay replay) {
  replay_.emplace(std::move(replay));
  replay_->applyUntil(pc.keyboard, 0);
  if (replay_->done()) replay_.reset();
}

bool LiveHost::deliver(Pc& pc, std::uint64_t tick) {
  if (replay_) {
    input_.dropGameEvents();
    const bool changed = replay_->applyUntil(pc.keyboard, tick);
    if (replay_->done()) replay_.reset();
    if (changed) layer_.endGamePause();
    return changed;
  }
  const bool changed = input_.applyTo(pc.keyboard, tick, recorder_ ? &*recorder_ : nullptr);
  if (changed) {
    if (recorder_) recorder_->flush();
    // A key ends the game's own pause.
    layer_.endGamePause();
  }
  return changed;
}

void LiveHost::noteEvent(const GameEvent& event) {
  switch (event.name) {
    case EventName::Menu: input_.setPadScreen(PadScreen::Menu); break;
    case EventName::Question: input_.setPadScreen(PadScreen::Question); break;
    case EventName::SaveScreen:
    case EventName::LoadScreen: input_.setPadScreen(PadScreen::Slots); break;
    case EventName::FrameEnd: break;
    default: input_.setPadScreen(PadScreen::Other); break;
  }
  if (event.name == EventName::Saved) layer_.showNote(PortNote::Saved, event.slot, device_.now(), device_.frequency());
  if (event.name == EventName::Pause) layer_.beginGamePause();
}

bool LiveHost::inPlay(const Pc& pc) const { return pc.keyboard.handlerInstalled() && !input_.paused(); }

void LiveHost::noteScreenshot(bool written) {
  layer_.showNote(written ? PortNote::Screenshot : PortNote::NoScreenshot, 0, device_.now(), device_.frequency());
}

void LiveHost::service(Pc& pc) {
  device_.service(pc);
  // The keyboard lost during play pauses the game, as P does; in the menus
  // and the questions the game waits for a key anyway.
  if (input_.takeFocusLoss() && pc.keyboard.handlerInstalled()) input_.pause();
  holdWhilePaused(pc);
  layer_.update(input_.paused(), input_.keyCardShown(), device_.now());
}

void LiveHost::syncBindings() {
  if (input_.bindingsRevision() == layerBindings_) return;
  layerBindings_ = input_.bindingsRevision();
  layer_.setBindings(input_.bindings());
}

void LiveHost::holdWhilePaused(Pc& pc) {
  syncBindings();
  if (!input_.paused()) return;
  const std::uint64_t from = device_.now();
  while (input_.paused()) {
    layer_.update(true, input_.keyCardShown(), device_.now());
    device_.present(pc);
    device_.waitForNews(device_.now() + device_.frequency() / 4);
    device_.service(pc);
  }
  layer_.update(false, false, device_.now());
  // The game's clock stood still meanwhile: neither its ticks nor a recording see the pause.
  pausedCounts_ += device_.now() - from;
}

// The game's clock is the one a headless replay of this run would read: a wait
// of N ticks moves it on by N, and a waiting screen's poll moves it only when a
// key reaches the game. The device's clock paces it: a wait ends at the
// boundary of its last tick. Key events reach the game only at the points
// where a replay takes the script's events, stamped with the tick it will take them at.
void LiveHost::waitTicks(Pc& pc, std::uint64_t ticks) {
  const std::uint64_t target = gameTick_ + ticks;
  device_.present(pc);
  device_.poll();
  service(pc);
  for (;;) {
    const std::uint64_t due = countsUntil(target);
    if (elapsed() >= due) break;
    device_.sleepUntil(deviceTime(due));
    service(pc);
  }
  // A game more than a tick late (the window was dragged, the tab hidden, the
  // machine busy) does not race to catch up: the lost time counts as a pause.
  const std::uint64_t due = countsUntil(target);
  const std::uint64_t now = elapsed();
  if (now > countsUntil(target + 1)) pausedCounts_ += now - due;
  device_.poll();
  service(pc);
  gameTick_ = target;
  // A wait of no ticks leaves the clock where the last look at the keys left
  // it; a replay took that tick's keys there already, so these wait for the next.
  if (ticks > 0) deliver(pc, gameTick_);
}

void LiveHost::emptyPoll(Pc& pc, std::uint64_t count) {
  // The game empties its key buffer with runs of up to about a hundred polls;
  // those must cost nothing. Only a poll that has found nothing a thousand
  // times in a row is a screen waiting for a key: it sleeps until a key comes,
  // and a key that comes reaches the game at a later tick than the last look,
  // as a replay jumps to it.
  if (count % kPollsBeforeLooking != 0) return;
  device_.present(pc);
  device_.poll();
  service(pc);
  if (replay_) {
    // The script's next key comes at its tick, as a replay jumps to it; the
    // screen shows meanwhile as it would while a player thinks.
    const std::uint64_t stamp = std::max(gameTick_, replay_->nextTick());
    while (elapsed() < countsUntil(stamp)) {
      device_.sleepUntil(deviceTime(countsUntil(stamp)));
      service(pc);
    }
    gameTick_ = stamp;
    deliver(pc, stamp);
    return;
  }
  if (input_.empty()) {
    device_.waitForNews(deviceTime(countsUntil(wallTick() + 1)));
    service(pc);
  }
  if (input_.empty()) return;
  const std::uint64_t stamp = std::max(gameTick_ + 1, wallTick());
  // Events that change nothing the game reads (the release of a key typed in a
  // menu) leave the clock alone: a replay has no line for them.
  if (deliver(pc, stamp)) {
    // The clock jumps to the key. When that is a tick ahead of the wall clock,
    // the next wait waits the longer.
    gameTick_ = stamp;
  }
}

void LiveHost::busy(Pc& pc) {
  // One step of long visible work: the device takes its news and shows the
  // picture, and the steps are paced so that a player can watch the work
  // happen; that time is not game time. Keys wait for the next wait, where a
  // replay takes them too; keys pressed while the handler has the keyboard
  // type nothing, as then.
  device_.poll();
  if (pc.keyboard.handlerInstalled()) input_.swallowTyping();
  device_.present(pc);
  device_.service(pc);
  const std::uint64_t due = lastBusyShow_ + device_.frequency() / kBusyShowsPerSecond;
  std::uint64_t now = device_.now();
  if (now < due) {
    const std::uint64_t before = now;
    while (now < due) {
      device_.sleepUntil(due);
      now = device_.now();
    }
    pausedCounts_ += now - before;
  }
  lastBusyShow_ = now;
}

}  // namespace tamrik
