// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/numeric.h"

namespace tamrik {

struct Game;

// The frame's command, set by the held keys, the conveyors and the safe jump.
enum class MoveCommand { None, Right, Left, SafeLeft, SafeRight, Escape, Quit };
const char* commandName(MoveCommand c);

// The values that live for one session only and are not saved.
struct SessionValues {
  Single spikeDamage = 2;
  Single ceilingDamage = 5;
  Single energyBonus = 25;
  Single objectPeriod = 50;
  Single riseSpeed = 5;
  Single fallSpeed = 5;
  Single walkSpeed = 2;
  Single windupFrames = 5;
  Single objectTick = 0;
  MoveCommand moveCommand = MoveCommand::None;
  Single jumpReq = 0;
  Single safeStep = 0;
  Single safeDir = 0;
  Single wasGrounded = 0;
  // For the trace: frames begun in this session and red flashes of this frame.
  std::uint64_t frame = 0;
  int flashes = 0;
  // The tick at which this frame last read the held keys (for tools that
  // write key scripts); 0 when it has not read them.
  std::uint64_t keysReadTick = 0;
  // Whether the figure stands on the screen now: each exclusive-or placing
  // turns it over, clearing the screen takes it away. A redraw of the game
  // screen in the middle of a frame puts it back when it was there.
  bool figureShown = false;
};

// How a session ended; each way leads back to the main menu.
enum class SessionEnd { Quit, GameOver, Won };

// Plays a game from room (roomX, roomY) with the figure at (startX, startY)
// until the player quits, loses the last life or takes the treasure.
SessionEnd runSession(Game& game, Single roomX, Single roomY, Single startX, Single startY);

// The same session a frame at a time: the session start with its first room
// start, then one frame each call (with the room start that follows a change
// of room or a lost life); the result tells when the session has ended.
void beginSession(Game& game, Single roomX, Single roomY, Single startX, Single startY);
std::optional<SessionEnd> playFrame(Game& game);

// Why a step of the frame leaves it early.
enum class StepResult { Continue, RoomStart, End };

// --- steps of the frame, each on the game's state ---
void probeGround(Game& game);
void probeCeiling(Game& game);
// Returns End when the treasure was taken (the closing screen has run).
StepResult probeItem(Game& game);
void steerSafeJump(Game& game);
void startSafeJump(Game& game);
void advanceJump(Game& game);
void moveSideways(Game& game);
void startJump(Game& game);
// Returns RoomStart when the figure crossed into the next room.
StepResult crossRoomEdge(Game& game);

// The behaviour class of the map cell at (R(row), R(column)); outside the map
// the cell counts as solid.
Single cellClass(const Game& game, long row, long column);

}  // namespace tamrik
