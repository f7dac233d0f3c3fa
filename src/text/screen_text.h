// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/surface.h"
#include "text/language.h"

namespace tamrik {

// One text of a shell screen: where it stands, its colour and its German text,
// written here in UTF-8 and printed in code page 437. A text of several lines
// (separated by "\n") is printed line by line from its row on. An underline
// repeats the character of `text` as often as the line printed before it has
// characters, so that it stays as long as its heading in every language.
struct ScreenLine {
  int row;
  int column;
  int colour;
  std::string_view text;
  bool underline = false;
};

// Prints each line in the language by locate, text colour and print with a line end.
void printLines(DrawingSurface& screen, const Language& language, std::span<const ScreenLine> lines);

// The lines of the shell's screens, in German.
std::span<const ScreenLine> menuScreen();
std::span<const ScreenLine> helpPage1();
std::span<const ScreenLine> helpPage2();
std::span<const ScreenLine> questionScreen();
std::span<const ScreenLine> saveScreen();
std::span<const ScreenLine> loadScreen();
// The port's key card, drawn over the picture (F1 in the window, the page's
// keys button): the keys of the game, the port's own and the controller's.
std::span<const ScreenLine> keyCard();
// The card's labels of the game's actions, one row each, in the order of the
// settings' actions with the two saves as one (the keys held together): the
// player's keys follow from kKeyCardKeysColumn, the controller's buttons from
// kKeyCardPadColumn.
std::span<const ScreenLine> keyCardActions();
inline constexpr int kKeyCardKeysColumn = 17, kKeyCardPadColumn = 32, kKeyCardLastColumn = 38;

// Texts printed by themselves.
namespace text {
// The status line's label, at row 1 from column 15; the score follows at column 22.
inline constexpr std::string_view kScore = "Punkte:";
// After the final score, on row 12 of the closing screen.
inline constexpr std::string_view kFinalScore = "Punkte !";
// The slot screens' line under the slot keys, at row 20 from column 10; "%d" is the slot.
inline constexpr std::string_view kNoSavedGame = "Kein Spielstand in Platz %d";
inline constexpr std::string_view kSaveUnreadable = "Spielstand unlesbar";
inline constexpr std::string_view kSaveFailed = "Speichern fehlgeschlagen";
// The keys that answer the question; in every language "J" and "N" answer too.
inline constexpr std::string_view kYesKey = "J";
inline constexpr std::string_view kNoKey = "N";
// The port's notes, one line drawn over the bottom row of the picture, centred.
inline constexpr std::string_view kNoteSaved = "Gespeichert in Platz %d";
inline constexpr std::string_view kNoteScreenshot = "Bildschirmfoto gespeichert";
inline constexpr std::string_view kNoteNoScreenshot = "Kein Bildschirmfoto";
inline constexpr std::string_view kNotePaused = "Pause - eine Taste setzt fort";
}  // namespace text

// The slot screens' line under the slot keys is padded to this many characters,
// so that a new one covers the last.
inline constexpr int kSlotMessageWidth = 26;

}  // namespace tamrik
