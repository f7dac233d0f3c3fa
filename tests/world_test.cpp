// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/game.h"
#include "draw/sprites.h"
#include "test_support.h"
#include "world/world.h"
#include "world/world_check.h"
#include "world/world_text.h"

namespace tamrik {
namespace {

// The lines of the built-in text, without their line ends.
std::vector<std::string> builtInLines() {
  // A line is pushed when its CR is met, so characters after the last CR are dropped. Entry n of
  // the result is line n + 1 of the text.
  std::vector<std::string> lines;
  std::string text(kBuiltInWorldText);
  if (!text.empty() && text.back() == '\x1a') text.pop_back();
  std::string cur;
  for (char c : text) {
    if (c == '\r') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return lines;
}

// The end also follows the last line, so joining builtInLines() with "\r" gives the built-in text
// without its closing \x1a marker.
std::string join(const std::vector<std::string>& lines, const std::string& end) {
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

TEST(WorldText, BuiltInTextKeepsItsFormat) {
  const std::string_view t = kBuiltInWorldText;
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), '\x1a');
  // 30 sprite lines, the size line, then 50 rooms of one header and 18 rows each: 30 + 1 + 50 * 19
  // = 981.
  EXPECT_EQ(std::count(t.begin(), t.end(), '\r'), 981);
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 0);
  // Entry 30 follows the sprite lines and gives the grid, 10 rooms across and 5 down. Entry 31 is
  // the header of room (1, 1), whose rows fill entries 32 to 49; later tests edit the text by
  // these indexes.
  EXPECT_EQ(builtInLines()[30], "10, 5");
  EXPECT_EQ(builtInLines()[31], "1, 1");
  WorldData w;
  EXPECT_FALSE(readWorld(t, w).has_value());
  EXPECT_EQ(writeWorld(w), std::string(t));  // read and written back, byte for byte
}

TEST(WorldText, OtherLineEndsAndNoEndMarkerAreRead) {
  WorldData w;
  for (const char* end : {"\r", "\n", "\r\n"}) {
    std::string text = join(builtInLines(), end);
    EXPECT_FALSE(readWorld(text, w).has_value()) << "line end " << (end[0] == '\n' ? "LF" : end[1] ? "CRLF" : "CR");
    EXPECT_FALSE(readWorld(text + "\x1a", w).has_value());
  }
  // w still holds the last reading, the CRLF text with the marker, so a CR or LF left in the row
  // would show here.
  EXPECT_EQ(w.row(1, 1, 1), builtInWorld().row(1, 1, 1));
}

TEST(WorldText, MalformedTextsSayLineColumnAndReason) {
  // make edits the lines in place and returns the text to read. line and column count from 1;
  // column 0 alone marks a fault of a whole line, and 0 for both a fault of the whole text. reason
  // need only occur somewhere in the message.
  struct Case {
    const char* what;
    std::function<std::string(std::vector<std::string>&)> make;
    int line, column;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"empty", [](auto&) { return std::string(); }, 0, 0, "empty"},
      {"huge", [](auto&) { return std::string(3 << 20, '.'); }, 0, 0, "bytes"},
      {"binary", [](auto& l) { l[40][3] = '\x01'; return join(l, "\r"); }, 41, 4, "binary"},
      {"marker inside", [](auto& l) { l[40][0] = '\x1a'; return join(l, "\r"); }, 41, 1, "end marker"},
      {"missing line", [](auto& l) { l.pop_back(); return join(l, "\r"); }, 981, 0, "ends after 980 lines"},
      {"extra line", [](auto& l) { l.push_back("MMMM"); return join(l, "\r"); }, 982, 0, "extra line"},
      {"short map line", [](auto& l) { l[33].pop_back(); return join(l, "\r"); }, 34, 0, "29 characters"},
      {"long map line", [](auto& l) { l[33] += "M"; return join(l, "\r"); }, 34, 0, "31 characters"},
      {"comma in map", [](auto& l) { l[33][5] = ','; return join(l, "\r"); }, 34, 6, "comma"},
      {"quote in map", [](auto& l) { l[33][7] = '"'; return join(l, "\r"); }, 34, 8, "double quote"},
      {"blank in map", [](auto& l) { l[33][0] = ' '; return join(l, "\r"); }, 34, 1, "blank"},
      {"word for a number", [](auto& l) { l[2] = "0, 0, zero, 0, 0, 0, 0, 0, 0, 0"; return join(l, "\r"); }, 3, 7, "not a whole number"},
      {"sprite colour 16", [](auto& l) { l[4] = "0, 0, 0, 0, 16, 0, 0, 0, 0, 0"; return join(l, "\r"); }, 5, 13, "outside 0..15"},
      {"sprite line too short", [](auto& l) { l[4] = "0, 0, 0"; return join(l, "\r"); }, 5, 0, "10 numbers"},
      {"size line", [](auto& l) { l[30] = "10, 6"; return join(l, "\r"); }, 31, 0, "10, 5"},
      {"header word", [](auto& l) { l[31] = "1, one"; return join(l, "\r"); }, 32, 4, "not a whole number"},
  };
  for (auto& c : cases) {
    auto lines = builtInLines();
    std::string text = c.make(lines);
    WorldData w;
    w.rooms[0][0] = "untouched";
    auto e = readWorld(text, w);
    ASSERT_TRUE(e.has_value()) << c.what;
    EXPECT_EQ(e->line, c.line) << c.what;
    EXPECT_EQ(e->column, c.column) << c.what;
    EXPECT_NE(e->reason.find(c.reason), std::string::npos) << c.what << ": " << e->reason;
    EXPECT_EQ(w.rooms[0][0], "untouched") << c.what;  // a refused text changes nothing
  }
}

