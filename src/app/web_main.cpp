// SPDX-License-Identifier: GPL-2.0-or-later
// The game in a web page: the program runs as on the desktop, with the page as
// its window and the browser's IndexedDB keeping the three save slots. The
// page's script talks to it through the functions below.
#include <emscripten.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "pc/picture.h"
#include "frontends/page/web_host.h"
#include "frontends/live/script_replay.h"
#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"
#include "game/game.h"
#include "text/language.h"
#include "screens/screens.h"
#include "play/program.h"
#include "world/world_text.h"

// The save slots, kept in the browser's IndexedDB a record each, as the
// runtime's file system kept its /saves there in earlier builds (database
// "/saves", version 21, store "FILE_DATA" with its "timestamp" index; a record
// {timestamp, mode, contents} named by the file's path), so that the games
// saved then load as they were. The page needs no file system of its own: its
// start does not wait to build one. The slots are read in while the title is
// drawn (the first picture does not wait for the browser's store); the game
// waits for them the first time it reads or writes a slot, the page before it
// lists, downloads or fills one. A browser without IndexedDB (or one that
// refuses it) still plays: a slot filled from disk is then kept for the visit
// only, the page says so, and the store's answer is 0.
EM_JS(void, tamrik_js_start_reading_saves, (), {
  const files = new Map();
  let db = null;
  const result = request => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = e => { e.preventDefault(); reject(request.error); };
  });
  Module.saves = {
    // The file's bytes, or null.
    read: name => files.get(name) || null,
    // Keeps `bytes` as the file `name`: "" once the browser holds it, else the
    // reason, and the slot holds what it held.
    async write(name, bytes) {
      const copy = Uint8Array.from(bytes);
      if (db) {
        try {
          const t = db.transaction(["FILE_DATA"], "readwrite");
          // A request that failed fails the write, whether or not the
          // browser then gives the whole transaction up.
          let failed = null;
          const done = new Promise((resolve, reject) => {
            t.oncomplete = () => (failed ? reject(failed) : resolve());
            t.onerror = e => {
              const request = e.target;
              failed = failed || (request && request.readyState == "done" && request.error) || new Error("the browser could not write");
            };
            t.onabort = () => reject(failed || t.error || new Error("the browser gave up writing"));
          });
          t.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33188, contents: copy }, "/saves/" + name);
          await done;
        } catch (e) {
          return String(e);
        }
      }
      files.set(name, copy);
      return "";
    },
  };
  Module.savesMounted = (async () => {
    let store = null;
    try { store = typeof indexedDB != "undefined" ? indexedDB : (window.indexedDB || null); } catch (e) { store = null; }
    if (!store) {
      Module.page.storage("missing", "");
      return 0;
    }
    try {
      const request = store.open("/saves", 21);
      request.onupgradeneeded = () => {
        const d = request.result, t = request.transaction;
        const s = d.objectStoreNames.contains("FILE_DATA") ? t.objectStore("FILE_DATA") : d.createObjectStore("FILE_DATA");
        if (!s.indexNames.contains("timestamp")) s.createIndex("timestamp", "timestamp", { unique: false });
      };
      const opened = await result(request);
      const records = opened.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA");
      const [keys, values] = await Promise.all([result(records.getAllKeys()), result(records.getAll())]);
      keys.forEach((key, i) => {
        const path = String(key), name = path.slice("/saves/".length), value = values[i];
        if (path.startsWith("/saves/") && name && !name.includes("/") && value && value.contents)
          files.set(name, new Uint8Array(value.contents));
      });
      db = opened;
      return 1;
    } catch (e) {
      Module.page.storage("missing", String(e));
      return 0;
    }
  })();
});
EM_ASYNC_JS(int, tamrik_js_saves_mounted, (), { return await Module.savesMounted; });

// The size of a slot file, -1 for none; then its bytes.
EM_JS(int, tamrik_js_slot_size, (const char* name), {
  const bytes = Module.saves.read(UTF8ToString(name));
  return bytes ? bytes.length : -1;
});
EM_JS(void, tamrik_js_slot_bytes, (const char* name, char* to), { HEAPU8.set(Module.saves.read(UTF8ToString(name)), to); });

