// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/surface.h"

namespace tamrik {

// Every text the catalogue has, once for each place where it is shown, with
// the room it has there: for translators and the checks of their work.
struct CatalogueText {
  std::string_view german;
  std::string_view place;  // "main menu", "help page 1", ...
  int row = 0;             // 0: a key the player presses, not shown
  int column = 0;
  int lastColumn = DrawingSurface::kTextColumns;  // the last column a line may fill
  std::string_view note;   // what else a translator must know
  bool page = false;       // a text of the world editor's page: any length, any character
};
std::vector<CatalogueText> catalogueTexts();

// The template of a translation (po/tamrik.pot): every German text once, with
// its places, in the order of the screens.
std::string translationTemplate();

}  // namespace tamrik
