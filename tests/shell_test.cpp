// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "pc/cp437.h"
#include "screens/screens.h"
#include "play/program.h"
#include "test_support.h"

namespace tamrik {
namespace {

using test::HeadlessGame;
using test::textShows;

struct Text {
  int row, column, colour;
  const char* utf8;
};

void expectTexts(const DrawingSurface& s, const std::vector<Text>& texts) {
  for (const auto& t : texts)
    EXPECT_TRUE(textShows(s, t.row, t.column, utf8ToCp437(t.utf8), t.colour))
        << "row " << t.row << " column " << t.column << ": " << t.utf8;
}

// The main menu as it must look: texts, the five frames and the 33 lines.
void expectMenuPicture(const DrawingSurface& s) {
  expectTexts(s, {{5, 10, 15, "Tamrik - Menü"},
                  {6, 10, 9, "-------------"},
                  {11, 8, 10, "Taste 1 = Neues Spiel"},
                  {13, 8, 9, "Taste 2 = Spiel laden"},
                  {15, 8, 12, "Taste 3 = Hilfe"},
                  {17, 8, 14, "Taste 4 = Ende"},
                  {23, 17, 8, "Von Quendrik"}});
  const int frameColours[5] = {6, 14, 15, 14, 6};
  for (int i = 0; i < 5; ++i) {
    for (int x = i; x <= 319 - i; ++x) {
      ASSERT_EQ(s.readPixel(x, i), frameColours[i]) << "frame " << i << " top at x " << x;
      ASSERT_EQ(s.readPixel(x, 199 - i), frameColours[i]) << "frame " << i << " bottom";
    }
    for (int y = i; y <= 199 - i; ++y) {
      ASSERT_EQ(s.readPixel(i, y), frameColours[i]) << "frame " << i << " left at y " << y;
      ASSERT_EQ(s.readPixel(319 - i, y), frameColours[i]) << "frame " << i << " right";
    }
  }
  // Each line from (v, 0) to (319, v) shows in light green where neither the
  // frames nor the texts cover it; the lines meet the right edge at y = v.
  for (int v = 0; v <= 320; v += 10) {
    int found = 0;
    for (int t = 0; t <= 100; ++t) {
      int x = v + (319 - v) * t / 100, y = v * t / 100;
      if (x < 5 || x > 314 || y < 5 || y > 194) continue;
      found += s.readPixel(x, y) == 10;
    }
    if (v >= 10 && v <= 190) {
      EXPECT_GT(found, 0) << "line " << v;
    }
  }
  EXPECT_EQ(s.readPixel(100, 150), 0);  // below the curve the screen is black
}

TEST(Flow, MenuHelpPagesAndTheKeyThatEndsTheProgram) {
  // "3" opens the help, a key turns to page 2, "4" closes it and, taken by
  // the menu, ends the program.
  HeadlessGame g("100 tap 3\n200 tap space\n300 tap 4\n");  // the title is over at tick 82
  std::vector<std::vector<std::uint8_t>> pictures;
  ASSERT_TRUE(g.run([&] { runProgram(g.game); }));
  EXPECT_EQ(g.events(), (std::vector<std::string>{"title", "menu", "help1", "help2", "menu", "exit"}));
  EXPECT_EQ(g.pc.tick(), 300u);
  expectMenuPicture(g.pc.screen);
}

TEST(Flow, HelpPagesShowTheirTexts) {
  HeadlessGame g("110 tap 3\n120 tap space\n");
  // Stop the run at page 2 and look at it; then check page 1 in a second run.
  g.run([&] { runProgram(g.game); });
  ASSERT_EQ(g.events().back(), "help2");
  const auto& s = g.pc.screen;
  expectTexts(s, {{2, 2, 14, "Tamrik - Hilfe"},
                  {3, 2, 12, "=============="},
                  {5, 2, 9, "Die Anzeigen"},
                  {6, 2, 10, "Der Balken links oben zeigt Ihre Le-"},
                  {7, 2, 10, "bens-Energie an.  Wenn er  leer ist,"},
                  {14, 2, 9, "Laden und Speichern"},
                  {16, 2, 10, "anfangen  müssen, können  Sie  Ihren"},
                  {19, 2, 10, "Sie können speichern, wenn Sie einen"},
                  {21, 2, 10, "haben."},
                  {23, 2, 12, "- Bitte eine Taste drücken -"}});
  HeadlessGame h("110 tap 3\n");
  h.run([&] { runProgram(h.game); });
  ASSERT_EQ(h.events().back(), "help1");
  expectTexts(h.pc.screen, {{2, 2, 14, "Tamrik - Hilfe"},
                            {5, 2, 9, "Spielsteuerung"},
                            {6, 2, 10, "Um die Spielfigur zu steuern, müssen"},
                            {8, 2, 10, "nen  Sprung zu  machen, drücken  Sie"},
                            {14, 2, 10, "zu springen, drücken Sie die '9'."},
                            {16, 2, 9, "Spiel-Ziel"},
                            {18, 2, 10, "Pyramide, aber  VORSICHT ! Auf Ihrem"},
                            {23, 2, 12, "- Bitte eine Taste drücken -"}});
  // "ü" is byte 81h of code page 437.
  EXPECT_TRUE(test::cellShows(h.pc.screen, 6, 2 + 31, 0x81, 10));
}

TEST(Flow, KeysTypedEarlyDoNotSkipAHelpPage) {
  // Keys typed before page 1 is shown and the key closing page 1 do not close page 2.
  HeadlessGame g("110 tap 3\n110 tap x\n110 tap y\n150 tap space\n");
  g.run([&] { runProgram(g.game); });
  EXPECT_EQ(g.events(), (std::vector<std::string>{"title", "menu", "help1", "help2"}));
  EXPECT_EQ(g.pc.tick(), 151u);  // the release of the space bar was the last event
}

TEST(Flow, OtherKeysLeaveTheMenuWaiting) {
  HeadlessGame g("110 tap a\n120 tap esc\n130 tap up\n140 down lshift\n141 tap 1\n142 up lshift\n150 tap f1\n");
  g.run([&] { runProgram(g.game); });
  EXPECT_EQ(g.events(), (std::vector<std::string>{"title", "menu"}));
  expectMenuPicture(g.pc.screen);
}

TEST(Flow, QuitGameAndLeftLoadScreenLeadBackToTheMenu) {
  HeadlessGame g("110 tap 1\n120 tap esc\n130 tap j\n140 tap 2\n150 tap esc\n160 tap 4\n");
  ASSERT_TRUE(g.run([&] { runProgram(g.game); }));
  EXPECT_EQ(g.events(), (std::vector<std::string>{"title", "menu", "newGame", "roomStart", "question", "menu",
                                                  "loadScreen", "menu", "exit"}));
  EXPECT_EQ(g.game.state.loadedGame, 1.0f);
  EXPECT_FALSE(g.pc.keyboard.handlerInstalled());
}

TEST(Flow, GamesSideBySideDoNotShareState) {
  HeadlessGame a("110 tap 3\n");
  HeadlessGame b("110 tap 4\n");
  a.run([&] { runProgram(a.game); });
  ASSERT_TRUE(b.run([&] { runProgram(b.game); }));
  EXPECT_EQ(a.events().back(), "help1");
  EXPECT_EQ(b.events().back(), "exit");
}

}  // namespace
}  // namespace tamrik
