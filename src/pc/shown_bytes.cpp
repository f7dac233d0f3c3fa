// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/shown_bytes.h"

#include <cstdio>

namespace tamrik {

// Builds the text byte by byte, so "A" followed by a line feed becomes A\x0A; the limit counts
// input bytes, and the text can be up to four times as long, plus the dots.
std::string shownBytes(std::string_view bytes, std::size_t limit) {
  std::string out;
  for (unsigned char c : bytes.substr(0, limit)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return bytes.size() > limit ? out + "..." : out;
}

}  // namespace tamrik
