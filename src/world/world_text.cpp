// SPDX-License-Identifier: GPL-2.0-or-later
#include "world/world_text.h"

#include "pc/shown_bytes.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tamrik {

namespace {

constexpr int kSpriteLines = 30;
constexpr int kTotalLines = kSpriteLines + 1 + kRoomCount * (kRoomRows + 1);

struct Line {
  std::string_view text;
  int number;
};

struct Item {
  std::string_view text;
  int column;  // of the item's first character, from 1
};

// The items of a line: each ends at a comma or at the line end; blanks and
// tabs in front of it are skipped and blanks at its end dropped.
std::vector<Item> items(std::string_view line) {
  std::vector<Item> out;
  out.reserve(16);
  std::size_t start = 0;
  for (;;) {
    std::size_t end = line.find(',', start);
    if (end == std::string_view::npos) end = line.size();
    std::size_t b = start;
    while (b < end && (line[b] == ' ' || line[b] == '\t')) ++b;
    std::size_t e = end;
    while (e > b && line[e - 1] == ' ') --e;
    out.push_back({line.substr(b, e - b), static_cast<int>(b) + 1});
    if (end == line.size()) break;
    start = end + 1;
  }
  return out;
}

class Reader {
 public:
  explicit Reader(const std::vector<Line>& lines) : lines_(lines) {}

  std::optional<WorldError> numbers(int index, std::size_t count, std::vector<long>& out) {
    const Line& l = lines_[static_cast<std::size_t>(index)];
    auto its = items(l.text);
    if (its.size() != count) {
      return WorldError{l.number, 0,
                        "expected " + std::to_string(count) + " numbers separated by commas, found " +
                            std::to_string(its.size()) + " items"};
    }
    out.clear();
    for (const auto& it : its) {
      long v = 0;
      const char* b = it.text.data();
      const char* e = b + it.text.size();
      auto [p, ec] = std::from_chars(b, e, v);
      if (it.text.empty() || ec != std::errc() || p != e)
        return WorldError{l.number, it.column, "'" + shownBytes(it.text) + "' is not a whole number"};
      out.push_back(v);
    }
    return std::nullopt;
  }

  std::optional<WorldError> mapRow(int index, std::string& out) {
    const Line& l = lines_[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < l.text.size(); ++i) {
      char c = l.text[i];
      int col = static_cast<int>(i) + 1;
      if (c == ',') return WorldError{l.number, col, "a map line holds a comma"};
      if (c == '"') return WorldError{l.number, col, "a map line holds a double quote"};
      if (c == ' ' || c == '\t') return WorldError{l.number, col, "a map line holds a blank"};
    }
    if (l.text.size() != static_cast<std::size_t>(kRoomColumns))
      return WorldError{l.number, 0,
                        "a map line has " + std::to_string(l.text.size()) + " characters, not 30"};
    out.assign(l.text.data(), l.text.size());
    return std::nullopt;
  }

 private:
  const std::vector<Line>& lines_;
};

// The room records, header and map lines, into `w`. A function of its own
// that holds nothing to be cleaned up: in the page's build every call made
// where something must be cleaned up if it throws goes through a slow
// detour of its exceptions, and this makes 950 of them.
[[gnu::noinline]] std::optional<WorldError> readRooms(Reader& reader, std::vector<long>& nums, WorldData& w) {
  int index = kSpriteLines + 1;
  for (int room = 0; room < kRoomCount; ++room) {
    if (auto e = reader.numbers(index, 2, nums)) return e;
    w.headers[static_cast<std::size_t>(room)] = {nums[0], nums[1]};
    ++index;
    for (int r = 0; r < kRoomRows; ++r, ++index)
      if (auto e = reader.mapRow(index, w.rooms[static_cast<std::size_t>(room)][static_cast<std::size_t>(r)]))
        return e;
  }
  return std::nullopt;
}

}  // namespace

