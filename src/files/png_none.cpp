// SPDX-License-Identifier: GPL-2.0-or-later
// The browser build writes no picture files: the page shows the picture in its
// canvas, and a run in the page gives its trace. Asking for a picture file
// there says so, as a failed write does.
#include "files/png_file.h"

namespace tamrik {

bool writePng(const std::string& path, const RgbPicture&, std::string& error) {
  error = path + ": the web page writes no picture files";
  return false;
}

bool readPng(const std::string& path, RgbPicture&, std::string& error) {
  error = path + ": the web page reads no picture files";
  return false;
}

}  // namespace tamrik
