// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/key_names.h"

#include <array>

#include "pc/keyboard.h"

namespace tamrik {

namespace {

struct Named {
  std::string_view name;
  int scan;
  std::string_view normal;   // "" types nothing; "\0" marks an extended key
  std::string_view shifted;
};

constexpr std::string_view kExt{"\0", 1};

constexpr std::array<Named, 40> kNamed = {{
    {"esc", 1, "\x1b", "\x1b"},
    {"1", 2, "1", "!"},
    {"2", 3, "2", "@"},
    {"3", 4, "3", "#"},
    {"4", 5, "4", "$"},
    {"5", 6, "5", "%"},
    {"6", 7, "6", "^"},
    {"7", 8, "7", "&"},
    {"8", 9, "8", "*"},
    {"9", 10, "9", "("},
    {"0", 11, "0", ")"},
    {"backspace", 14, "\b", "\b"},
    {"tab", 15, "\t", "\t"},
    {"enter", 28, "\r", "\r"},
    {"ctrl", 29, "", ""},
    {"lshift", 42, "", ""},
    {"rshift", 54, "", ""},
    {"alt", 56, "", ""},
    {"space", 57, " ", " "},
    {"home", 71, kExt, kExt},
    {"up", 72, kExt, kExt},
    {"pgup", 73, kExt, kExt},
    {"left", 75, kExt, kExt},
    {"right", 77, kExt, kExt},
    {"end", 79, kExt, kExt},
    {"down", 80, kExt, kExt},
    {"pgdn", 81, kExt, kExt},
    {"ins", 82, kExt, kExt},
    {"del", 83, kExt, kExt},
    // The keypad with NumLock on types digits; with Shift it moves the cursor.
    {"kp7", 71, "7", kExt},
    {"kp8", 72, "8", kExt},
    {"kp9", 73, "9", kExt},
    {"kp4", 75, "4", kExt},
    {"kp5", 76, "5", ""},
    {"kp6", 77, "6", kExt},
    {"kp1", 79, "1", kExt},
    {"kp2", 80, "2", kExt},
    {"kp3", 81, "3", kExt},
    {"kp0", 82, "0", kExt},
    {"f11", 87, kExt, kExt},
}};

// Letters in scan-code order of the three rows.
constexpr std::string_view kRowQ = "qwertyuiop";  // 16..25
constexpr std::string_view kRowA = "asdfghjkl";   // 30..38
constexpr std::string_view kRowZ = "zxcvbnm";     // 44..50

constexpr std::string_view kRowQShifted = "QWERTYUIOP";
constexpr std::string_view kRowAShifted = "ASDFGHJKL";
constexpr std::string_view kRowZShifted = "ZXCVBNM";

// CHR$(0) + scan code of every key that types an extended code.
constexpr std::array<std::array<char, 2>, 128> kExtended = [] {
  std::array<std::array<char, 2>, 128> a{};
  for (int i = 0; i < 128; ++i) a[static_cast<std::size_t>(i)] = {'\0', static_cast<char>(i)};
  return a;
}();

std::string_view extended(int scan) { return {kExtended[static_cast<std::size_t>(scan)].data(), 2}; }

std::string_view typedFor(std::string_view typed, int scan) { return typed == kExt ? extended(scan) : typed; }

}  // namespace

std::optional<KeyInfo> keyByName(std::string_view name) {
  for (const auto& k : kNamed)
    if (k.name == name) return KeyInfo{k.scan, typedFor(k.normal, k.scan), typedFor(k.shifted, k.scan)};
  if (name.size() == 1) {
    char c = name[0];
    auto letter = [&](std::string_view row, std::string_view shifted, int first) -> std::optional<KeyInfo> {
      auto pos = row.find(c);
      if (pos == std::string_view::npos) return std::nullopt;
      return KeyInfo{first + static_cast<int>(pos), row.substr(pos, 1), shifted.substr(pos, 1)};
    };
    if (auto k = letter(kRowQ, kRowQShifted, 16)) return k;
    if (auto k = letter(kRowA, kRowAShifted, 30)) return k;
    if (auto k = letter(kRowZ, kRowZShifted, 44)) return k;
  }
  if (name.size() >= 2 && name[0] == 'f') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
      if (n > 12) return std::nullopt;
    }
    if (name.size() > 3 || name[1] == '0') return std::nullopt;
    if (n >= 1 && n <= 10) return KeyInfo{58 + n, extended(58 + n), extended(58 + n)};
    if (n == 11) return KeyInfo{87, extended(87), extended(87)};
    if (n == 12) return KeyInfo{88, extended(88), extended(88)};
  }
  return std::nullopt;
}

std::string keyName(int scanCode) {
  for (const auto& k : kNamed)
    if (k.scan == scanCode && k.name.substr(0, 2) != "kp") return std::string(k.name);
  if (scanCode >= 16 && scanCode <= 25) return std::string(1, kRowQ[static_cast<std::size_t>(scanCode - 16)]);
  if (scanCode >= 30 && scanCode <= 38) return std::string(1, kRowA[static_cast<std::size_t>(scanCode - 30)]);
  if (scanCode >= 44 && scanCode <= 50) return std::string(1, kRowZ[static_cast<std::size_t>(scanCode - 44)]);
  if (scanCode >= 59 && scanCode <= 68) return std::string("f").append(std::to_string(scanCode - 58));
  if (scanCode == 88) return "f12";
  if (scanCode == 76) return "kp5";
  return std::string("sc:").append(std::to_string(scanCode));
}

}  // namespace tamrik