std::optional<WorldError> readWorld(std::string_view text, WorldData& out) {
  if (text.empty()) return WorldError{0, 0, "the file is empty"};
  if (text.size() > kMaxWorldBytes)
    return WorldError{0, 0, "the file has " + std::to_string(text.size()) + " bytes; a world text has about 30000"};

  // Split into lines; the end marker may follow the last line end.
  std::vector<Line> lines;
  lines.reserve(kTotalLines + 1);
  std::size_t pos = 0;
  int number = 1;
  bool ended = false;
  while (pos < text.size()) {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') {
      auto c = static_cast<unsigned char>(text[pos]);
      if (c == 0x1A) {
        if (pos + 1 != text.size() || pos != start)
          return WorldError{number, static_cast<int>(pos - start) + 1, "the end marker 0x1A stands before the end"};
        ended = true;
        break;
      }
      if (c < 0x20 && c != '\t')
        return WorldError{number, static_cast<int>(pos - start) + 1, "binary data (byte " + shownBytes(text.substr(pos, 1)) + ")"};
      ++pos;
    }
    if (ended) break;
    lines.push_back({text.substr(start, pos - start), number});
    if (pos < text.size()) {
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
      ++pos;
    }
    ++number;
  }
  if (static_cast<int>(lines.size()) < kTotalLines)
    return WorldError{static_cast<int>(lines.size()) + 1, 0,
                      "the text ends after " + std::to_string(lines.size()) + " lines; a world has " +
                          std::to_string(kTotalLines)};
  if (static_cast<int>(lines.size()) > kTotalLines) {
    // Blank lines after the last room are tolerated; anything else is extra.
    for (std::size_t i = kTotalLines; i < lines.size(); ++i)
      if (!lines[i].text.empty())
        return WorldError{lines[i].number, 0, "extra line after the last room record"};
  }

  Reader reader(lines);
  // Filled on the heap (30 KB) and moved out whole only when all of it reads.
  auto filled = std::make_unique<WorldData>();
  WorldData& w = *filled;
  std::vector<long> nums;
  for (int b = 0; b < 3; ++b) {
    for (int y = 0; y < 10; ++y) {
      int index = b * 10 + y;
      if (auto e = reader.numbers(index, 10, nums)) return e;
      for (int x = 0; x < 10; ++x) {
        long v = nums[static_cast<std::size_t>(x)];
        if (v < 0 || v > 15) {
          auto its = items(lines[static_cast<std::size_t>(index)].text);
          return WorldError{lines[static_cast<std::size_t>(index)].number, its[static_cast<std::size_t>(x)].column,
                            "sprite colour " + std::to_string(v) + " is outside 0..15"};
        }
        w.sprites[static_cast<std::size_t>(b)][static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
            static_cast<int>(v);
      }
    }
  }
  if (auto e = reader.numbers(kSpriteLines, 2, nums)) return e;
  if (nums[0] != kWorldWidth || nums[1] != kWorldHeight)
    return WorldError{lines[kSpriteLines].number, 0, "the size line must read \"10, 5\""};
  if (auto e = readRooms(reader, nums, w)) return e;
  out = std::move(w);
  return std::nullopt;
}

std::string writeWorld(const WorldData& w) {
  std::string out;
  for (const auto& bitmap : w.sprites)
    for (const auto& row : bitmap) {
      for (std::size_t x = 0; x < row.size(); ++x) out += (x ? ", " : "") + std::to_string(row[x]);
      out += '\r';
    }
  out += "10, 5\r";
  for (int room = 0; room < kRoomCount; ++room) {
    const auto& h = w.headers[static_cast<std::size_t>(room)];
    out += std::to_string(h[0]) + ", " + std::to_string(h[1]) + "\r";
    for (const auto& row : w.rooms[static_cast<std::size_t>(room)]) out += row + "\r";
  }
  return out + '\x1a';
}

const WorldData& builtInWorld() {
  static const std::unique_ptr<const WorldData> world = [] {
    auto w = std::make_unique<WorldData>();
    if (auto e = readWorld(kBuiltInWorldText, *w)) {
      // The built-in text is part of the program and checked by its tests.
      std::fprintf(stderr, "tamrik: the built-in world text is broken: line %d column %d: %s\n", e->line,
                   e->column, e->reason.c_str());
      std::abort();
    }
    return w;
  }();
  return *world;
}

}  // namespace tamrik
