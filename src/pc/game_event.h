// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/numeric.h"

namespace tamrik {

// Which way the figure looks.
enum class Facing : std::uint8_t { Left, Right };

// The frame's command, set by the held keys, the conveyors and the safe jump.
enum class MoveCommand : std::uint8_t { None, Right, Left, SafeLeft, SafeRight, Escape, Quit };

// The state of play at the end of a frame (or when a room starts): what a
// trace's frame line shows, in its order.
struct FrameValues {
  std::uint64_t frame = 0;  // frames begun in this session, from 0
  std::uint64_t tick = 0;
  Single roomX = 0, roomY = 0, playerX = 0, playerY = 0;
  Facing facing = Facing::Right;
  Single walkFrame = 0, jumping = 0, falling = 0, riseStep = 0, windupStep = 0, jumpHeight = 0, onConveyor = 0,
         safeStep = 0, safeDir = 0, wasGrounded = 0, energy = 0, score = 0, lives = 0, lifeLost = 0, objectTick = 0;
  MoveCommand moveCommand = MoveCommand::None;
  Single jumpReq = 0;
  int flashes = 0;  // red flashes of this frame
};

// The points of the program a back-end is told of, and the end of a frame.
enum class EventName : std::uint8_t {
  Title,        // the title room is drawn
  Menu,         // the main menu is drawn and waits for a key
  Help1,        // a help page is printed
  Help2,
  NewGame,      // that screen or step begins
  LoadScreen,
  SaveScreen,
  Question,
  Pause,
  Loaded,       // a slot file was read or written
  Saved,
  RoomStart,    // a room start has drawn its room and the lives
  GameOver,     // the game-over effect begins
  ClosingRoom,  // the closing room is drawn
  FinalScore,   // the final score is printed
  Exit,         // the program ends
  FrameEnd,     // a frame of play has ended: no named point
};

// The name of a point as the trace, the command line and the page call it
// ("roomStart"); "" for the end of a frame.
std::string_view eventName(EventName name);

// What the program tells its back-end when it reaches a point.
struct GameEvent {
  EventName name = EventName::FrameEnd;
  std::uint64_t tick = 0;
  int slot = 0;        // Loaded and Saved: the slot, 1 to 3
  FrameValues frame;   // RoomStart and FrameEnd: the state of play then
  bool carriesFrame() const { return name == EventName::RoomStart || name == EventName::FrameEnd; }
};

}  // namespace tamrik
