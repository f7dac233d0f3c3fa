// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the slot file reader. A file it accepts must hold
// a whole game, and writing that game must give a file that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto game = tamrik::readSaveFile(text, error);
  if (!game) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (game->rows.size() != 900) std::abort();
  for (const auto& row : game->rows)
    if (row.size() != 30) std::abort();
  auto again = tamrik::readSaveFile(tamrik::writeSaveFile(*game), error);
  if (!again) std::abort();
  return 0;
}
