// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the program's icon at build time: the figure's first bitmap of the
// built-in world, each pixel a block, centred in a square PNG. The window
// shows the same icon, drawn when it opens.
#include <cstdlib>
#include <iostream>
#include <string>

#include "draw/sprites.h"
#include "files/png_file.h"
#include "world/world_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tamrik-make-icon SIZE FILE.png\n";
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 10) {
    std::cerr << "tamrik-make-icon: size " << size << " is under 10 pixels\n";
    return 2;
  }
  std::string error;
  const tamrik::RgbPicture icon{size, size, tamrik::figureIcon(tamrik::builtInWorld().sprites, size)};
  if (!tamrik::writePng(argv[2], icon, error)) {
    std::cerr << "tamrik-make-icon: " << error << '\n';
    return 2;
  }
  return 0;
}
