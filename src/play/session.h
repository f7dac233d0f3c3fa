// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/session_values.h"
#include "pc/numeric.h"

namespace tamrik {

struct Game;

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
