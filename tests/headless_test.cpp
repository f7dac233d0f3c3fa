// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "frontends/headless/script.h"
#include "screens/screens.h"
#include "play/program.h"
#include "test_support.h"

namespace tamrik {
namespace {

using test::HeadlessGame;

TEST(Script, BadLinesSayWhereAndWhy) {
  struct Case {
    const char* text;
    int line;
    const char* reason;
  };
  // Each reason is matched by a fragment, so the wording around it may change. For sc:N, 0 and 128
  // lie just outside the range 1 to 127.
  for (const Case& c : std::vector<Case>{
           {"10 tap a\n5 tap b\n", 2, "before"},
           {"x tap a\n", 1, "not a whole number"},
           {"-1 tap a\n", 1, "not a whole number"},
           {"# ok\n\n3 press a\n", 3, "not down, up or tap"},
           {"3 tap\n", 1, "TICK ACTION KEY"},
           {"3 tap a b\n", 1, "TICK ACTION KEY"},
           {"3 tap qq\n", 1, "unknown key"},
           {"3 tap sc:0\n", 1, "sc:N"},
           {"3 tap sc:128\n", 1, "sc:N"},
           {"3 tap char:ab\n", 1, "one character"},
           {"3 tap char:\xe2\x82\xac\n", 1, "code page 437"},
           {"3 tap f13\n", 1, "unknown key"},
       }) {
    auto r = parseScript(c.text);
    auto* e = std::get_if<ScriptError>(&r);
    // This must stop the test, because the checks below dereference e.
    ASSERT_NE(e, nullptr) << c.text;
    EXPECT_EQ(e->line, c.line) << c.text;
    EXPECT_NE(e->reason.find(c.reason), std::string::npos) << c.text << ": " << e->reason;
  }
}

// A tap becomes a press on its own tick and a release on the next, so two taps and three single
// actions give 2 * 2 + 3 = 7 events. Lines may end in "\r\n" or "\n".
TEST(Script, KeysAndTheirOrder) {
  auto events = test::script(
      "# comment\r\n"
      "10 tap a\r\n"
      "11 down lshift\n"
      "11 down kp7\n"
      "12 up sc:71\n"
      "12 tap char:\xc2\xa7\n");
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].tick, 10u);
  EXPECT_TRUE(events[0].down);
  EXPECT_EQ(events[0].scanCode, 30);
  EXPECT_EQ(events[1].tick, 11u);  // the tap's release comes before later lines of its tick
  EXPECT_FALSE(events[1].down);
  EXPECT_EQ(events[2].scanCode, 42);
  EXPECT_TRUE(events[2].isShift);
  EXPECT_EQ(events[3].scanCode, 71);
  EXPECT_EQ(events[3].typed, "7");
  // sc:71 names the same key as kp7, so this is the release of the key pressed above.
  EXPECT_EQ(events[4].scanCode, 71);
  EXPECT_FALSE(events[4].down);
  EXPECT_EQ(events[5].scanCode, 0);
  EXPECT_EQ(events[5].typed, "\x15");  // § is code 21
  EXPECT_EQ(events[6].tick, 13u);
}

// At about 18.2 ticks a second, 0.05 s is 0.91 and rounds to 1, and 1 s rounds to 18, which puts
// the clock at 19.
TEST(HeadlessClock, DelaysMoveTheClockAndPollsDoNot) {
  HeadlessGame g("100 tap a\n");
  g.pc.delay(0.05f);
  EXPECT_EQ(g.pc.tick(), 1u);
  g.pc.delay(1.0f);
  EXPECT_EQ(g.pc.tick(), 19u);
  for (int i = 0; i < 999; ++i) EXPECT_EQ(g.pc.readKey(), "");
  EXPECT_EQ(g.pc.tick(), 19u);
  // The thousandth empty poll in a row jumps to the next event.
  EXPECT_EQ(g.pc.keyWaiting(), 0);
  EXPECT_EQ(g.pc.tick(), 100u);
  EXPECT_EQ(g.pc.readKey(), "a");
}

