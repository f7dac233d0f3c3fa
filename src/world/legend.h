// SPDX-License-Identifier: GPL-2.0-or-later
// The tile legend: every character a room map may hold, with its name in code,
// the class a new game gives it, the name and the role a palette shows, and
// the relations between tiles (the key of each door, the two phases of the
// blinking tiles).
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "pc/numeric.h"

namespace tamrik {

// The character of one map cell.
using TileChar = char;

// The map characters by name.
namespace Tile {
inline constexpr TileChar Empty = '.';
inline constexpr TileChar HiddenWall = ';';
inline constexpr TileChar Stone = 'M';
inline constexpr TileChar Brick = '#';
inline constexpr TileChar Ledge = '-';
inline constexpr TileChar Bar = '=';
inline constexpr TileChar Pillar = 'I';
inline constexpr TileChar Grass = 'G';
inline constexpr TileChar BlinkingBlock = '1';
inline constexpr TileChar BlinkingBlockHidden = '2';
inline constexpr TileChar SinkingBlock = 'U';
inline constexpr TileChar FalseBrick = '*';
inline constexpr TileChar ConveyorLeft = '<';
inline constexpr TileChar ConveyorRight = '>';
inline constexpr TileChar FloorSpike = 'S';
inline constexpr TileChar CeilingSpike = 'V';
inline constexpr TileChar DeadlyGround = 'X';
inline constexpr TileChar Energy = '+';
inline constexpr TileChar Coin = 'O';
inline constexpr TileChar CoinSecondPhase = '3';
inline constexpr TileChar Gem = '!';
inline constexpr TileChar RedKey = '4';
inline constexpr TileChar BlueKey = '6';
inline constexpr TileChar GreenKey = '8';
inline constexpr TileChar WhiteKey = 'A';
inline constexpr TileChar RedDoor = '5';
inline constexpr TileChar BlueDoor = '7';
inline constexpr TileChar GreenDoor = '9';
inline constexpr TileChar WhiteDoor = 'B';
inline constexpr TileChar Disk = 'D';
inline constexpr TileChar Spring = 'F';
inline constexpr TileChar Barrier = 'P';
inline constexpr TileChar Treasure = 'E';
}  // namespace Tile

// The behaviour classes, the values of the tile class table. Play compares
// them exactly: anything but open blocks, harmful under the feet costs
// energy, and only an open cell is taken as an item.
namespace TileClass {
inline constexpr Single Open = 0;
inline constexpr Single Solid = 1;
inline constexpr Single Harmful = 2;
}  // namespace TileClass

struct TileKind {
  TileChar ch;
  Single startClass;      // the class a new game gives it
  std::string_view name;  // what the tile is
  std::string_view role;  // what it does in play
};

// Every map character once, in the order in which the class table is set.
inline constexpr std::array<TileKind, 33> kLegend = {{
    {Tile::Empty, TileClass::Open, "empty", "nothing"},
    {Tile::HiddenWall, TileClass::Solid, "hidden wall", "drawn black; stood on, it shows as stone"},
    {Tile::Stone, TileClass::Solid, "stone block", "wall and floor"},
    {Tile::Ledge, TileClass::Solid, "ledge", "floor"},
    {Tile::Brick, TileClass::Solid, "brick", "wall and floor"},
    {Tile::FloorSpike, TileClass::Harmful, "floor spike", "costs energy when stood on"},
    {Tile::CeilingSpike, TileClass::Harmful, "ceiling spike",
     "costs energy when stood on, and more when the head hits it from below"},
    {Tile::Energy, TileClass::Open, "energy", "collected: energy and points"},
    {Tile::Bar, TileClass::Solid, "bar", "floor"},
    {Tile::Pillar, TileClass::Solid, "pillar", "wall"},
    {Tile::ConveyorLeft, TileClass::Solid, "conveyor to the left", "carries the figure on it to the left"},
    {Tile::ConveyorRight, TileClass::Solid, "conveyor to the right", "carries the figure on it to the right"},
    {Tile::Grass, TileClass::Solid, "grass", "floor"},
    {Tile::Coin, TileClass::Open, "coin", "collected: points; blinks with its second phase"},
    {Tile::BlinkingBlock, TileClass::Solid, "blinking block", "a block that blinks away and back"},
    {Tile::BlinkingBlockHidden, TileClass::Open, "blinking block, hidden",
     "drawn black and passed through; blinks back into the block"},
    {Tile::CoinSecondPhase, TileClass::Open, "coin, second phase",
     "collected like a coin; blinks back into the coin"},
    {Tile::RedKey, TileClass::Open, "red key", "collected: points; opens every red door"},
    {Tile::RedDoor, TileClass::Solid, "red door", "passable once the red key is taken"},
    {Tile::BlueKey, TileClass::Open, "blue key", "collected: points; opens every blue door"},
    {Tile::BlueDoor, TileClass::Solid, "blue door", "passable once the blue key is taken"},
    {Tile::GreenKey, TileClass::Open, "green key", "collected: points; opens every green door"},
    {Tile::GreenDoor, TileClass::Solid, "green door", "passable once the green key is taken"},
    {Tile::SinkingBlock, TileClass::Solid, "sinking block",
     "drawn as brick; stood on, it sinks into an open cell below"},
    {Tile::DeadlyGround, TileClass::Harmful, "deadly ground", "standing on it empties the energy at once"},
    {Tile::WhiteKey, TileClass::Open, "white key", "collected: points; opens every white door"},
    {Tile::WhiteDoor, TileClass::Solid, "white door", "passable once the white key is taken"},
    {Tile::FalseBrick, TileClass::Open, "false brick", "drawn as brick, but the figure passes through"},
    {Tile::Disk, TileClass::Open, "disk", "collected: points, then the save screen"},
    {Tile::Spring, TileClass::Open, "spring", "collected: points and the higher jump"},
    {Tile::Gem, TileClass::Open, "gem", "collected: many points"},
    {Tile::Barrier, TileClass::Solid, "barrier", "passable once the score reaches 23000"},
    {Tile::Treasure, TileClass::Open, "treasure chest", "collected: the end of the game"},
}};

// The legend's entry of a character; none for a character that is no tile.
constexpr const TileKind* findTile(TileChar c) {
  for (const auto& kind : kLegend)
    if (kind.ch == c) return &kind;
  return nullptr;
}

// Each key and the doors it opens in every room.
struct KeyAndDoor {
  TileChar key, door;
};
inline constexpr std::array<KeyAndDoor, 4> kKeysAndDoors = {{
    {Tile::RedKey, Tile::RedDoor},
    {Tile::BlueKey, Tile::BlueDoor},
    {Tile::GreenKey, Tile::GreenDoor},
    {Tile::WhiteKey, Tile::WhiteDoor},
}};

constexpr bool isKey(TileChar c) {
  for (const auto& pair : kKeysAndDoors)
    if (pair.key == c) return true;
  return false;
}

constexpr bool isDoor(TileChar c) {
  for (const auto& pair : kKeysAndDoors)
    if (pair.door == c) return true;
  return false;
}

// The door a key opens; none for a character that is no key.
constexpr std::optional<TileChar> doorOf(TileChar key) {
  for (const auto& pair : kKeysAndDoors)
    if (pair.key == key) return pair.door;
  return std::nullopt;
}

// The tiles that blink: each step of the tile animation turns one phase into
// the other.
struct BlinkingPhases {
  TileChar first, second;
};
inline constexpr std::array<BlinkingPhases, 2> kBlinkingTiles = {{
    {Tile::BlinkingBlock, Tile::BlinkingBlockHidden},
    {Tile::Coin, Tile::CoinSecondPhase},
}};

// The phase a blinking tile turns into; none for a tile that does not blink.
constexpr std::optional<TileChar> otherPhase(TileChar c) {
  for (const auto& phases : kBlinkingTiles) {
    if (phases.first == c) return phases.second;
    if (phases.second == c) return phases.first;
  }
  return std::nullopt;
}

}  // namespace tamrik
