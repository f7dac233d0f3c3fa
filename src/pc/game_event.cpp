// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/game_event.h"

namespace tamrik {

// Maps each event to a string literal, so the returned view stays valid for the whole run. The
// switch has no default case, which lets a compiler warn when a new enumerator lacks its name.
std::string_view eventName(EventName name) {
  switch (name) {
    case EventName::Title: return "title";
    case EventName::Menu: return "menu";
    case EventName::Help1: return "help1";
    case EventName::Help2: return "help2";
    case EventName::NewGame: return "newGame";
    case EventName::LoadScreen: return "loadScreen";
    case EventName::SaveScreen: return "saveScreen";
    case EventName::Question: return "question";
    case EventName::Pause: return "pause";
    case EventName::Loaded: return "loaded";
    case EventName::Saved: return "saved";
    case EventName::RoomStart: return "roomStart";
    case EventName::GameOver: return "gameOver";
    case EventName::ClosingRoom: return "closingRoom";
    case EventName::FinalScore: return "finalScore";
    case EventName::Exit: return "exit";
    case EventName::FrameEnd: return "";
  }
  // Reached only with a value that is none of the enumerators, such as one cast from an integer.
  return "";
}

}  // namespace tamrik
