// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "draw/status.h"
#include "game/game.h"
#include "text/screen_text.h"

namespace tamrik {

bool confirmReturnToMenu(Game& game) {
  Pc& pc = game.pc;
  DrawingSurface& s = pc.screen;
  s.clearScreen();
  printLines(s, *game.language, questionScreen());
  // Told once the screen stands: a picture of the event shows it.
  pc.event(EventName::Question);
  // The language's own letters answer, and J and N in every language.
  const std::string yes = upperCase(utf8ToCp437(game.language->text(text::kYesKey)));
  const std::string no = upperCase(utf8ToCp437(game.language->text(text::kNoKey)));
  auto isYes = [&](const std::string& k) { return k == "J" || k == yes; };
  auto isNo = [&](const std::string& k) { return k == "N" || k == no; };
  pc.removeKeyHandler();
  std::string k;
  do {
    k = upperCase(pc.readKey());
  } while (!isYes(k) && !isNo(k));
  pc.installKeyHandler();
  if (isYes(k)) return true;
  redrawGameScreen(game);
  return false;
}

}  // namespace tamrik
