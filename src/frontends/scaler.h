// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace tamrik {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The widest 4:3 rectangle that fits in width x height, centred: the shape
// of the original display, with black bars where the window is another shape.
ScreenRect fourToThreeRect(int width, int height);

// Scales the 320 x 200 picture to a rectangle of any size, sharp: as if each
// picture pixel were first made a k x k block (k the smallest whole number
// that reaches the rectangle both ways) and that were then scaled linearly down
// to the rectangle. Every picture row so covers the same height give or take a
// blended window row, where plain nearest scaling to 4:3 makes rows of unequal
// height and plain linear scaling blurs them. Tables are built once per size,
// so that a picture costs one pass over the rectangle.
class SharpScaler {
 public:
  static constexpr int kSourceWidth = 320;
  static constexpr int kSourceHeight = 200;

  // Sets the rectangle's size (at least 1 x 1).
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  int factor() const { return factor_; }

  // Writes `picture` (320 x 200 values 0xRRGGBB, row by row) scaled into
  // `out`, `pitch` values from one row to the next.
  void scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch);

  // Output rows [first, last).
  struct RowSpan {
    int first = 0, last = 0;
  };
  // As scale, for an `out` that holds the picture this scaler scaled last:
  // writes only the output rows that the picture rows changed since then
  // touch, and returns them. A play frame changes a few rows around the figure.
  std::vector<RowSpan> scaleChanges(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch);
  // `out` no longer holds the last picture (a new window surface): the next
  // scaleChanges writes everything.
  void forget() { remembered_ = false; }

 private:
  // One output pixel along an axis: source pixels a and b, b weighing
  // `weight` / 256 (0 where the output falls inside one block).
  struct Tap {
    int a = 0, b = 0;
    unsigned weight = 0;
  };
  static std::vector<Tap> taps(int sourceSize, int factor, int outputSize);
  // Output columns in runs: `count` copies of source pixel a, or one mix.
  struct Span {
    int a = 0, b = 0;
    unsigned weight = 0;
    int count = 0;
  };

  int width_ = 0, height_ = 0, factor_ = 0;
  std::vector<Span> columns_;
  std::vector<Tap> rows_;
  void scaleAcross(const std::uint32_t* picture, int row);
  void writeRow(std::uint32_t* out, std::size_t pitch, int y);

  std::vector<std::uint32_t> wideRows_;  // each picture row scaled across
  std::vector<std::uint32_t> last_;      // the picture scaled last
  bool remembered_ = false;
};

}  // namespace tamrik
