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

constexpr int kWidth = DrawingSurface::kWidth, kHeight = DrawingSurface::kHeight;
constexpr int kColumns = DrawingSurface::kTextColumns;
// The key card's frame: rows 2 to 24, columns 2 to 39.
constexpr int kCardTop = 2, kCardBottom = 24, kCardLeft = 2, kCardRight = kColumns - 1;
constexpr int kNoteRow = 25;
constexpr int kNoteColour = 14, kFrameColour = 9, kBackColour = 0;

}  // namespace

void PortLayer::setLanguage(const Language* language) {
  if (language == language_) return;
  language_ = language;
  changed();
}

void PortLayer::showNote(PortNote note, int slot, std::uint64_t now, std::uint64_t frequency) {
  note_ = note;
  slot_ = slot;
  noteUntil_ = now + 2 * frequency;
  changed();
}

void PortLayer::beginGamePause() {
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
    out.push_back({kCardTop, kCardLeft, kFrameColour, {}});
    for (const ScreenLine& l : keyCard()) out.push_back({l.row, l.column, l.colour, utf8ToCp437(language.text(l.text))});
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
  if (note.empty()) return out;
  note.resize(std::min<std::size_t>(note.size(), kColumns));
  const int column = 1 + (kColumns - static_cast<int>(note.size())) / 2;
  out.push_back({kNoteRow, column, kNoteColour, std::move(note)});
  return out;
}

std::string PortLayer::keyCardText() const {
  const Language& language = language_ ? *language_ : germanLanguage();
  std::string text;
  for (const ScreenLine& l : keyCard()) text.append(language.text(l.text)).append("\n");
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
        const std::uint8_t bits = kFont8x8[static_cast<std::size_t>(glyph) * 8 + static_cast<std::size_t>(gy)];
        for (int gx = 0; gx < 8; ++gx) {
          const int x = left + static_cast<int>(i) * 8 + gx, y = top + gy;
          if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
          if (bits & (0x80 >> gx)) picture[static_cast<std::size_t>(y * kWidth + x)] = colours[static_cast<std::size_t>(line.colour & 15)];
        }
      }
    }
  }
}

}  // namespace tamrik
