// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "pc/keyboard.h"
#include "pc/pc.h"

namespace tamrik {
namespace {

// The empty text lets every scan code be marked as held without naming a character for it.
TEST(Keyboard, RemoveClearsEntriesOneTo127) {
  Keyboard k;
  k.installHandler();
  for (int sc = 0; sc < 128; ++sc) k.keyDown(sc, "");
  k.removeHandler();
  EXPECT_EQ(k.state()[0], 1);  // entry 0 is left alone
  for (int sc = 1; sc < 128; ++sc) EXPECT_FALSE(k.keyHeld(sc)) << sc;
  // Removing while not installed only clears the table.
  k.removeHandler();
  EXPECT_FALSE(k.handlerInstalled());
}

// While the handler is installed a press only marks the key as held. Its text is dropped at once,
// as is text from typeText, so nothing turns up after removal.
TEST(Keyboard, KeysAreSwallowedWhileTheHandlerIsInstalled) {
  Keyboard k;
  k.installHandler();
  k.keyDown(30, "a");
  EXPECT_TRUE(k.keyHeld(30));
  k.typeText("x");
  EXPECT_FALSE(k.keyWaiting());
  k.keyUp(30);
  EXPECT_FALSE(k.keyHeld(30));
  k.removeHandler();
  EXPECT_EQ(k.takeKey(), "");  // never read later as a buffered key
}

// The two modes keep separate records: this press goes to the queue and leaves the held table
// alone. Installing the handler again does not clear the queue, so the blank can still be taken.
TEST(Keyboard, KeyReleasedWhileRemovedStaysReleased) {
  Keyboard k;
  k.installHandler();
  k.removeHandler();
  k.keyDown(57, " ");  // held while removed: typed, not held
  k.keyUp(57);
  k.installHandler();
  EXPECT_FALSE(k.keyHeld(57));
  EXPECT_EQ(k.takeKey(), " ");
}

// An extended key is a zero character followed by the scan code, and one takeKey returns both. An
// empty string means that no key waits, so the length has to tell the two apart.
TEST(Keyboard, ExtendedKeysReadAsTwoCharacters) {
  Keyboard k;
  k.keyDown(72, extendedKey(72));
  k.keyDown(2, "1");
  std::string up = k.takeKey();
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0], '\0');
  EXPECT_EQ(up[1], 72);
  EXPECT_EQ(k.takeKey(), "1");
  EXPECT_EQ(k.takeKey(), "");
}

// Of twenty keys the last five find the queue full and are dropped without an error.
TEST(Keyboard, QueueHoldsFifteenKeys) {
  Keyboard k;
  for (int i = 0; i < 20; ++i) k.typeText(std::string(1, static_cast<char>('a' + i)));
  int n = 0;
  while (!k.takeKey().empty()) ++n;
  EXPECT_EQ(n, 15);
}

// Letters beyond ASCII are single bytes of code page 437. The strings with a zero character need
// their length given, or they would end before the K.
TEST(Keyboard, UpperCase) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{{"j", "J"},
                                         {"n", "N"},
                                         {"az", "AZ"},
                                         {"1", "1"},
                                         {"\x84\x94\x81\x82\xa4\x86\x87", "\x8e\x99\x9a\x90\xa5\x8f\x80"},
                                         {"\xe1", "\xe1"},  // ß has no upper case here
                                         {"", ""},
                                         {std::string("\0K", 2), std::string("\0K", 2)}})
    EXPECT_EQ(upperCase(c.in), c.out);
}

// The rate is nearer 18.2065 than 18.2: a day of 86400 s gives 1573040 ticks, where 18.2 would
// give 1572480. Just above half a tick, 0.03 s (0.546) rounds up to 1, while 0.02 s (0.364) gives
// no delay.
TEST(Delay, TicksAreSecondsTimesTheTimerRateRoundedToEven) {
  struct Case {
    Single seconds;
    std::uint64_t ticks;
  };
  for (const Case& c : std::vector<Case>{{0.05f, 1}, {1.0f, 18}, {0.0f, 0}, {0.5f, 9}, {2.0f, 36},
                                         {10.0f, 182}, {0.02f, 0}, {0.03f, 1}, {86400.0f, 1573040}})
    EXPECT_EQ(delayTicks(c.seconds), c.ticks) << c.seconds;
}

}  // namespace
}  // namespace tamrik
