// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/cp437.h"

#include <array>

namespace tamrik {

namespace {

// Converts text between UTF-8 and the one-byte code page 437. Two tables give the characters of
// bytes 0 to 31 and 128 to 255; the rest is ASCII except 127. The way back has no table of its own
// but searches the forward mapping, so both directions agree. Strings from UTF-8 are decoded one
// character at a time, and what has no byte is left out of the result.
constexpr std::array<char32_t, 32> kLow = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by the byte less 128: entry 2, U+00E9, belongs to byte 130.
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t cp437ToUnicode(unsigned char b) {
  if (b < 32) return kLow[b];
  if (b == 127) return 0x2302;
  if (b < 128) return b;
  return kHigh[b - 128u];
}

// Control characters such as line feed give none, because bytes 1 to 31 stand for pictures here;
// zero gives none too.
std::optional<unsigned char> unicodeToCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
  if (c == 0) return std::nullopt;
  for (unsigned b = 1; b < 256; ++b)
    if ((b < 0x20 || b >= 0x7F) && cp437ToUnicode(static_cast<unsigned char>(b)) == c)
      return static_cast<unsigned char>(b);
  return std::nullopt;
}

std::optional<char32_t> decodeUtf8(std::string_view& s) {
  if (s.empty()) return std::nullopt;
  auto b0 = static_cast<unsigned char>(s[0]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  // A bad lead byte or a cut-off sequence still uses up one byte, so a caller looping until the
  // view is empty comes to an end.
  if (len == 0 || static_cast<int>(s.size()) < len) {
    s.remove_prefix(1);
    return std::nullopt;
  }
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int i = 1; i < len; ++i) {
    auto b = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
    if ((b >> 6) != 2) {
      s.remove_prefix(1);
      return std::nullopt;
    }
    // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = E9h.
    c = (c << 6) | (b & 0x3F);
  }
  s.remove_prefix(static_cast<std::size_t>(len));
  return c;
}

std::string utf8ToCp437(std::string_view utf8, bool* complete) {
  std::string out;
  if (complete) *complete = true;
  while (!utf8.empty()) {
    auto c = decodeUtf8(utf8);
    std::optional<unsigned char> b = c ? unicodeToCp437(*c) : std::nullopt;
    if (b) out += static_cast<char>(*b);
    else if (complete) *complete = false;
  }
  return out;
}

std::string cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char ch : cp437) {
    // The cast matters where char is signed: bytes from 128 up would be negative otherwise.
    char32_t c = cp437ToUnicode(static_cast<unsigned char>(ch));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes are enough, as no table entry exceeds FFFFh: U+2588 becomes E2 96 88.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace tamrik
