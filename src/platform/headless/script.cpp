// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/headless/script.h"

#include <algorithm>
#include <charconv>

#include "platform/cp437.h"
#include "platform/key_names.h"

namespace tamrik {

namespace {

// Turns a key script into a flat list of key events ordered by tick, or stops at the first bad
// line and gives its number and a reason. Each line is cut into words that are views into the
// caller's text, then its tick, action and key are checked in that order. Keys resolve to a scan
// code, to typed characters or to both. Events gather in file order, a tap adding two, and one
// sort at the end puts them in tick order.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::variant<std::vector<ScriptEvent>, ScriptError> parseScript(std::string_view text) {
  struct Pending {
    ScriptEvent e;
    std::size_t order;
  };
  std::vector<Pending> events;
  std::uint64_t lastTick = 0;
  int lineNo = 0;
  std::size_t pos = 0;
  // At pos == text.size() the loop still runs, so empty text or text after a final newline is read
  // as one blank line.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // With CRLF line ends the '\r' would otherwise stick to the key word and its lookup would
    // fail.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto w = words(line);
    // Only a leading '#' makes a comment: "5 tap a # note" has five words and is refused below.
    if (w.empty() || w[0][0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    auto fail = [&](std::string reason) { return ScriptError{lineNo, std::move(reason)}; };
    if (w.size() != 3) return fail("expected TICK ACTION KEY, found " + std::to_string(w.size()) + " words");
    std::uint64_t tick = 0;
    auto [p, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), tick);
    // The end pointer must reach the end of the word, so "12x" fails, as do a sign and a value too
    // big for 64 bits.
    if (ec != std::errc() || p != w[0].data() + w[0].size())
      return fail("tick '" + std::string(w[0]) + "' is not a whole number");
    // The bound also keeps tick + 1, used for a tap's release, from overflowing.
    if (tick > (std::uint64_t{1} << 53)) return fail("tick " + std::string(w[0]) + " is too large");
    if (tick < lastTick)
      return fail("tick " + std::to_string(tick) + " is before the tick " + std::to_string(lastTick) +
                  " of an earlier line");
    lastTick = tick;
    std::string_view action = w[1];
    if (action != "down" && action != "up" && action != "tap")
      return fail("action '" + std::string(action) + "' is not down, up or tap");

    ScriptEvent e;
    e.tick = tick;
    e.line = lineNo;
    std::string_view key = w[2];
    if (key.substr(0, 3) == "sc:") {
      int sc = 0;
      auto digits = key.substr(3);
      auto [q, ec2] = std::from_chars(digits.data(), digits.data() + digits.size(), sc);
      if (digits.empty() || ec2 != std::errc() || q != digits.data() + digits.size() || sc < 1 || sc > 127)
        return fail("'" + std::string(key) + "' is not sc:N with N in 1..127");
      e.scanCode = sc;
      // A scan code types what the key of that code types, if the script names one.
      auto named = keyByName(keyName(sc));
      // The name lookup must lead back to the same code; otherwise the event keeps its scan code
      // and types nothing.
      if (named && named->scanCode == sc) {
        e.typed = named->typed;
        e.typedShifted = named->typedShifted;
      }
    } else if (key.substr(0, 5) == "char:") {
      auto c = key.substr(5);
      std::string_view rest = c;
      auto cp = decodeUtf8(rest);
      // Decoding takes one character off the front of rest, so anything left means there was more
      // than one.
      if (c.empty() || !cp || !rest.empty())
        return fail("'" + std::string(key) + "' is not char: followed by one character");
      auto b = unicodeToCp437(*cp);
      if (!b) return fail("character '" + std::string(c) + "' is not in code page 437");
      e.typed = e.typedShifted = std::string(1, static_cast<char>(*b));
    } else {
      auto k = keyByName(key);
      if (!k) return fail("unknown key '" + std::string(key) + "'");
      e.scanCode = k->scanCode;
      e.typed = k->typed;
      e.typedShifted = k->typedShifted;
    }
    e.isShift = e.scanCode == 42 || e.scanCode == 54;
    std::size_t order = events.size() * 2;
    if (action == "tap") {
      ScriptEvent up = e;
      up.down = false;
      up.tick = tick + 1;
      events.push_back({e, order});
      events.push_back({up, order + 1});
    } else {
      e.down = action == "down";
      events.push_back({e, order});
    }
    if (end == text.size()) break;
  }
  // A tap's release can lie after later lines: "5 tap a" then "5 down b" gives a down, b down, a
  // up at 6. Stability keeps events of the same tick in file order.
  std::stable_sort(events.begin(), events.end(), [](const Pending& a, const Pending& b) {
    return a.e.tick < b.e.tick;
  });
  std::vector<ScriptEvent> out;
  out.reserve(events.size());
  for (auto& p : events) out.push_back(std::move(p.e));
  return out;
}

}  // namespace tamrik
