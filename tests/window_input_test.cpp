// SPDX-License-Identifier: GPL-2.0-or-later
// The window's input beyond plain keys: what a recording holds and that a
// replay of it gives the game the same keys, controllers, the AZERTY number
// row, and F12 screenshots.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/headless/headless_host.h"
#include "frontends/headless/script.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/picture.h"
#include "files/png_file.h"
#include "frontends/key_recorder.h"
#include "frontends/window/sdl_host.h"
#include "frontends/window/sdl_inject.h"
#include "frontends/live/live_input.h"
#include "frontends/window/sdl_keymap.h"
#include "window_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using PendingInput = LiveInput;

// An unknown name fails the test without stopping it: the caller carries on with scan code 0, so
// the message here comes before any later mismatch.
int sdlKey(const char* name) {
  const int sc = sdl::sdlScancodeNamed(name);
  EXPECT_NE(sc, 0) << "SDL has no key named " << name;
  return sc;
}

// Everything the game can read from its keyboard: the held table and the queue.
struct Seen {
  std::array<std::uint8_t, 128> held{};
  std::vector<std::string> queue;
  // Compares the held table and the queue, the queue in order, so a replay that swaps two typed
  // keys fails just as one that drops a key.
  bool operator==(const Seen&) const = default;
};

// Empties the queue as it reads, the empty string from takeKey marking its end. Two calls in a row
// therefore split the typed keys between them, while the held table is only copied and shows the
// state at that moment.
Seen drain(Keyboard& kb) {
  Seen s;
  s.held = kb.state();
  for (std::string k = kb.takeKey(); !k.empty(); k = kb.takeKey()) s.queue.push_back(k);
  return s;
}

// --- recording ---

