// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <span>
#include <string_view>

#include "platform/surface.h"

namespace tamrik {

// One line of a shell screen: where it stands, its colour and its text. The
// text is written here in UTF-8 and printed in code page 437.
struct ScreenLine {
  int row;
  int column;
  int colour;
  std::string_view text;
};

// Prints each line by locate, text colour and print with a line end.
void printLines(DrawingSurface& screen, std::span<const ScreenLine> lines);

}  // namespace tamrik
