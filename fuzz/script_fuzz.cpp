// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the headless script reader. Accepted events come
// in the order they take effect; a refusal names a line of the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "frontends/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = tamrik::parseScript(text);
  if (auto* e = std::get_if<tamrik::ScriptError>(&parsed)) {
    if (e->line < 1 || e->reason.empty()) std::abort();
    return 0;
  }
  const auto& events = std::get<std::vector<tamrik::ScriptEvent>>(parsed);
  for (std::size_t i = 1; i < events.size(); ++i)
    if (events[i].tick < events[i - 1].tick) std::abort();
  return 0;
}
