// SPDX-License-Identifier: GPL-2.0-or-later
// Writing the solver's key scripts: the keys of a way, the end of a short
// game, and scripts moved on in time.
#include "solver/key_script.h"

#include <sstream>

#include "solver/frame_keys.h"

namespace tamrik::solver {

std::string writeScript(const std::vector<Node>& path, bool won, std::uint64_t wonTick) {
  std::string out = "# Tamrik: a winning game found by tamrik --solve.\n";
  out += std::to_string(kNewGameTick) + " tap 1\n";
  unsigned held = 0;
  for (const Node& node : path) {
    if (node.keysTick != 0 && node.action != held) {
      for (const auto& key : kKeyNames) {
        if ((held & key.bit) && !(node.action & key.bit)) out += std::to_string(node.keysTick) + " up " + key.name + "\n";
        if (!(held & key.bit) && (node.action & key.bit)) out += std::to_string(node.keysTick) + " down " + key.name + "\n";
      }
      held = node.action;
    }
    if (node.escTick != 0) {
      out += std::to_string(node.escTick) + " tap esc\n";
      // The slot screen gave the keys to the key buffer, which let go of
      // every held key: keys still down must be pressed anew.
      for (const auto& key : kKeyNames)
        if (held & key.bit) out += std::to_string(node.escTick + 1) + " up " + key.name + "\n";
      held = 0;
    }
  }
  if (won) {
    for (const auto& key : kKeyNames)
      if (held & key.bit) out += std::to_string(wonTick + 1) + " up " + key.name + "\n";
    // A key ends the closing room, another the final score; the menu takes "4".
    out += std::to_string(wonTick + 1) + " tap space\n";
    out += std::to_string(wonTick + 3) + " tap 4\n";
  }
  return out;
}

std::string shifted(const std::string& script, std::uint64_t offset) {
  std::string out, line;
  std::istringstream in(script);
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    out += std::to_string(std::stoull(line.substr(0, space)) + offset) + line.substr(space) + "\n";
  }
  return out;
}

std::string leaveShortGame(const std::vector<Node>& path, std::uint64_t offset) {
  std::string out;
  const std::uint64_t end = path.back().state.clock;
  // Let go of every key, hold Esc for the next frame's keys, answer "J";
  // the menu then takes "1" for the next game.
  unsigned held = 0;
  for (const Node& node : path)
    if (node.keysTick != 0) held = node.action;
  for (const Node& node : path)
    if (node.escTick != 0 && &node == &path.back()) held = 0;
  for (const auto& key : kKeyNames)
    if (held & key.bit) out += std::to_string(offset + end + 1) + " up " + key.name + "\n";
  out += std::to_string(offset + end + 1) + " tap esc\n";
  out += std::to_string(offset + end + 3) + " tap j\n";
  return out;
}

}  // namespace tamrik::solver
