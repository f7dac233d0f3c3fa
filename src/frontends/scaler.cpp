// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tamrik {

// Fits a centred 4:3 rectangle into a window and scales the 320 x 200 picture in two passes.
// resize builds a table of column runs and one of row taps; scaleAcross stretches a picture row
// into wideRows_, and writeRow copies or blends those wide rows into the output. scaleChanges
// redoes just the work that depends on picture rows differing from last_. resize has to run before
// either scaling call, as the tables are empty until then.
ScreenRect fourToThreeRect(int width, int height) {
  // Width 4 units, height 3.
  const long long w = std::min<long long>(width, static_cast<long long>(height) * 4 / 3);
  // The + 2 rounds to the nearest row: a 1366 x 768 window gives w = 1024, h = 768 and x = 171.
  const long long h = std::min<long long>(height, (w * 3 + 2) / 4);
  ScreenRect r;
  r.w = static_cast<int>(std::max(0LL, w));
  r.h = static_cast<int>(std::max(0LL, h));
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

namespace {

// p and q mixed, q weighing w / 256, every channel at once: red and blue in
// one product, green in another. The top byte is p's: the pictures are of one
// opacity throughout, which the scaled picture keeps.
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, unsigned w) {
  const unsigned v = 256 - w;
  // With w at most 256, a channel's sum is at most 255 * 256, so blue cannot carry into red and
  // red still fits in 32 bits.
  const std::uint32_t rb = (((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((p & 0x00FF00u) * v + (q & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return (p & 0xFF000000u) | rb | g;
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int sourceSize, int factor, int outputSize) {
  // Linear scaling samples the blocks at the centre of each output pixel.
  std::vector<Tap> t(static_cast<std::size_t>(outputSize));
  const int blocks = sourceSize * factor;
  const double step = static_cast<double>(blocks) / outputSize;
  for (int i = 0; i < outputSize; ++i) {
    // For 320 pixels at factor 4 and 1000 output pixels, step is 1.28; i = 3 gives u = 3.98,
    // between blocks 3 and 4, so pixels 0 and 1 mix with weight 251.
    const double u = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(blocks - 1));
    const int i0 = static_cast<int>(std::floor(u));
    const int i1 = std::min(i0 + 1, blocks - 1);
    Tap& tap = t[static_cast<std::size_t>(i)];
    tap.a = i0 / factor;
    tap.b = i1 / factor;
    tap.weight = tap.a == tap.b ? 0u : static_cast<unsigned>(std::lround((u - i0) * 256.0));
    // An unweighted tap names one source twice, so scaleChanges does not redraw it for a neighbour
    // it does not show.
    if (tap.weight == 0) tap.b = tap.a;
    // A fraction near 1 rounds to 256, which is all b: it becomes a plain copy.
    if (tap.weight >= 256) {
      tap.a = tap.b;
      tap.weight = 0;
    }
  }
  return t;
}

void SharpScaler::resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Rounded up, so there are never fewer blocks than output pixels on either axis.
  factor_ = std::max({1, (width + kSourceWidth - 1) / kSourceWidth,
                      (height + kSourceHeight - 1) / kSourceHeight});
  columns_.clear();
  for (const Tap& t : taps(kSourceWidth, factor_, width)) {
    if (t.weight == 0 && !columns_.empty() && columns_.back().weight == 0 && columns_.back().a == t.a) {
      ++columns_.back().count;
    } else {
      columns_.push_back({t.a, t.b, t.weight, 1});
    }
  }
  rows_ = taps(kSourceHeight, factor_, height);
  wideRows_.assign(static_cast<std::size_t>(kSourceHeight) * static_cast<std::size_t>(width), 0);
  // last_ was drawn at another size, so the next scaleChanges must write everything.
  remembered_ = false;
}

void SharpScaler::scaleAcross(const std::uint32_t* picture, int row) {
  const std::uint32_t* src = picture + static_cast<std::size_t>(row) * kSourceWidth;
  std::uint32_t* dst = wideRows_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
  for (const Span& c : columns_) {
    if (c.weight == 0) {
      dst = std::fill_n(dst, c.count, src[c.a]);
    } else {
      *dst++ = mix(src[c.a], src[c.b], c.weight);
    }
  }
}

void SharpScaler::writeRow(std::uint32_t* out, std::size_t pitch, int y) {
  const std::size_t w = static_cast<std::size_t>(width_);
  const Tap& t = rows_[static_cast<std::size_t>(y)];
  const std::uint32_t* a = wideRows_.data() + static_cast<std::size_t>(t.a) * w;
  std::uint32_t* dst = out + static_cast<std::size_t>(y) * pitch;
  if (t.weight == 0) {
    std::memcpy(dst, a, w * sizeof(std::uint32_t));
  } else {
    const std::uint32_t* b = wideRows_.data() + static_cast<std::size_t>(t.b) * w;
    for (std::size_t x = 0; x < w; ++x) dst[x] = mix(a[x], b[x], t.weight);
  }
}

void SharpScaler::scale(const std::uint32_t* picture, std::uint32_t* out, std::size_t pitch) {
  // All wide rows come first, because an output row may blend two of them.
  for (int r = 0; r < kSourceHeight; ++r) scaleAcross(picture, r);
  for (int y = 0; y < height_; ++y) writeRow(out, pitch, y);
  last_.assign(picture, picture + static_cast<std::size_t>(kSourceWidth) * kSourceHeight);
  remembered_ = true;
}

std::vector<SharpScaler::RowSpan> SharpScaler::scaleChanges(const std::uint32_t* picture, std::uint32_t* out,
                                                            std::size_t pitch) {
  if (!remembered_) {
    scale(picture, out, pitch);
    return {{0, height_}};
  }
  bool changed[kSourceHeight];
  for (int r = 0; r < kSourceHeight; ++r) {
    const std::size_t at = static_cast<std::size_t>(r) * kSourceWidth;
    // Unchanged rows keep their wide row from an earlier call.
    changed[r] = std::memcmp(picture + at, last_.data() + at, kSourceWidth * sizeof(std::uint32_t)) != 0;
    if (changed[r]) {
      scaleAcross(picture, r);
      std::memcpy(last_.data() + at, picture + at, kSourceWidth * sizeof(std::uint32_t));
    }
  }
  std::vector<RowSpan> spans;
  for (int y = 0; y < height_; ++y) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    if (!changed[t.a] && !changed[t.b]) continue;
    writeRow(out, pitch, y);
    // `last` is exclusive, so adjoining rows merge: rows 5, 6 and 9 give [5, 7) and [9, 10).
    if (!spans.empty() && spans.back().last == y) {
      spans.back().last = y + 1;
    } else {
      spans.push_back({y, y + 1});
    }
  }
  return spans;
}

}  // namespace tamrik
