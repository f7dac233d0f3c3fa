// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace tamrik {

// The 8 x 8 text font in code page 437: glyph c is bytes 8c..8c+7, one byte per
// pixel row from the top, bit 7 the leftmost pixel.
extern const std::array<std::uint8_t, 2048> kFont8x8;

}  // namespace tamrik
