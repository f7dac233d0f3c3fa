// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the program's icon at build time: the figure's first bitmap of the
// built-in world, each pixel a block, centred in a square PNG.
#include <cstdlib>
#include <iostream>
#include <string>

#include "pc/picture.h"
#include "files/png_file.h"
#include "world/world_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tamrik-make-icon SIZE FILE.png\n";
    return 2;
  }
  const int size = std::atoi(argv[1]);
  const auto& bitmap = tamrik::builtInWorld().sprites[0];  // [y][x]
  const int block = size / 10;
  if (block < 1) {
    std::cerr << "tamrik-make-icon: size " << size << " is under 10 pixels\n";
    return 2;
  }
  const int margin = (size - 10 * block) / 2;
  tamrik::RgbPicture icon{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), 0)};
  for (int y = 0; y < 10 * block; ++y)
    for (int x = 0; x < 10 * block; ++x) {
      const int c = bitmap[static_cast<std::size_t>(y / block)][static_cast<std::size_t>(x / block)] & 15;
      icon.pixels[static_cast<std::size_t>((margin + y) * size + margin + x)] = tamrik::kStandardRgb[static_cast<std::size_t>(c)];
    }
  std::string error;
  if (!tamrik::writePng(argv[2], icon, error)) {
    std::cerr << "tamrik-make-icon: " << error << '\n';
    return 2;
  }
  return 0;
}
