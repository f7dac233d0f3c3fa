// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "world/legend.h"
#include "world/world.h"
#include "world/world_text.h"

namespace tamrik {
namespace {

// The map characters by the class a new game gives them, and the doors.
constexpr std::string_view kOpen = ".+O3!468ADFE2*";
constexpr std::string_view kSolid = ";M#-=IG1U<>579BP";
constexpr std::string_view kHarmful = "SVX";
constexpr std::string_view kDoors = "579B";

Single classOf(TileChar c) {
  if (kSolid.find(c) != std::string_view::npos) return TileClass::Solid;
  if (kHarmful.find(c) != std::string_view::npos) return TileClass::Harmful;
  return TileClass::Open;
}

// The legend holds each map character once, the characters of the built-in
// world are exactly its characters, and the class table of a new game and of
// a loaded one is what the legend says.
TEST(Legend, EveryMapCharacterOnceWithItsClass) {
  std::set<TileChar> chars;
  std::set<std::string_view> shown;
  for (const auto& kind : kLegend) {
    EXPECT_TRUE(chars.insert(kind.ch).second) << "twice in the legend: " << kind.ch;
    EXPECT_TRUE(shown.insert(kind.name).second) << "a name twice: " << kind.name;
    EXPECT_FALSE(kind.role.empty()) << kind.ch;
    EXPECT_EQ(findTile(kind.ch), &kind) << kind.ch;
  }
  EXPECT_EQ(chars.size(), kOpen.size() + kSolid.size() + kHarmful.size());
  for (std::string_view group : {kOpen, kSolid, kHarmful})
    for (TileChar c : group) EXPECT_TRUE(chars.count(c)) << "not in the legend: " << c;

  std::set<TileChar> inWorld;
  for (const auto& room : builtInWorld().rooms)
    for (const auto& row : room) inWorld.insert(row.begin(), row.end());
  EXPECT_EQ(inWorld, chars);
  for (TileChar c : {' ', 'a', 'Z', '0', '\x81'}) EXPECT_EQ(findTile(c), nullptr) << c;

  TileFlags newGame;
  setTileFlags(newGame, true);
  // A loaded game leaves the doors as the saved game has them.
  TileFlags loaded;
  for (int code = 0; code < TileFlags::kSize; ++code) loaded.set(static_cast<TileChar>(code), 7);
  setTileFlags(loaded, false);
  for (int code = 0; code < TileFlags::kSize; ++code) {
    const auto c = static_cast<TileChar>(code);
    const bool tile = chars.count(c) > 0;
    const bool door = kDoors.find(c) != std::string_view::npos;
    EXPECT_EQ(newGame.of(c), tile ? classOf(c) : TileClass::Open) << "code " << code;
    EXPECT_EQ(loaded.of(c), tile && !door ? classOf(c) : 7.0f) << "code " << code;
  }
}

// Each key opens the doors of its own colour; the blinking block and the coin
// each turn into their other phase and back.
TEST(Legend, KeysOpenTheirDoorsAndBlinkingTilesTurnIntoTheirOtherPhase) {
  constexpr std::string_view kKeys = "468A";  // the keys of the doors in kDoors
  constexpr std::string_view kPhases[] = {"12", "O3"};
  for (const auto& kind : kLegend) {
    const TileChar c = kind.ch;
    const auto key = kKeys.find(c);
    EXPECT_EQ(isKey(c), key != std::string_view::npos) << c;
    EXPECT_EQ(isDoor(c), kDoors.find(c) != std::string_view::npos) << c;
    EXPECT_EQ(doorOf(c), key != std::string_view::npos ? std::optional<TileChar>(kDoors[key]) : std::nullopt) << c;
    std::optional<TileChar> phase;
    for (std::string_view pair : kPhases) {
      if (pair[0] == c) phase = pair[1];
      if (pair[1] == c) phase = pair[0];
    }
    EXPECT_EQ(otherPhase(c), phase) << c;
  }
}

}  // namespace
}  // namespace tamrik
