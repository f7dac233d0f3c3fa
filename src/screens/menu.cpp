// SPDX-License-Identifier: GPL-2.0-or-later
#include <array>

#include "pc/keyboard.h"
#include "game/game.h"
#include "text/screen_text.h"
#include "screens/screens.h"

namespace tamrik {

namespace {

// Draws the main menu, with a curve of lines first, the text over it and five nested boxes last,
// then polls the keyboard until a key from 1 to 4 arrives.
struct Frame {
  int inset;
  int colour;
};
constexpr std::array<Frame, 5> kFrames = {{{0, 6}, {1, 14}, {2, 15}, {3, 14}, {4, 6}}};

bool isMenuKey(const std::string& k) { return k == "1" || k == "2" || k == "3" || k == "4"; }

}  // namespace

std::string mainMenu(Game& game) {
  Pc& pc = game.pc;
  DrawingSurface& s = pc.screen;
  s.clearScreen();
  // 33 lines from the top edge to the right edge outline a curve up right.
  for (int v = 0; v <= 320; v += 10)
    s.drawLine(static_cast<Single>(v), 0, 319, static_cast<Single>(v), 10);
  printLines(s, *game.language, menuScreen());
  // The inset counts from all four edges: 4 gives a box from (4, 4) to (315, 195).
  for (const auto& f : kFrames)
    s.drawBox(static_cast<Single>(f.inset), static_cast<Single>(f.inset),
              static_cast<Single>(319 - f.inset), static_cast<Single>(199 - f.inset),
              static_cast<Single>(f.colour));
  pc.event(EventName::Menu);
  pc.removeKeyHandler();
  do {
    // Each key read overwrites menuChoice, even an empty or wrong one, so it is a valid choice
    // only after the loop.
    game.menuChoice = upperCase(pc.readKey());
  } while (!isMenuKey(game.menuChoice));
  pc.installKeyHandler();
  return game.menuChoice;
}

}  // namespace tamrik
