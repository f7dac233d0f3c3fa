// SPDX-License-Identifier: GPL-2.0-or-later
// The catalogue of the screens' texts: every translation has every text, each
// line fits where the German line stands and can be drawn; the template and
// the PO files agree with gettext's tools; the build reads PO files as gettext does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <tuple>
#include <cstring>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "text/editor_text.h"
#include "text/language.h"
#include "text/screen_text.h"
#include "text/catalogue.h"
#include "world/legend.h"
#include "world/world_check.h"
#include "world/world_text.h"
#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;

// Keeps empty pieces: n line feeds give n + 1 lines, so a trailing line feed adds an empty last
// line and an empty text gives one empty line. The result is never empty.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

int lineCount(std::string_view text) { return static_cast<int>(splitLines(text).size()); }

// The translations of the editor's page in a language, by its code.
std::span<const Translation> editorEntriesOf(std::string_view code) {
  for (const TranslationTable& table : builtInEditorTranslations())
    if (table.code == code) return table.entries;
  // A code without a table yields an empty span, which faultsOf reports as a missing translation
  // for each text of the page unless the language is German.
  return {};
}

// Everything wrong with a language's texts (the game's and the editor's), one line each.
std::vector<std::string> faultsOf(const Language& language, std::span<const Translation> editor) {
  // Faults are collected and not stopped at the first; an empty result means that the language
  // passes. German, the source, needs no entries, but its own lines are still measured.
  std::vector<std::string> faults;
  const bool source = language.code() == "de";
  auto fault = [&](std::string_view german, const std::string& why) {
    faults.push_back(std::string(language.code()) + ": \"" + std::string(german) + "\": " + why);
  };
  const std::vector<CatalogueText> all = catalogueTexts();
  for (const CatalogueText& t : all) {
    const Translation* entry = language.find(t.german);
    if (t.page) {
      entry = nullptr;
      for (const Translation& e : editor) entry = e.german == t.german ? &e : entry;
    }
    // An entry with an empty text counts as missing. The continue keeps one mistake to one fault,
    // which the count in TheCheckFindsWhatDoesNotFit relies on.
    if (!source && (!entry || entry->text.empty())) {
      fault(t.german, "no translation");
      continue;
    }
    const std::string_view text = t.page ? (entry ? entry->text : t.german) : language.text(t.german);
    if (t.page) {
      // The editor's page shows any character on one line; the words in braces are the page's to fill in.
      if (text.find('\n') != std::string_view::npos) fault(t.german, "a text of the page is one line");
      // Collects the words with their braces, so "{room}: {fault}" gives "{fault}" and "{room}".
      // Sorting lets a translation put them in another order, while a word left out, added or
      // repeated still makes the lists differ.
      const auto braces = [](std::string_view s) {
        std::vector<std::string> words;
        for (std::size_t at = s.find('{'); at != std::string_view::npos; at = s.find('{', at + 1))
          words.emplace_back(s.substr(at, s.find('}', at) - at + 1));
        std::sort(words.begin(), words.end());
        return words;
      };
      if (braces(text) != braces(t.german)) fault(t.german, "the words in braces must be those of the German text");
      continue;
    }
    std::vector<std::string> lines;
    // Lines are measured in code page 437, where each character is one byte and so one column. In
    // UTF-8 an "ü" has two bytes and would make a line look one column too long.
    for (const std::string& utf8 : splitLines(text)) {
      bool complete = true;
      lines.push_back(utf8ToCp437(utf8, &complete));
      if (!complete) fault(t.german, "a character that code page 437 does not have");
      // The cast matters where char is signed: letters such as "ü" lie above 127 in code page 437,
      // would turn negative and be taken for control characters.
      for (char c : lines.back())
        if (static_cast<unsigned char>(c) < 32) fault(t.german, "a control character");
    }
    // Row 0 marks a key to press and not a text with a place on the screen, so this check replaces
    // those of lines and columns.
    if (t.row == 0) {
      if (lines.size() != 1 || lines[0].size() != 1 || lines[0][0] < 'A' || lines[0][0] > 'Z')
        fault(t.german, "a key must be one letter A to Z");
      continue;
    }
    if ((t.german.find("%d") != std::string_view::npos) != (text.find("%d") != std::string_view::npos))
      fault(t.german, "the German text and its translation must both have %d, or neither");
    if (lines.size() > static_cast<std::size_t>(lineCount(t.german)))
      fault(t.german, std::to_string(lines.size()) + " lines where the German has " +
                          std::to_string(lineCount(t.german)));
    for (std::string line : lines) {
      // The line is a copy, so %d can be replaced by a one-digit number before measuring: "Slot
      // %d" counts as 6 characters, not 7.
      if (const auto at = line.find("%d"); at != std::string::npos) line.replace(at, 2, "1");
      // Both columns are inclusive, hence the minus 1: a line of 10 characters from column 5 ends
      // in column 14.
      const int last = t.column + static_cast<int>(line.size()) - 1;
      if (last > t.lastColumn)
        fault(t.german, "\"" + line + "\" ends in column " + std::to_string(last) + ", after column " +
                            std::to_string(t.lastColumn) + " (" + std::string(t.place) + ")");
    }
  }
  // The translated keys must also keep clear of the German ones: a key for yes that is the German
  // key for no is refused even if the language's own two keys differ.
  const std::string_view yes = language.text(text::kYesKey), no = language.text(text::kNoKey);
  if (yes == no || yes == text::kNoKey || no == text::kYesKey)
    fault(text::kYesKey, "the keys for yes and no must differ, also from J and N");
  // An entry for a text the game no longer shows is a translator's lost work.
  for (const Translation& e : language.entries()) {
    // The same German text may stand both on a screen of the game and on the editor's page, so the
    // two are noted apart. Only a text that no screen of the game shows is a fault; onThePage then
    // picks the message.
    bool shownSomewhere = false, onThePage = false;
    for (const CatalogueText& t : all) {
      shownSomewhere = shownSomewhere || (t.german == e.german && !t.page);
      onThePage = onThePage || (t.german == e.german && t.page);
    }
    // The editor's texts stay out of the game's table (their comment "World editor." keeps them apart).
    if (onThePage && !shownSomewhere) fault(e.german, "a text of the world editor among the game's texts");
    else if (!shownSomewhere) fault(e.german, "the game has no such text");
  }
  for (const Translation& e : editor) {
    bool onThePage = false;
    for (const CatalogueText& t : all) onThePage = onThePage || (t.german == e.german && t.page);
    if (!onThePage) fault(e.german, "the world editor has no such text");
  }
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(Catalogue, EveryTranslationFitsWhereTheGermanStands) {
  ASSERT_NE(findLanguage("en"), nullptr);
  ASSERT_GE(builtInTranslations().size(), 1u);
  for (const std::string& code : languageCodes()) {
    const std::vector<std::string> faults = faultsOf(*findLanguage(code), editorEntriesOf(code));
    EXPECT_TRUE(faults.empty()) << joined(faults);
  }
}

TEST(Catalogue, TheCheckFindsWhatDoesNotFit) {
  // A translation with one fault of each kind, and every other text as the English one.
  const Language& english = *findLanguage("en");
  // Filled completely before the first entry is made, because a growing vector could move the
  // strings that an entry may refer to.
  std::vector<std::string> owned;
  std::vector<Translation> entries;
  struct Case {
    std::string_view german;
    std::string text;
    const char* found;
  };
  // Each German text here must have an entry in the English table, else its bad text is never put
  // in and the count below falls short. The first has 37 characters, which pass column 39 from
  // column 4 on: 4 + 37 - 1 = 40.
  const Case cases[] = {
      {"Taste 1 = Neues Spiel", "Key 1 = Start a new game, a whole one", "after column 39"},
      {"Die Anzeigen", "Status\nline", "2 lines where the German has 1"},
      {"Punkte:", "Points:\xE2\x82\xAC", "code page 437"},  // the euro sign
      {"Punkte !", "", "no translation"},
      {text::kYesKey, "Yes", "one letter"},
      {text::kNoSavedGame, "No saved game in this slot", "%d"},
  };
  for (const Case& c : cases) owned.push_back(c.text);
  for (const Translation& e : english.entries()) {
    const Case* bad = nullptr;
    for (const Case& c : cases) bad = c.german == e.german ? &c : bad;
    entries.push_back(bad ? Translation{e.german, owned[static_cast<std::size_t>(bad - cases)]} : e);
  }
  entries.push_back({"Kein Text des Spiels", "Not a text of the game"});
  const std::vector<std::string> faults = faultsOf(Language("xx", entries), editorEntriesOf("en"));
  // The exact count shows that each bad text breaks a single rule; the 1 is for the entry added
  // last. A new case must not set off a second fault.
  EXPECT_EQ(faults.size(), std::size(cases) + 1) << joined(faults);
  for (const Case& c : cases)
    EXPECT_NE(joined(faults).find(c.found), std::string::npos) << c.german << "\n" << joined(faults);
  EXPECT_NE(joined(faults).find("no such text"), std::string::npos);
}

TEST(Catalogue, TheTemplateIsMadeFromTheGermanTexts) {
  EXPECT_EQ(slurp(fs::path(TAMRIK_SOURCE_DIR) / "po" / "tamrik.pot"), translationTemplate())
      << "po/tamrik.pot is behind the screens: cmake --build build --target tamrik_pot";
}

int run(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(Catalogue, TranslationsPassGettextsChecks) {
  if (run("command -v msgfmt >/dev/null 2>&1") != 0) FAIL() << "gettext is missing (tools/setup-debian.sh installs it)";
  const fs::path po = fs::path(TAMRIK_SOURCE_DIR) / "po";
  const std::vector<std::string> codes = languageCodes();
  int files = 0;
  for (const auto& e : fs::directory_iterator(po)) {
    if (e.path().extension() != ".po") continue;
    ++files;
    const std::string f = "'" + e.path().string() + "'";
    // Syntax, the header, and the %d of c-format texts.
    EXPECT_EQ(run("msgfmt --check -o /dev/null " + f), 0) << f;
    // Every text of the template has its translation.
    EXPECT_EQ(run("msgcmp " + f + " '" + (po / "tamrik.pot").string() + "'"), 0) << f;
    EXPECT_NE(std::find(codes.begin(), codes.end(), e.path().stem().string()), codes.end())
        << f << " is not built into the program";
  }
  // With the check above, this makes the PO files and the built-in languages match both ways. The
  // 1 stands for German, which has no PO file: en.po alone goes with the two codes de and en.
  EXPECT_EQ(files + 1, static_cast<int>(codes.size()));
}

// Runs the build's PO reader on one file; its output, or "" with the message in `error`.
std::string builtTable(const std::string& po, std::string& error) {
  const fs::path dir = fs::temp_directory_path() / ("tamrik-po-" + std::to_string(::getpid()));
  // The folder is named after the process alone, so calls within one process share it and each has
  // to start by clearing it.
  fs::remove_all(dir);
  fs::create_directories(dir / "po");
  // The unnamed stream closes at the end of this statement, so the file is complete before CMake
  // reads it. Binary mode keeps the CR LF line ends of a test as they are.
  std::ofstream(dir / "po" / "xx.po", std::ios::binary) << po;
  const std::string out = (dir / "table.cpp").string();
  // The -D definitions stand before -P because CMake would not pass later ones to the script. Both
  // output streams go to the log, from which the error text is taken.
  const int status = run(std::string("'") + TAMRIK_CMAKE + "' -DPO_DIR='" + (dir / "po").string() + "' -DOUTPUT='" +
                         out + "' -P '" + TAMRIK_SOURCE_DIR + "/src/text/PoTables.cmake' >'" + (dir / "log").string() +
                         "' 2>&1");
  std::string table = status == 0 ? slurp(out) : "";
  error = status == 0 ? "" : slurp(dir / "log");
  fs::remove_all(dir);
  return table;
}

constexpr const char* kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

TEST(Catalogue, TheBuildReadsPoFilesAsGettextDoes) {
  std::string error;
  // The text mixes what could trip a reader written in CMake: semicolons and brackets, which
  // matter in CMake lists, quotes and backslashes, strings in several pieces, and CR LF among LF
  // line ends.
  const std::string table = builtTable(std::string(kHeader) +
                                           "# a translator's comment; with [brackets]\n"
                                           "#. Main menu: row 5\n"
                                           "msgid \"Tamrik - Menü\"\n"
                                           "msgstr \"Tamrik; \\\"Menu\\\" [\\\\]\"\n"
                                           "\n"
                                           "msgid \"\"\n\"Zwei\\n\"\n\"Zeilen\"\n"
                                           "msgstr \"\"\r\n\"Two\\n\"\r\n\"lines\"\r\n"
                                           "#, fuzzy\n"
                                           "msgid \"Unsicher\"\nmsgstr \"Unsure\"\n\n"
                                           "msgid \"Leer\"\nmsgstr \"\"\n\n"
                                           "#~ msgid \"Alt\"\n#~ msgstr \"Old\"\n",
                                       error);
  ASSERT_EQ(error, "");
  EXPECT_NE(table.find("{\"Tamrik - Menü\", \"Tamrik; \\\"Menu\\\" [\\\\]\"}"), std::string::npos) << table;
  EXPECT_NE(table.find("{\"\" \"Zwei\\n\" \"Zeilen\", \"\" \"Two\\n\" \"lines\"}"), std::string::npos) << table;
  // Fuzzy, empty and obsolete entries are no translations, as for gettext.
  for (const char* left : {"Unsicher", "Leer", "Alt"}) EXPECT_EQ(table.find(left), std::string::npos) << left;
  EXPECT_NE(table.find("{\"xx\", k_xx}"), std::string::npos) << table;

  struct Bad {
    std::string po;
    const char* says;
  };
  const Bad bad[] = {
      {std::string(kHeader) + "msgid \"A\"\nmsgstr \"an \"unescaped\" quote\"\n", "xx.po:6:"},
      {std::string(kHeader) + "msgid \"A\"\n\nmsgstr \"B\"\n", "xx.po:6: msgid without msgstr"},
      {std::string(kHeader) + "msgctxt \"menu\"\nmsgid \"A\"\nmsgstr \"B\"\n", "no contexts"},
      {std::string(kHeader) + "msgid A\nmsgstr \"B\"\n", "xx.po:5: not a line of a PO file"},
      {"msgid \"A\"\nmsgstr \"B\"\n", "charset=UTF-8"},
  };
  for (const Bad& b : bad) {
    builtTable(b.po, error);
    EXPECT_NE(error.find(b.says), std::string::npos) << b.po << "\n" << error;
  }
}

// The editor lists the checker's faults in the page's language: every line the
// checker prints for a rule of the world matches one of the editor's fault
// texts, each of them is met by some broken world, and in English the page
// says the checker's own words.
TEST(Catalogue, TheEditorSaysEveryFaultOfTheCheckerInItsWords) {
  using Cell = std::tuple<int, int, int, int, char>;
  // Each inner list is one broken world, given as cells of room x, room y, row, column and new
  // character, all numbers from 1. Each is applied to a fresh copy of the built-in world.
  const std::vector<std::vector<Cell>> broken = {
      {{3, 1, 1, 5, '.'}, {3, 5, 18, 5, '.'}, {1, 3, 5, 1, '.'}, {10, 3, 5, 30, '.'}},  // the outer border
      {{7, 1, 5, 1, '.'}},                                                              // a sealed room
      {{3, 1, 18, 10, '.'}, {5, 3, 1, 10, '.'}, {4, 1, 10, 30, '.'}, {3, 4, 5, 1, '.'}},   // openings that do not meet
      {{3, 5, 17, 1, '.'}},                                                             // no barrier before (2, 5)
  };
  std::vector<std::vector<Cell>> cases = broken;
  // (6, 1) walled off from (5, 1); every opening out of (1, 1) a barrier.
  std::vector<Cell> walled, barred;
  // The wall goes up on both sides of the border, column 1 of (6, 1) and column 30 of (5, 1), so
  // neither side keeps an opening that the other lacks. In (1, 1) only cells that are open now are
  // changed.
  for (int r = 1; r <= kRoomRows; ++r) {
    walled.push_back({6, 1, r, 1, 'M'});
    walled.push_back({5, 1, r, 30, 'M'});
    if (builtInWorld().row(1, 1, r)[29] == '.') barred.push_back({1, 1, r, 30, 'P'});
  }
  cases.push_back(walled);
  cases.push_back(barred);
  std::vector<std::pair<std::regex, std::string_view>> patterns;
  for (const EditorText& t : editorTexts()) {
    if (t.checkerLine.empty()) continue;
    std::string re;
    // Escapes characters that mean something to a regex. The braces stay bare here, as the next
    // step finds the placeholders by them and turns each, such as {room}, into (.+).
    for (char c : std::string(t.checkerLine)) re += std::string(std::strchr("().\"", c) ? "\\" : "") + c;
    patterns.emplace_back(std::regex("^" + std::regex_replace(re, std::regex("\\{[a-z]+\\}"), "(.+)") + "$"), t.checkerLine);
    EXPECT_EQ(editorText("en", t.german), t.checkerLine) << "the English of \"" << t.german << "\"";
  }
  std::set<std::string_view> met;
  for (const auto& cells : cases) {
    WorldData world = builtInWorld();
    // The cells count from 1 and the arrays from 0: {3, 5, 18, 5, '.'} sets rooms[42][17][4], as
    // (5 - 1) * 10 + 3 - 1 = 42.
    for (const auto& [x, y, r, c, ch] : cells)
      world.rooms[static_cast<std::size_t>((y - 1) * kWorldWidth + x - 1)][static_cast<std::size_t>(r - 1)]
                 [static_cast<std::size_t>(c - 1)] = ch;
    const std::vector<std::string> faults = checkWorldRules(world);
    EXPECT_FALSE(faults.empty());
    for (const std::string& line : faults) {
      std::smatch at;
      // Splits a line into place and wording: group 1 is the row and column, which may be absent,
      // and group 2 is the wording that is matched against the patterns.
      ASSERT_TRUE(std::regex_match(line, at, std::regex("^room \\(\\d+, \\d+\\)( row \\d+ column \\d+)?: (.*)$"))) << line;
      const std::string end = at[2];
      int matches = 0;
      for (const auto& [re, text] : patterns)
        if (std::regex_match(end, re)) {
          ++matches;
          met.insert(text);
        }
      // No match would leave a fault without words on the page, and two would leave open which
      // translation belongs to it.
      EXPECT_EQ(matches, 1) << line;
    }
  }
  // The other direction: a new fault text of the editor needs a world above that brings it about.
  for (const auto& [re, text] : patterns) EXPECT_TRUE(met.count(text)) << "no broken world makes: " << text;
  EXPECT_EQ(editorText("en", "Raum {room}, Zeile {row}, Spalte {column}: {fault}"), "room {room} row {row} column {column}: {fault}");
  EXPECT_EQ(editorText("en", "Raum {room}: {fault}"), "room {room}: {fault}");
}

// The palette names every tile and says what it does in the page's language,
// in English in the words of the tile legend.
TEST(Catalogue, TheEditorNamesEveryTileOfTheLegend) {
  for (const TileKind& k : kLegend)
    for (const bool role : {false, true}) {
      int texts = 0;
      for (const EditorText& t : editorTexts())
        if (t.tile == k.ch && t.role == role) {
          ++texts;
          EXPECT_EQ(editorText("en", t.german), role ? k.role : k.name) << k.ch;
        }
      EXPECT_EQ(texts, 1) << "the tile " << k.ch << (role ? ": what it does" : ": its name");
    }
}

}  // namespace
}  // namespace tamrik
