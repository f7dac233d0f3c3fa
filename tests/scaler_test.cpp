// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontends/scaler.h"

namespace tamrik {
namespace {

TEST(FourToThreeRect, TheWidestFourToThreeRectangleCentred) {
  struct Case {
    int width, height;
    ScreenRect want;
  };
  for (const Case& c : std::vector<Case>{{960, 720, {0, 0, 960, 720}},
                                         {320, 240, {0, 0, 320, 240}},
                                         {1920, 1080, {240, 0, 1440, 1080}},
                                         {1000, 720, {20, 0, 960, 720}},
                                         {960, 800, {0, 40, 960, 720}},
                                         {321, 241, {0, 0, 321, 241}},
                                         {1, 1, {0, 0, 1, 1}},
                                         {5, 1, {2, 0, 1, 1}}}) {
    const ScreenRect r = fourToThreeRect(c.width, c.height);
    EXPECT_EQ(r.x, c.want.x) << c.width << "x" << c.height;
    EXPECT_EQ(r.y, c.want.y) << c.width << "x" << c.height;
    EXPECT_EQ(r.w, c.want.w) << c.width << "x" << c.height;
    EXPECT_EQ(r.h, c.want.h) << c.width << "x" << c.height;
  }
}

// Where a single picture row (or column) of full blue lands in the scaled
// picture: its weight in each output row along a line across it.
struct Coverage {
  double total = 0;   // output rows' worth of it
  double centre = 0;  // its weighted middle, in output rows
  int pure = 0;       // output rows that show it unmixed
};

Coverage coverageOf(SharpScaler& scaler, bool row, int index) {
  std::vector<std::uint32_t> picture(320 * 200, 0);
  for (int i = 0; i < (row ? 320 : 200); ++i)
    picture[row ? static_cast<std::size_t>(index * 320 + i) : static_cast<std::size_t>(i * 320 + index)] = 0xFF;
  const int w = scaler.width(), h = scaler.height();
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  scaler.scale(picture.data(), out.data(), static_cast<std::size_t>(w));
  Coverage c;
  double moment = 0;
  const int n = row ? h : w;
  for (int i = 0; i < n; ++i) {
    // Along the middle of the picture the other way.
    const std::uint32_t v = row ? out[static_cast<std::size_t>(i * w + w / 2)] : out[static_cast<std::size_t>((h / 2) * w + i)];
    const double weight = (v & 0xFF) / 255.0;
    c.total += weight;
    moment += weight * (i + 0.5);
    c.pure += v == 0xFF;
  }
  c.centre = c.total > 0 ? moment / c.total : -1;
  return c;
}

TEST(SharpScaler, EveryPictureRowAndColumnKeepsItsShareAndAnUnmixedCore) {
  // Nearest scaling to 4:3 gives rows of 1 and 2 output rows at 320 x 240
  // (a share off by 0.8) and of 3 and 4 at 960 x 720; linear scaling mixes
  // every row with its neighbours. Here every row covers its 1.2 x scale
  // share, in its place, and from twice the size up keeps a core of unmixed
  // output rows at most one short of its share.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {320, 240}, {640, 480}, {960, 720}, {1280, 960}, {1440, 1080}, {400, 300}, {333, 250}, {1366, 1024}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    SharpScaler scaler;
    scaler.resize(w, h);
    for (int r : {0, 1, 57, 100, 133, 198, 199}) {
      const Coverage c = coverageOf(scaler, true, r);
      const double share = h / 200.0;
      EXPECT_NEAR(c.total, share, 0.25) << "row " << r;
      EXPECT_NEAR(c.centre, (r + 0.5) * share, 0.2) << "row " << r;
      if (share >= 2) {
        EXPECT_GE(c.pure, static_cast<int>(share) - 1) << "row " << r;
      }
    }
    for (int col : {0, 1, 160, 211, 319}) {
      const Coverage c = coverageOf(scaler, false, col);
      const double share = w / 320.0;
      EXPECT_NEAR(c.total, share, 0.25) << "column " << col;
      EXPECT_NEAR(c.centre, (col + 0.5) * share, 0.2) << "column " << col;
      if (share >= 2) {
        EXPECT_GE(c.pure, static_cast<int>(share) - 1) << "column " << col;
      }
    }
  }
}

TEST(SharpScaler, PlainColoursStayExactAndNothingIsWrittenPastTheRectangle) {
  // Sizes below the picture's too: a window made small still shows it.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{960, 720}, {333, 250}, {160, 120}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    SharpScaler scaler;
    scaler.resize(w, h);
    std::vector<std::uint32_t> picture(320 * 200, 0xAA5500);
    // Two colours side by side: away from the seam nothing is mixed.
    for (int y = 0; y < 200; ++y)
      for (int x = 160; x < 320; ++x) picture[static_cast<std::size_t>(y * 320 + x)] = 0x55FFFF;
    const std::size_t pitch = static_cast<std::size_t>(w) + 7;
    std::vector<std::uint32_t> out(pitch * static_cast<std::size_t>(h), 0xDEADBEEF);
    scaler.scale(picture.data(), out.data(), pitch);
    for (int y = 0; y < h; ++y) {
      const std::uint32_t* row = &out[static_cast<std::size_t>(y) * pitch];
      if (w >= 4) {
        EXPECT_EQ(row[0], 0xAA5500u);
        EXPECT_EQ(row[w - 1], 0x55FFFFu);
      }
      for (std::size_t x = static_cast<std::size_t>(w); x < pitch; ++x) ASSERT_EQ(row[x], 0xDEADBEEFu);
    }
  }
}

