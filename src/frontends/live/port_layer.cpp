// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/live/port_layer.h"

#include <algorithm>

#include "pc/cp437.h"
#include "pc/font.h"
#include "pc/surface.h"
#include "text/language.h"
#include "text/screen_text.h"

namespace tamrik {

namespace {

// Builds the key card or a one-line note as coloured text lines and paints them into a picture
// with the 8 x 8 font. The setters and update() just store state and move the revision count;
// lines() derives from that state what shows, and drawOver() paints its result in order. The card
// hides the notes, and a pause hides the note of a save or screenshot. The caller passes the time
// in, so a note goes only when update() runs at or after its end.
constexpr int kWidth = DrawingSurface::kWidth, kHeight = DrawingSurface::kHeight;
constexpr int kColumns = DrawingSurface::kTextColumns;
// The key card's frame: rows 2 to 24, columns 2 to 39.
constexpr int kCardTop = 2, kCardBottom = 24, kCardLeft = 2, kCardRight = kColumns - 1;
constexpr int kNoteRow = 25;
constexpr int kNoteColour = 14, kFrameColour = 9, kBackColour = 0, kBoundColour = 11;

// A list of names cut to `width` columns: whole names, and "+" where some are left out.
std::string fitted(std::string text, std::size_t width) {
  // The width must be at least 1. The last name in the cut is dropped even if it fitted whole:
  // "A,B,C" at width 4 is cut to "A,B" and becomes "A+". A first name that is too long loses its
  // end instead.
  if (text.size() <= width) return text;
  std::string cut = text.substr(0, width - 1);
  const std::size_t comma = cut.rfind(',');
  if (comma != std::string::npos) cut.resize(comma);
  return cut + "+";
}

// The keys of the two saves: held together, or one key set for both.
template <typename List, typename Text>
std::string pairText(const List& first, const List& second, Text text) {
  if (first == second) return text(first);
  // Two empty lists are equal and have gone to `text` above; one empty list alone leaves the pair
  // without a text.
  if (first.empty() || second.empty()) return {};
  return text(first) + " + " + text(second);
}

}  // namespace

void PortLayer::setBindings(const KeyBindings& bindings) {
  bindings_ = bindings;
  changed();
}

std::vector<PortLayer::ActionRow> PortLayer::actionRows() const {
  const auto labels = keyCardActions();
  // Matched to the card's labels by index alone, so this order must follow that of
  // keyCardActions(). Save1 stands for both saves.
  const GameAction actions[] = {GameAction::Left,          GameAction::Right, GameAction::Jump,
                                GameAction::SafeJumpLeft,  GameAction::SafeJumpRight, GameAction::Pause,
                                GameAction::Save1,         GameAction::Escape};
  std::vector<ActionRow> rows;
  for (std::size_t i = 0; i < labels.size() && i < std::size(actions); ++i) {
    ActionRow row{&labels[i], keyNamesText(bindings_.keys(actions[i])), buttonNamesText(bindings_.buttons(actions[i]))};
    if (actions[i] == GameAction::Save1) {
      row.keys = pairText(bindings_.keys(GameAction::Save1), bindings_.keys(GameAction::Save2), keyNamesText);
      row.buttons =
          pairText(bindings_.buttons(GameAction::Save1), bindings_.buttons(GameAction::Save2), buttonNamesText);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void PortLayer::setLanguage(const Language* language) {
  // The language is held by pointer, so it must outlive its use here; null gives German.
  if (language == language_) return;
  language_ = language;
  changed();
}

void PortLayer::showNote(PortNote note, int slot, std::uint64_t now, std::uint64_t frequency) {
  note_ = note;
  slot_ = slot;
  // At 1000000 counts a second, a note shown at 5000000 ends at 7000000. A new note replaces the
  // old one and starts its own two seconds.
  noteUntil_ = now + 2 * frequency;
  changed();
}

void PortLayer::beginGamePause() {
  // A repeated call leaves the revision alone, so a caller comparing revisions sees no change.
  if (gamePause_) return;
  gamePause_ = true;
  changed();
}

void PortLayer::endGamePause() {
  if (!gamePause_) return;
  gamePause_ = false;
  changed();
}

void PortLayer::update(bool paused, bool keyCard, std::uint64_t now) {
  // The time runs on while a pause or the key card hides the note, so it can end unseen.
  if (note_ != PortNote::None && now >= noteUntil_) {
    note_ = PortNote::None;
    changed();
  }
  if (paused != paused_ || keyCard != keyCard_) {
    paused_ = paused;
    keyCard_ = keyCard;
    changed();
  }
}

std::vector<PortLayer::Line> PortLayer::lines() const {
  const Language& language = language_ ? *language_ : germanLanguage();
  std::vector<Line> out;
  if (keyCard_) {
    // The frame comes first because drawOver() fills the whole card with black, which would wipe
    // out lines drawn before it.
    out.push_back({kCardTop, kCardLeft, kFrameColour, {}});
    for (const ScreenLine& l : keyCard()) out.push_back({l.row, l.column, l.colour, utf8ToCp437(language.text(l.text))});
    // One column stays blank before the pad's: if keys began at column 20 and the pad at 30, keys
    // would get 9 columns, 20 to 28.
    const auto keysWidth = static_cast<std::size_t>(kKeyCardPadColumn - kKeyCardKeysColumn - 1);
    const auto padWidth = static_cast<std::size_t>(kKeyCardLastColumn - kKeyCardPadColumn + 1);
    for (const ActionRow& r : actionRows()) {
      const ScreenLine& l = *r.label;
      out.push_back({l.row, l.column, l.colour, utf8ToCp437(language.text(l.text))});
      out.push_back({l.row, kKeyCardKeysColumn, kBoundColour, fitted(r.keys, keysWidth)});
      // drawOver() takes an empty text for the frame, so an action without buttons adds no line
      // here.
      if (!r.buttons.empty()) out.push_back({l.row, kKeyCardPadColumn, kBoundColour, fitted(r.buttons, padWidth)});
    }
    return out;
  }
  std::string note;
  if (paused_ || gamePause_) {
    note = utf8ToCp437(language.text(text::kNotePaused));
  } else if (note_ == PortNote::Saved) {
    std::string t(language.text(text::kNoteSaved));
    if (const auto at = t.find("%d"); at != std::string::npos) t.replace(at, 2, std::to_string(slot_));
    note = utf8ToCp437(t);
  } else if (note_ == PortNote::Screenshot) {
    note = utf8ToCp437(language.text(text::kNoteScreenshot));
  } else if (note_ == PortNote::NoScreenshot) {
    note = utf8ToCp437(language.text(text::kNoteNoScreenshot));
  }
  // An empty note would be drawn as the key card's frame.
  if (note.empty()) return out;
  note.resize(std::min<std::size_t>(note.size(), kColumns));
  // The cut to 40 keeps the column at 1 or more. A note of 11 characters starts at 1 + 29 / 2 =
  // 15, with 14 columns free on its left and 15 on its right.
  const int column = 1 + (kColumns - static_cast<int>(note.size())) / 2;
  out.push_back({kNoteRow, column, kNoteColour, std::move(note)});
  return out;
}

std::string PortLayer::keyCardText() const {
  const Language& language = language_ ? *language_ : germanLanguage();
  // In the card's order of rows; the columns' headings are said in each action's line.
  std::vector<std::pair<int, std::string>> rows;
  std::string pad;
  for (const ScreenLine& l : keyCard()) {
    if (l.column == kKeyCardPadColumn) pad = language.text(l.text);
    // Of the first row just the entry in the first line's column is kept; the other column
    // headings are dropped.
    if (l.row != keyCard().front().row || l.column == keyCard().front().column)
      rows.emplace_back(l.row, std::string(language.text(l.text)));
  }
  for (const ActionRow& r : actionRows())
    rows.emplace_back(r.label->row, std::string(language.text(r.label->text)) + ": " + r.keys +
                                        (r.buttons.empty() ? "" : " (" + pad + ": " + r.buttons + ")"));
  // The action rows were appended last; sorting puts them in place, and stability keeps entries of
  // one row in the order they were added.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& [row, line] : rows) text.append(line).append("\n");
  return text;
}

void PortLayer::drawOver(std::span<std::uint32_t> picture, const std::array<std::uint32_t, 16>& colours) const {
  if (picture.size() < static_cast<std::size_t>(kWidth * kHeight)) return;
  auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) picture[static_cast<std::size_t>(y * kWidth + x)] = c;
  };
  for (const Line& line : lines()) {
    const int top = (line.row - 1) * 8;
    if (line.cp437.empty()) {
      // The key card's frame: a black card with a line around it.
      const int left = (kCardLeft - 1) * 8, right = kCardRight * 8, bottom = kCardBottom * 8;
      // The second fill is one pixel smaller on each side, so a line stays at x 6 and 313 and at y
      // 6 and 193, just outside the text's pixels 8 to 311.
      fill(left - 2, top - 2, right + 2, bottom + 2, colours[kFrameColour]);
      fill(left - 1, top - 1, right + 1, bottom + 1, colours[kBackColour]);
      continue;
    }
    const int left = (line.column - 1) * 8;
    // A note stands on a black band a pixel wider than its text.
    fill(left - 1, top - 1, left + static_cast<int>(line.cp437.size()) * 8 + 1, top + 8, colours[kBackColour]);
    for (std::size_t i = 0; i < line.cp437.size(); ++i) {
      const auto glyph = static_cast<unsigned char>(line.cp437[i]);
      for (int gy = 0; gy < 8; ++gy) {
        // Eight bytes a glyph, top row first: row 2 of code 65 is byte 522. The unsigned cast
        // above keeps codes over 127 from becoming negative.
        const std::uint8_t bits = kFont8x8[static_cast<std::size_t>(glyph) * 8 + static_cast<std::size_t>(gy)];
        for (int gx = 0; gx < 8; ++gx) {
          const int x = left + static_cast<int>(i) * 8 + gx, y = top + gy;
          if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
          // The highest bit is the leftmost pixel. Clear bits write nothing and leave the black
          // band.
          if (bits & (0x80 >> gx)) picture[static_cast<std::size_t>(y * kWidth + x)] = colours[static_cast<std::size_t>(line.colour & 15)];
        }
      }
    }
  }
}

}  // namespace tamrik
