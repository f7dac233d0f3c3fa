// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/pc.h"

#include <algorithm>
#include <cmath>

namespace tamrik {

// Carries the game's key polls, delays and events to the host. emptyPolls_ counts the polls in a
// row that found no key; the host gets the growing count with each one, and a key found or a delay
// sets it back to 0. Events are stamped with the host's tick at the moment they are raised.
std::uint64_t delayTicks(Single seconds) {
  Single s = std::clamp(seconds, 0.0f, 86400.0f);
  if (std::isnan(s)) s = 0.0f;
  return static_cast<std::uint64_t>(roundHalfEven(s * kTicksPerSecond));
}

void Pc::noteEmptyPoll() { host_.emptyPoll(*this, ++emptyPolls_); }

std::string Pc::readKey() {
  std::string k = keyboard.takeKey();
  if (k.empty()) noteEmptyPoll();
  else emptyPolls_ = 0;
  return k;
}

int Pc::keyWaiting() {
  if (keyboard.keyWaiting()) {
    emptyPolls_ = 0;
    return -1;
  }
  noteEmptyPoll();
  return 0;
}

void waitForKey(Pc& pc) {
  // The handler has to come out first, since Keyboard queues typed keys only without it. The
  // hundred reads below exceed the queue's limit of 15 entries.
  pc.removeKeyHandler();
  // Whatever was typed before is thrown away; only a new key ends the wait.
  for (int i = 0; i < 100; ++i) (void)pc.readKey();
  // The body is empty because each failed keyWaiting already calls the host's emptyPoll.
  while (pc.keyWaiting() == 0) {
  }
  pc.installKeyHandler();
}

void Pc::delay(Single seconds) {
  emptyPolls_ = 0;
  host_.waitTicks(*this, delayTicks(seconds));
}

void Pc::event(EventName name, int slot) {
  GameEvent e;
  e.name = name;
  e.tick = host_.tick();
  e.slot = slot;
  host_.reached(*this, e);
}

void Pc::event(EventName name, const FrameValues& frame) {
  GameEvent e;
  e.name = name;
  e.tick = host_.tick();
  e.frame = frame;
  host_.reached(*this, e);
}

}  // namespace tamrik