TEST(WindowRecorder, AReplayOfTheRecordingGivesTheGameTheSameKeys) {
  struct Step {
    std::function<void(PendingInput&)> input;
    bool installed;  // the game's handler when the events reach it
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> lines;  // the recording, without the ticks
  };
  auto text = [](const char* t) { return [t](PendingInput& in) { in.text(t); }; };
  // NumLock is on unless a case says otherwise; only the keypad 9 case turns it off, to get "tap
  // pgup". The last argument is the repeat flag, which the repeating Space case sets by calling
  // keyDown directly.
  auto down = [](const char* k, bool numLock = true) {
    return [k, numLock](PendingInput& in) { in.keyDown(sdl::pcKeyOf(sdlKey(k)), numLock, false, false); };
  };
  auto up = [](const char* k) { return [k](PendingInput& in) { in.keyUp(sdl::pcKeyOf(sdlKey(k))); }; };
  // Puts two inputs into one step, so that a single applyTo sees both at the same tick. The order
  // counts: a key goes down before the text it types, and calls nest for three inputs, as with
  // Shift, 1 and "!".
  auto both = [](std::function<void(PendingInput&)> a, std::function<void(PendingInput&)> b) {
    return [a, b](PendingInput& in) { a(in); b(in); };
  };
  const Case cases[] = {
      {"typed characters go by the character, whatever key typed them",
       {{both(down("A"), text("a")), false}, {both(down("Q"), text("\xC3\xA4")), false}, {up("A"), false}},
       {"tap char:a", "tap char:\xC3\xA4"}},
      {"with Shift held the layout's character is typed, Shift itself is not recorded",
       {{both(down("Left Shift"), both(down("1"), text("!"))), false}, {both(up("1"), up("Left Shift")), false}},
       {"tap char:!"}},
      {"keys that type by themselves, and the blank",
       {{both(down("Escape"), down("Return")), false}, {both(down("Space"), text(" ")), false},
        {down("Backspace"), false}},
       {"tap esc", "tap enter", "tap space", "tap backspace"}},
      {"extended codes: the arrows, F2, and the keypad without NumLock",
       {{down("Left"), false}, {down("F2"), false}, {down("Keypad 9", false), false}},
       {"tap left", "tap f2", "tap pgup"}},
      {"held keys go by their scan codes; text is swallowed",
       {{both(down("Right"), text("x")), true}, {both(down("Keypad 7"), down("Left Shift")), true},
        {up("Right"), true}},
       {"down right", "down home", "down lshift", "up right"}},
      {"a key repeating while held changes nothing",
       {{down("Space"), true}, {[](PendingInput& in) { in.keyDown(sdl::pcKeyOf(sdlKey("Space")), true, false, true); }, true}},
       {"down space"}},
      {"focus loss lets go of every held key",
       {{both(down("Up"), down("P")), true}, {[](PendingInput& in) { in.focusLost(); }, true}},
       {"down up", "down p", "up p", "up up"}},
      {"keys held when the handler was removed type nothing more and need no release",
       {{down("Right"), true}, {up("Right"), false}, {both(down("Left"), up("Left")), false}},
       {"down right", "tap left"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PendingInput in;
    Keyboard window;
    std::ostringstream script;
    KeyRecorder recorder(script);
    std::vector<Seen> windowSaw;
    // Steps fall on ticks 10, 15, 20 and so on. The replay below waits 10 ticks and then 5 for
    // each further step, so the numbers in both loops have to change together.
    std::uint64_t tick = 10;
    for (const Step& s : c.steps) {
      s.input(in);
      // Set after the input is queued but before applyTo, since the handler's state at delivery
      // decides between held keys and typed ones. In the last case the release of Right arrives
      // with the handler gone, and no "up right" is recorded.
      if (s.installed) window.installHandler();
      else window.removeHandler();
      in.applyTo(window, tick, &recorder);
      // Drained after every step, so entry i holds just what step i typed and a difference in the
      // replay can be pinned to one step.
      windowSaw.push_back(drain(window));
      tick += 5;
    }
    std::vector<std::string> lines;
    {
      std::istringstream is(script.str());
      // Cuts the leading tick and its blank: "10 tap char:a" becomes "tap char:a". The replay
      // still parses the full text, so the ticks are tested there.
      for (std::string l; std::getline(is, l);) lines.push_back(std::regex_replace(l, std::regex(R"(^\d+ )"), ""));
    }
    EXPECT_EQ(lines, c.lines);

    // The replay: the same steps, on the headless clock, from the script.
    auto parsed = parseScript(script.str());
    // Has to stop the test here, because std::get on the next line throws if the parser returned
    // something other than a list of events.
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptEvent>>(parsed)) << script.str();
    HeadlessHost host(std::get<std::vector<ScriptEvent>>(parsed), 100000);
    Pc pc(host);
    host.begin(pc);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // The handler is switched before the wait, so that events falling due during the wait meet
      // the same handler state as they did in the window.
      if (c.steps[i].installed) pc.keyboard.installHandler();
      else pc.keyboard.removeHandler();
      host.waitTicks(pc, i == 0 ? 10 : 5);
      EXPECT_EQ(drain(pc.keyboard), windowSaw[i]) << "step " << i + 1;
    }
  }
}

// --- the AZERTY number row ---

