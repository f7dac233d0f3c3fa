// SPDX-License-Identifier: GPL-2.0-or-later
#include "text/editor_text.h"

#include <array>

namespace tamrik {

namespace {

// Holds the German texts of the world editor's page and finds their translations by language code.
// The German text is itself the key: a lookup compares it character by character with the entries
// of builtInEditorTranslations, so a text changed here, even by a full stop, shows in German until
// the table has the same wording. The lookup does not read this list, which editorTexts hands out
// by itself. In the entries that have a checkerLine, the German text and that line hold the same
// placeholders: with "." for {tile}, the checker's `the top border of the world is open (".")`
// becomes `Der obere Rand der Welt ist offen (".").`
constexpr std::array kTexts = {
    EditorText{"Tamrik – Welteditor", "The page's title and heading."},
    EditorText{"Zum Spiel", "A link back to the game's page."},
    EditorText{"Sprache", "The label of the language list."},
    EditorText{"Welt", "The heading of the file buttons."},
    EditorText{"Neu aus der eingebauten Welt", "A button: a new world, a copy of the game's own."},
    EditorText{"Neu und leer", "A button: a new world of closed rooms with nothing in them."},
    EditorText{"Öffnen …", "A button: opens a world text from a file."},
    EditorText{"Speichern", "A button: downloads the world text."},
    EditorText{"Link zum Bearbeiten", "A button: copies a link that opens this world in the editor."},
    EditorText{"Link zum Spielen", "A button: copies a link that opens this world straight in the game."},
    EditorText{"Spielen", "A button: plays this world in the game's page."},
    EditorText{"Werkzeug", "The heading of the tools."},
    EditorText{"Malen (p)", "A tool: paints the chosen tile where the pointer is pressed. The key in brackets picks it."},
    EditorText{"Rechteck (r)", "A tool: fills a rectangle, dragged from one corner to the other. The key in brackets picks it."},
    EditorText{"Aufnehmen (k)", "A tool: takes the tile of the clicked cell as the chosen tile. The key in brackets picks it."},
    EditorText{"Rückgängig", "A button: takes back the last change (Ctrl+Z)."},
    EditorText{"Wiederholen", "A button: makes the change taken back again (Ctrl+Y)."},
    EditorText{"Raum kopieren", "A button: copies the open room (Ctrl+C)."},
    EditorText{"Raum einfügen", "A button: puts the copied room in place of the open one (Ctrl+V)."},
    EditorText{"Raum leeren", "A button: makes the open room empty inside its walls (Del)."},
    EditorText{"Kacheln", "The heading of the palette of tiles."},
    EditorText{"Karte", "The heading of the map of the 10 x 5 rooms."},
    EditorText{"Raum {room}", "The heading of the open room; {room} is like (3, 1)."},
    EditorText{"Start", "The mark of the start room on the map."},
    EditorText{"Raum {room}, Zeile {row}, Spalte {column}: {tile}", "The cell under the pointer or the cursor."},
    EditorText{"Fehler der Welt", "The heading of the list of the checker's faults."},
    EditorText{"Keine Fehler.", "The list of faults when there is none."},
    EditorText{"Kann man sie gewinnen?", "The heading of the solver's part."},
    EditorText{"Lösen", "A button: starts the solver on the world."},
    EditorText{"Abbrechen", "A button: stops the solver."},
    EditorText{"Der Löser sucht …", "While the solver runs; its last progress line follows."},
    EditorText{"Abgebrochen.", "The solver was stopped."},
    EditorText{"ja", "The solver's answer for a room or an item: it was reached."},
    EditorText{"nein", "The solver's answer for a room or an item: it was not reached."},
    EditorText{"nicht gefunden", "The solver's answer for a room or an item: it is not in the world."},
    EditorText{"Zeit: {seconds} s", "How long the solver took."},
    EditorText{"Die Welt hat Fehler und kann nicht gespielt werden.", "Play was asked for a world with faults."},
    EditorText{"Die Welt hat Fehler; sie wird trotzdem gespeichert.", "A world with faults is downloaded."},
    EditorText{"{file} ist keine Welt: {why}", "A file that is no world text was opened."},
    EditorText{"Der Link ist beschädigt oder unvollständig; die Welt wurde nicht geladen.",
               "A link that was cut or altered was opened."},
    EditorText{"Der Link ist kopiert.", "After a link button."},
    EditorText{"Eine ungespeicherte Arbeit vom {time} ist da.", "After a reload: the autosaved world is offered back."},
    EditorText{"Wiederherstellen", "A button: takes the autosaved world back."},
    EditorText{"Verwerfen", "A button: throws the autosaved world away."},
    EditorText{"Die Welt hat ungespeicherte Änderungen. Trotzdem ersetzen?",
               "A question before a new or opened world replaces the changed one."},
    // The faults the checker finds in a world, as the page lists them.
    EditorText{"Raum {room}, Zeile {row}, Spalte {column}: {fault}", "A fault of the world at a cell; {fault} is one of those below. English: as the command line prints it."},
    EditorText{"Raum {room}: {fault}", "A fault of a whole room; {fault} is one of those below."},
    EditorText{"Der obere Rand der Welt ist offen (\"{tile}\").", "A fault: an open cell on the world's outer edge.",
               "the top border of the world is open (\"{tile}\")"},
    EditorText{"Der untere Rand der Welt ist offen (\"{tile}\").", "A fault: an open cell on the world's outer edge.",
               "the bottom border of the world is open (\"{tile}\")"},
    EditorText{"Der linke Rand der Welt ist offen (\"{tile}\").", "A fault: an open cell on the world's outer edge.",
               "the left border of the world is open (\"{tile}\")"},
    EditorText{"Der rechte Rand der Welt ist offen (\"{tile}\").", "A fault: an open cell on the world's outer edge.",
               "the right border of the world is open (\"{tile}\")"},
    EditorText{"Ein geschlossener Raum hat eine Öffnung.", "A fault: a blank, title or closing room has an open edge cell.",
               "a sealed room has an opening"},
    EditorText{"Unten offen, aber der Raum {room} darunter ist dort geschlossen.", "A fault: openings that do not meet.",
               "open at the bottom, but room {room} is closed above it"},
    EditorText{"Oben offen, aber der Raum {room} darüber ist dort geschlossen.", "A fault: openings that do not meet.",
               "open at the top, but room {room} is closed below it"},
    EditorText{"Rechts offen, aber der Raum {room} daneben ist dort geschlossen.", "A fault: openings that do not meet.",
               "open at the right, but room {room} is closed there"},
    EditorText{"Links offen, aber der Raum {room} daneben ist dort geschlossen.", "A fault: openings that do not meet.",
               "open at the left, but room {room} is closed there"},
    EditorText{"Von Raum (1, 1) aus nicht zu erreichen.", "A fault: a room of play no way leads to.",
               "cannot be reached from room (1, 1)"},
    EditorText{"Zu erreichen, ohne die Schranke \"{tile}\" zu passieren.",
               "A fault: one of the last two rooms can be reached without the barrier.",
               "can be reached without passing the barrier \"{tile}\""},
    EditorText{"Nur durch die Schranke \"{tile}\" zu erreichen.", "A fault: a room of play lies behind the barrier.",
               "can be reached only through the barrier \"{tile}\""},
};

}  // namespace

// The span refers to the constexpr array itself, which has static storage, so it and the views in
// it stay valid for the whole run and nothing is copied. Its length follows the array's, which is
// deduced from the initialisers: a new entry needs no count changed.
std::span<const EditorText> editorTexts() { return kTexts; }

// Searches in two steps, first for the table of the code, then for the text in it, and returns a
// pointer to the table's own entry, not to a copy. An entry whose translation is still empty is
// found as well, so a result that is not null does not yet mean there is something to show;
// editorText makes that second test. A caller that wants to tell a missing entry from an empty one
// must call this function.
const Translation* findEditorTranslation(std::string_view code, std::string_view german) {
  // Both comparisons are exact: "EN" does not find a table "en", and "Spielen" does not find
  // "Spielen ". The search is linear and the first match wins. A text missing from a matching
  // table does not end the search: the outer loop goes on, so a second table with the same code
  // would be searched too.
  for (const TranslationTable& table : builtInEditorTranslations())
    if (table.code == code)
      for (const Translation& t : table.entries)
        if (t.german == german) return &t;
  // Reached when no table has the code as well as when a table has it but lacks the text; the
  // caller cannot tell the two apart.
  return nullptr;
}

// Placeholders come back unfilled: "Zeit: {seconds} s" is returned with its braces, in the
// translation as in the German. The result is a view, either into the translation table or, in the
// fallback, of the very characters the caller passed in. The argument must therefore outlive the
// result; a temporary string would leave the view dangling.
std::string_view editorText(std::string_view code, std::string_view german) {
  const Translation* t = findEditorTranslation(code, german);
  // The null test must come first, as the second test reads the entry. An empty translation counts
  // as none: for "Spielen" with the text "" the page gets "Spielen" and not a button without a
  // label.
  return t && !t->text.empty() ? t->text : german;
}

}  // namespace tamrik
