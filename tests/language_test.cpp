// SPDX-License-Identifier: GPL-2.0-or-later
// The game in English: every screen shows the catalogue's lines where the
// German ones stand, and the question answers to the language's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/effects.h"
#include "draw/animation.h"
#include "play/life.h"
#include "pc/cp437.h"
#include "text/language.h"
#include "text/screen_text.h"
#include "text/catalogue.h"
#include "draw/sprites.h"
#include "screens/screens.h"
#include "play/program.h"
#include "test_support.h"

namespace tamrik {
namespace {

using test::HeadlessGame;
using test::textShows;

const Language& english() { return *findLanguage("en"); }

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    lines.push_back(utf8ToCp437(text.substr(0, end)));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// Each line of the screen as the catalogue gives it, at its row and column in
// its colour; an underline as long as the line above it.
void expectScreen(const DrawingSurface& s, const Language& language, std::span<const ScreenLine> screen) {
  std::size_t above = 0;
  for (const ScreenLine& l : screen) {
    const std::vector<std::string> lines =
        l.underline ? std::vector<std::string>{std::string(above, l.text[0])} : linesOf(language.text(l.text));
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(textShows(s, l.row + static_cast<int>(i), l.column, lines[i], l.colour))
          << "row " << l.row + static_cast<int>(i) << ": " << cp437ToUtf8(lines[i]);
    above = lines.back().size();
  }
}

TEST(Languages, EnglishScreensShowTheCatalogueLineByLine) {
  struct Case {
    const char* keys;
    const char* event;  // the screen the run ends on
    std::span<const ScreenLine> screen;
  };
  const Case cases[] = {
      {"", "menu", menuScreen()},
      {"100 tap 3\n", "help1", helpPage1()},
      {"100 tap 3\n120 tap space\n", "help2", helpPage2()},
      {"100 tap 1\n120 tap esc\n", "question", questionScreen()},
      {"100 tap 1\n110 down k\n110 down l\n", "saveScreen", saveScreen()},
      {"100 tap 2\n", "loadScreen", loadScreen()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    HeadlessGame g(c.keys);
    g.game.language = &english();
    g.run([&] { runProgram(g.game); });
    ASSERT_EQ(g.events().back(), c.event);
    expectScreen(g.pc.screen, english(), c.screen);
    // The German lines are not there.
    for (const ScreenLine& l : c.screen) {
      if (!l.underline && english().text(l.text) != l.text) {
        EXPECT_FALSE(textShows(g.pc.screen, l.row, l.column, linesOf(l.text)[0], l.colour)) << l.text;
      }
    }
  }
  // The help pages' English sections: fewer lines than the German, and the rows below them blank.
  HeadlessGame g("100 tap 3\n");
  g.game.language = &english();
  g.run([&] { runProgram(g.game); });
  EXPECT_TRUE(textShows(g.pc.screen, 11, 2, "right.", 10));
  EXPECT_TRUE(textShows(g.pc.screen, 12, 2, std::string(38, ' '), 0));
}

TEST(Languages, TheQuestionAnswersToTheLanguagesKeys) {
  struct Case {
    const char* language;
    const char* key;
    const char* after;  // "menu": yes; "play": no, play goes on; "question": still asking
  };
  const Case cases[] = {
      {"en", "y", "menu"},      {"en", "j", "menu"},      {"en", "n", "play"},
      {"de", "j", "menu"},      {"de", "n", "play"},      {"de", "y", "question"},
      {"en", "a", "question"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.key);
    HeadlessGame g(std::string("100 tap 1\n120 tap esc\n130 tap ") + c.key + "\n", 140);
    g.game.language = findLanguage(c.language);
    g.run([&] { runProgram(g.game); });
    const std::string after = c.after;
    EXPECT_EQ(g.events().back(), after == "menu" ? "menu" : "question");
    const bool asking =
        textShows(g.pc.screen, 8, 10, utf8ToCp437(g.game.language->text(questionScreen()[0].text)), 14);
    EXPECT_EQ(asking, after == "question");
    // After no, the room is back and play goes on to the tick limit.
    if (after == "play") {
      EXPECT_EQ(g.pc.tick(), 140u);
    }
  }
}

TEST(Languages, SlotLinesStatusLineAndFinalScoreInEnglish) {
  // The load screen tells of an empty slot, padded to cover a longer line.
  HeadlessGame load("100 tap 2\n110 tap 3\n");
  load.game.language = &english();
  load.run([&] { runProgram(load.game); });
  EXPECT_TRUE(textShows(load.pc.screen, 20, 10, "No saved game in slot 3   ", 12));

  // A save that fails says so for two seconds; the run ends while it does.
  HeadlessGame save("100 tap 1\n110 down k\n110 down l\n115 tap 1\n", 125);
  save.game.language = &english();
  save.run([&] { runProgram(save.game); });
  EXPECT_TRUE(textShows(save.pc.screen, 20, 10, "Saving failed" + std::string(13, ' '), 12));

  // The status line: the label filled with blanks up to the score.
  HeadlessGame play("100 tap 1\n", 110);
  play.game.language = &english();
  play.run([&] { runProgram(play.game); });
  EXPECT_TRUE(textShows(play.pc.screen, 1, 15, "Score: ", 9));
  EXPECT_TRUE(textShows(play.pc.screen, 1, 22, " 0 ", 14));

  // The closing screen's last line.
  HeadlessGame end("10 tap space\n");
  end.game.language = &english();
  end.game.state.screenMode = 7;
  end.pc.screen.setMode(7);
  initWorld(end.game, buildSprites);
  end.game.state.score = 27795;
  end.pc.installKeyHandler();
  end.run([&] { closingScreen(end.game); });
  EXPECT_TRUE(textShows(end.pc.screen, 12, 15, " 27795 points!", end.pc.screen.currentTextColour()));
}

}  // namespace
}  // namespace tamrik
