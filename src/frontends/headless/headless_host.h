// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontends/headless/script.h"
#include "files/trace_file.h"
#include "pc/host.h"

namespace tamrik {

class DrawingSurface;

// The headless back-end: a virtual PC timer that moves only when the game
// waits, keys from a script, and pictures and trace lines as outputs.
//
// Work takes no time. A delay of N ticks moves the clock on by N. A key poll
// that finds nothing moves it by nothing, but after 1,000 empty polls in a row
// the clock jumps to the next scripted event, so that a program waiting for a
// key gets it at once while a loop that empties the key buffer never swallows
// a key that has not yet been pressed.
class HeadlessHost : public Host {
 public:
  static constexpr std::uint64_t kPollsBeforeJump = 1000;

  struct Shot {
    std::uint64_t tick;
    std::string path;
  };
  struct EventShot {
    std::string name;
    int occurrence = 1;  // the Nth event of that name
    std::string path;
  };
  // Writes a picture; returns false and says why on failure.
  using PictureWriter = std::function<bool(const DrawingSurface&, const std::string&, std::string&)>;

  HeadlessHost(std::vector<ScriptEvent> events, std::uint64_t maxTicks);

  // Every event goes to this trace file too.
  void setTrace(TraceFile* trace) { trace_ = trace; }
  void addShot(Shot s) {
    shots_.push_back(std::move(s));
    shotsSorted_ = false;
  }
  void addEventShot(EventShot s) { eventShots_.push_back({std::move(s), 0}); }
  void setPictureWriter(PictureWriter w) { writer_ = std::move(w); }
  // Also keep every event in memory (tests).
  void keepEvents(bool keep) { keep_ = keep; }
  const std::vector<GameEvent>& keptEvents() const { return kept_; }

  // Called once before the program starts: events and pictures of tick 0.
  void begin(Pc& pc);

  std::uint64_t tick() const override { return clock_; }
  void waitTicks(Pc& pc, std::uint64_t ticks) override;
  void emptyPoll(Pc& pc, std::uint64_t count) override;
  void reached(Pc& pc, const GameEvent& event) override;
  // Frames are told only to a trace that is written or kept.
  bool wantsFrames() const override { return trace_ != nullptr || keep_; }

  // Pictures that could not be written, one message each.
  const std::vector<std::string>& failures() const { return failures_; }
  // Pictures asked for that the run never came to, one line each naming them.
  std::vector<std::string> missedPictures() const;
  std::uint64_t maxTicks() const { return maxTicks_; }

 private:
  void advanceTo(Pc& pc, std::uint64_t target);
  void apply(Pc& pc, const ScriptEvent& e);
  void takeDueShots(Pc& pc);
  void writePicture(Pc& pc, const std::string& path);

  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::uint64_t clock_ = 0;
  std::uint64_t maxTicks_;
  int shiftsHeld_ = 0;
  TraceFile* trace_ = nullptr;
  std::vector<Shot> shots_;  // sorted by tick before the first is taken; taken up to shotsTaken_
  std::size_t shotsTaken_ = 0;
  bool shotsSorted_ = true;
  struct EventShotState {
    EventShot shot;
    int seen;
  };
  std::vector<EventShotState> eventShots_;
  PictureWriter writer_;
  bool keep_ = false;
  std::vector<GameEvent> kept_;
  std::vector<std::string> failures_;
};

}  // namespace tamrik
