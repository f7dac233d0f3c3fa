// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/headless/headless_host.h"

#include <algorithm>

#include "pc/pc.h"

namespace tamrik {

// Runs the script and the pictures off one virtual clock that moves nowhere but in advanceTo.
// Waits and long runs of empty polls both end up there: it applies the key events now due, then
// takes the due pictures. Game events come in separately through reached, which feeds the trace,
// the kept list and the pictures tied to an event name. The script must be in tick order, since
// the replay stops at the first later event.
HeadlessHost::HeadlessHost(std::vector<ScriptEvent> events, std::uint64_t maxTicks)
    : events_(std::move(events)), maxTicks_(maxTicks) {}

void HeadlessHost::begin(Pc& pc) { advanceTo(pc, 0); }

void HeadlessHost::apply(Pc& pc, const ScriptEvent& e) { applyScriptEvent(pc.keyboard, e, shiftsHeld_); }

void HeadlessHost::advanceTo(Pc& pc, std::uint64_t target) {
  bool limit = target >= maxTicks_;
  // With a limit of 1000, a wait of 20 from tick 990 stops at 1000; keys and pictures due by then
  // are still handled before the throw.
  if (limit) target = maxTicks_;
  if (target > clock_) clock_ = target;
  while (next_ < events_.size() && events_[next_].tick <= clock_) apply(pc, events_[next_++]);
  takeDueShots(pc);
  if (limit) throw EndOfRun(EndOfRun::Reason::TickLimit);
}

void HeadlessHost::waitTicks(Pc& pc, std::uint64_t ticks) { advanceTo(pc, clock_ + ticks); }

void HeadlessHost::emptyPoll(Pc& pc, std::uint64_t count) {
  if (count % kPollsBeforeJump != 0) return;
  if (next_ >= events_.size()) throw EndOfRun(EndOfRun::Reason::ScriptDone);
  // Events up to clock_ are already applied, so this one lies ahead and the jump moves the clock.
  advanceTo(pc, events_[next_].tick);
}

void HeadlessHost::takeDueShots(Pc& pc) {
  // The pictures by their ticks, those of one tick in the order given: each
  // is looked at once, however many there are.
  if (!shotsSorted_) {
    // Sorts just the untaken tail, so that shotsTaken_ still marks where the taken ones end.
    std::stable_sort(shots_.begin() + static_cast<std::ptrdiff_t>(shotsTaken_), shots_.end(),
                     [](const Shot& a, const Shot& b) { return a.tick < b.tick; });
    shotsSorted_ = true;
  }
  while (shotsTaken_ < shots_.size() && shots_[shotsTaken_].tick <= clock_)
    writePicture(pc, shots_[shotsTaken_++].path);
}

void HeadlessHost::writePicture(Pc& pc, const std::string& path) {
  // Without a writer the picture is skipped silently, yet its shot counts as taken.
  if (!writer_) return;
  std::string error;
  if (!writer_(pc.screen, path, error)) failures_.push_back(error);
}

std::vector<std::string> HeadlessHost::missedPictures() const {
  std::vector<std::string> out;
  for (std::size_t i = shotsTaken_; i < shots_.size(); ++i) {
    const Shot& s = shots_[i];
    out.push_back("--shot " + std::to_string(s.tick) + ":" + s.path + ": the run ended at tick " +
                  std::to_string(clock_) + ", before the picture was taken");
  }
  for (const auto& s : eventShots_) {
    if (s.seen >= s.shot.occurrence) continue;
    out.push_back("--shot-event " + s.shot.name + "#" + std::to_string(s.shot.occurrence) + ":" + s.shot.path +
                  ": the run reached that event " + std::to_string(s.seen) +
                  (s.seen == 1 ? " time" : " times") + ", no picture taken");
  }
  return out;
}

void HeadlessHost::reached(Pc& pc, const GameEvent& event) {
  if (trace_) trace_->write(event);
  if (keep_) kept_.push_back(event);
  if (eventShots_.empty() || event.name == EventName::FrameEnd) return;
  const std::string_view name = eventName(event.name);
  for (auto& s : eventShots_) {
    if (s.shot.name != name) continue;
    // Equality, not >=, gives one picture at most: occurrence 2 fires on the second event, and the
    // third only raises the count.
    if (++s.seen == s.shot.occurrence) writePicture(pc, s.shot.path);
  }
}

}  // namespace tamrik
