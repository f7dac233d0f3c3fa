// SPDX-License-Identifier: GPL-2.0-or-later
// The slot file format: 910 lines of items.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/input_file.h"
#include "pc/shown_bytes.h"
#include "files/output_file.h"
#include "files/slot_file.h"
#include "world/world_text.h"

namespace tamrik {

namespace {

// Turns a SavedGame into the text of a slot file and back. Writing puts ten lines of numbers
// before the quoted room rows; reading splits the text into lines and takes each value by its
// line's position, so both directions must keep the same order. The first fault ends the read with
// nullopt and a reason, which for a bad line gives its number. The split lines are views into the
// caller's text, which must stay alive during the read.
constexpr std::size_t kRowCount = static_cast<std::size_t>(kRoomCount) * kRoomRows;

// The lines of a file; line ends may be CR LF, CR or LF.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(pos, end - pos));
    // CR LF counts as one line end: in "a\r\nb" end moves from 1 to 2, so the next line starts at
    // 3 with no empty line between.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    pos = end + 1;
  }
  return lines;
}

// The number items of a line: each ends at a comma or the line end, blanks around it dropped.
bool numberItems(std::string_view line, std::size_t count, std::vector<Single>& out, std::string& why) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    std::size_t end = line.find(',', start);
    if (end == std::string_view::npos) end = line.size();
    std::string item(line.substr(start, end - start));
    std::size_t b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
    item = b == std::string::npos ? "" : item.substr(b, e - b + 1);
    char* stop = nullptr;
    errno = 0;
    double v = item.empty() ? 0.0 : std::strtod(item.c_str(), &stop);
    // strtod alone would also take "inf", "nan" and "0x10"; the character set shuts them out. An
    // empty item, as in "1,,2" or after a trailing comma, is refused here too.
    bool plain = !item.empty() && item.find_first_not_of("0123456789+-.eEdD") == std::string::npos;
    if (!plain || stop != item.c_str() + item.size()) {
      why = "'" + shownBytes(item, 20) + "' is not a number";
      return false;
    }
    auto f = static_cast<Single>(v);
    // Both are checked: strtod gives infinity for 1e999, and a value finite as a double may not
    // stay so as a Single.
    if (!std::isfinite(v) || !std::isfinite(f)) {
      why = "'" + shownBytes(item, 20) + "' is not a finite number";
      return false;
    }
    out.push_back(f);
    if (end == line.size()) break;
    start = end + 1;
  }
  if (out.size() != count) {
    why = "expected " + std::to_string(count) + (count == 1 ? " number" : " numbers") + ", found " +
          std::to_string(out.size());
    return false;
  }
  return true;
}

bool whole(Single v) { return v == std::floor(v); }

}  // namespace

std::string writeSaveFile(const SavedGame& s) {
  std::string out;
  auto line = [&](std::initializer_list<Single> values) {
    bool first = true;
    for (Single v : values) {
      if (!first) out += ',';
      first = false;
      out += formatNumber(v);
    }
    out += "\r\n";
  };
  line({s.roomX, s.roomY});
  line({s.playerX, s.playerY});
  line({s.score});
  line({s.lives});
  line({s.energy});
  line({s.door5});
  line({s.door7});
  line({s.door9});
  line({s.doorB});
  line({s.jumpHeight});
  // Rows go out as they stand, so a double quote inside one would end it early when read back.
  for (const auto& row : s.rows) out += "\"" + row + "\"\r\n";
  return out;
}

std::optional<SavedGame> readSaveFile(std::string_view text, std::string& error) {
  if (text.size() > kMaxSaveBytes) {
    error = "the file has " + std::to_string(text.size()) + " bytes, far more than a saved game";
    return std::nullopt;
  }
  auto lines = splitLines(text);
  // Keeps every index into lines below in range; lines beyond the last row are ignored.
  if (lines.size() < 10 + kRowCount) {
    error = "the file ends after " + std::to_string(lines.size()) + " lines; a saved game has 910";
    return std::nullopt;
  }
  SavedGame s;
  std::vector<Single> n;
  std::string why;
  // The index counts from 0, the message from 1. Each call overwrites n, so its values are copied
  // out before the next.
  auto numbers = [&](std::size_t index, std::size_t count) {
    if (numberItems(lines[index], count, n, why)) return true;
    error = "line " + std::to_string(index + 1) + ": " + why;
    return false;
  };
  if (!numbers(0, 2)) return std::nullopt;
  s.roomX = n[0];
  s.roomY = n[1];
  if (!whole(s.roomX) || !whole(s.roomY) || s.roomX < 1 || s.roomX > kWorldWidth || s.roomY < 1 ||
      s.roomY > kWorldHeight) {
    error = "line 1: room (" + formatNumber(s.roomX) + ", " + formatNumber(s.roomY) + ") is not a room of the world";
    return std::nullopt;
  }
  if (!numbers(1, 2)) return std::nullopt;
  s.playerX = n[0];
  s.playerY = n[1];
  // Fractions are allowed here. NaN would pass these comparisons, but numberItems has already
  // refused it.
  if (s.playerX < 0 || s.playerX > 299 || s.playerY < 0 || s.playerY > 179) {
    error = "line 2: position (" + formatNumber(s.playerX) + ", " + formatNumber(s.playerY) + ") lies outside the room";
    return std::nullopt;
  }
  Single* singles[] = {&s.score, &s.lives, &s.energy, &s.door5, &s.door7, &s.door9, &s.doorB, &s.jumpHeight};
  for (std::size_t i = 0; i < 8; ++i) {
    if (!numbers(2 + i, 1)) return std::nullopt;
    *singles[i] = n[0];
  }
  s.rows.reserve(kRowCount);
  for (std::size_t i = 0; i < kRowCount; ++i) {
    std::string_view l = lines[10 + i];
    std::size_t b = l.find_first_not_of(" \t");
    // The row ends at the next quote and anything after it is ignored; a lone opening quote finds
    // none and is refused.
    std::size_t close = b == std::string_view::npos ? b : l.find('"', b + 1);
    if (b == std::string_view::npos || l[b] != '"' || close == std::string_view::npos) {
      error = "line " + std::to_string(11 + i) + ": a room row is not in double quotes";
      return std::nullopt;
    }
    // A row takes exactly 30 characters: a shorter one is filled with blanks, a longer one cut.
    std::string row(l.substr(b + 1, close - b - 1));
    row.resize(kRoomColumns, ' ');
    s.rows.push_back(std::move(row));
  }
  return s;
}

}  // namespace tamrik
