// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/key_events.h"

#include "frontends/key_recorder.h"

namespace tamrik {

// Queued key events wait here until the game's next wait or poll, when one pass turns them into
// held-key changes or typed characters, depending on whether the game's handler is installed.
// Marking touches only events already queued; later ones still type.
void KeyEvents::swallowTyping() {
  for (Event& e : events_) e.typesNothing = true;
}

bool KeyEvents::applyTo(Keyboard& keyboard, std::uint64_t tick, KeyRecorder* recorder) {
  bool changed = false;
  const bool installed = keyboard.handlerInstalled();
  for (const Event& e : events_) {
    switch (e.kind) {
      case Kind::Down:
        if (installed) {
          // An auto-repeat finds its code already held and stops here, so it neither counts as a
          // change nor records a second down.
          if (e.scan == 0 || keyboard.keyHeld(e.scan)) break;
          keyboard.keyDown(e.scan, e.typed);
          changed = true;
          if (recorder) recorder->held(tick, e.scan, true);
        } else if (!e.typesNothing && !e.typed.empty()) {
          keyboard.keyDown(e.scan, e.typed);
          changed = true;
          if (recorder) recorder->typed(tick, e.typed);
        }
        break;
      case Kind::Up:
        // A key typed without the handler may never have been held; its release then leaves
        // `changed` false, and LiveHost::emptyPoll keeps its clock still.
        if (!keyboard.keyHeld(e.scan)) break;
        keyboard.keyUp(e.scan);
        changed = true;
        if (recorder) recorder->held(tick, e.scan, false);
        break;
      case Kind::Text:
        if (installed || e.typesNothing) break;
        keyboard.typeText(e.typed);
        changed = true;
        if (recorder) recorder->typed(tick, e.typed);
        break;
      case Kind::ReleaseAll:
        // Each held code is recorded as its own up line.
        for (int sc = 1; sc < 128; ++sc) {
          if (!keyboard.keyHeld(sc)) continue;
          keyboard.keyUp(sc);
          changed = true;
          if (recorder) recorder->held(tick, sc, false);
        }
        break;
    }
  }
  events_.clear();
  return changed;
}

}  // namespace tamrik
