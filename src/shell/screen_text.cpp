// SPDX-License-Identifier: GPL-2.0-or-later
#include "shell/screen_text.h"

#include "platform/cp437.h"

namespace tamrik {

// Prints screen lines in table order, setting place and colour anew for each.
void printLines(DrawingSurface& screen, std::span<const ScreenLine> lines) {
  for (const auto& line : lines) {
    screen.locate(static_cast<Single>(line.row), static_cast<Single>(line.column));
    screen.textColour(static_cast<Single>(line.colour));
    // In UTF-8 "ü" takes two bytes, in code page 437 one.
    screen.printText(utf8ToCp437(line.text), true);
  }
}

}  // namespace tamrik
