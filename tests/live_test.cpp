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
#include "pc/pc.h"
#include "pc/picture.h"
#include "text/language.h"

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
