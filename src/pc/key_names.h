// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrik {

// A key of the PC keyboard as scripts name it: its scan code and what it types
// on a US layout, without and with Shift ("" for keys that type nothing,
// CHR$(0) + scan code for keys that type an extended code).
struct KeyInfo {
  int scanCode = 0;
  std::string_view typed;  // into the program's fixed key table
  std::string_view typedShifted;
};

// "esc", "0".."9", "a".."z", "space", "enter", ..., "kp0".."kp9", "f1".."f12".
std::optional<KeyInfo> keyByName(std::string_view name);
// The script name of a scan code, or "sc:N" when it has none.
std::string keyName(int scanCode);

}  // namespace tamrik
