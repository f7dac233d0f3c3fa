// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/headless/script.h"

#include <algorithm>
#include <array>
#include <deque>
#include <charconv>

#include "pc/cp437.h"
#include "files/input_file.h"
#include "pc/shown_bytes.h"
#include "pc/key_names.h"
#include "pc/keyboard.h"

namespace tamrik {

namespace {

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

// The one-character text of every code-page-437 byte, for keys typed by "char:".
constexpr std::array<char, 256> kBytes = [] {
  std::array<char, 256> a{};
  for (int i = 0; i < 256; ++i) a[static_cast<std::size_t>(i)] = static_cast<char>(i);
  return a;
}();

std::variant<std::vector<ScriptEvent>, ScriptError> parseScript(std::string_view text) {
  std::vector<ScriptEvent> events;
  // The ups of taps wait here until the script reaches their tick; lines come
  // in tick order, so they stay in order too, and the events come out sorted
  // by tick with the script's order within a tick.
  std::deque<ScriptEvent> ups;
  auto flushUpsUntil = [&](std::uint64_t tick) {
    while (!ups.empty() && ups.front().tick <= tick) {
      events.push_back(ups.front());
      ups.pop_front();
    }
  };
  // At most two events a line.
  events.reserve(2 * static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }) + 1));
  std::uint64_t lastTick = 0;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    ++lineNo;
    auto w = words(line);
    if (w.empty() || w[0][0] == '#') continue;
    auto fail = [&](std::string reason) { return ScriptError{lineNo, std::move(reason)}; };
    if (w.size() != 3) return fail("expected TICK ACTION KEY, found " + std::to_string(w.size()) + " words");
    std::uint64_t tick = 0;
    auto [p, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), tick);
    if (ec != std::errc() || p != w[0].data() + w[0].size())
      return fail("tick '" + shownBytes(w[0]) + "' is not a whole number");
    if (tick > kMaxScriptTick)
      return fail("tick " + shownBytes(w[0]) + " is later than " + std::to_string(kMaxScriptTick));
    if (tick < lastTick)
      return fail("tick " + std::to_string(tick) + " is before the tick " + std::to_string(lastTick) +
                  " of an earlier line");
    lastTick = tick;
    std::string_view action = w[1];
    if (action != "down" && action != "up" && action != "tap")
      return fail("action '" + shownBytes(action) + "' is not down, up or tap");

    ScriptEvent e;
    e.tick = tick;
    e.line = lineNo;
    std::string_view key = w[2];
    if (key.substr(0, 3) == "sc:") {
      int sc = 0;
      auto digits = key.substr(3);
      auto [q, ec2] = std::from_chars(digits.data(), digits.data() + digits.size(), sc);
      if (digits.empty() || ec2 != std::errc() || q != digits.data() + digits.size() || sc < 1 || sc > 127)
        return fail("'" + shownBytes(key) + "' is not sc:N with N in 1..127");
      e.scanCode = sc;
      // A scan code types what the key of that code types, if the script names one.
      auto named = keyByName(keyName(sc));
      if (named && named->scanCode == sc) {
        e.typed = named->typed;
        e.typedShifted = named->typedShifted;
      }
    } else if (key.substr(0, 5) == "char:") {
      auto c = key.substr(5);
      std::string_view rest = c;
      auto cp = decodeUtf8(rest);
      if (c.empty() || !cp || !rest.empty())
        return fail("'" + shownBytes(key) + "' is not char: followed by one character");
      auto b = unicodeToCp437(*cp);
      if (!b) return fail("character '" + shownBytes(c) + "' is not in code page 437");
      e.typed = e.typedShifted = std::string_view(&kBytes[*b], 1);
    } else {
      auto k = keyByName(key);
      if (!k) return fail("unknown key '" + shownBytes(key) + "'");
      e.scanCode = k->scanCode;
      e.typed = k->typed;
      e.typedShifted = k->typedShifted;
    }
    e.isShift = e.scanCode == 42 || e.scanCode == 54;
    flushUpsUntil(tick);
    if (action == "tap") {
      events.push_back(e);
      e.down = false;
      e.tick = tick + 1;
      ups.push_back(e);
    } else {
      e.down = action == "down";
      events.push_back(e);
    }
  }
  flushUpsUntil(kMaxScriptTick + 1);
  return events;
}

void applyScriptEvent(Keyboard& keyboard, const ScriptEvent& e, int& shiftsHeld) {
  // Shift is a key like any other for the held-key table; the replay also
  // keeps it to know which character a key types.
  if (e.isShift) shiftsHeld = std::max(0, shiftsHeld + (e.down ? 1 : -1));
  if (!e.down) {
    if (e.scanCode != 0) keyboard.keyUp(e.scanCode);
    return;
  }
  const std::string_view typed = shiftsHeld > 0 ? e.typedShifted : e.typed;
  if (e.scanCode != 0) keyboard.keyDown(e.scanCode, typed);
  else keyboard.typeText(typed);
}

}  // namespace tamrik
