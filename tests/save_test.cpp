// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"
#include "screens/screens.h"
#include "play/program.h"
#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::PlayRun;
using test::TestWorld;

// Gives each test an empty directory of its own. Process number and test name are part of the
// path, so tests running side by side do not delete each other's files.
class SaveDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tamrik-save-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // A test may have taken away the write permission, and without it the files inside could not
    // be removed.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  // Has to match the names DirectorySaveStore uses: slot 2 is the file Spiel.T12.
  fs::path slot(int n) const { return dir / ("Spiel.T1" + std::to_string(n)); }
  fs::path dir;
};

// Letter and column both move on with i, so neighbouring rows differ and a lost or swapped row is
// noticed. Row 31 has an F in its second column, as 31 % 26 is 5 and 31 % 30 is 1. The pattern
// repeats after 390 rows.
std::string row(int i) {
  std::string r(30, '.');
  r[static_cast<std::size_t>(i % 30)] = static_cast<char>('A' + i % 26);
  return r;
}

// Twelve numbers in the order of the file, then 900 rows: 50 rooms of 18 rows each. The values
// mostly differ, so that two fields mixed up would be seen.
SavedGame knownGame() {
  SavedGame s{3, 5, 44, 125, 23150, 2, 36, 0, 1, 0, 1, 20, {}};
  for (int i = 0; i < 900; ++i) s.rows.push_back(row(i));
  return s;
}

TEST(SaveFile, KnownGameGivesTheseBytes) {
  std::string want = "3,5\r\n44,125\r\n23150\r\n2\r\n36\r\n0\r\n1\r\n0\r\n1\r\n20\r\n";
  for (int i = 0; i < 900; ++i) want += "\"" + row(i) + "\"\r\n";
  EXPECT_EQ(writeSaveFile(knownGame()), want);
  // Values that are not whole keep their fraction in the number form of the game.
  SavedGame odd = knownGame();
  odd.energy = -2;
  odd.score = 0.5f;
  std::string text = writeSaveFile(odd);
  // Score, lives and energy in a row: 0.5 is written without the leading zero, and -2 keeps its
  // sign.
  EXPECT_NE(text.find("\r\n.5\r\n2\r\n-2\r\n"), std::string::npos);
}

TEST(SaveFile, ReadBackGivesEveryValueAndRow) {
  std::string error;
  auto back = readSaveFile(writeSaveFile(knownGame()), error);
  ASSERT_TRUE(back.has_value()) << error;
  SavedGame k = knownGame();
  EXPECT_EQ(std::vector<Single>({back->roomX, back->roomY, back->playerX, back->playerY, back->score, back->lives,
                                 back->energy, back->door5, back->door7, back->door9, back->doorB, back->jumpHeight}),
            std::vector<Single>({k.roomX, k.roomY, k.playerX, k.playerY, k.score, k.lives, k.energy, k.door5,
                                 k.door7, k.door9, k.doorB, k.jumpHeight}));
  EXPECT_EQ(back->rows, k.rows);
}

