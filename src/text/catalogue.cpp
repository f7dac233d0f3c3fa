// SPDX-License-Identifier: GPL-2.0-or-later
#include "text/catalogue.h"

#include "text/editor_text.h"
#include "text/screen_text.h"

namespace tamrik {

std::vector<CatalogueText> catalogueTexts() {
  std::vector<CatalogueText> all;
  // The main menu's five frames take the outermost column on each side.
  auto screen = [&](std::string_view place, std::span<const ScreenLine> lines, int lastColumn) {
    for (const ScreenLine& l : lines)
      if (!l.underline) all.push_back({l.text, place, l.row, l.column, lastColumn, {}});
  };
  screen("main menu", menuScreen(), DrawingSurface::kTextColumns - 1);
  screen("help page 1", helpPage1(), DrawingSurface::kTextColumns);
  screen("help page 2", helpPage2(), DrawingSurface::kTextColumns);
  screen("question during play", questionScreen(), DrawingSurface::kTextColumns);
  all.push_back({text::kYesKey, "question during play", 0, 0, 0,
                 "The key that answers yes: one letter A to Z, the one in brackets above. J answers yes in "
                 "every language."});
  all.push_back({text::kNoKey, "question during play", 0, 0, 0,
                 "The key that answers no: one letter A to Z, the one in brackets above. N answers no in "
                 "every language."});
  screen("save screen", saveScreen(), DrawingSurface::kTextColumns);
  screen("load screen", loadScreen(), DrawingSurface::kTextColumns);
  const int messageEnd = 10 + kSlotMessageWidth - 1;
  all.push_back({text::kNoSavedGame, "load screen", 20, 10, messageEnd, "%d is the slot number, one digit."});
  all.push_back({text::kSaveUnreadable, "load screen", 20, 10, messageEnd, {}});
  all.push_back({text::kSaveFailed, "save screen", 20, 10, messageEnd, {}});
  all.push_back({text::kScore, "status line during play", 1, 15, 21, "The score follows from column 22."});
  all.push_back({text::kFinalScore, "closing screen", 12, 23, DrawingSurface::kTextColumns,
                 "After the final score, which takes columns 15 to 22."});
  // The heading of the keys' column ends before the buttons' column.
  for (const ScreenLine& l : keyCard())
    all.push_back({l.text, "key card over the picture", l.row, l.column,
                   l.column == kKeyCardKeysColumn ? kKeyCardPadColumn - 2 : kKeyCardLastColumn, {}});
  for (const ScreenLine& l : keyCardActions())
    all.push_back({l.text, "key card over the picture", l.row, l.column, kKeyCardKeysColumn - 2,
                   "An action of play; the keys the player set for it follow from column 17."});
  const auto note = [&](std::string_view text, std::string_view what) {
    all.push_back({text, "note over the picture", 25, 2, DrawingSurface::kTextColumns - 1, what});
  };
  note(text::kNoteSaved, "After a save, for two seconds; %d is the slot number, one digit. Centred.");
  note(text::kNoteScreenshot, "After F12, for two seconds. Centred.");
  note(text::kNoteNoScreenshot, "After F12 where the picture could not be written. Centred.");
  note(text::kNotePaused, "While the port pauses the game (the window lost the keyboard, the page was hidden). Centred.");
  for (const EditorText& t : editorTexts()) all.push_back({t.german, "world editor", 0, 0, 0, t.note, true});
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
  if (t.row == 0 || t.page) return s;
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