TEST(WindowLayouts, TheNumberRowGivesDigitsWhereTheLayoutTypesNone) {
  struct Case {
    const char* layout;
    const char* key;
    int layoutKeycode;  // the layout's key code for the key, unshifted
    bool shift;
    const char* typedText;  // what the layout types
    std::string game;       // what the game reads
  };
  const Case cases[] = {
      {"US", "1", '1', false, "1", "1"},
      {"US", "4", '4', true, "$", "$"},
      {"German", "1", '1', false, "1", "1"},
      {"German", "1", '1', true, "!", "!"},
      {"German", "3", '3', true, "\xC2\xA7", "\x15"},  // the section sign
      {"AZERTY", "1", '&', false, "&", "1"},
      {"AZERTY", "2", 0xE9, false, "\xC3\xA9", "2"},  // é
      {"AZERTY", "3", '"', false, "\"", "3"},
      {"AZERTY", "4", '\'', false, "'", "4"},
      {"AZERTY", "0", 0xE0, false, "\xC3\xA0", "0"},  // à
      {"AZERTY", "1", '&', true, "1", "1"},           // Shift gives the digit anyway
      {"AZERTY", "A", 'a', false, "a", "a"},           // only the number row
  };
  for (const Case& c : cases) {
    PendingInput in;
    Keyboard kb;
    const int sc = sdlKey(c.key);
    // Worked out from the key's place, the unshifted key code and Shift, before any text is known.
    // AZERTY's 1 key has the code '&' without Shift, and the game is to read "1" although the
    // layout then types "&".
    const bool digit = sdl::numberRowTypesDigit(sc, c.layoutKeycode, c.shift);
    in.keyDown(sdl::pcKeyOf(sc), true, false, false, digit);
    in.text(c.typedText);
    in.keyUp(sdl::pcKeyOf(sc));
    in.applyTo(kb);
    EXPECT_EQ(kb.takeKey(), c.game) << c.layout << " " << c.key << (c.shift ? " with Shift" : "");
    // One key press gives one character: the second read must find nothing, or the AZERTY 1 key
    // would type both its digit and the layout's "&".
    EXPECT_EQ(kb.takeKey(), "") << c.layout << " " << c.key;
  }
  // AltGr and Ctrl keep the layout's character (AltGr+0 types "@" on AZERTY).
  EXPECT_FALSE(sdl::numberRowTypesDigit(sdlKey("0"), 0xE0, true));
  // The keypad types digits with NumLock on, on every layout, through the text.
  PendingInput in;
  Keyboard kb;
  for (const char* k : {"Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4"}) {
    in.keyDown(sdl::pcKeyOf(sdlKey(k)), true, false, false, false);
    // "Keypad " is seven characters long, so k[7] is the digit itself: '3' for "Keypad 3". The
    // digit flag above is false, which leaves this text as the source of what the game reads.
    in.text(std::string(1, k[7]).c_str());
  }
  in.applyTo(kb);
  for (const char* d : {"1", "2", "3", "4"}) EXPECT_EQ(kb.takeKey(), d);
}

// --- controllers ---

TEST(WindowControllers, ButtonsAndTheStickStandForKeys) {
  // Holds both answers for a button: the scan code it holds down and the string it types. Scan
  // code 0 with an empty string, as for "y", means that the button stands for no key.
  struct Case {
    const char* button;
    int scan;
    std::string typed;
  };
  const Case cases[] = {
      {"dpup", scan::kUp, extendedKey(72)},     {"dpdown", scan::kDown, extendedKey(80)},
      {"dpleft", scan::kLeft, extendedKey(75)}, {"dpright", scan::kRight, extendedKey(77)},
      {"a", scan::kSpace, " "},                 {"x", scan::kHome, extendedKey(71)},
      {"b", scan::kPgUp, extendedKey(73)},      {"start", scan::kEsc, "\x1b"},
      {"back", scan::kP, "p"},                  {"y", 0, ""},
  };
  for (const Case& c : cases) {
    const int button = sdl::padButtonNamed(c.button);
    ASSERT_GE(button, 0) << c.button;
    EXPECT_EQ(padButtonScan(button), c.scan) << c.button;
    // Takes the expected scan code from the table, not the result of padButtonScan, so a wrong
    // button mapping does not also show up as a wrong typed string.
    EXPECT_EQ(padTyped(c.scan), c.typed) << c.button;
  }
  // Two controls holding the same key: it is let go when both are.
  PendingInput in;
  Keyboard kb;
  kb.installHandler();
  // The arguments are controller, control, scan code, typed string and pressed. Controllers 0 and
  // 1 both press Left and controller 0 lets go, all before one applyTo; Left stays held through
  // control 2 of controller 1.
  in.padControl(0, 1, scan::kLeft, padTyped(scan::kLeft), true);
  in.padControl(1, 2, scan::kLeft, padTyped(scan::kLeft), true);
  in.padControl(0, 1, scan::kLeft, padTyped(scan::kLeft), false);
  in.applyTo(kb);
  EXPECT_TRUE(kb.keyHeld(scan::kLeft));
  // A controller pulled out lets go of what it held.
  in.padControl(1, 3, scan::kSpace, padTyped(scan::kSpace), true);
  // No release is sent for controls 2 and 3 of this controller, so removing it has to free both
  // Left, held since the last applyTo, and Space, pressed just now.
  in.padRemoved(1);
  in.applyTo(kb);
  EXPECT_FALSE(kb.keyHeld(scan::kLeft));
  EXPECT_FALSE(kb.keyHeld(scan::kSpace));
}