TEST(SaveFile, BadFilesAreRefusedOrReadAsTheRuleSays) {
  const std::string good = writeSaveFile(knownGame());
  // Splits at the line feed and cuts off the carriage return, which relies on the writer ending
  // every line with both.
  auto lines = [&] {
    std::vector<std::string> out;
    std::stringstream ss(good);
    std::string l;
    while (std::getline(ss, l)) out.push_back(l.substr(0, l.size() - 1));
    return out;
  };
  auto join = [](const std::vector<std::string>& ls, const char* end = "\r\n") {
    std::string out;
    for (const auto& l : ls) out += l + end;
    return out;
  };
  auto with = [&](std::size_t index, const std::string& text) {
    auto ls = lines();
    ls[index] = text;
    return join(ls);
  };
  struct Case {
    const char* what;
    std::string text;
    const char* refusal;  // nullptr: read
  };
  auto short_ = lines();
  // A whole file has 910 lines, 10 with numbers and 900 with rows, so this one lacks just its last
  // row.
  short_.resize(909);
  auto extra = lines();
  extra.push_back("\"garbage\"");
  std::string binary(4000, '\0');
  // The same bytes in each run. As 37 is odd, every 256 bytes contain all byte values once, line
  // ends and quotes included.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37 % 256);
  // Rooms run from 1 to 10 across and 1 to 5 down, and positions lie below 300 and 180, so 0,179
  // is still read. 1E+39 is too large for a single precision number. Any of the three line ends is
  // accepted, and lines after the last row are ignored.
  std::vector<Case> cases = {
      {"empty", "", "ends after 0 lines"},
      {"binary", binary, ""},
      {"ends early", join(short_), "ends after 909 lines"},
      {"word for a number", with(2, "lots"), "line 3: 'lots' is not a number"},
      {"empty number", with(3, ""), "line 4"},
      {"not finite", with(4, "1E+39"), "not a finite number"},
      {"room x 0", with(0, "0,5"), "not a room"},
      {"room x 11", with(0, "11,1"), "not a room"},
      {"room y 6", with(0, "1,6"), "not a room"},
      {"room not whole", with(0, "1.5,2"), "not a room"},
      {"one coordinate", with(0, "3"), "expected 2 numbers"},
      {"x outside", with(1, "300,10"), "outside the room"},
      {"y outside", with(1, "10,180"), "outside the room"},
      {"negative x", with(1, "-2,10"), "outside the room"},
      {"row without quotes", with(500, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"), "line 501: a room row is not in double quotes"},
      {"row unclosed", with(10, "\"MMMM"), "line 11"},
      {"LF line ends", join(lines(), "\n"), nullptr},
      {"CR line ends", join(lines(), "\r"), nullptr},
      {"extra lines", join(extra), nullptr},
      {"blanks around numbers", with(2, "  23150 "), nullptr},
      {"edge positions", with(1, "0,179"), nullptr},
  };
  for (const auto& c : cases) {
    std::string error;
    auto r = readSaveFile(c.text, error);
    if (c.refusal) {
      EXPECT_FALSE(r.has_value()) << c.what;
      // Looks for a part of the message only. The empty text given for the binary case is found in
      // any message, so there just the refusal counts.
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.what << ": " << error;
    } else {
      EXPECT_TRUE(r.has_value()) << c.what << ": " << error;
    }
  }
  // Rows shorter or longer than 30 characters are filled with blanks or cut.
  std::string error;
  // Line index 10 is the first after the numbers and becomes rows[0], so index 11 below is
  // rows[1].
  auto r = readSaveFile(with(10, "\"MMM\""), error);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->rows[0], "MMM" + std::string(27, ' '));
  r = readSaveFile(with(11, "\"" + std::string(40, 'G') + "\""), error);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->rows[1], std::string(30, 'G'));
}

const std::string kWall(30, 'M');
const std::string kAir = "M" + std::string(28, '.') + "M";

// A closed room with walls around air. Positions count from the room's corner, so column 11, row
// 17 is (10 * 10, 16 * 10). A player started at (100, 160) stands on the item right away.
std::vector<std::string> floorRoom(char item = '.') {
  std::vector<std::string> rows(18, kAir);
  rows[0] = rows[17] = kWall;
  rows[16][10] = item;  // row 17, column 11: the item cell at (100, 160)
  return rows;
}

TEST_F(SaveDir, SaveFromTheDiskAndLoadInAnotherRun) {
  DirectorySaveStore store(dir.string());
  TestWorld w;
  w.room(1, 1, floorRoom('D'));
  {
    // Standing on the disk opens the save screen, and the key tapped at tick 5 picks slot 2.
    PlayRun run(w, "5 tap 2\n", 20);
    run.game.saves = &store;
    run.play(100, 160);
    auto ev = run.events();
    ASSERT_NE(std::find(ev.begin(), ev.end(), "saved"), ev.end());
    // The room and the whole status line are back.
    EXPECT_TRUE(test::textShows(run.pc.screen, 1, 15, "Punkte:", 9));
    EXPECT_TRUE(test::textShows(run.pc.screen, 1, 22, " 30 ", 14));
    EXPECT_EQ(run.pc.screen.readPixel(10, 3), 2);  // the energy bar's frame
  }
  const std::string text = slurp(slot(2));
  // These 25 characters are the first five lines: room, position, score, lives and energy. The
  // score of 30 is already in the file.
  EXPECT_EQ(text.substr(0, 25), "1,1\r\n100,160\r\n30\r\n4\r\n50\r\n");
  // The disk is gone from the saved room; every other room is as built.
  std::string error;
  auto saved = readSaveFile(text, error);
  ASSERT_TRUE(saved.has_value()) << error;
  EXPECT_EQ(saved->rows[16], kAir);
  // Starts behind the 18 rows of room (1, 1). Row i belongs to room i / 18 and is its row i % 18,
  // so 20 is the third row of the second room.
  for (std::size_t i = 18; i < 900; ++i)
    ASSERT_EQ(saved->rows[i], w.data.rooms[i / 18][i % 18]) << i;

  // Another run loads it from the menu and plays on from there.
  test::HeadlessGame other("100 tap 2\n110 tap 2\n120 tap esc\n130 tap j\n", 300, PlayRun::keptWorld(w));
  other.game.saves = &store;
  other.run([&] { runProgram(other.game); });
  auto ev = other.events();
  ASSERT_GE(ev.size(), 6u);
  // Title and menu are events 0 and 1, so the load screen is the third.
  EXPECT_EQ(ev[2], "loadScreen");
  EXPECT_EQ(ev[3], "loaded");
  EXPECT_EQ(ev[4], "roomStart");
  const std::vector<FrameValues> starts = other.roomStarts();
  ASSERT_FALSE(starts.empty());
  // The last room start is the one after loading, so it has to carry the values from the file.
  EXPECT_EQ(starts.back().playerX, 100);
  EXPECT_EQ(starts.back().playerY, 160);
  EXPECT_EQ(starts.back().score, 30);
  // Row and column count from 1 here. The disk taken before saving must not come back with the
  // loaded world.
  EXPECT_EQ(other.game.world.map.at(17, 11), '.');
}

