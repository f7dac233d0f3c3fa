// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamrik {

// An RGB picture, row by row, each pixel 0xRRGGBB.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Writes an 8-bit RGB PNG file; on failure returns false and says why.
bool writePng(const std::string& path, const RgbPicture& picture, std::string& error);
// Reads a PNG file as RGB; on failure returns false and says why.
bool readPng(const std::string& path, RgbPicture& picture, std::string& error);

}  // namespace tamrik
