// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/screen_text.h"

#include <array>

#include "platform/cp437.h"

namespace tamrik {

namespace {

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

constexpr std::array<ScreenLine, 6> kLoad = {{
    {5, 10, 14, "Spiel zum Laden wählen"},
    {6, 10, 12, "=", true},
    {10, 10, 9, "Taste 1 = Spiel 1"},
    {12, 10, 9, "Taste 2 = Spiel 2"},
    {14, 10, 9, "Taste 3 = Spiel 3"},
    {17, 10, 12, "ESC = Zurück"},
}};

// The lines of a text of several lines.
std::vector<std::string_view> linesOf(std::string_view text) {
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
      printed.emplace_back(lastLength, utf8ToCp437(line.text).front());
    } else {
      for (std::string_view part : linesOf(language.text(line.text))) printed.push_back(utf8ToCp437(part));
    }
    for (std::size_t i = 0; i < printed.size(); ++i) {
      screen.locate(static_cast<Single>(line.row + static_cast<int>(i)), static_cast<Single>(line.column));
      screen.textColour(static_cast<Single>(line.colour));
      screen.printText(printed[i], true);
    }
    lastLength = printed.back().size();
  }
}

std::span<const ScreenLine> menuScreen() { return kMenu; }
std::span<const ScreenLine> helpPage1() { return kHelp1; }
std::span<const ScreenLine> helpPage2() { return kHelp2; }
std::span<const ScreenLine> questionScreen() { return kQuestion; }
std::span<const ScreenLine> saveScreen() { return kSave; }
std::span<const ScreenLine> loadScreen() { return kLoad; }

std::vector<CatalogueText> catalogueTexts() {
  std::vector<CatalogueText> all;
  // The main menu's five frames take the outermost column on each side.
  auto screen = [&](std::string_view place, std::span<const ScreenLine> lines, int lastColumn) {
    for (const ScreenLine& l : lines)
      if (!l.underline) all.push_back({l.text, place, l.row, l.column, lastColumn, {}});
  };
  screen("main menu", kMenu, DrawingSurface::kTextColumns - 1);
  screen("help page 1", kHelp1, DrawingSurface::kTextColumns);
  screen("help page 2", kHelp2, DrawingSurface::kTextColumns);
  screen("question during play", kQuestion, DrawingSurface::kTextColumns);
  all.push_back({text::kYesKey, "question during play", 0, 0, 0,
                 "The key that answers yes: one letter A to Z, the one in brackets above. J answers yes in "
                 "every language."});
  all.push_back({text::kNoKey, "question during play", 0, 0, 0,
                 "The key that answers no: one letter A to Z, the one in brackets above. N answers no in "
                 "every language."});
  screen("save screen", kSave, DrawingSurface::kTextColumns);
  screen("load screen", kLoad, DrawingSurface::kTextColumns);
  const int messageEnd = 10 + kSlotMessageWidth - 1;
  all.push_back({text::kNoSavedGame, "load screen", 20, 10, messageEnd, "%d is the slot number, one digit."});
  all.push_back({text::kSaveUnreadable, "load screen", 20, 10, messageEnd, {}});
  all.push_back({text::kSaveFailed, "save screen", 20, 10, messageEnd, {}});
  all.push_back({text::kScore, "status line during play", 1, 15, 21, "The score follows from column 22."});
  all.push_back({text::kFinalScore, "closing screen", 12, 23, DrawingSurface::kTextColumns,
                 "After the final score, which takes columns 15 to 22."});
  return all;
}

namespace {

// A PO string: the text in double quotes with its escapes; a text of several
// lines as one quoted part per line.
std::string poString(std::string_view text) {
  auto quoted = [](std::string_view part) {
    std::string q = "\"";
    for (char c : part) {
      if (c == '"' || c == '\\') q += '\\';
      if (c == '\n') {
        q += "\\n";
        continue;
      }
      q += c;
    }
    return q + "\"";
  };
  if (text.find('\n') == std::string_view::npos) return quoted(text);
  std::string s = "\"\"";
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
    s += "\n" + quoted(text.substr(start, stop - start));
    start = stop;
  }
  return s;
}

// "Help page 1: rows 6 to 14 from column 2, up to column 40; 9 lines at most."
std::string placeOf(const CatalogueText& t) {
  std::string s(t.place);
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  if (t.row == 0) return s;
  int lines = 1;
  for (char c : t.german) lines += c == '\n';
  s += lines == 1 ? ": row " + std::to_string(t.row)
                  : ": rows " + std::to_string(t.row) + " to " + std::to_string(t.row + lines - 1);
  s += " from column " + std::to_string(t.column) + ", up to column " + std::to_string(t.lastColumn);
  if (lines > 1) s += "; " + std::to_string(lines) + " lines at most";
  return s;
}

}  // namespace

std::string translationTemplate() {
  std::string pot =
      "# The texts of Tamrik's screens, in German, for translations.\n"
      "# SPDX-License-Identifier: GPL-2.0-or-later\n"
      "# Made by tamrik_make_pot from the program's screens; do not edit.\n"
      "#\n"
      "# Each line of a translation must fit where the German line stands: the\n"
      "# comments give the row and the last column. Only characters of code page\n"
      "# 437 can be shown (letters with accents of Western European languages, no\n"
      "# curly quotes, no euro sign).\n"
      "#\n"
      "#, fuzzy\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Project-Id-Version: tamrik\\n\"\n"
      "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
      "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
      "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
      "\"Language: \\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
  const std::vector<CatalogueText> all = catalogueTexts();
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i; ++j) seen = seen || all[j].german == all[i].german;
    if (seen) continue;
    pot += "\n";
    for (const CatalogueText& t : all)
      if (t.german == all[i].german) pot += "#. " + placeOf(t) + ".\n";
    if (!all[i].note.empty()) pot += "#. " + std::string(all[i].note) + "\n";
    if (all[i].german.find('%') != std::string_view::npos) pot += "#, c-format\n";
    pot += "msgid " + poString(all[i].german) + "\nmsgstr \"\"\n";
  }
  return pot;
}

}  // namespace tamrik
