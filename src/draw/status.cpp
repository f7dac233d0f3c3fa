// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/status.h"

#include "pc/cp437.h"
#include "draw/player.h"
#include "draw/tiles.h"
#include "game/game.h"
#include "text/screen_text.h"

namespace tamrik {

void drawEnergyBar(Game& game) {
  GameState& g = game.state;
  DrawingSurface& s = game.pc.screen;
  if (g.energy != g.shownEnergy) {
    Single barColour = 0;
    if (g.energy > 0) barColour = 12;
    if (g.energy > g.maxEnergy / 3) barColour = 14;
    if (g.energy > 2 * (g.maxEnergy / 3)) barColour = 10;
    // The frame is the dark shade of the fill: the colour 8 below it, low four bits kept.
    s.drawBox(10, 3, g.maxEnergy + 12, 7, static_cast<Single>((static_cast<long>(barColour) - 8) & 15));
    s.fillBox(11, 4, g.maxEnergy + 11, 6, 0);
    s.fillBox(11, 4, g.energy + 11, 6, barColour);
  }
  g.shownEnergy = g.energy;
}

void drawScore(Game& game) {
  GameState& g = game.state;
  DrawingSurface& s = game.pc.screen;
  if (g.score != g.shownScore) {
    s.locate(1, 15);
    s.textColour(9);
    // A shorter label is filled with blanks up to where the score begins.
    std::string label = utf8ToCp437(game.language->text(text::kScore));
    if (label.size() < text::kScore.size()) label.resize(text::kScore.size(), ' ');
    s.printText(label, true);
    s.locate(1, 22);
    s.textColour(14);
    s.printNumber(g.score, true);
  }
  g.shownScore = g.score;
}

void drawLives(Game& game) {
  GameState& g = game.state;
  DrawingSurface& s = game.pc.screen;
  s.locate(1, 32);
  s.textColour(12);
  // A game never has more than 4 lives; the bound only keeps a strange saved
  // value from printing for ever.
  for (int i = 1; static_cast<Single>(i) <= g.lives && i <= 100; ++i) s.printText(" \x03", false);
}

void redrawGameScreen(Game& game) {
  drawRoom(game);
  redrawShownFigure(game);
  game.state.shownEnergy = -1;
  game.state.shownScore = -1;
  drawLives(game);
  drawScore(game);
  drawEnergyBar(game);
}

}  // namespace tamrik