// Keeps a slot file in the browser's store; the game goes on once it is kept.
// 1 when it is, else 0 with the reason told to the page.
EM_ASYNC_JS(int, tamrik_js_write_slot, (const char* name, const char* bytes, int size), {
  const why = await Module.saves.write(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
  if (!why) return 1;
  Module.page.storage("notKept", why);
  return 0;
});

EM_JS(void, tamrik_js_warn, (const char* message), { Module.page.warn(UTF8ToString(message)); });
EM_JS(void, tamrik_js_program_ended, (), { Module.page.programEnded(); });

namespace tamrik {
namespace {

// The slot files in the browser's store; every save is kept there before the
// game goes on, so that a reload or a closed browser keeps it. A save the
// browser cannot keep fails: the slot holds what it held, and the game says
// that nothing was saved.
class PageSaveStore : public SaveStore {
 public:
  std::optional<std::string> read(int slot, std::string& error, bool& missing) override {
    mounted();
    const std::string name = DirectorySaveStore::fileName(slot);
    const int size = tamrik_js_slot_size(name.c_str());
    missing = size < 0;
    if (missing) {
      error = "no saved game in slot " + std::to_string(slot) + " (/saves/" + name + ")";
      return std::nullopt;
    }
    if (static_cast<std::size_t>(size) > kMaxSaveBytes) {
      error = "/saves/" + name + " is larger than " + std::to_string(kMaxSaveBytes >> 20) + " MiB";
      return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    tamrik_js_slot_bytes(name.c_str(), bytes.data());
    return bytes;
  }
  bool write(int slot, std::string_view bytes, std::string& error) override {
    if (!mounted()) {
      error = "this browser keeps no saved games";
      return false;
    }
    const std::string name = DirectorySaveStore::fileName(slot);
    if (tamrik_js_write_slot(name.c_str(), bytes.data(), static_cast<int>(bytes.size()))) return true;
    error = "the browser did not keep the saved game";
    return false;
  }

 private:
  // Whether the browser keeps the slots at all; the first call waits until
  // they are read in.
  bool mounted() {
    if (!asked_) {
      kept_ = tamrik_js_saves_mounted() != 0;
      asked_ = true;
    }
    return kept_;
  }
  bool asked_ = false;
  bool kept_ = false;
};

WebHost host;
#ifndef TAMRIK_TEST_GAME
PageSaveStore saves;
#endif
// A world opened from disk, played from the next start on; none: the built-in world.
std::unique_ptr<WorldData> openedWorld;
std::string lastMessage;
// The language the page chose; the game that plays, while there is one, so
// that a new choice reaches it at its next screen.
const Language* chosenLanguage = &germanLanguage();
Game* liveGame = nullptr;

const char* answer(std::string message) {
  lastMessage = std::move(message);
  return lastMessage.c_str();
}

#ifdef TAMRIK_TEST_GAME
// The world editor's test game (tamrik_test.js, a program of its own): the
// first game starts in the room the editor gives, and no game of this page
// is ever saved, so the player's slots stay as they are.
struct TestStart {
  int roomX = 1, roomY = 1, x = 10, y = 10;
};
std::unique_ptr<TestStart> testStart;
// A game to play from a script ("show me" of the editor's report): the next
// program plays it from its start.
std::unique_ptr<ScriptReplay> testReplay;
NoSaveStore testSaves("a test game of the world editor is not saved");
#endif

}  // namespace
}  // namespace tamrik

using namespace tamrik;

namespace tamrik {
namespace {

// The program that plays, owned here rather than on its stack: a run the page
// gives up (another world) never returns, and the next start frees what it left.
std::unique_ptr<Pc> runningPc;
std::unique_ptr<Game> runningGame;

// Programs one after another, from the top: each a new PC and a new game in
// the world opened last; when the player ends one, a typed key starts the next.
void runPrograms() {
  for (;;) {
    liveGame = nullptr;
    runningGame.reset();
    runningPc.reset();
    host.begin();
    host.setLanguage(chosenLanguage);
    runningPc = std::make_unique<Pc>(host);
    Pc& pc = *runningPc;
    runningGame = std::make_unique<Game>(pc, Random::kDefaultSeed, openedWorld ? *openedWorld : builtInWorld());
    Game& game = *runningGame;
#ifdef TAMRIK_TEST_GAME
    game.saves = &testSaves;
#else
    game.saves = &saves;
#endif
    game.warn = [](const std::string& message) { tamrik_js_warn(message.c_str()); };
    game.language = chosenLanguage;
    liveGame = &game;
#ifdef TAMRIK_TEST_GAME
    if (testReplay) {
      host.replay(pc, std::move(*testReplay));
      testReplay.reset();
    }
    if (testStart) {
      const TestStart at = *testStart;
      testStart.reset();
      runTestGame(game, at.roomX, at.roomY, at.x, at.y);
    } else {
      runProgram(game);
    }
#else
    runProgram(game);
#endif
    liveGame = nullptr;
    // The player ended the program: the page says so, and a key that types
    // (not the release of the key that ended it) starts it again.
    tamrik_js_program_ended();
    for (;;) {
      Keyboard typed;
      host.input().applyTo(typed);
      if (typed.keyWaiting() || host.stopWanted()) break;
      host.waitForPage();
    }
  }
}

}  // namespace
}  // namespace tamrik

int main() {
  tamrik_js_start_reading_saves();
  runPrograms();
}

extern "C" {

// The page gave up the program that played (another world was opened): the
// next one starts here, as main started the first.
EMSCRIPTEN_KEEPALIVE void tamrik_start_again() { runPrograms(); }

// Modifier bits of tamrik_key_down.
enum : int { kShift = 1, kCtrl = 2, kAlt = 4, kAltGraph = 8, kMeta = 16, kNumLock = 32 };

// A key went down: returns 1 for the page's full-screen key, 2 for its
// screenshot key, 3 for the key card's key (F1: the core shows the card), 0
// for a key of the game (or one that resumed the paused game).
EMSCRIPTEN_KEEPALIVE int tamrik_key_down(const char* code, const char* key, int modifiers, int repeat) {
  web::Modifiers m;
  m.shift = (modifiers & kShift) != 0;
  m.ctrl = (modifiers & kCtrl) != 0;
  m.alt = (modifiers & kAlt) != 0;
  m.altGraph = (modifiers & kAltGraph) != 0;
  m.meta = (modifiers & kMeta) != 0;
  m.numLock = (modifiers & kNumLock) != 0;
  switch (web::keyDown(host.input(), code, key, m, repeat != 0)) {
    case PortKey::ToggleFullScreen: return 1;
    case PortKey::Screenshot: return 2;
    case PortKey::KeyCard: return 3;
    case PortKey::Resume:
    case PortKey::None: break;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE void tamrik_key_up(const char* code) { web::keyUp(host.input(), code); }
EMSCRIPTEN_KEEPALIVE void tamrik_focus_lost() { host.input().focusLost(); }

// A control of the touch pad: PC key `scan`, typing the character `typed`
// (code page 437) where keys are typed, or CHR$(0) + scan code for 0.
EMSCRIPTEN_KEEPALIVE void tamrik_pad_control(int pad, int source, int scan, int typed, int down) {
  const std::string text = typed == 0 ? extendedKey(scan) : std::string(1, static_cast<char>(typed & 0xFF));
  host.input().padControl(pad, source, scan, text, down != 0);
}
// A controller's button by its index in the browser's standard layout.
EMSCRIPTEN_KEEPALIVE void tamrik_pad_button(int pad, int button, int down) {
  host.input().padButton(pad, standardPadButton(button), down != 0);
}
EMSCRIPTEN_KEEPALIVE void tamrik_pad_stick(int pad, double x, double y) { host.input().padStick(pad, x, y); }
EMSCRIPTEN_KEEPALIVE void tamrik_pad_removed(int pad) { host.input().padRemoved(pad); }

EMSCRIPTEN_KEEPALIVE int tamrik_input_pending() { return host.input().empty() ? 0 : 1; }
EMSCRIPTEN_KEEPALIVE void tamrik_resize_view(int width, int height) { host.resizeView(width, height); }
EMSCRIPTEN_KEEPALIVE void tamrik_watch(int on) { host.watch(on != 0); }

// Reads a world text opened from disk as --world reads it. On success the game
// starts again in that world and "" comes back; else the fault, as the
// command line says it.
EMSCRIPTEN_KEEPALIVE const char* tamrik_open_world(const char* name, const char* bytes, int size) {
  if (size < 0 || static_cast<std::size_t>(size) > kMaxWorldBytes)
    return answer(std::string("tamrik: ") + name + ": the file is larger than " + std::to_string(kMaxWorldBytes) +
                  " bytes");
  auto world = std::make_unique<WorldData>();
  if (auto e = readWorld(std::string_view(bytes, static_cast<std::size_t>(size)), *world)) {
    std::string m = std::string("tamrik: ") + name;
    if (e->line) m += ":" + std::to_string(e->line);
    if (e->column) m += ":" + std::to_string(e->column);
    return answer(m + ": " + e->reason);
  }
  openedWorld = std::move(world);
  host.requestStop();
  return answer("");
}

#ifdef TAMRIK_TEST_GAME
// The test game's world and its start: the figure at (x, y) in room (roomX,
// roomY). Given before the program starts, its first game is that one; ""
// or the world's fault, as tamrik_open_world says it.
EMSCRIPTEN_KEEPALIVE const char* tamrik_test_game(const char* name, const char* bytes, int size, int roomX, int roomY,
                                                  int x, int y) {
  const std::string fault = tamrik_open_world(name, bytes, size);
  if (!fault.empty()) return answer(fault);
  if (roomX < 1 || roomX > kWorldWidth || roomY < 1 || roomY > kWorldHeight || x < 0 || x > 290 || y < 0 || y > 170)
    return answer("there is no such place for a test game");
  testStart = std::make_unique<TestStart>(TestStart{roomX, roomY, x, y});
  return answer("");
}

// The game a headless script plays in a world, played here from the program's
// start at the game's pace, as `tamrik --headless --script SCRIPT --world
// WORLD` plays it; then the player goes on. Given before the program starts;
// "" or what is wrong with the world or the script.
EMSCRIPTEN_KEEPALIVE const char* tamrik_test_replay(const char* name, const char* bytes, int size, const char* script,
                                                    int scriptSize) {
  const std::string fault = tamrik_open_world(name, bytes, size);
  if (!fault.empty()) return answer(fault);
  if (scriptSize < 0 || static_cast<std::size_t>(scriptSize) > kMaxScriptBytes)
    return answer("the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes");
  std::string error;
  auto replay = ScriptReplay::read(std::string_view(script, static_cast<std::size_t>(scriptSize)), error);
  if (!error.empty()) return answer("the script: " + error);
  testReplay = std::make_unique<ScriptReplay>(std::move(replay));
  return answer("");
}
#endif

// Back to the built-in world, from a new start.
EMSCRIPTEN_KEEPALIVE void tamrik_built_in_world() {
  openedWorld.reset();
  host.requestStop();
}

// The language of the game's texts, by its code ("de", "en"): from the next
// screen the game draws on, and in every new start. 0 for a code the program
// does not have (nothing changes), else 1.
EMSCRIPTEN_KEEPALIVE int tamrik_set_language(const char* code) {
  const Language* language = findLanguage(code);
  if (!language) return 0;
  chosenLanguage = language;
  if (liveGame) liveGame->language = language;
  host.setLanguage(language);
  return 1;
}

// Whether a slot file from disk reads as a save file: "" or the reason it is
// refused. The page then puts it into the slot and writes the browser's store.
EMSCRIPTEN_KEEPALIVE const char* tamrik_check_slot_file(int slot, const char* bytes, int size) {
  if (slot < 1 || slot > 3) return answer("there is no slot " + std::to_string(slot));
  const std::string_view text(bytes, size < 0 ? 0 : static_cast<std::size_t>(size));
  std::string error;
  if (!readSaveFile(text, error)) return answer(DirectorySaveStore::fileName(slot) + ": " + error);
  return answer("");
}

// The keys of the program that plays, as a headless script.
// The key card: shows it over the picture (the game paused) when it is not
// shown, else closes it (the game goes on); 1 when it shows now. The page's
// keys button calls this.
EMSCRIPTEN_KEEPALIVE int tamrik_toggle_key_card() {
  host.toggleKeyCard();
  return host.input().keyCardShown() ? 1 : 0;
}
// Whether the key card shows (1) or not (0).
EMSCRIPTEN_KEEPALIVE int tamrik_key_card_shown() { return host.input().keyCardShown() ? 1 : 0; }
// The key card's text in the game's language, one line each (UTF-8): for the
// page to show or read out beside the picture.
EMSCRIPTEN_KEEPALIVE const char* tamrik_key_card_text() { return answer(host.layer().keyCardText()); }

// The player's keys and controller buttons: the key.ACTION and pad.ACTION lines
// of a settings file as `tamrik --write-config` writes them (the page keeps
// them, e.g. in localStorage, and gives them here at every start). From the
// next key on the game takes them; every action they do not name has its
// default keys, and a line that cannot be read is left out. Returns "" or what
// was wrong, a line each, as the command line says it.
EMSCRIPTEN_KEEPALIVE const char* tamrik_set_key_settings(const char* text) {
  return answer(web::setBindings(host.input(), text));
}
// The keys and buttons the game takes now, as those lines.
EMSCRIPTEN_KEEPALIVE const char* tamrik_key_settings() { return answer(web::bindingsText(host.input())); }

EMSCRIPTEN_KEEPALIVE const char* tamrik_recording() { return answer(host.recording()); }

// The bytes the program holds on its heap now: a test sees that programs
// given up one after another leave nothing behind.
EMSCRIPTEN_KEEPALIVE double tamrik_heap_in_use() { return static_cast<double>(mallinfo().uordblks); }

// The figure of the built-in world, 10 x 10 values 0xRRGGBB row by row: the icon is drawn from it.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tamrik_figure() {
  static std::uint32_t figure[100];
  const auto& bitmap = builtInWorld().sprites[0];
  for (std::size_t y = 0; y < 10; ++y)
    for (std::size_t x = 0; x < 10; ++x)
      figure[y * 10 + x] = kStandardRgb[static_cast<std::size_t>(bitmap[y][x] & 15)];
  return figure;
}

}  // extern "C"