// A picture drawn again over the last one: only the rows its changes touch
// are written, and the result is the picture scaled whole.
TEST(SharpScaler, DrawingOnlyTheChangesGivesTheWholePicture) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{960, 720}, {333, 250}, {160, 120}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    SharpScaler partial, whole;
    partial.resize(w, h);
    whole.resize(w, h);
    const std::size_t pitch = static_cast<std::size_t>(w);
    std::vector<std::uint32_t> picture(320 * 200);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::vector<std::uint32_t> shown(pitch * static_cast<std::size_t>(h), 0), want = shown;
    // The first drawing writes everything.
    auto spans = partial.scaleChanges(picture.data(), shown.data(), pitch);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].first, 0);
    EXPECT_EQ(spans[0].last, h);
    // Nothing changed: nothing is written.
    EXPECT_TRUE(partial.scaleChanges(picture.data(), shown.data(), pitch).empty());

    struct Edit {
      int row, column;
    };
    for (const std::vector<Edit>& edits : std::vector<std::vector<Edit>>{
             {{0, 0}}, {{199, 319}}, {{57, 3}, {58, 200}, {140, 100}}, {{100, 0}, {100, 319}}}) {
      for (const Edit& e : edits) picture[static_cast<std::size_t>(e.row * 320 + e.column)] ^= 0x808080;
      // Every row that changed is in the spans the window is told of.
      std::vector<std::uint32_t> before = shown;
      spans = partial.scaleChanges(picture.data(), shown.data(), pitch);
      whole.scale(picture.data(), want.data(), pitch);
      ASSERT_EQ(shown, want);
      std::vector<bool> written(static_cast<std::size_t>(h), false);
      for (const auto& span : spans)
        for (int y = span.first; y < span.last; ++y) written[static_cast<std::size_t>(y)] = true;
      int writtenRows = 0;
      for (int y = 0; y < h; ++y) {
        const bool differs = !std::equal(before.begin() + y * w, before.begin() + (y + 1) * w, shown.begin() + y * w);
        if (differs) {
          EXPECT_TRUE(written[static_cast<std::size_t>(y)]) << "row " << y << " changed outside the spans";
        }
        writtenRows += written[static_cast<std::size_t>(y)];
      }
      // A few picture rows touch a few output rows each, never the whole picture.
      EXPECT_LE(writtenRows, static_cast<int>(edits.size()) * (h / 200 + 2)) << "rows written";
      EXPECT_GE(writtenRows, 1);
    }
    // After forget, everything again.
    partial.forget();
    spans = partial.scaleChanges(picture.data(), shown.data(), pitch);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].last - spans[0].first, h);
  }
}

// The page's colours are opaque (their top byte 0xFF) and the canvas shows the
// scaled picture as it comes: every pixel, mixed ones too, stays opaque, at
// whole and at fractional scales; a picture of no opacity stays so too.
TEST(SharpScaler, ThePicturesOpacityIsKeptInEveryPixel) {
  for (const std::uint32_t opacity : {0xFF000000u, 0u}) {
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{400, 300}, {1560, 1170}, {333, 250}, {960, 720}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      SharpScaler scaler;
      scaler.resize(w, h);
      std::vector<std::uint32_t> picture(320 * 200);
      for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = opacity | (static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF);
      std::vector<std::uint32_t> shown(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0x12345678u);
      scaler.scale(picture.data(), shown.data(), static_cast<std::size_t>(w));
      const auto wrong = std::count_if(shown.begin(), shown.end(), [&](std::uint32_t v) { return (v & 0xFF000000u) != opacity; });
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
}  // namespace tamrik
