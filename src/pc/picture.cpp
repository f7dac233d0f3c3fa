// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/picture.h"

namespace tamrik {

// Looks up the RGB value of the 16 palette entries once, then turns each byte of the displayed
// page into a colour through that small table, its low four bits being the index.
std::vector<std::uint32_t> shownPicture(const DrawingSurface& screen) {
  std::array<std::uint32_t, 16> rgb{};
  for (int k = 0; k < 16; ++k)
    rgb[static_cast<std::size_t>(k)] = kStandardRgb[static_cast<std::size_t>(screen.shownColour(k))];
  const auto& page = screen.displayed();
  std::vector<std::uint32_t> out(page.size());
  for (std::size_t i = 0; i < page.size(); ++i) out[i] = rgb[page[i] & 15];
  return out;
}

}  // namespace tamrik
