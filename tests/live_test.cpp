// SPDX-License-Identifier: GPL-2.0-or-later
// The live core of the window and the page: presses whose release went
// astray, a controller alone through the menus, the port's pause and its
// layer over the picture.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "frontends/live/live_host.h"
#include "frontends/live/live_input.h"
#include "frontends/live/port_layer.h"
#include "frontends/page/web_input.h"
#include "pc/pc.h"
#include "pc/picture.h"
#include "text/language.h"
#include "text/screen_text.h"

namespace tamrik {
namespace {

std::string drain(Keyboard& k) {
  std::string all;
  for (std::string key = k.takeKey(); !key.empty(); key = k.takeKey()) all += key;
  return all;
}

TEST(LiveInput, APressWhoseReleaseWentAstrayIsANewPress) {
  // A touch on the pad's "1" whose end went to a button the page took away:
  // the next touch of the same button types "1" again, in the menus and in play.
  LiveInput in;
  Keyboard k;
  in.padControl(-1, 7, 2, "1", true);
  in.applyTo(k);
  in.padControl(-1, 7, 2, "1", true);  // no release came between
  in.padControl(-1, 7, 2, {}, false);
  in.applyTo(k);
  EXPECT_EQ(drain(k), "11");
  k.installHandler();
  in.padControl(-1, 3, scan::kSpace, " ", true);
  in.padControl(-1, 3, scan::kSpace, " ", true);
  in.padControl(-1, 3, scan::kSpace, {}, false);
  in.applyTo(k);
  EXPECT_FALSE(k.keyHeld(scan::kSpace)) << "one release lets the key go";
}

TEST(LiveInput, AControllerAloneAnswersEveryScreen) {
  struct Case {
    PadScreen screen;
    int button;
    std::string typed;
  };
  const Case cases[] = {
      {PadScreen::Menu, kPadA, "1"},     {PadScreen::Menu, kPadB, "2"},     {PadScreen::Menu, kPadX, "3"},
      {PadScreen::Menu, kPadY, "4"},     {PadScreen::Question, kPadA, "j"}, {PadScreen::Question, kPadB, "n"},
      {PadScreen::Slots, kPadA, "1"},    {PadScreen::Slots, kPadB, "2"},    {PadScreen::Slots, kPadX, "3"},
      {PadScreen::Slots, kPadStart, "\x1b"}, {PadScreen::Other, kPadA, " "}, {PadScreen::Question, kPadStart, "\x1b"},
  };
  for (const Case& c : cases) {
    LiveInput in;
    Keyboard k;
    in.setPadScreen(c.screen);
    in.padButton(0, c.button, true);
    in.padButton(0, c.button, false);
    in.applyTo(k);
    EXPECT_EQ(drain(k), c.typed) << static_cast<int>(c.screen) << " button " << c.button;
  }
  // In play the buttons hold the keys of their actions, whatever screen came last.
  LiveInput in;
  Keyboard k;
  k.installHandler();
  in.setPadScreen(PadScreen::Other);
  in.padButton(0, kPadA, true);
  in.applyTo(k);
  EXPECT_TRUE(k.keyHeld(scan::kSpace));
}

TEST(LiveInput, ThePagesKeySettingsBindItsKeysAndButtons) {
  // What the page hands over: the settings file's key lines. Each case presses
  // one key (or button) in play and looks at the codes the game sees held.
  struct Case {
    const char* text;
    PcKey key;       // scan 0: the button below instead
    int button;
    std::vector<int> held;
    const char* problem;  // part of the message, "" for none
  };
  const PcKey w{17, false}, space{scan::kSpace, false}, p{scan::kP, false};
  const Case cases[] = {
      {"key.jump = w\n", w, 0, {scan::kSpace}, ""},
      {"key.jump = w\n", space, 0, {}, ""},  // a key of jump that jump no longer has
      {"# mine\r\npad.jump = y\r\n", {}, kPadY, {scan::kSpace}, ""},
      {"pad.jump = y\n", {}, kPadA, {}, ""},
      {"key.jump = nokey\n", space, 0, {scan::kSpace},
       "tamrik: tamrik.conf:1: key.jump: no key is called 'nokey'"},
      {"scale = 3\nkey.jump = f11\n", space, 0, {scan::kSpace}, "tamrik.conf:2: key.jump: f11 belongs to the window"},
      {"key.jump = p\n", p, 0, {scan::kP, scan::kSpace}, "tamrik: tamrik.conf: the key p is set for jump and pause"},
      {"", space, 0, {scan::kSpace}, ""},
  };
  for (const Case& c : cases) {
    LiveInput in;
    Keyboard k;
    k.installHandler();
    const std::string problems = web::setBindings(in, c.text);
    if (*c.problem == '\0') EXPECT_EQ(problems, "") << c.text;
    else EXPECT_NE(problems.find(c.problem), std::string::npos) << c.text << " gave " << problems;
    if (c.key.scan != 0) in.keyDown(c.key, true, false, false);
    else in.padButton(0, c.button, true);
    in.applyTo(k);
    std::vector<int> held;
    for (int s = 1; s < 128; ++s)
      if (k.keyHeld(s)) held.push_back(s);
    EXPECT_EQ(held, c.held) << c.text;
  }
  // The lines given back read in as the same bindings, and they are the
  // settings' own lines: the defaults are what --write-config writes.
  LiveInput in;
  const std::string defaults = web::bindingsText(in);
  EXPECT_NE(defaults.find("key.jump = space, up, kp8\n"), std::string::npos) << defaults;
  EXPECT_NE(defaults.find("pad.save-1 =\n"), std::string::npos) << defaults;
  EXPECT_EQ(web::setBindings(in, "key.left = a, left\npad.pause = y, back\n"), "");
  const std::string mine = web::bindingsText(in);
  EXPECT_NE(mine.find("key.left = a, left\n"), std::string::npos) << mine;
  LiveInput again;
  EXPECT_EQ(web::setBindings(again, mine), "");
  EXPECT_EQ(web::bindingsText(again), mine);
}

// A device whose clock moves only when the game sleeps or waits; a wait for
// news while paused brings the key that resumes.
class FakeDevice : public LiveDevice {
 public:
  LiveHost* host = nullptr;
  std::uint64_t clock = 1000;
  int presents = 0, newsWaits = 0;
  std::uint64_t now() override { return clock; }
  std::uint64_t frequency() const override { return 1000000; }
  void sleepUntil(std::uint64_t until) override { clock = std::max(clock, until); }
  void waitForNews(std::uint64_t /*until*/) override {
    ++newsWaits;
    clock += 5000000;  // five seconds away
    if (host->input().paused()) host->input().keyDown(PcKey{30, false}, true, false, false);
  }
  void poll() override {}
  void present(const Pc& /*pc*/) override { ++presents; }
  void service(const Pc& /*pc*/) override {}
};

TEST(LiveHost, LosingTheKeyboardInPlayPausesWithoutTheGameSeeingIt) {
  for (bool lost : {false, true}) {
    FakeDevice device;
    LiveHost host(device);
    device.host = &host;
    std::ostringstream record;
    host.begin(&record);
    Pc pc(host);
    pc.keyboard.installHandler();
    host.waitTicks(pc, 1);
    if (lost) host.input().focusLost();
    const std::uint64_t before = device.clock;
    host.waitTicks(pc, 2);
    EXPECT_EQ(host.tick(), 3u);
    EXPECT_EQ(device.newsWaits, lost ? 1 : 0);
    EXPECT_FALSE(host.input().paused());
    // The pause is not game time: the wait after it is as long as one without it.
    const std::uint64_t spent = device.clock - before - (lost ? 5000000 : 0);
    EXPECT_LE(spent, host.countsUntil(3) - host.countsUntil(1) + 1) << lost;
    // The key that resumed never reached the game, nor the recording.
    EXPECT_FALSE(pc.keyboard.keyHeld(30));
    host.input().keyUp(PcKey{30, false});
    host.waitTicks(pc, 1);
    EXPECT_EQ(record.str().find("a"), std::string::npos) << record.str();
  }
}

TEST(LiveHost, InTheMenusTheKeyboardLostPausesNothing) {
  FakeDevice device;
  LiveHost host(device);
  device.host = &host;
  host.begin(nullptr);
  Pc pc(host);
  host.input().focusLost();
  host.waitTicks(pc, 1);
  EXPECT_EQ(device.newsWaits, 0);
}

TEST(PortLayer, NotesAndTheKeyCardInTheGamesLanguage) {
  PortLayer layer;
  EXPECT_FALSE(layer.visible());
  layer.setLanguage(findLanguage("en"));
  layer.showNote(PortNote::Saved, 2, 0, 1000);
  ASSERT_EQ(layer.lines().size(), 1u);
  EXPECT_EQ(layer.lines()[0].cp437, "Saved in slot 2");
  layer.update(false, false, 1999);
  EXPECT_TRUE(layer.visible());
  layer.update(false, false, 2000);  // two seconds on
  EXPECT_FALSE(layer.visible());
  layer.update(true, false, 2000);
  EXPECT_EQ(layer.lines().at(0).cp437, "Paused - any key goes on");
  layer.update(true, true, 2000);
  EXPECT_GT(layer.lines().size(), 10u);
  EXPECT_NE(layer.keyCardText().find("F1: this card"), std::string::npos);
  layer.setLanguage(&germanLanguage());
  EXPECT_NE(layer.keyCardText().find("F1: diese Karte"), std::string::npos);
  // Every line stands inside the picture, in the game's font.
  for (const PortLayer::Line& l : layer.lines()) {
    EXPECT_GE(l.column, 1);
    EXPECT_LE(l.column - 1 + static_cast<int>(l.cp437.size()), 40) << l.cp437;
  }
}

TEST(PortLayer, TheKeyCardNamesThePlayersOwnKeys) {
  // The names are the settings file's; a list too long for its column keeps
  // whole names and says that there are more.
  LiveInput in;
  ASSERT_EQ(web::setBindings(in, "key.jump = w\nkey.left = a, kp4, left, end, z, q\nkey.save-1 = f2\nkey.save-2 = f2\n"
                                 "pad.pause = y\n"),
            "");
  PortLayer layer;
  layer.setBindings(in.bindings());
  layer.update(true, true, 0);
  struct Case {
    const char* language;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"en", {"jump: w (Pad: a, dpup)\n", "walk right: right, kp6 (Pad: dpright)\n", "save: f2\n", "pause: p (Pad: y)\n",
              "walk left: a, kp4, left, end, z, q (Pad: dpleft)\n"}},
      {"de", {"springen: w (Pad: a, dpup)\n", "speichern: f2\n", "Hauptmenü: esc, e (Pad: start)\n"}},
  };
  for (const Case& c : cases) {
    layer.setLanguage(findLanguage(c.language));
    for (const char* line : c.lines) EXPECT_NE(layer.keyCardText().find(line), std::string::npos) << line;
  }
  auto at = [&](int row, int column) {
    for (const PortLayer::Line& l : layer.lines())
      if (l.row == row && l.column == column) return l.cp437;
    return std::string("(none)");
  };
  EXPECT_EQ(at(7, kKeyCardKeysColumn), "w");
  EXPECT_EQ(at(5, kKeyCardKeysColumn), "a, kp4, left+");
  EXPECT_EQ(at(11, kKeyCardPadColumn), "(none)") << "no button saves";
  layer.setBindings(KeyBindings{});
  EXPECT_EQ(at(11, kKeyCardKeysColumn), "k + l");
}

TEST(PortLayer, ItIsDrawnOverACopyOfThePictureOnly) {
  PortLayer layer;
  layer.update(true, false, 0);
  std::vector<std::uint32_t> picture(320 * 200, kStandardRgb[1]);
  const std::vector<std::uint32_t> game = picture;
  layer.drawOver(picture, kStandardRgb);
  int changed = 0, yellow = 0;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    changed += picture[i] != game[i];
    yellow += picture[i] == kStandardRgb[14];
    if (picture[i] != game[i]) {
      EXPECT_GE(i / 320, 191u) << "the note stands on the bottom row";
    }
  }
  EXPECT_GT(yellow, 0);
  EXPECT_GT(changed, yellow);  // the black band behind the letters
}

}  // namespace
}  // namespace tamrik
