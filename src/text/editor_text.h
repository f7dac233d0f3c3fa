// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <span>
#include <string_view>

#include "text/language.h"

namespace tamrik {

// A text of the world editor's page, in German, with what a translator must
// know of it. Words in braces ({room}, {file}, ...) are filled in by the page
// and stay as they are in every language.
struct EditorText {
  std::string_view german;
  std::string_view note;
  // For a fault of the world: the end of the line `tamrik --check-world` prints
  // for it (after the room, row and column), which this text says in the page's language.
  std::string_view checkerLine = {};
  // For a tile of the palette: its map character, and whether the text is what
  // the tile does (else its name), as the tile legend says it in English.
  char tile = 0;
  bool role = false;
};

// Every text of the world editor's page, in the order of the page.
std::span<const EditorText> editorTexts();

// The translation of an editor text into a language (by its code), or null
// where the language has none. German is the source: it has none.
const Translation* findEditorTranslation(std::string_view code, std::string_view german);
// The text to show: its translation, else the German text.
std::string_view editorText(std::string_view code, std::string_view german);

}  // namespace tamrik
