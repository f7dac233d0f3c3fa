// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the template of translations (po/tamrik.pot) from the German texts of
// the game's screens.  Usage: tamrik_make_pot FILE
#include <iostream>
#include <string>

#include "files/output_file.h"
#include "text/screen_text.h"
#include "text/catalogue.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tamrik_make_pot FILE\n";
    return 2;
  }
  std::string error;
  if (!tamrik::writeOutputFile(argv[1], tamrik::translationTemplate(), error)) {
    std::cerr << "tamrik_make_pot: " << error << '\n';
    return 2;
  }
  return 0;
}
