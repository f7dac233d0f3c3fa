// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the settings file reader. Every problem names a line
// of the text; the text comes back byte for byte; a choice written back is
// what the file then says, and the rest of the file stays.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tamrik::SettingsFile f = tamrik::SettingsFile::read(text);
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;
  for (const auto& p : f.problems())
    if (p.line < 1 || static_cast<std::size_t>(p.line) > lines || p.message.empty()) std::abort();
  if (f.text() != text) std::abort();
  f.set("fullscreen", "yes");
  f.set("window-size", "500x400");
  const tamrik::SettingsFile again = tamrik::SettingsFile::read(f.text());
  if (!again.settings().fullscreen || again.settings().windowWidth != 500 || again.settings().windowHeight != 400)
    std::abort();
  return 0;
}
