// SPDX-License-Identifier: GPL-2.0-or-later
#include "world/world.h"

#include "shell/game.h"

namespace tamrik {

void initWorld(Game& game) {
  auto& screen = game.pc.screen;
  const int mode = static_cast<int>(game.state.screenMode);
  // The figure's images are built on page 1 while page 0 stays on display.
  screen.setMode(mode, 1, 0);
  screen.setMode(mode, 0, 0);
}

}  // namespace tamrik
