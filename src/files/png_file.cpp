// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/png_file.h"

#include <png.h>

#include <cstring>

#include "files/output_file.h"

namespace tamrik {

// Turns a picture of packed 0xRRGGBB words into an 8-bit RGB PNG file and back, through libpng's
// simplified interface. Writing unpacks the pixels into bytes, encodes them in memory and only
// then hands the result to writeOutputFile(), so a picture that cannot be encoded leaves the path
// untouched. Reading fills `picture` only after the whole file has been decoded, so a failed read
// leaves it as it was.
bool writePng(const std::string& path, const RgbPicture& picture, std::string& error) {
  // libpng takes width * height * 3 bytes from a buffer sized by the pixel count, so the two must
  // agree: 4 x 3 needs exactly 12 pixels.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    error = path + ": no picture to write";
    return false;
  }
  std::vector<std::uint8_t> rgb(picture.pixels.size() * 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    // The casts keep the low eight bits: 0x123456 becomes 0x12, 0x34, 0x56.
    rgb[3 * i] = static_cast<std::uint8_t>(picture.pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(picture.pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(picture.pixels[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // The picture is made in memory and written as an output file: libpng's own
  // file writer removes the path when a write fails, whatever it named.
  png_alloc_size_t size = 0;
  // With no buffer, this call only works out the size; the second one fills a buffer of that size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    error = path + ": cannot make the picture: " + image.message;
    png_image_free(&image);
    return false;
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
    error = path + ": cannot make the picture: " + image.message;
    png_image_free(&image);
    return false;
  }
  // The second call stores the number of bytes it used in `size`.
  bytes.resize(size);
  return writeOutputFile(path, bytes, error);
}

bool readPng(const std::string& path, RgbPicture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": cannot read picture: " + image.message;
    return false;
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which counts three bytes a pixel from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = path + ": cannot read picture: " + image.message;
    png_image_free(&image);
    return false;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return true;
}

}  // namespace tamrik