TEST(WindowControllers, AVirtualControllerPlaysAndLetsGoWhenPulledOut) {
  auto host = test::openTestWindow();
  if (!host) GTEST_SKIP() << "no display";
  Pc pc(*host);
  pc.installKeyHandler();
  auto pad = std::make_unique<sdl::VirtualPad>();
  ASSERT_TRUE(pad->attached()) << pad->error();
  // The host notices a controller while ticks pass, so one tick is needed between attaching it and
  // counting or using it.
  host->waitTicks(pc, 1);
  EXPECT_EQ(host->controllersOpen(), 1);

  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<int> held;
  };
  const int a = sdl::padButtonNamed("a"), x = sdl::padButtonNamed("x"), left = sdl::padButtonNamed("dpleft");
  // The cases run in order on one controller and each builds on the one before, first letting go
  // of what that one pressed. The smaller stick values are tested only as a movement back from a
  // full lean, and the last case detaches while the d-pad is still held.
  const Case cases[] = {
      {"A is Space", [&] { pad->button(a, true); }, {scan::kSpace}},
      {"X is keypad 7", [&] { pad->button(a, false), pad->button(x, true); }, {scan::kHome}},
      {"the d-pad", [&] { pad->button(x, false), pad->button(left, true); }, {scan::kLeft}},
      {"the stick leaning right and down", [&] { pad->button(left, false), pad->leftStick(30000, 20000); },
       {scan::kRight, scan::kDown}},
      {"the stick a little back still leans", [&] { pad->leftStick(14000, 14000); }, {scan::kRight, scan::kDown}},
      {"the stick back in the middle", [&] { pad->leftStick(0, 0); }, {}},
      {"pulled out while holding left", [&] { pad->button(left, true); }, {scan::kLeft}},
      {"", [&] { pad->detach(); }, {}},
  };
  for (const Case& c : cases) {
    c.act();
    host->waitTicks(pc, 1);
    std::vector<int> held;
    // Collects in rising order of scan code, so the expected lists must be in that order too:
    // kRight stands before kDown. Code 0 is left out because it stands for no key.
    for (int sc = 1; sc < 128; ++sc)
      if (pc.keyHeld(sc)) held.push_back(sc);
    EXPECT_EQ(held, c.held) << c.what;
  }
  EXPECT_EQ(host->controllersOpen(), 0);
  // Plugged in again, it plays again.
  pad = std::make_unique<sdl::VirtualPad>();
  host->waitTicks(pc, 1);
  pad->button(a, true);
  host->waitTicks(pc, 1);
  EXPECT_EQ(host->controllersOpen(), 1);
  EXPECT_TRUE(pc.keyHeld(scan::kSpace));
}

// --- screenshots ---