TEST_F(SaveDir, SavingIntoAUsedSlotReplacesItWhole) {
  DirectorySaveStore store(dir.string());
  // Far longer than a saved game, which has about 31,000 bytes. If the old file were overwritten
  // without being shortened, x characters would remain at its end.
  std::ofstream(slot(1), std::ios::binary) << std::string(200000, 'x');
  // No disk in this room: holding K and L together opens the save screen, and 1 then picks the
  // slot.
  PlayRun run(TestWorld().room(1, 1, floorRoom()), "3 down k\n3 down l\n6 tap 1\n", 20);
  run.game.saves = &store;
  run.play(100, 160);
  const std::string text = slurp(slot(1));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 910);
  EXPECT_EQ(text.find('x'), std::string::npos);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().substr(0, 9), "Spiel.T11");
  // Exactly one entry may be left, so a helper file from the writing has to be gone too, even one
  // whose name begins like the slot's.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Slots whose writes fail, as on a full disk.
class FullDisk : public SaveStore {
 public:
  std::optional<std::string> read(int, std::string& error, bool& missing) override {
    error = "nothing here";
    missing = true;
    return std::nullopt;
  }
  // Fails for each slot with a fixed reason, which the test expects to find in the warning.
  bool write(int, std::string_view, std::string& error) override {
    error = "No space left on device";
    return false;
  }
};

TEST_F(SaveDir, AFailedSaveIsToldAndPlayGoesOnAsAfterASave) {
  FullDisk store;
  for (const char* keys : {"3 down k\n3 down l\n6 tap 3\n", "6 tap 3\n"}) {  // K+L in an empty room; a disk
    // Tells the two scripts apart by their third character: "6 tap 3" has a t there, "3 down k" a
    // d. A script added to the list has to keep to this.
    const bool disk = keys[2] == 't';
    const TestWorld w = TestWorld().room(1, 1, floorRoom(disk ? 'D' : '.'));
    // While the save screen tells of the failure.
    PlayRun telling(w, keys, 20);
    telling.game.saves = &store;
    telling.play(100, 160);
    EXPECT_TRUE(test::textShows(telling.pc.screen, 20, 10, "Speichern fehlgeschlagen  ", 12)) << keys;
    EXPECT_TRUE(test::textShows(telling.pc.screen, 5, 10, "Spiel zum Speichern w\x84hlen", 14)) << keys;

    std::vector<std::string> warnings;
    PlayRun run(w, keys, 80);
    run.game.saves = &store;
    run.game.warn = [&](const std::string& m) { warnings.push_back(m); };
    run.play(100, 160);
    // One failed save gives one warning, not one for each frame the message is shown.
    ASSERT_EQ(warnings.size(), 1u) << keys;
    EXPECT_NE(warnings[0].find("slot 3: No space left on device"), std::string::npos) << warnings[0];
    auto ev = run.events();
    // The event stands for a save that worked, so it must be missing here.
    EXPECT_EQ(std::find(ev.begin(), ev.end(), "saved"), ev.end());
    EXPECT_GT(run.frames().size(), 20u) << keys;  // play went on
    // The room went into the store as a save puts it there: the disk stays taken.
    if (disk) {
      EXPECT_EQ(run.game.world.store.row(1, 1, 17), kAir);
    }
    EXPECT_TRUE(test::textShows(run.pc.screen, 1, 15, "Punkte:", 9));
  }
}

