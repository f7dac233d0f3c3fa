// SPDX-License-Identifier: GPL-2.0-or-later
#include "world/world_check.h"

#include <array>
#include <map>
#include <queue>
#include <set>
#include <sstream>

#include "world/rooms.h"
#include "world/world.h"

namespace tamrik {

namespace {

// Compares a world's maps and bitmaps with fixed expectations and gathers a message per mismatch,
// going on after a fault so that one run shows them all. checkWorldRules applies the room rules to
// the whole grid and then searches for connections between rooms; checkBuiltInFacts holds a world
// against literal tables. Both append to one Faults vector in call order, and an empty result
// means that nothing differed. Room kinds come from roomTable, not from the map under test, and
// whether a cell is open comes from startFlags.
struct Special {
  TileChar c;
  int row, column;
};

// What the world's table fixes for one room: its openings on each edge
// (columns for top and bottom, rows for the sides, as lists like "2,4-17")
// and the special tiles with their places.
struct RoomFacts {
  int x, y;
  RoomKind kind;
  const char* top;
  const char* bottom;
  const char* left;
  const char* right;
  std::vector<Special> specials;
};

// The entries stand in grid order, left to right and then down, because factsOf finds them by
// position and ignores the x and y they carry. Inserting, dropping or swapping entries would hand
// rooms the facts of others. A matched opening is entered for both rooms it joins: the bottom "25"
// of (1, 1) is also the top "25" of (1, 2).
const std::vector<RoomFacts>& roomTable() {
  using K = RoomKind;
  static const std::vector<RoomFacts> table = {
      {1, 1, K::Start, "", "25", "", "2,4-17", {{Tile::WhiteDoor, 17, 27}}},
      {2, 1, K::Play, "", "", "2,4-10,12-17", "2-8,10,16-17",
       {{Tile::WhiteKey, 2, 25}, {Tile::BlueDoor, 16, 23}, {Tile::RedDoor, 17, 8}}},
      {3, 1, K::Play, "", "", "10", "15-17", {}},
      {4, 1, K::Play, "", "", "15-17", "2-3,17", {{Tile::Disk, 8, 28}, {Tile::RedDoor, 17, 28}}},
      {5, 1, K::Play, "", "4", "2-3,17", "2-3", {{Tile::RedKey, 9, 18}, {Tile::RedDoor, 17, 24}}},
      {6, 1, K::Play, "", "", "2-3", "", {}},
      {7, 1, K::Blank, "", "", "", "", {}},
      {8, 1, K::Blank, "", "", "", "", {}},
      {9, 1, K::Closing, "", "", "", "", {}},
      {10, 1, K::Title, "", "", "", "", {}},
      {1, 2, K::Play, "25", "", "", "", {}},
      {2, 2, K::Blank, "", "", "", "", {}},
      {3, 2, K::Blank, "", "", "", "", {}},
      {4, 2, K::Blank, "", "", "", "", {}},
      {5, 2, K::Play, "4", "", "", "13,15,17", {{Tile::Disk, 12, 21}}},
      {6, 2, K::Play, "", "", "13,15,17", "2-3", {{Tile::BlueDoor, 4, 12}, {Tile::BlueKey, 17, 27}}},
      {7, 2, K::Play, "", "7", "2-3", "2-3", {}},
      {8, 2, K::Play, "", "2,28-29", "2-3", "2-3", {{Tile::GreenDoor, 17, 5}}},
      {9, 2, K::Play, "", "", "2-3", "4-5", {{Tile::Disk, 4, 25}}},
      {10, 2, K::Play, "", "14", "4-5", "", {{Tile::GreenKey, 12, 2}}},
      {1, 3, K::Blank, "", "", "", "", {}},
      {2, 3, K::Blank, "", "", "", "", {}},
      {3, 3, K::Blank, "", "", "", "", {}},
      {4, 3, K::Blank, "", "", "", "", {}},
      {5, 3, K::Blank, "", "", "", "", {}},
      {6, 3, K::Blank, "", "", "", "", {}},
      {7, 3, K::Play, "7", "", "", "15", {{Tile::Disk, 15, 15}}},
      {8, 3, K::Play, "2,28-29", "", "15", "2,13-14", {{Tile::Disk, 11, 20}}},
      {9, 3, K::Play, "", "5-29", "2,13-14", "2", {}},
      {10, 3, K::Play, "14", "", "2", "", {}},
      {1, 4, K::Blank, "", "", "", "", {}},
      {2, 4, K::Blank, "", "", "", "", {}},
      {3, 4, K::Play, "", "2", "", "14-15", {}},
      {4, 4, K::Play, "", "", "14-15", "8", {}},
      {5, 4, K::Play, "", "", "8", "9-10", {}},
      {6, 4, K::Play, "", "2-29", "9", "9", {}},
      {7, 4, K::Play, "", "21-22", "9", "4-5", {}},
      {8, 4, K::Play, "", "18-19", "4-5", "2-4",
       {{Tile::Disk, 2, 2},
        {Tile::RedDoor, 17, 13},
        {Tile::BlueDoor, 17, 14},
        {Tile::GreenDoor, 17, 15},
        {Tile::WhiteDoor, 17, 16}}},
      {9, 4, K::Play, "5-29", "", "2-4", "", {}},
      {10, 4, K::Blank, "", "", "", "", {}},
      {1, 5, K::Play, "", "", "", "2-3", {{Tile::Treasure, 11, 25}}},
      {2, 5, K::Play, "", "", "2-3", "17", {}},
      {3, 5, K::Play, "2", "", "", "17", {{Tile::Barrier, 17, 1}, {Tile::Disk, 17, 4}}},
      {4, 5, K::Play, "", "", "17", "2-3", {}},
      {5, 5, K::Play, "", "", "2-3", "", {{Tile::Gem, 6, 6}}},
      {6, 5, K::Play, "2-29", "", "", "17", {}},
      {7, 5, K::Play, "21-22", "", "17", "", {}},
      {8, 5, K::Play, "18-19", "", "", "", {{Tile::Spring, 7, 17}}},
      {9, 5, K::Blank, "", "", "", "", {}},
      {10, 5, K::Blank, "", "", "", "", {}},
  };
  return table;
}

// Side openings that meet a closed cell of the neighbour on purpose: room
// (x, y)'s right edge against room (x + 1, y)'s left edge at a row.
struct SideDifference {
  int x, y, row;
};
// These excuse one direction: open on the right of (x, y) and closed on the left of (x + 1, y).
// For {1, 1, 11}, room (1, 1) lists "2,4-17" on its right and room (2, 1) lists "2,4-10,12-17" on
// its left, so row 11 is the one without a partner. The array size is part of the type and has to
// grow with a new entry.
constexpr std::array<SideDifference, 12> kSideDifferences = {{
    {1, 1, 11},                                                                   // the bar of (2, 1)
    {2, 1, 2}, {2, 1, 3}, {2, 1, 4}, {2, 1, 5}, {2, 1, 6}, {2, 1, 7}, {2, 1, 8},  // the stone of (3, 1)
    {2, 1, 16}, {2, 1, 17},                                                       // the stone of (3, 1)
    {5, 4, 10},                                                                   // the stone of (6, 4)
    {2, 5, 17},                                                                   // the barrier of (3, 5)
}};

bool isSideDifference(int x, int y, int row) {
  for (const auto& d : kSideDifferences)
    if (d.x == x && d.y == y && d.row == row) return true;
  return false;
}

// Splits at commas and expands each part, ends included: "2,4-17" gives 2 and then 4 to 17, 15
// numbers in all. A part without a dash is a range of one. std::stoi throws on a part that does
// not start with a number, so the lists must stay plain digits, commas and dashes.
std::set<int> parseList(const char* list) {
  std::set<int> out;
  std::string s(list);
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) {
    if (part.empty()) continue;
    auto dash = part.find('-');
    int a = std::stoi(part.substr(0, dash));
    int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
    for (int i = a; i <= b; ++i) out.insert(i);
  }
  return out;
}

// Room (8, 4) is entry 3 * 10 + 7 = 37. The position is not checked, so x must be 1 to 10 and y 1
// to 5.
const RoomFacts& factsOf(int x, int y) { return roomTable()[static_cast<std::size_t>((y - 1) * 10 + (x - 1))]; }

// Coordinates count from 1 while the string counts from 0. The column is not checked here, and
// callers test that a neighbour exists before they ask for its cells.
TileChar cell(const WorldData& w, int x, int y, int row, int column) {
  return w.row(x, y, row)[static_cast<std::size_t>(column - 1)];
}

bool open(const WorldData& w, int x, int y, int row, int column) {
  return startFlags().of(cell(w, x, y, row, column)) == TileClass::Open;
}

bool onBorder(int row, int column) {
  return row == 1 || row == kRoomRows || column == 1 || column == kRoomColumns;
}

std::string where(int x, int y, int row = 0, int column = 0) {
  std::string s = "room (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  if (row) s += " row " + std::to_string(row);
  if (column) s += " column " + std::to_string(column);
  return s + ": ";
}

std::string quoted(TileChar c) { return std::string("\"") + c + "\""; }

bool isPlay(RoomKind k) { return k == RoomKind::Play || k == RoomKind::Start; }

// The two last rooms of the way, which only the opened barrier leads to.
bool behindTheBarrier(int x, int y) { return (x == 1 || x == 2) && y == 5; }

// specialTilesAsListed demands a place in the room table for these. Tiles such as Energy and Coin
// are passed over there and are held to their totals in characterCountsExact.
bool isSpecialTile(TileChar c) {
  return isKey(c) || isDoor(c) || c == Tile::Disk || c == Tile::Treasure || c == Tile::Spring || c == Tile::Gem ||
         c == Tile::Barrier;
}

using Faults = std::vector<std::string>;

// --- the rules of every world, room by room ---

// No edge of the world opens: the top row of the top rooms, the bottom row of
// the bottom rooms, the outer columns of the outer rooms.
void outerBorderClosed(const WorldData& w, int x, int y, Faults& faults) {
  // A corner cell lies on two borders, so an open cell at row 1, column 1 of room (1, 1) is
  // reported twice, as top and as left.
  for (int c = 1; c <= kRoomColumns; ++c) {
    if (y == 1 && open(w, x, y, 1, c))
      faults.push_back(where(x, y, 1, c) + "the top border of the world is open (" + quoted(cell(w, x, y, 1, c)) + ")");
    if (y == kWorldHeight && open(w, x, y, kRoomRows, c))
      faults.push_back(where(x, y, kRoomRows, c) + "the bottom border of the world is open (" +
                       quoted(cell(w, x, y, kRoomRows, c)) + ")");
  }
  for (int r = 1; r <= kRoomRows; ++r) {
    if (x == 1 && open(w, x, y, r, 1))
      faults.push_back(where(x, y, r, 1) + "the left border of the world is open (" + quoted(cell(w, x, y, r, 1)) + ")");
    if (x == kWorldWidth && open(w, x, y, r, kRoomColumns))
      faults.push_back(where(x, y, r, kRoomColumns) + "the right border of the world is open (" +
                       quoted(cell(w, x, y, r, kRoomColumns)) + ")");
  }
}

// A blank, title or closing room has no opening, so nothing leads into it.
void nothingOpensIntoASealedRoom(const WorldData& w, int x, int y, Faults& faults) {
  // The kind is looked up by position in roomTable, so the same places must be sealed in whatever
  // world is checked.
  if (isPlay(roomKind(x, y))) return;
  for (int r = 1; r <= kRoomRows; ++r)
    for (int c = 1; c <= kRoomColumns; ++c)
      if (onBorder(r, c) && open(w, x, y, r, c)) faults.push_back(where(x, y, r, c) + "a sealed room has an opening");
}

// Every opening of the bottom row meets an opening of the room below, and
// every opening of that room's top row meets one of this room.
void openingsMeetTheRoomBelow(const WorldData& w, int x, int y, Faults& faults) {
  if (y == kWorldHeight) return;
  for (int c = 1; c <= kRoomColumns; ++c) {
    // Each boundary is examined once, from the upper room, which also reports for the room below.
    // Vertical openings have no list of exceptions, so the columns must agree exactly.
    bool down = open(w, x, y, kRoomRows, c), up = open(w, x, y + 1, 1, c);
    if (down && !up)
      faults.push_back(where(x, y, kRoomRows, c) + "open at the bottom, but room (" + std::to_string(x) + ", " +
                       std::to_string(y + 1) + ") is closed above it");
    if (up && !down)
      faults.push_back(where(x, y + 1, 1, c) + "open at the top, but room (" + std::to_string(x) + ", " +
                       std::to_string(y) + ") is closed below it");
  }
}

// The openings of the right edge face openings of the room to the right and
// the other way round, but for the differences made on purpose.
void sideOpeningsFaceEachOther(const WorldData& w, int x, int y, Faults& faults) {
  if (x == kWorldWidth) return;
  for (int r = 1; r <= kRoomRows; ++r) {
    bool right = open(w, x, y, r, kRoomColumns), left = open(w, x + 1, y, r, 1);
    // Only this direction consults the exceptions; a left opening that faces a closed right edge
    // is a fault wherever it occurs.
    if (right && !left && !isSideDifference(x, y, r))
      faults.push_back(where(x, y, r, kRoomColumns) + "open at the right, but room (" + std::to_string(x + 1) + ", " +
                       std::to_string(y) + ") is closed there");
    if (left && !right)
      faults.push_back(where(x + 1, y, r, 1) + "open at the left, but room (" + std::to_string(x) + ", " +
                       std::to_string(y) + ") is closed there");
  }
}

using RoomRule = void (*)(const WorldData&, int x, int y, Faults&);
// checkWorldRules calls these for all 50 rooms, so a rule has to return by itself where it does
// not apply, as the neighbour rules do at the last row or column.
constexpr RoomRule kRoomRules[] = {outerBorderClosed, nothingOpensIntoASealedRoom, openingsMeetTheRoomBelow,
                                   sideOpeningsFaceEachOther};

// Rooms reachable from (1, 1) through facing openings; with `barrierOpen` the
// barrier counts as open.
std::set<std::pair<int, int>> reachable(const WorldData& w, bool barrierOpen) {
  // This has to be a copy: startFlags hands out one shared table that open() also uses, and the
  // barrier must not become open there.
  TileFlags flags = startFlags();
  if (barrierOpen) flags.set(Tile::Barrier, TileClass::Open);
  auto isOpen = [&](int x, int y, int r, int c) { return flags.of(cell(w, x, y, r, c)) == TileClass::Open; };
  std::set<std::pair<int, int>> seen{{1, 1}};
  std::queue<std::pair<int, int>> todo;
  todo.push({1, 1});
  while (!todo.empty()) {
    auto [x, y] = todo.front();
    todo.pop();
    auto visit = [&](int nx, int ny) {
      // A room is marked when it is queued, not when it is taken out, so it enters the queue once
      // even if many cells lead to it, and the loop ends.
      if (seen.insert({nx, ny}).second) todo.push({nx, ny});
    };
    for (int r = 1; r <= kRoomRows; ++r) {
      // The grid test comes first so that no neighbour outside the world is read. Both facing
      // cells must be open: in the built-in world, row 17 joins (2, 5) and (3, 5) when the barrier
      // counts as open and not otherwise. Rooms are taken whole, so reaching one makes all its
      // openings usable, whether or not a path inside connects them.
      if (x < kWorldWidth && isOpen(x, y, r, kRoomColumns) && isOpen(x + 1, y, r, 1)) visit(x + 1, y);
      if (x > 1 && isOpen(x, y, r, 1) && isOpen(x - 1, y, r, kRoomColumns)) visit(x - 1, y);
    }
    for (int c = 1; c <= kRoomColumns; ++c) {
      if (y < kWorldHeight && isOpen(x, y, kRoomRows, c) && isOpen(x, y + 1, 1, c)) visit(x, y + 1);
      if (y > 1 && isOpen(x, y, 1, c) && isOpen(x, y - 1, kRoomRows, c)) visit(x, y - 1);
    }
  }
  return seen;
}

// One world from (1, 1) with the barrier open; with it closed, the rooms
// behind it are cut off and every other room of play is still reached.
void everyRoomReachedAndTheBarrierRoomsCutOff(const WorldData& w, Faults& faults) {
  const auto closed = reachable(w, false);
  const auto opened = reachable(w, true);
  for (int y = 1; y <= kWorldHeight; ++y)
    for (int x = 1; x <= kWorldWidth; ++x) {
      if (!isPlay(roomKind(x, y))) continue;
      const bool behind = behindTheBarrier(x, y);
      // The branches exclude one another, so a room gets one message at most. Room (1, 5) passes
      // when it is in `opened` but not in `closed`; room (3, 4), which is not behind the barrier,
      // must be in both.
      if (!opened.count({x, y}))
        faults.push_back(where(x, y) + "cannot be reached from room (1, 1)");
      else if (behind && closed.count({x, y}))
        faults.push_back(where(x, y) + "can be reached without passing the barrier " + quoted(Tile::Barrier));
      else if (!behind && !closed.count({x, y}))
        faults.push_back(where(x, y) + "can be reached only through the barrier " + quoted(Tile::Barrier));
    }
}

// --- the facts of the built-in world ---

void startRoomAsDrawn(const WorldData& w, Faults& faults) {
  // One string per map row, the first being row 1. The 18th has its gap at column 25, which is
  // also the bottom "25" that roomTable lists for this room. roomAsListed tests the room against
  // that entry too, so an edit to an opening or a special tile has to be made in both places.
  static const char* const kStartRoom[kRoomRows] = {
      ";;;;;;;;;;;;;;;;;;;;;;;;;;;;;;", ";.............................", ";.........................#;;;",
      ";........................#....", ";.......................#.....", ";......................#......",
      ";............;;;;;;;;;;.......", ";.........#...................", ";..........;;;;;;;;#..........",
      ";...................;;;;......", ";.............................", ";...O.....................M...",
      ";........O.......O........I...", ";O.....................O..I...", ";.........................I...",
      "GGGGGGGGGGGGGGGGGGGGGGGGGGG...", "GGGGGGGGGGGGGGGGGGGGGGGG..B...", "GGGGGGGGGGGGGGGGGGGGGGGG.GGGGG"};
  for (int r = 1; r <= kRoomRows; ++r)
    for (int c = 1; c <= kRoomColumns; ++c)
      if (cell(w, 1, 1, r, c) != kStartRoom[r - 1][c - 1])
        faults.push_back(where(1, 1, r, c) + "the start room holds " + quoted(cell(w, 1, 1, r, c)) + " where it has " +
                         quoted(kStartRoom[r - 1][c - 1]));
}

// A blank room: stone all round, empty inside.
void blankRoomIsEmpty(const WorldData& w, int x, int y, Faults& faults) {
  for (int r = 1; r <= kRoomRows; ++r)
    for (int c = 1; c <= kRoomColumns; ++c) {
      const TileChar want = onBorder(r, c) ? Tile::Stone : Tile::Empty;
      if (cell(w, x, y, r, c) != want)
        faults.push_back(where(x, y, r, c) + "a blank room holds " + quoted(cell(w, x, y, r, c)) + " where it has " +
                         quoted(want));
    }
}

// The openings of a room of play exactly as the room table lists them.
void openingsAsListed(const WorldData& w, const RoomFacts& f, Faults& faults) {
  // `fixed` is the row of a top or bottom edge and the column of a side. For the right "9-10" of
  // (5, 4) it is 30, `i` runs through rows 1 to 18, and rows 9 and 10 must be open while the other
  // 16 must not. Comparing both ways reports missing openings as well as surplus ones.
  auto expectEdge = [&](const char* list, bool horizontal, int fixed) {
    std::set<int> want = parseList(list);
    int n = horizontal ? kRoomColumns : kRoomRows;
    for (int i = 1; i <= n; ++i) {
      int r = horizontal ? fixed : i, c = horizontal ? i : fixed;
      bool isOpen = open(w, f.x, f.y, r, c);
      if (isOpen != (want.count(i) > 0))
        faults.push_back(where(f.x, f.y, r, c) +
                         (isOpen ? "an opening the room does not have (" : "should be open, holds ") +
                         quoted(cell(w, f.x, f.y, r, c)) + (isOpen ? ")" : ""));
    }
  };
  expectEdge(f.top, true, 1);
  expectEdge(f.bottom, true, kRoomRows);
  expectEdge(f.left, false, 1);
  expectEdge(f.right, false, kRoomColumns);
}

// The special tiles of a room of play at exactly their places, and no others.
void specialTilesAsListed(const WorldData& w, const RoomFacts& f, Faults& faults) {
  // Two passes are needed: this one finds listed tiles that are missing, the next finds special
  // tiles that stand elsewhere. A key moved by one column therefore gives two faults, one at its
  // listed place and one where it now stands.
  for (const auto& s : f.specials)
    if (cell(w, f.x, f.y, s.row, s.column) != s.c)
      faults.push_back(where(f.x, f.y, s.row, s.column) + "should hold " + quoted(s.c) + ", holds " +
                       quoted(cell(w, f.x, f.y, s.row, s.column)));
  for (int r = 1; r <= kRoomRows; ++r)
    for (int c = 1; c <= kRoomColumns; ++c) {
      const TileChar ch = cell(w, f.x, f.y, r, c);
      if (!isSpecialTile(ch)) continue;
      bool listed = false;
      for (const auto& s : f.specials) listed |= s.row == r && s.column == c && s.c == ch;
      if (!listed) faults.push_back(where(f.x, f.y, r, c) + "a special tile " + quoted(ch) + " the room does not have");
    }
}

// The title and closing rooms match neither branch; their content is covered by letteringInPlace
// and the world-wide counts.
void roomAsListed(const WorldData& w, int x, int y, Faults& faults) {
  const RoomFacts& f = factsOf(x, y);
  if (f.kind == RoomKind::Blank) {
    blankRoomIsEmpty(w, x, y, faults);
  } else if (isPlay(f.kind)) {
    openingsAsListed(w, f, faults);
    specialTilesAsListed(w, f, faults);
  }
}

// The lettering of the title and the closing rooms: "Tamrik" in brick,
// "SUPER" in coins of both phases, "ENDE" in brick ('x' marks a cell of the
// blinking frame, which is no lettering).
void letteringInPlace(const WorldData& w, Faults& faults) {
  struct Lettering {
    int x, y, firstRow;
    std::string cells;  // what a letter cell holds
    std::array<const char*, 5> rows;
  };
  static const Lettering kLettering[] = {
      {10, 1, 3, {Tile::Brick},
       {".x#####................#.#..x.", ".x..#....###.####..#.#...#.#x.", ".x..#...#..#.#.#.#.##..#.##.x.",
        ".x..#...#..#.#.#.#.#...#.#.#x.", ".x..#....###.#.#.#.#...#.#.#x."}},
      {9, 1, 3, {Tile::Coin, Tile::CoinSecondPhase},
       {"....3O3.3..O.O3O..3OOO.O3O....", "...3....O..O.3..O.O....3..O...", "....3O..3..O.O3O..3O3..O3O....",
        "......O.O..3.3....O....3.3....", "...O3O...O3..O....3O3O.O..O..."}},
      {9, 1, 11, {Tile::Brick},
       {".....####.#...#.###..####.....", ".....#....##..#.#..#.#........", ".....###..#.#.#.#..#.###......",
        ".....#....#..##.#..#.#........", ".....####.#...#.###..####....."}},
  };
  // The first string of a pattern lies on `firstRow`, so the one starting at 11 covers rows 11 to
  // 15. Columns 1 and 30 are left out.
  for (const auto& l : kLettering)
    for (int i = 0; i < 5; ++i)
      for (int c = 2; c <= kRoomColumns - 1; ++c) {
        // Any mark other than '.' and 'x' means a letter cell. '3' and 'O' are not told apart:
        // either phase of the coin is accepted at both, since the test asks whether the tile is
        // among `cells`. A '.' bars just those tiles, so a background cell may hold something
        // else.
        const char want = l.rows[static_cast<std::size_t>(i)][c - 1];
        if (want == 'x') continue;
        const int r = l.firstRow + i;
        const TileChar have = cell(w, l.x, l.y, r, c);
        const bool letter = want != '.';
        const bool is = l.cells.find(have) != std::string::npos;
        if (letter != is)
          faults.push_back(where(l.x, l.y, r, c) +
                           (letter ? "a cell of the lettering holds " : "the lettering has a stray ") + quoted(have));
      }
}

// Every character over all 50 rooms is a tile of the legend and occurs
// exactly as often as in the built-in world.
void characterCountsExact(const WorldData& w, Faults& faults) {
  // The numbers add up to 27000, which is 50 rooms of 18 rows of 30 cells. Replacing a tile by
  // another kind therefore changes two entries, and a tile placed in roomTable, such as one of the
  // 7 disks, has to be changed there too.
  static const std::map<TileChar, int> kCounts = {
      {Tile::Empty, 18881}, {Tile::Stone, 4350}, {Tile::Brick, 787}, {Tile::Ledge, 420}, {Tile::FloorSpike, 318},
      {Tile::Pillar, 313}, {Tile::Coin, 290}, {Tile::HiddenWall, 277}, {Tile::BlinkingBlock, 206},
      {Tile::FalseBrick, 173}, {Tile::DeadlyGround, 154}, {Tile::Bar, 141}, {Tile::ConveyorLeft, 128},
      {Tile::ConveyorRight, 113}, {Tile::Grass, 110}, {Tile::BlinkingBlockHidden, 109}, {Tile::CeilingSpike, 102},
      {Tile::SinkingBlock, 65}, {Tile::CoinSecondPhase, 23}, {Tile::Energy, 14}, {Tile::Disk, 7},
      {Tile::RedDoor, 4}, {Tile::BlueDoor, 3}, {Tile::GreenDoor, 2}, {Tile::WhiteDoor, 2}, {Tile::RedKey, 1},
      {Tile::BlueKey, 1}, {Tile::GreenKey, 1}, {Tile::WhiteKey, 1}, {Tile::Treasure, 1}, {Tile::Spring, 1},
      {Tile::Barrier, 1}, {Tile::Gem, 1}};
  std::map<TileChar, int> counts;
  for (const auto& room : w.rooms)
    for (const auto& row : room)
      for (TileChar c : row) ++counts[c];
  for (const auto& [c, n] : counts)
    if (!findTile(c))
      faults.push_back("world: the character " + quoted(c) + " is not a map character (" + std::to_string(n) +
                       " times)");
  for (const auto& [c, want] : kCounts) {
    const int have = counts.count(c) ? counts[c] : 0;
    if (have != want)
      faults.push_back("world: " + quoted(c) + " occurs " + std::to_string(have) + " times, not " + std::to_string(want));
  }
}

// The figure's three bitmaps, pixel by pixel.
void figureBitmapsInPlace(const WorldData& w, Faults& faults) {
  // One digit per pixel, turned into a colour by subtracting '0': the fifth digit of the first row
  // is '6', so that pixel must be 6. This notation reaches 9, while readWorld takes colours up to
  // 15.
  static const char* const kBitmaps[3][10] = {
      {"0000660000", "0006666000", "0006666000", "0000660060", "0099999960", "0699999900", "0609999000",
       "0022222000", "0220002250", "0555005500"},
      {"0000660000", "0006666000", "0606666000", "0690660000", "0099999960", "0009999960", "0009999000",
       "0002292000", "0522922250", "0520000250"},
      {"0000660000", "0006666000", "0006666066", "0000660099", "0009999990", "0699999900", "0699999000",
       "0022222205", "5220000225", "5200000025"}};
  for (int b = 0; b < 3; ++b)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if (w.sprites[static_cast<std::size_t>(b)][static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] !=
            kBitmaps[b][y][x] - '0')
          faults.push_back("sprite " + std::to_string(b + 1) + " row " + std::to_string(y + 1) + " column " +
                           std::to_string(x + 1) + ": not the figure's colour");
}

}  // namespace

RoomKind roomKind(int roomX, int roomY) { return factsOf(roomX, roomY).kind; }

std::vector<std::string> checkWorldRules(const WorldData& w) {
  Faults faults;
  for (int y = 1; y <= kWorldHeight; ++y)
    for (int x = 1; x <= kWorldWidth; ++x)
      for (RoomRule rule : kRoomRules) rule(w, x, y, faults);
  everyRoomReachedAndTheBarrierRoomsCutOff(w, faults);
  return faults;
}

// The checks overlap: one wrong cell on the start room's edge can be reported by the drawing, by
// the list of openings and by the counts. The rules of checkWorldRules are not run from here, so a
// full test calls both.
std::vector<std::string> checkBuiltInFacts(const WorldData& w) {
  Faults faults;
  startRoomAsDrawn(w, faults);
  for (int y = 1; y <= kWorldHeight; ++y)
    for (int x = 1; x <= kWorldWidth; ++x) roomAsListed(w, x, y, faults);
  letteringInPlace(w, faults);
  characterCountsExact(w, faults);
  figureBitmapsInPlace(w, faults);
  return faults;
}

}  // namespace tamrik