TEST(WindowScreenshots, F12WritesThePictureAsShown) {
  // The process id keeps test runs going on at the same time out of each other's folders; what an
  // earlier process with the same id left there is cleared first.
  const fs::path dir = fs::temp_directory_path() / ("tamrik-shots-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "a-file") << "not a directory";
  // Here the save directory is real, but a plain file already has the name "screenshots", so
  // making the folder fails one level deeper than with "a-file". The folder "saves" is not made at
  // all: the first case needs it to be created.
  fs::create_directories(dir / "blocked");
  std::ofstream(dir / "blocked" / "screenshots") << "not a directory";
  struct Case {
    const char* what;
    fs::path saveDir;
    int shots;
    bool fails;
  };
  const Case cases[] = {{"a save directory", dir / "saves", 2, false},
                        {"a save directory that is a file", dir / "a-file", 1, true},
                        {"a screenshot folder that cannot be made", dir / "blocked", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream messages;
    WindowOptions o;
    o.saveDir = c.saveDir.string();
    // Only a pointer is handed over, so the stream has to outlive the host. Declared before it, it
    // is destroyed after it.
    o.messages = &messages;
    auto host = test::openTestWindow(o);
    if (!host) GTEST_SKIP() << "no display";
    Pc pc(*host);
    pc.installKeyHandler();
    pc.screen.setMode(7);
    pc.screen.fillBox(0, 0, 159, 199, 4);
    pc.screen.fillBox(160, 0, 319, 199, 14);
    // From here the left half, drawn in colour 4, shows as colour 9, while the right half keeps
    // colour 14 unchanged.
    pc.screen.setPaletteEntry(4, 9);  // the palette in force is what shows
    for (int i = 0; i < c.shots; ++i) {
      // Press and release are both queued before the one tick that handles them, so each round of
      // the loop asks for a single picture.
      ASSERT_TRUE(sdl::pushKey(sdlKey("F12"), true));
      ASSERT_TRUE(sdl::pushKey(sdlKey("F12"), false));
      host->waitTicks(pc, 1);
    }
    // F12 never reaches the game.
    EXPECT_FALSE(pc.keyHeld(scan::kF12));
    EXPECT_FALSE(pc.keyboard.keyWaiting());
    std::vector<std::string> lines;
    {
      std::istringstream is(messages.str());
      for (std::string l; std::getline(is, l);) lines.push_back(l);
    }
    // Stops the test on a wrong count, since files[0] and files[1] are read below without a
    // further check.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.shots)) << messages.str();
    if (c.fails) {
      // One line for each, and the game plays on.
      for (const auto& l : lines) EXPECT_NE(l.find("tamrik: no screenshot: "), std::string::npos) << l;
      continue;
    }
    // Two pictures taken quickly can carry the same time stamp; the optional "-2" is how the
    // second then gets a name of its own. Group 1 is the whole path, which is read back below.
    const std::regex named(R"(tamrik: screenshot (.*/screenshots/tamrik-\d{4}-\d\d-\d\d-\d{6}(-2)?\.png))");
    std::vector<std::string> files;
    for (const auto& l : lines) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(l, m, named)) << l;
      files.push_back(m[1]);
    }
    EXPECT_NE(files[0], files[1]);
    // Can be taken after the shots because the screen has not been drawn on since, so it is the
    // same picture the files should hold.
    const std::vector<std::uint32_t> shown = shownPicture(pc.screen);
    for (const auto& f : files) {
      RgbPicture p;
      std::string error;
      ASSERT_TRUE(readPng(f, p, error)) << error;
      EXPECT_EQ(p.width, 320);
      EXPECT_EQ(p.height, 200);
      EXPECT_EQ(p.pixels, shown);
      // Pixels 0 and 319 are the two ends of the top row, one from each half. Index 0 must have
      // the colour that 4 is shown as; a file written with the standard palette would match the
      // whole-picture check only if shownPicture made the same mistake, and fails here.
      EXPECT_EQ(p.pixels[0], kStandardRgb[static_cast<std::size_t>(pc.screen.shownColour(4))]);
      EXPECT_NE(p.pixels[0], kStandardRgb[4]);
      EXPECT_EQ(p.pixels[319], kStandardRgb[14]);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tamrik
