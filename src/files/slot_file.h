// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/numeric.h"

namespace tamrik {

// A slot file is far smaller: 910 short lines. Larger ones are refused unread.
inline constexpr std::size_t kMaxSaveBytes = 1 << 20;

// The values a slot file holds, in its order.
struct SavedGame {
  Single roomX = 0, roomY = 0, playerX = 0, playerY = 0;
  Single score = 0, lives = 0, energy = 0;
  Single door5 = 0, door7 = 0, door9 = 0, doorB = 0;
  Single jumpHeight = 0;
  std::vector<std::string> rows;  // 900 rows: rooms y 1..5, x 1..10, rows 1..18
};

// The file's text: 910 lines ended by CR LF, numbers in their plain form, rows in double quotes.
std::string writeSaveFile(const SavedGame& game);
// Reads and checks a whole file; nullopt with the reason when the file would
// lead play outside its tables or is not a save file.
std::optional<SavedGame> readSaveFile(std::string_view text, std::string& error);

}  // namespace tamrik