TEST(WorldText, BlanksAroundItemsAreSkipped) {
  auto lines = builtInLines();
  lines[0] = "  0,0 ,\t0,   0, 6 , 6, 0, 0, 0, 0   ";
  lines[31] = "7 , 9";  // header numbers are not checked
  WorldData w;
  ASSERT_FALSE(readWorld(join(lines, "\r"), w).has_value());
  EXPECT_EQ(w.sprites[0][0][4], 6);
  EXPECT_EQ(w.headers[0][0], 7);
}

// Gives each test its own headless game. init can run again within a test, as another start over
// the same state: 0 is a new game, 1 keeps the rooms and door flags already there.
class WorldLoading : public ::testing::Test {
 protected:
  test::HeadlessGame g{""};
  Game& game = g.game;
  void init(Single loaded) {
    game.state.screenMode = 7;
    game.state.loadedGame = loaded;
    initWorld(game, buildSprites);
  }
};

TEST_F(WorldLoading, NewGameFillsEveryRoomAndTheDoors) {
  game.pc.screen.setMode(7);
  init(0);
  loadRoom(game, 1, 1);
  EXPECT_EQ(game.world.map.rowText(1), builtInWorld().row(1, 1, 1));
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 10; ++x)
      for (int r = 1; r <= 18; ++r) ASSERT_EQ(game.world.store.row(x, y, r), builtInWorld().row(x, y, r));
  for (char door : {'5', '7', '9', 'B', 'P', ';', 'M'}) EXPECT_EQ(game.world.flags.of(door), 1.0f) << door;
  for (char harmful : {'S', 'V', 'X'}) EXPECT_EQ(game.world.flags.of(harmful), 2.0f) << harmful;
  // '\x81' lies outside ASCII and is negative where char is signed, so this also covers a lookup
  // with such a character.
  for (char open : {'.', '2', '*', 'O', 'E', ' ', 'a', '\x81'}) EXPECT_EQ(game.world.flags.of(open), 0.0f) << open;
}

TEST_F(WorldLoading, HeaderNumbersAreIgnored) {
  auto lines = builtInLines();
  lines[31] = "5, 3";  // the record of room (1, 1) claims to be (5, 3)
  // Entry 32 is row 1 of the record under that header, so the X shows where the record lands: its
  // place in the text decides, giving (1, 1), and (5, 3) keeps its own row.
  lines[32][3] = 'X';
  WorldData w;
  ASSERT_FALSE(readWorld(join(lines, "\r"), w).has_value());
  EXPECT_EQ(w.row(1, 1, 1)[3], 'X');
  EXPECT_EQ(w.row(5, 3, 1), builtInWorld().row(5, 3, 1));
}

TEST_F(WorldLoading, LoadedGameKeepsRoomsAndDoors) {
  game.pc.screen.setMode(7);
  init(0);
  // Three marks tell the two kinds of start apart: a changed row, an opened 9 and an opened P.
  // init(1) keeps the first two and sets P back to 1; init(0) restores the row and 9 as well.
  game.world.store.setRow(4, 1, 5, std::string(30, 'O'));
  game.world.flags.set('9', 0);
  game.world.flags.set('P', 0);
  init(1);
  EXPECT_EQ(game.world.store.row(4, 1, 5), std::string(30, 'O'));
  EXPECT_EQ(game.world.flags.of('9'), 0.0f);  // a door stays as it was
  EXPECT_EQ(game.world.flags.of('P'), 1.0f);  // the barrier closes again
  init(0);
  EXPECT_EQ(game.world.store.row(4, 1, 5), builtInWorld().row(4, 1, 5));
  EXPECT_EQ(game.world.flags.of('9'), 1.0f);
}

TEST_F(WorldLoading, SpritesAreReadOnEveryRunAndPageZeroIsUntouched) {
  game.pc.screen.setMode(7);
  game.pc.screen.fillBox(0, 0, 319, 199, 9);
  init(0);
  // Spoils a pixel that init(0) has read; finding 0 again after init(1) shows that a loaded game
  // reads the sprites anew.
  game.world.spritePixels[0][0][0] = 13;
  init(1);
  EXPECT_EQ(game.world.spritePixels[0][0][0], 0);
  EXPECT_EQ(game.world.sprites.spriteRight1.at(4, 0), 6);
  EXPECT_EQ(game.pc.screen.drawingPage(), 0);
  EXPECT_EQ(game.pc.screen.displayPage(), 0);
  for (auto p : game.pc.screen.page(0)) ASSERT_EQ(p, 9);
  // The last image painted stays on the hidden page: mirrored bitmap 3.
  EXPECT_EQ(game.pc.screen.page(1)[10 * 320 + 1], 5);
  EXPECT_EQ(game.pc.screen.page(1)[10 * 320 + 2], 2);
}

