// SPDX-License-Identifier: GPL-2.0-or-later
#include "text/screen_text.h"

#include <array>

#include "pc/cp437.h"

namespace tamrik {

namespace {

// Keeps the German lines of the shell's screens as tables of row, column, colour and text, and
// prints such a table on a surface in a chosen language. The tables stay German throughout:
// printLines looks each text up, splits it at its line breaks, converts it to code page 437 and
// places it. The order in a table matters, because an underline takes its length from the line
// printed just before it.
constexpr std::array<ScreenLine, 7> kMenu = {{
    {5, 10, 15, "Tamrik - Menü"},
    {6, 10, 9, "-", true},
    {11, 8, 10, "Taste 1 = Neues Spiel"},
    {13, 8, 9, "Taste 2 = Spiel laden"},
    {15, 8, 12, "Taste 3 = Hilfe"},
    {17, 8, 14, "Taste 4 = Ende"},
    {23, 17, 8, "Von Quendrik"},
}};

// The help pages' sections are one text each, so that a translation can wrap
// its lines where its own words break.
constexpr std::array<ScreenLine, 7> kHelp1 = {{
    {2, 2, 14, "Tamrik - Hilfe"},
    {3, 2, 12, "=", true},
    {5, 2, 9, "Spielsteuerung"},
    {6, 2, 10,
     "Um die Spielfigur zu steuern, müssen\n"
     "Sie die Pfeiltasten benutzen. Um ei-\n"
     "nen  Sprung zu  machen, drücken  Sie\n"
     "die Leertaste.\n"
     "Wenn  Sie  einen  sichereren  Sprung\n"
     "machen wollen, drücken Sie für einen\n"
     "Sprung  nach links  die '7' auf  dem\n"
     "Ziffernblock und  um nach  rechts zu\n"
     "zu springen, drücken Sie die '9'."},
    {16, 2, 9, "Spiel-Ziel"},
    {17, 2, 10,
     "Finden  Sie den  geheimen Schatz der\n"
     "Pyramide, aber  VORSICHT ! Auf Ihrem\n"
     "Weg werden viele Fallen warten !"},
    {23, 2, 12, "- Bitte eine Taste drücken -"},
}};

// The first section has seven lines from row 6, so it ends on row 12, and the second fills rows 15
// to 21. A translation may use one line more in each; a ninth line in the first would fall on row
// 14, the next heading's.
constexpr std::array<ScreenLine, 7> kHelp2 = {{
    {2, 2, 14, "Tamrik - Hilfe"},
    {3, 2, 12, "=", true},
    {5, 2, 9, "Die Anzeigen"},
    {6, 2, 10,
     "Der Balken links oben zeigt Ihre Le-\n"
     "bens-Energie an.  Wenn er  leer ist,\n"
     "verlieren Sie ein Leben.\n"
     "Oben in der Mitte werden Ihre Punkte\n"
     "angezeigt.\n"
     "Rechts oben  werden Ihre  restlichen\n"
     "Leben in Form von Herzen angezeigt."},
    {14, 2, 9, "Laden und Speichern"},
    {15, 2, 10,
     "Damit Sie  nicht jedesmal  von vorne\n"
     "anfangen  müssen, können  Sie  Ihren\n"
     "Spielstand speichern und danach wie-\n"
     "der abrufen (laden).\n"
     "Sie können speichern, wenn Sie einen\n"
     "bestimmten  Gegenstand  eingesammelt\n"
     "haben."},
    {23, 2, 12, "- Bitte eine Taste drücken -"},
}};

constexpr std::array<ScreenLine, 2> kQuestion = {{
    {8, 10, 14, "Zurück zum Hauptmenü ?"},
    {10, 10, 12, "(J)a oder (N)ein ?"},
}};

constexpr std::array<ScreenLine, 6> kSave = {{
    {5, 10, 14, "Spiel zum Speichern wählen"},
    {6, 10, 12, "=", true},
    {10, 10, 9, "Taste 1 = Spiel 1"},
    {12, 10, 9, "Taste 2 = Spiel 2"},
    {14, 10, 9, "Taste 3 = Spiel 3"},
    {17, 10, 12, "ESC = Nicht speichern"},
}};

// The slot lines have the same German texts as in kSave, and as the text is the key, one
// translation serves both screens.
constexpr std::array<ScreenLine, 6> kLoad = {{
    {5, 10, 14, "Spiel zum Laden wählen"},
    {6, 10, 12, "=", true},
    {10, 10, 9, "Taste 1 = Spiel 1"},
    {12, 10, 9, "Taste 2 = Spiel 2"},
    {14, 10, 9, "Taste 3 = Spiel 3"},
    {17, 10, 12, "ESC = Zurück"},
}};

// In a frame from row 2 to row 24, columns 2 to 39; the lines from column 3 on.
// Rows 5 to 12 are the actions' (keyCardActions), with the player's keys from
// column 17 and the controller's buttons from column 32.
constexpr std::array<ScreenLine, 13> kKeyCard = {{
    {3, 3, 14, "Tasten"},
    {3, 17, 14, "Tastatur"},
    {3, 32, 14, "Pad"},
    {13, 3, 14, "Fenster"},
    {14, 3, 15, "F11, Alt+Enter: Vollbild"},
    {15, 3, 15, "F12: Bildschirmfoto"},
    {16, 3, 15, "F1: diese Karte"},
    {18, 3, 14, "Controller"},
    {19, 3, 15, "Linker Stick: wie die Pfeile"},
    {20, 3, 15, "Menü: A B X Y = 1 2 3 4"},
    {21, 3, 15, "Frage: A = Ja, B = Nein"},
    {22, 3, 15, "Spielstände: A B X = 1 2 3"},
    {23, 3, 12, "Eine Taste setzt fort"},
}};

// The two save actions share a row: their keys are held together.
constexpr std::array<ScreenLine, 8> kKeyCardActions = {{
    {5, 3, 15, "links gehen"},
    {6, 3, 15, "rechts gehen"},
    {7, 3, 15, "springen"},
    {8, 3, 15, "sicher links"},
    {9, 3, 15, "sicher rechts"},
    {10, 3, 15, "Pause"},
    {11, 3, 15, "speichern"},
    {12, 3, 15, "Hauptmenü"},
}};

// The lines of a text of several lines.
std::vector<std::string_view> linesOf(std::string_view text) {
  // The parts are views into the text, so they live only as long as it does. There is at least one
  // part, even for an empty text: "a\nb" gives "a" and "b", and "" gives one empty part.
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

void printLines(DrawingSurface& screen, const Language& language, std::span<const ScreenLine> lines) {
  std::size_t lastLength = 0;
  for (const auto& line : lines) {
    std::vector<std::string> printed;
    if (line.underline) {
      // The character is taken straight from the table, without a translation, and its text must
      // not be empty because of front(). As a first line, an underline would have length 0.
      printed.emplace_back(lastLength, utf8ToCp437(line.text).front());
    } else {
      // The whole text is looked up before it is split, so a translation can have more or fewer
      // lines than the German.
      for (std::string_view part : linesOf(language.text(line.text))) printed.push_back(utf8ToCp437(part));
    }
    for (std::size_t i = 0; i < printed.size(); ++i) {
      // Each part is placed anew, so that wrapped lines start in the text's own column: the nine
      // lines of the first help section go to rows 6 to 14, all at column 2.
      screen.locate(static_cast<Single>(line.row + static_cast<int>(i)), static_cast<Single>(line.column));
      screen.textColour(static_cast<Single>(line.colour));
      screen.printText(printed[i], true);
    }
    // Measured after the conversion, where a character is one byte: "Tamrik - Menü" has 14 bytes
    // in UTF-8 but 13 here, and gets 13 dashes. Of a text of several lines the last one counts.
    // printed has at least one element in both branches, so back() is valid.
    lastLength = printed.back().size();
  }
}

// These spans refer to the constexpr tables above and stay valid for the whole run.
std::span<const ScreenLine> menuScreen() { return kMenu; }
std::span<const ScreenLine> helpPage1() { return kHelp1; }
std::span<const ScreenLine> keyCard() { return kKeyCard; }
std::span<const ScreenLine> keyCardActions() { return kKeyCardActions; }
std::span<const ScreenLine> helpPage2() { return kHelp2; }
std::span<const ScreenLine> questionScreen() { return kQuestion; }
std::span<const ScreenLine> saveScreen() { return kSave; }
std::span<const ScreenLine> loadScreen() { return kLoad; }

}  // namespace tamrik
