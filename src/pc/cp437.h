// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrik {

// The Unicode character that code-page-437 byte `b` shows (0 shows nothing).
char32_t cp437ToUnicode(unsigned char b);
// The code-page-437 byte for a Unicode character, if the code page has it.
// Printable ASCII maps to itself; the symbols of bytes 1..31 and 127 count too.
std::optional<unsigned char> unicodeToCp437(char32_t c);

// UTF-8 text in code page 437; characters the code page lacks are left out and,
// when `complete` is given, reported through it as false.
std::string utf8ToCp437(std::string_view utf8, bool* complete = nullptr);
std::string cp437ToUtf8(std::string_view cp437);

// Decodes one UTF-8 character from the front of `s`; nullopt when malformed.
std::optional<char32_t> decodeUtf8(std::string_view& s);

}  // namespace tamrik