TEST_F(SaveDir, AFailedWriteLeavesTheOldFile) {
  std::ofstream(slot(3), std::ios::binary) << "old game";
  DirectorySaveStore store(dir.string());

  // A slot file that is a directory, a save directory that is a file.
  fs::create_directory(slot(2));
  std::string error;
  // The name is taken by a directory, so the write has to fail and must leave that directory as it
  // is.
  EXPECT_FALSE(store.write(2, "data", error));
  EXPECT_TRUE(fs::is_directory(slot(2)));
  std::ofstream(dir / "file") << "x";
  // No slot can be created below a plain file, and the failure must come with a reason.
  DirectorySaveStore bad((dir / "file").string());
  EXPECT_FALSE(bad.write(1, "data", error));
  EXPECT_FALSE(error.empty());
  if (::geteuid() != 0) {
    // A read-only directory (root may write anyway, so only for other users).
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    // The old file itself may still be written. That the write fails nevertheless means that it
    // needs a new entry in the directory, and so never changes the old file in place.
    EXPECT_FALSE(store.write(3, "new game", error));
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(slurp(slot(3)), "old game");
  }
}

TEST_F(SaveDir, EscAndOtherKeysOnTheSlotScreens) {
  DirectorySaveStore store(dir.string());
  // Save screen: "a", Shift+1 and "4" do nothing; Esc writes nothing and play goes on.
  PlayRun run(TestWorld().room(1, 1, floorRoom('D')), "5 tap a\n6 down lshift\n7 tap 1\n8 up lshift\n9 tap 4\n10 tap esc\n", 30);
  run.game.saves = &store;
  run.play(100, 160);
  EXPECT_TRUE(fs::is_empty(dir));
  auto ev = run.events();
  // Esc leaves the screen for good: the player is still on the cell of the disk, yet it must not
  // open a second time.
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "saveScreen"), 1);
  EXPECT_GT(run.frames().size(), 10u);
  EXPECT_TRUE(test::textShows(run.pc.screen, 1, 22, " 30 ", 14));

  // Load screen: a slot without a file and a broken file are refused, the screen
  // waits on; Esc goes back to the menu.
  std::ofstream(slot(2), std::ios::binary) << "1,1\r\n";
  std::vector<std::string> warnings;
  test::HeadlessGame g("100 tap 2\n110 tap 1\n120 tap 2\n130 tap esc\n140 tap 4\n");
  g.game.saves = &store;
  g.game.warn = [&](const std::string& m) { warnings.push_back(m); };
  ASSERT_TRUE(g.run([&] { runProgram(g.game); }));
  // The two refused slots leave no event of their own: the load screen is entered once and stays
  // until Esc. The 4 then ends the program from the menu.
  EXPECT_EQ(g.events(), (std::vector<std::string>{"title", "menu", "loadScreen", "menu", "exit"}));
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("no saved game in slot 1"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("Spiel.T12: the file ends after 1 lines"), std::string::npos) << warnings[1];
  EXPECT_EQ(g.game.state.score, 0.0f);

  // The screen tells why: each line covers the one before.
  fs::create_directory(slot(3));
  struct Told {
    const char* keys;
    const char* line;
  };
  // The shorter text is filled with blanks to the 26 characters of the longer one, so that nothing
  // of an earlier message shows behind it. The second script checks just this order.
  for (const Told& t : {Told{"100 tap 2\n110 tap 1\n", "Kein Spielstand in Platz 1"},
                        Told{"100 tap 2\n110 tap 1\n120 tap 2\n", "Spielstand unlesbar       "},
                        Told{"100 tap 2\n110 tap 2\n120 tap 3\n", "Spielstand unlesbar       "}}) {
    test::HeadlessGame h(t.keys);
    h.game.saves = &store;
    h.run([&] { runProgram(h.game); });
    // The keys run out on the load screen, so the run ends there with the message still visible.
    ASSERT_EQ(h.events().back(), "loadScreen") << t.keys;
    EXPECT_TRUE(test::textShows(h.pc.screen, 20, 10, t.line, 12)) << t.keys;
    // The string is split after \x81 because the c that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_TRUE(test::textShows(h.pc.screen, 17, 10, "ESC = Zur\x81" "ck", 12)) << t.keys;
  }
}

}  // namespace
}  // namespace tamrik
