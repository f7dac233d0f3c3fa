// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The port's own layer over the picture: the key card and the short notes
// after a save, after a screenshot and while paused, in the game's 8 x 8 font
// and colours and in the game's language. It is drawn over the picture as
// shown, never into the game's own surface: the game's pictures, traces and
// recordings do not see it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/key_bindings.h"

namespace tamrik {

class Language;
struct ScreenLine;

enum class PortNote { None, Saved, Screenshot, NoScreenshot };

class PortLayer {
 public:
  void setLanguage(const Language* language);
  // The player's keys and buttons, which the key card names.
  void setBindings(const KeyBindings& bindings);
  // A note shown for two seconds from `now` (counts of `frequency` a second).
  void showNote(PortNote note, int slot, std::uint64_t now, std::uint64_t frequency);
  // The game's own pause (P) begins; a key delivered to the game ends it.
  void beginGamePause();
  void endGamePause();
  // The port's pause and its key card as they are now; a note that is over goes.
  void update(bool paused, bool keyCard, std::uint64_t now);

  bool visible() const { return !lines().empty(); }
  // Counts every change of what the layer shows.
  std::uint64_t revision() const { return revision_; }
  // What the layer shows: each text line with its row and column (1-based,
  // as the game's text screens count) and colour; the first is the frame of
  // the key card when it shows, as a line of no text.
  struct Line {
    int row = 0, column = 0, colour = 15;
    std::string cp437;
  };
  std::vector<Line> lines() const;
  // The key card's text, one line each, in UTF-8: for a page that shows it
  // beside the picture; an action's line is "label: keys (Pad: buttons)".
  std::string keyCardText() const;

  // Draws the layer over `picture` (320 x 200 values, row by row), whose 16
  // colours are `colours`.
  void drawOver(std::span<std::uint32_t> picture, const std::array<std::uint32_t, 16>& colours) const;

 private:
  void changed() { ++revision_; }
  // An action's keys and buttons as the card names them, each whole.
  struct ActionRow {
    const ScreenLine* label;
    std::string keys, buttons;
  };
  std::vector<ActionRow> actionRows() const;
  const Language* language_ = nullptr;
  KeyBindings bindings_;
  PortNote note_ = PortNote::None;
  int slot_ = 0;
  std::uint64_t noteUntil_ = 0;
  bool gamePause_ = false;
  bool paused_ = false;
  bool keyCard_ = false;
  std::uint64_t revision_ = 0;
};

}  // namespace tamrik
