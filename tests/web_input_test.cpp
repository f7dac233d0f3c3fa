// SPDX-License-Identifier: GPL-2.0-or-later
// The web page's keys, touch pad and controllers as the PC keyboard delivers
// them: the browser's key names (KeyboardEvent.code) to scan codes, the
// characters the layout types, and the rules the window keeps.
#include <gtest/gtest.h>

#include <sstream>

#include "pc/keyboard.h"
#include "frontends/key_recorder.h"
#include "frontends/page/web_input.h"

namespace tamrik::web {
namespace {

// Every key typed into the queue, in order.
std::string drain(Keyboard& k) {
  std::string all;
  for (std::string key = k.takeKey(); !key.empty(); key = k.takeKey()) all += key;
  return all;
}

TEST(WebKeys, BrowserKeyNamesAreTheWindowsScanCodes) {
  struct Case {
    const char* code;
    int scan;
    bool extended;
  } cases[] = {
      {"Escape", 1, false},     {"Digit1", 2, false},       {"Digit0", 11, false},     {"KeyQ", 16, false},
      {"KeyA", 30, false},      {"KeyL", 38, false},        {"KeyZ", 44, false},       {"KeyM", 50, false},
      {"Space", 57, false},     {"ShiftLeft", 42, false},   {"ShiftRight", 54, false}, {"Backslash", 43, false},
      {"IntlBackslash", 86, false}, {"F1", 59, false},      {"F12", 88, false},        {"Numpad7", 71, false},
      {"Numpad9", 73, false},   {"Home", 71, true},         {"PageUp", 73, true},      {"ArrowUp", 72, true},
      {"ArrowLeft", 75, true},  {"ArrowRight", 77, true},   {"ArrowDown", 80, true},   {"End", 79, true},
      {"NumpadEnter", 28, true}, {"ControlRight", 29, true}, {"AltRight", 56, true},   {"Unidentified", 0, false},
      {"", 0, false},           {"MediaPlayPause", 0, false},
  };
  for (const Case& c : cases) {
    const PcKey k = pcKeyOf(c.code);
    EXPECT_EQ(k.scan, c.scan) << c.code;
    EXPECT_EQ(k.extended, c.extended) << c.code;
  }
}

TEST(WebKeys, KeysThatTypeByThemselves) {
  struct Case {
    const char* code;
    bool numLock;
    std::string typed;
  } cases[] = {
      {"Escape", true, "\x1b"},        {"Enter", true, "\r"},          {"NumpadEnter", true, "\r"},
      {"Backspace", true, "\b"},       {"Tab", true, "\t"},            {"ArrowLeft", true, extendedKey(75)},
      {"Home", true, extendedKey(71)}, {"F1", true, extendedKey(59)},  {"F10", true, extendedKey(68)},
      {"F11", true, ""},               {"Numpad7", false, extendedKey(71)}, {"Numpad7", true, ""},
      {"Numpad5", false, ""},          {"KeyA", true, ""},             {"Space", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(typedOnKeyDown(c.code, c.numLock), c.typed) << c.code;
}

TEST(WebKeys, TypedCharactersFollowTheLayoutAndTheNumberRowTypesDigits) {
  Modifiers none;
  Modifiers shift;
  shift.shift = true;
  Modifiers altGraph;
  altGraph.altGraph = true;
  altGraph.ctrl = true;  // AltGr reaches the page as Ctrl + Alt on Windows
  altGraph.alt = true;
  Modifiers ctrl;
  ctrl.ctrl = true;
  struct Case {
    const char* what;
    const char* code;
    const char* key;
    Modifiers mods;
    std::string typed;
  } cases[] = {
      {"US letter", "KeyA", "a", none, "a"},
      {"shifted letter", "KeyA", "A", shift, "A"},
      {"German umlaut in code page 437", "Quote", "\xc3\xa4", none, "\x84"},
      {"AZERTY number row without Shift types the digit", "Digit1", "&", none, "1"},
      {"AZERTY number row with Shift types what the layout gives", "Digit1", "1", shift, "1"},
      {"AZERTY AltGr keeps the layout's character", "Digit2", "~", altGraph, "~"},
      {"US Shift+1 stays !", "Digit1", "!", shift, "!"},
      {"a dead key types nothing", "BracketLeft", "Dead", none, ""},
      {"Ctrl+letter is a shortcut and types nothing", "KeyA", "a", ctrl, ""},
      {"a character without a code page 437 byte types nothing", "KeyE", "\xe2\x82\xac", none, ""},
      {"Esc types its control character once", "Escape", "Escape", none, "\x1b"},
      {"the space bar types a blank", "Space", " ", none, " "},
  };
  for (const Case& c : cases) {
    LiveInput in;
    Keyboard k;
    keyDown(in, c.code, c.key, c.mods, false);
    in.applyTo(k);
    EXPECT_EQ(drain(k), c.typed) << c.what;
  }
}

TEST(WebKeys, PlayReadsHeldKeysAndLosingFocusReleasesThem) {
  LiveInput in;
  Keyboard k;
  k.installHandler();
  keyDown(in, "ArrowRight", "ArrowRight", {}, false);
  keyDown(in, "KeyK", "k", {}, false);
  keyDown(in, "KeyL", "l", {}, false);
  EXPECT_TRUE(in.applyTo(k));
  EXPECT_TRUE(k.keyHeld(77));
  EXPECT_TRUE(k.keyHeld(37));
  EXPECT_TRUE(k.keyHeld(38));
  EXPECT_EQ(drain(k), "");  // the handler swallows every key
  // A key that repeats while held changes nothing the game reads.
  keyDown(in, "ArrowRight", "ArrowRight", {}, true);
  EXPECT_FALSE(in.applyTo(k));
  keyUp(in, "KeyK");
  EXPECT_TRUE(in.applyTo(k));
  EXPECT_FALSE(k.keyHeld(37));
  in.focusLost();
  EXPECT_TRUE(in.applyTo(k));
  EXPECT_FALSE(k.keyHeld(77));
  EXPECT_FALSE(k.keyHeld(38));
  // Nothing held: losing focus again changes nothing.
  in.focusLost();
  EXPECT_FALSE(in.applyTo(k));
}

TEST(WebKeys, ThePagesOwnKeysNeverReachTheGame) {
  LiveInput in;
  Keyboard k;
  k.installHandler();
  Modifiers alt;
  alt.alt = true;
  EXPECT_EQ(keyDown(in, "F11", "F11", {}, false), PortKey::ToggleFullScreen);
  EXPECT_EQ(keyDown(in, "F11", "F11", {}, true), PortKey::None);  // its repeat
  EXPECT_EQ(keyDown(in, "F12", "F12", {}, false), PortKey::Screenshot);
  EXPECT_EQ(keyDown(in, "Enter", "Enter", alt, false), PortKey::ToggleFullScreen);
  // Alt let go before Enter: Enter's repeat and release still belong to the page.
  EXPECT_EQ(keyDown(in, "Enter", "Enter", {}, true), PortKey::None);
  keyUp(in, "Enter");
  keyUp(in, "F11");
  keyUp(in, "F12");
  EXPECT_TRUE(in.empty());
  // The next press of Enter is the game's.
  keyDown(in, "Enter", "Enter", {}, false);
  in.applyTo(k);
  EXPECT_TRUE(k.keyHeld(28));
}

TEST(WebKeys, PadControlsHoldAKeyTogetherAndTheStickHasPlay) {
  LiveInput in;
  Keyboard k;
  k.installHandler();
  // The touch pad's right and a controller's d-pad right hold the same key.
  in.padControl(-1, 2, 77, extendedKey(77), true);
  in.padButton(0, standardPadButton(15), true);
  in.applyTo(k);
  EXPECT_TRUE(k.keyHeld(77));
  in.padControl(-1, 2, 77, {}, false);
  in.applyTo(k);
  EXPECT_TRUE(k.keyHeld(77)) << "the controller still holds it";
  in.padRemoved(0);
  in.applyTo(k);
  EXPECT_FALSE(k.keyHeld(77));
  // The stick leans like the left arrow from about half way, and lets go only well back.
  struct Step {
    double x;
    bool held;
  } steps[] = {{-0.3, false}, {-0.5, true}, {-0.4, true}, {-0.35, false}, {0.6, false}};
  for (const Step& s : steps) {
    in.padStick(1, s.x, 0);
    in.applyTo(k);
    EXPECT_EQ(k.keyHeld(75), s.held) << "x = " << s.x;
  }
  EXPECT_TRUE(k.keyHeld(77)) << "leaning right";
  // Controller buttons as in the window: A jumps, X and B are the safe jumps, Start is Esc, Back P.
  EXPECT_EQ(padButtonScan(standardPadButton(0)), 57);
  EXPECT_EQ(padButtonScan(standardPadButton(2)), 71);
  EXPECT_EQ(padButtonScan(standardPadButton(1)), 73);
  EXPECT_EQ(padButtonScan(standardPadButton(9)), 1);
  EXPECT_EQ(padButtonScan(standardPadButton(8)), 25);
  EXPECT_EQ(padButtonScan(standardPadButton(5)), 0);
}

TEST(WebKeys, PadKeysTypeWhereTheGameReadsTypedKeys) {
  LiveInput in;
  Keyboard k;
  in.padControl(-1, 100, 2, "1", true);  // the menu's "1"
  in.padControl(-1, 100, 2, {}, false);
  in.padButton(0, standardPadButton(9), true);  // Start: Esc
  in.applyTo(k);
  EXPECT_EQ(drain(k), "1\x1b");
}

TEST(WebKeys, KeysDuringLongWorkKeepTheirHoldButTypeNothing) {
  LiveInput in;
  Keyboard k;
  keyDown(in, "KeyA", "a", {}, false);
  in.swallowTyping();
  in.applyTo(k);
  EXPECT_EQ(drain(k), "");
}

TEST(WebKeys, TheRecordingReplaysWhatTheGameRead) {
  LiveInput in;
  Keyboard k;
  std::ostringstream lines;
  KeyRecorder recorder(lines);
  keyDown(in, "Digit1", "&", {}, false);  // AZERTY: the menu gets "1"
  keyUp(in, "Digit1");
  in.applyTo(k, 40, &recorder);
  k.installHandler();
  keyDown(in, "ArrowRight", "ArrowRight", {}, false);
  in.applyTo(k, 50, &recorder);
  keyUp(in, "ArrowRight");
  in.applyTo(k, 61, &recorder);
  EXPECT_EQ(lines.str(), "40 tap char:1\n50 down right\n61 up right\n");
}

}  // namespace
}  // namespace tamrik::web
