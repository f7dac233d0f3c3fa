// SPDX-License-Identifier: GPL-2.0-or-later
#include <array>

#include "shell/game.h"
#include "shell/screen_text.h"
#include "shell/shell.h"

namespace tamrik {

namespace {

constexpr std::array<ScreenLine, 17> kPage1 = {{
    {2, 2, 14, "Tamrik - Hilfe"},
    {3, 2, 12, "=============="},
    {5, 2, 9, "Spielsteuerung"},
    {6, 2, 10, "Um die Spielfigur zu steuern, müssen"},
    {7, 2, 10, "Sie die Pfeiltasten benutzen. Um ei-"},
    {8, 2, 10, "nen  Sprung zu  machen, drücken  Sie"},
    {9, 2, 10, "die Leertaste."},
    {10, 2, 10, "Wenn  Sie  einen  sichereren  Sprung"},
    {11, 2, 10, "machen wollen, drücken Sie für einen"},
    {12, 2, 10, "Sprung  nach links  die '7' auf  dem"},
    {13, 2, 10, "Ziffernblock und  um nach  rechts zu"},
    {14, 2, 10, "zu springen, drücken Sie die '9'."},
    {16, 2, 9, "Spiel-Ziel"},
    {17, 2, 10, "Finden  Sie den  geheimen Schatz der"},
    {18, 2, 10, "Pyramide, aber  VORSICHT ! Auf Ihrem"},
    {19, 2, 10, "Weg werden viele Fallen warten !"},
    {23, 2, 12, "- Bitte eine Taste drücken -"},
}};

constexpr std::array<ScreenLine, 19> kPage2 = {{
    {2, 2, 14, "Tamrik - Hilfe"},
    {3, 2, 12, "=============="},
    {5, 2, 9, "Die Anzeigen"},
    {6, 2, 10, "Der Balken links oben zeigt Ihre Le-"},
    {7, 2, 10, "bens-Energie an.  Wenn er  leer ist,"},
    {8, 2, 10, "verlieren Sie ein Leben."},
    {9, 2, 10, "Oben in der Mitte werden Ihre Punkte"},
    {10, 2, 10, "angezeigt."},
    {11, 2, 10, "Rechts oben  werden Ihre  restlichen"},
    {12, 2, 10, "Leben in Form von Herzen angezeigt."},
    {14, 2, 9, "Laden und Speichern"},
    {15, 2, 10, "Damit Sie  nicht jedesmal  von vorne"},
    {16, 2, 10, "anfangen  müssen, können  Sie  Ihren"},
    {17, 2, 10, "Spielstand speichern und danach wie-"},
    {18, 2, 10, "der abrufen (laden)."},
    {19, 2, 10, "Sie können speichern, wenn Sie einen"},
    {20, 2, 10, "bestimmten  Gegenstand  eingesammelt"},
    {21, 2, 10, "haben."},
    {23, 2, 12, "- Bitte eine Taste drücken -"},
}};

}  // namespace

void showHelp(Game& game) {
  DrawingSurface& s = game.pc.screen;
  s.clearScreen();
  printLines(s, kPage1);
  game.pc.event("help1");
  waitForKey(game);
  s.clearScreen();
  printLines(s, kPage2);
  game.pc.event("help2");
  waitForKey(game);
  s.clearScreen();
}

void waitForKey(Game& game) {
  Pc& pc = game.pc;
  pc.removeKeyHandler();
  // Whatever was typed before is thrown away; only a new key ends the wait.
  for (int i = 0; i < 100; ++i) (void)pc.readKey();
  while (pc.keyWaiting() == 0) {
  }
  pc.installKeyHandler();
}

}  // namespace tamrik
