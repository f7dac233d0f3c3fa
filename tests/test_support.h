// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/font.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "platform/pc.h"
#include "shell/game.h"

namespace tamrik::test {

inline std::vector<ScriptEvent> script(const std::string& text) {
  auto parsed = parseScript(text);
  if (auto* e = std::get_if<ScriptError>(&parsed)) {
    ADD_FAILURE() << "script line " << e->line << ": " << e->reason;
    return {};
  }
  return std::get<std::vector<ScriptEvent>>(parsed);
}

// A game on the headless back-end, with its trace kept in memory.
struct HeadlessGame {
  explicit HeadlessGame(const std::string& keys, std::uint64_t maxTicks = 100000)
      : host(script(keys), maxTicks), pc(host), game(pc) {
    host.keepLines(true);
    host.begin(pc);
  }
  // Runs `step` until it returns or the run ends; true if it returned.
  template <typename F>
  bool run(F&& step) {
    try {
      step();
      return true;
    } catch (const EndOfRun&) {
      return false;
    }
  }
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& l : host.lines()) {
      std::string e = l.get("event");
      if (!e.empty()) out.push_back(e.substr(1, e.size() - 2));
    }
    return out;
  }
  HeadlessHost host;
  Pc pc;
  Game game;
};

// True when text cell (row, column) of the displayed page shows character c
// in colour `colour` on black, pixel for pixel.
inline bool cellShows(const DrawingSurface& s, int row, int column, unsigned char c, int colour) {
  const auto& page = s.displayed();
  for (int y = 0; y < 8; ++y) {
    std::uint8_t bits = kFont8x8[static_cast<std::size_t>(c) * 8 + static_cast<std::size_t>(y)];
    for (int x = 0; x < 8; ++x) {
      int px = 8 * (column - 1) + x, py = 8 * (row - 1) + y;
      int want = (bits & (0x80 >> x)) ? colour : 0;
      if (page[static_cast<std::size_t>(py * DrawingSurface::kWidth + px)] != want) return false;
    }
  }
  return true;
}

// True when the code-page-437 text stands at (row, column) in that colour.
inline bool textShows(const DrawingSurface& s, int row, int column, const std::string& cp437, int colour) {
  for (std::size_t i = 0; i < cp437.size(); ++i)
    if (!cellShows(s, row, column + static_cast<int>(i), static_cast<unsigned char>(cp437[i]), colour))
      return false;
  return true;
}

}  // namespace tamrik::test