TEST(HeadlessClock, ShiftedKeysAndTheHandler) {
  HeadlessGame g("1 down lshift\n1 tap 1\n3 up lshift\n3 tap 1\n5 tap left\n7 tap a\n");
  // These 18 ticks run past the whole script, so the four keys queue up before the first read. The
  // shift state at the press decides the character, not the state at the read.
  g.pc.delay(1.0f);
  EXPECT_EQ(g.pc.readKey(), "!");
  EXPECT_EQ(g.pc.readKey(), "1");
  EXPECT_EQ(g.pc.readKey(), extendedKey(75));
  EXPECT_EQ(g.pc.readKey(), "a");
  // With the handler installed keys are held, not typed.
  HeadlessGame h("2 down space\n4 up space\n");
  h.pc.installKeyHandler();
  // Tick 3 lies between the press at 2 and the release at 4; one more tick brings the release.
  h.pc.delay(0.15f);  // 3 ticks
  EXPECT_TRUE(h.pc.keyHeld(57));
  h.pc.delay(0.05f);
  EXPECT_FALSE(h.pc.keyHeld(57));
  h.pc.removeKeyHandler();
  EXPECT_EQ(h.pc.readKey(), "");
}

// run returns false when it has to break off its body, and true when the body returns by itself,
// which neither endless loop here can do.
TEST(HeadlessClock, RunEndsWhenTheScriptIsSpentOrTheLimitIsReached) {
  HeadlessGame g("5 tap a\n");
  EXPECT_FALSE(g.run([&] {
    for (;;) (void)g.pc.readKey();
  }));
  EXPECT_EQ(g.pc.tick(), 6u);  // the tap's release was the last event
  HeadlessGame h("", 40);
  EXPECT_FALSE(h.run([&] {
    for (;;) h.pc.delay(1.0f);
  }));
  // Delays of 18 ticks would pass 18, 36 and 54; the third is cut short at the limit.
  EXPECT_EQ(h.pc.tick(), 40u);
}

TEST(Menu, AWaitingMenuGetsItsKeyAtOnce) {
  HeadlessGame g("500 tap x\n500 tap up\n900 tap 3\n");
  std::string choice;
  ASSERT_TRUE(g.run([&] { choice = mainMenu(g.game); }));
  EXPECT_EQ(choice, "3");
  // The menu passes over x and the arrow, and returns on the press of 3, before its release at
  // 901.
  EXPECT_EQ(g.pc.tick(), 900u);
  EXPECT_TRUE(g.pc.keyboard.handlerInstalled());
}

TEST(Menu, KeyWaitingBeforeTheMenuIsTakenAtOnce) {
  HeadlessGame g("0 tap 2\n");
  std::string choice;
  ASSERT_TRUE(g.run([&] { choice = mainMenu(g.game); }));
  EXPECT_EQ(choice, "2");
  EXPECT_EQ(g.pc.tick(), 0u);
}

TEST(KeyWait, DiscardsWaitingKeysAndKeepsTheNewOne) {
  // Two keys are waiting when the wait starts; the key at tick 40 ends it.
  HeadlessGame g("0 tap a\n0 tap b\n40 tap c\n");
  ASSERT_TRUE(g.run([&] { waitForKey(g.game.pc); }));
  EXPECT_EQ(g.pc.tick(), 40u);
  EXPECT_TRUE(g.pc.keyboard.handlerInstalled());
  // The handler must come off before the read, but taking it off does not empty the buffer.
  g.pc.removeKeyHandler();
  EXPECT_EQ(g.pc.readKey(), "c");  // still in the buffer
}

TEST(KeyWait, ModifiersAloneDoNotEndIt) {
  HeadlessGame g("10 tap lshift\n20 tap ctrl\n30 tap alt\n40 tap kp5\n");
  ASSERT_TRUE(g.run([&] { waitForKey(g.game.pc); }));
  EXPECT_EQ(g.pc.tick(), 40u);
}

// Empty polls count towards the thousand that make the clock jump. A hundred reads stay below
// that, so tick 1 cannot arrive while keys are still being discarded.
TEST(KeyWait, TheDiscardingReadsNeverSwallowALaterKey) {
  // The key comes one tick after the wait begins; the 100 reads that empty the
  // buffer happen at once and must leave it alone.
  HeadlessGame g("1 tap q\n");
  ASSERT_TRUE(g.run([&] { waitForKey(g.game.pc); }));
  g.pc.removeKeyHandler();
  EXPECT_EQ(g.pc.readKey(), "q");
}

}  // namespace
}  // namespace tamrik
