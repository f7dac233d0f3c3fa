// SPDX-License-Identifier: GPL-2.0-or-later
// The command line inside the web page: headless runs, world checks and the
// solver, for the page's tests and tools, and what the world editor draws and
// says. It is a program of its own, fetched only when the page first runs a
// command line or the editor opens, so that the game's download carries none
// of it; it never waits, so it needs no Asyncify either. Its files are those of
// its own memory file system.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "app/atlas.h"
#include "app/run.h"
#include "pc/random.h"
#include "text/editor_text.h"
#include "world/legend.h"
#include "world/world_check.h"
#include "world/world_text.h"

// Hands the page each line of the run's messages as it is written: the
// solver's progress lines reach the editor while it searches.
EM_JS(void, tamrik_js_message_line, (const char* line), {
  if (Module["messageLine"]) Module["messageLine"](UTF8ToString(line));
});

namespace {

std::string runOutput, runErrors, answerText;
std::vector<std::uint8_t> roomPixels;

// The run's messages, kept whole and handed on a line at a time.
class MessageLines : public std::streambuf {
 public:
  std::string text;

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    text += static_cast<char>(c);
    line_ += static_cast<char>(c);
    if (c == '\n') {
      line_.pop_back();
      tamrik_js_message_line(line_.c_str());
      line_.clear();
    }
    return c;
  }

 private:
  std::string line_;
};

// A string as JSON text.
std::string json(std::string_view s) {
  std::string q = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char* const hex = "0123456789abcdef";
      q += "\\u00";
      q += hex[(c >> 4) & 15];
      q += hex[c & 15];
    } else {
      q += c;
    }
  }
  return q + "\"";
}

const char* answer(std::string text) {
  answerText = std::move(text);
  return answerText.c_str();
}

}  // namespace

extern "C" {

// Runs the program for a command line, one argument a line. Returns the exit
// status; what it wrote and its messages follow.
EMSCRIPTEN_KEEPALIVE int tamrik_run(const char* lines) {
  // The usual file mask of a program started from a shell: under Emscripten's
  // own, 0777, the files a run writes could not be read back.
  ::umask(022);
  std::vector<std::string> args;
  std::istringstream in(lines);
  for (std::string arg; std::getline(in, arg);) args.push_back(arg);
  std::ostringstream out;
  MessageLines messages;
  std::ostream err(&messages);
  const int status = tamrik::runTamrik(args, out, err);
  runOutput = out.str();
  runErrors = messages.text;
  return status;
}

EMSCRIPTEN_KEEPALIVE const char* tamrik_run_errors() { return runErrors.c_str(); }
// What the last run wrote on its standard output, and how many bytes.
EMSCRIPTEN_KEEPALIVE const char* tamrik_run_output() { return runOutput.data(); }
EMSCRIPTEN_KEEPALIVE int tamrik_run_output_size() { return static_cast<int>(runOutput.size()); }

// Draws rooms of a world text as play draws them at the start of a game: room
// `room` (0..49, row by row from (1, 1)), or every room for -1, each its
// 300 x 180 map area in RGBA, one after the other. Null where the text is no
// world (the editor keeps only texts that are).
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tamrik_draw_rooms(const char* text, int size, int room) {
  auto world = std::make_unique<tamrik::WorldData>();
  if (size < 0 || tamrik::readWorld(std::string_view(text, static_cast<std::size_t>(size)), *world)) return nullptr;
  std::vector<int> rooms;
  for (int r = 0; r < tamrik::kRoomCount; ++r)
    if (room < 0 || r == room) rooms.push_back(r);
  if (rooms.empty()) return nullptr;
  constexpr std::size_t kArea = static_cast<std::size_t>(tamrik::kRoomAreaWidth) * tamrik::kRoomAreaHeight;
  roomPixels.assign(rooms.size() * kArea * 4, 0);
  std::size_t at = 0;
  tamrik::drawRoomAreas(*world, tamrik::Random::kDefaultSeed, rooms,
                        [&](int, const std::vector<std::uint32_t>& area) {
                          for (const std::uint32_t rgb : area) {
                            roomPixels[at++] = static_cast<std::uint8_t>(rgb >> 16);
                            roomPixels[at++] = static_cast<std::uint8_t>(rgb >> 8);
                            roomPixels[at++] = static_cast<std::uint8_t>(rgb);
                            roomPixels[at++] = 255;
                          }
                        });
  return roomPixels.data();
}

// The editor's texts in a language ("de", "en"): a JSON object from each
// German text to the text to show.
EMSCRIPTEN_KEEPALIVE const char* tamrik_editor_texts(const char* code) {
  std::string s = "{";
  for (const tamrik::EditorText& t : tamrik::editorTexts()) {
    if (s.size() > 1) s += ",";
    s += json(t.german) + ":" + json(tamrik::editorText(code, t.german));
  }
  return answer(s + "}");
}

// The faults the checker finds, as the editor lists them: a JSON list of
// [the end of the checker's line with {words} to fill in, the German text].
EMSCRIPTEN_KEEPALIVE const char* tamrik_editor_faults() {
  std::string s = "[";
  for (const tamrik::EditorText& t : tamrik::editorTexts()) {
    if (t.checkerLine.empty()) continue;
    if (s.size() > 1) s += ",";
    s += "[" + json(t.checkerLine) + "," + json(t.german) + "]";
  }
  return answer(s + "]");
}

// The table of tiles, for the palette: a JSON list of {ch, name, role, cls},
// the name and the role in a language ("de", "en") (cls: 0 open, 1 solid, 2
// harmful, as a new game gives it).
EMSCRIPTEN_KEEPALIVE const char* tamrik_legend(const char* code) {
  const auto said = [code](const tamrik::TileKind& k, bool role) {
    for (const tamrik::EditorText& t : tamrik::editorTexts())
      if (t.tile == k.ch && t.role == role) return tamrik::editorText(code, t.german);
    return role ? k.role : k.name;
  };
  std::string s = "[";
  for (const tamrik::TileKind& k : tamrik::kLegend) {
    if (s.size() > 1) s += ",";
    s += "{\"ch\":" + json(std::string_view(&k.ch, 1)) + ",\"name\":" + json(said(k, false)) +
         ",\"role\":" + json(said(k, true)) + ",\"cls\":" + std::to_string(static_cast<int>(k.startClass)) + "}";
  }
  return answer(s + "]");
}

// The kind of every room of the grid, row by row from (1, 1): one letter each,
// p a room of play, s the start room, b blank, t the title, c the closing room.
EMSCRIPTEN_KEEPALIVE const char* tamrik_room_kinds() {
  std::string s;
  for (int y = 1; y <= tamrik::kWorldHeight; ++y)
    for (int x = 1; x <= tamrik::kWorldWidth; ++x) switch (tamrik::roomKind(x, y)) {
        case tamrik::RoomKind::Play: s += 'p'; break;
        case tamrik::RoomKind::Start: s += 's'; break;
        case tamrik::RoomKind::Blank: s += 'b'; break;
        case tamrik::RoomKind::Title: s += 't'; break;
        case tamrik::RoomKind::Closing: s += 'c'; break;
      }
  return answer(s);
}

}  // extern "C"