TEST_F(WorldLoading, BlankRoomLoadsAsItsPicture) {
  init(0);
  loadRoom(game, 7, 1);
  for (int r = 1; r <= 18; ++r)
    for (int c = 1; c <= 30; ++c)
      ASSERT_EQ(game.world.map.at(r, c), (r == 1 || r == 18 || c == 1 || c == 30) ? 'M' : '.');
  // Nothing outside the map or the grid is ever read.
  EXPECT_EQ(game.world.map.at(19, 5), RoomMap::kOutside);
  EXPECT_EQ(game.world.map.at(0, 0), RoomMap::kOutside);
  // Column 11 is off the grid of 10 by 5 rooms; loading it gives the blank room's picture, with M
  // at the corner and '.' inside.
  loadRoom(game, 11, 1);
  EXPECT_EQ(game.world.map.at(1, 1), 'M');
  EXPECT_EQ(game.world.map.at(2, 2), '.');
}

}  // namespace
}  // namespace tamrik

namespace tamrik {
namespace {

// The checker passes the built-in world and finds each kind of fault in a
// copy of it changed in one place.
TEST(WorldCheck, BuiltInWorldPassesAndMutationsAreCaught) {
  EXPECT_EQ(checkWorldRules(builtInWorld()), std::vector<std::string>{});
  EXPECT_EQ(checkBuiltInFacts(builtInWorld()), std::vector<std::string>{});
  struct Case {
    const char* what;
    std::function<void(WorldData&)> change;
    const char* fault;
  };
  // Turns the 1-based room, row and column used in the messages into 0-based indexes: room (1, 2)
  // is (2 - 1) * 10 + 0 = 10. The result is a reference, so the changes below can write through
  // it.
  auto at = [](WorldData& w, int x, int y, int r, int c) -> char& {
    return w.rooms[static_cast<std::size_t>((y - 1) * 10 + (x - 1))][static_cast<std::size_t>(r - 1)]
                  [static_cast<std::size_t>(c - 1)];
  };
  // An opening has two sides, so changing one gives a mismatch. The cut-off and blank room cases
  // change both sides, which keeps them matched and leaves the rule about reaching or sealing a
  // room to report.
  std::vector<Case> cases = {
      {"opened outer border", [&](WorldData& w) { at(w, 4, 1, 1, 10) = '.'; }, "room (4, 1) row 1 column 10: the top border of the world is open"},
      {"moved special tile", [&](WorldData& w) { std::swap(at(w, 5, 1, 9, 18), at(w, 5, 1, 9, 19)); }, "room (5, 1) row 9 column 18: should hold \"4\""},
      {"count off by one", [&](WorldData& w) {
         // Stops after one cell: the first '.' between the borders becomes M, which takes the
         // count of '.' from 18881 to 18880.
         for (int c = 2; c < 30; ++c)
           if (at(w, 7, 1, 5, c) == '.') { at(w, 7, 1, 5, c) = 'M'; break; }
       }, "occurs 18880 times, not 18881"},
      {"broken blank room", [&](WorldData& w) { at(w, 7, 1, 5, 5) = 'O'; }, "room (7, 1) row 5 column 5: a blank room holds \"O\""},
      {"mismatched opening", [&](WorldData& w) { at(w, 1, 2, 1, 25) = 'M'; }, "room (1, 1) row 18 column 25: open at the bottom, but room (1, 2) is closed above it"},
      {"cut-off room of play", [&](WorldData& w) { at(w, 1, 2, 1, 25) = 'M'; at(w, 1, 1, 18, 25) = 'G'; }, "room (1, 2): cannot be reached from room (1, 1)"},
      {"opening into a blank room", [&](WorldData& w) { at(w, 6, 1, 5, 30) = '.'; at(w, 7, 1, 5, 1) = '.'; }, "room (7, 1) row 5 column 1: a sealed room has an opening"},
      {"start room changed", [&](WorldData& w) { at(w, 1, 1, 12, 5) = '.'; }, "room (1, 1) row 12 column 5: the start room holds"},
      {"title lettering", [&](WorldData& w) { at(w, 10, 1, 3, 4) = '.'; }, "room (10, 1) row 3 column 4: a cell of the lettering"},
      {"barrier bypassed", [&](WorldData& w) { at(w, 3, 5, 17, 1) = '.'; }, "can be reached without passing the barrier"},
  };
  for (const auto& c : cases) {
    WorldData w = builtInWorld();
    c.change(w);
    auto faults = checkWorldRules(w);
    auto facts = checkBuiltInFacts(w);
    faults.insert(faults.end(), facts.begin(), facts.end());
    bool found = false;
    // One change can break several rules, so other faults beside the expected one are accepted.
    for (const auto& f : faults) found |= f.find(c.fault) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": " << (faults.empty() ? "no fault" : faults.front());
  }
}

}  // namespace
}  // namespace tamrik
