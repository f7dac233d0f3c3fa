// SPDX-License-Identifier: GPL-2.0-or-later
// The figure's motion: gravity and the floor under it, the head bump, the
// safe jump, the jump with its wind-up and rise, and walking against walls.
// Every probe rounds its whole expression once, halves to even.
#include "draw/effects.h"
#include "draw/animation.h"
#include "play/life.h"
#include "play/session.h"
#include "screens/screens.h"
#include "draw/status.h"
#include "draw/tiles.h"
#include "game/game.h"

namespace tamrik {

namespace {

// A map row or column from a probe's whole expression.
long mapIndex(Single v) { return roundHalfEven(v); }

void redrawCell(Game& game, long row, long column) {
  drawCell(game, static_cast<Single>(column), static_cast<Single>(row));
}

}  // namespace

// The class hangs on the kind of tile, not on the place: changing one flag changes every cell of
// that kind at once.
Single cellClass(const Game& game, long row, long column) {
  return game.world.flags.of(game.world.map.at(row, column));
}

// Nine probes, from x - 4 to x + 4, look at the row under the feet. The figure falls only when all
// nine find an open cell, so a single solid edge still carries it.
void probeGround(Game& game) {
  GameState& g = game.state;
  SessionValues& v = game.session;
  RoomMap& map = game.world.map;
  int count = 0;
  for (int k = -4; k <= 4; ++k) {
    const Single x = g.playerX, y = g.playerY;
    const long column = mapIndex((x + static_cast<Single>(k)) / 10 + 1);
    // With y = 50 this is 6.7, so row 7, just below the figure's own row 6.
    const long row = mapIndex((y + 7) / 10 + 1);
    if (cellClass(game, row, column) == TileClass::Open) ++count;
    if (map.at(row, column) == Tile::DeadlyGround) {
      // The life is not taken here: the frame's energy test comes before this probe, so it acts on
      // the zero one frame later.
      g.energy = 0;
      drawEnergyBar(game);
      redFlash(game);
    }
    if (cellClass(game, row, column) == TileClass::Harmful) {
      g.energy = g.energy - v.spikeDamage;
      redFlash(game);
      // Stopping here charges the damage once per call and not once per probe.
      break;
    }
    if (map.at(row, column) == Tile::HiddenWall) {
      // A hidden wall shows when stood upon.
      const long target = mapIndex((y + 10) / 10 + 1);
      map.set(target, column, Tile::Stone);
      redrawCell(game, target, column);
    }
    if (map.at(row, column) == Tile::SinkingBlock) {
      const long below = mapIndex((y + 7) / 10 + 2);
      // Below the last row the map ends; the missing row counts as solid.
      if (RoomMap::inside(below, column) && cellClass(game, below, column) == TileClass::Open) {
        // A later probe of the same column finds the cell empty, so the block sinks by one cell
        // per call at most.
        map.set(row, column, Tile::Empty);
        map.set(below, column, Tile::SinkingBlock);
        redrawCell(game, row, column);
        redrawCell(game, below, column);
      }
    }
    // Cleared on each probe that gets this far; the belts below set it and leave the loop, so no
    // later probe can clear it again.
    g.onConveyor = 0;
    if (map.at(row, column) == Tile::ConveyorRight) {
      // Replaces whatever the keys asked for: the belt decides the direction.
      v.moveCommand = MoveCommand::Right;
      g.onConveyor = 1;
      break;
    }
    if (map.at(row, column) == Tile::ConveyorLeft) {
      v.moveCommand = MoveCommand::Left;
      g.onConveyor = 1;
      break;
    }
  }
  if (count == 9) {
    g.playerY = g.playerY + v.fallSpeed;
    g.falling = 1;
  }
}

void probeCeiling(Game& game) {
  GameState& g = game.state;
  for (int k = -4; k <= 4; ++k) {
    const long column = mapIndex((g.playerX + static_cast<Single>(k)) / 10 + 1);
    // No + 1 here, so the probe reads the row overhead: y = 50 gives 5.2 and row 5.
    const long row = mapIndex((g.playerY + 2) / 10);
    // advanceJump sees this later in the same frame and ends the rise.
    if (cellClass(game, row, column) != TileClass::Open) g.jumping = 0;
    if (game.world.map.at(row, column) == Tile::CeilingSpike) {
      g.energy = g.energy - game.session.ceilingDamage;
      redFlash(game);
      break;
    }
  }
}

// Plays a safe jump by its step count. With a five-frame wind-up, step 1 asks for the jump and
// steps 2 to 5 wait; from step 6, when the rise begins, it steers sideways.
void steerSafeJump(Game& game) {
  GameState& g = game.state;
  SessionValues& v = game.session;
  // Ends the jump only after two calls in a row on the ground, wasGrounded being the result of the
  // call before.
  if (g.jumping == 0 && g.falling == 0 && v.wasGrounded == 1 && v.safeStep > 10) {
    v.safeStep = 0;
    v.safeDir = 0;
  }
  v.wasGrounded = (g.jumping == 0 && g.falling == 0) ? 1 : 0;
  if (v.safeStep == 1) v.jumpReq = 1;
  if (v.safeStep > 5 && g.onConveyor == 0) {
    if (v.safeDir == -1) v.moveCommand = MoveCommand::Left;
    if (v.safeDir == 1) v.moveCommand = MoveCommand::Right;
  }
  if (v.safeStep != 0) v.safeStep = v.safeStep + 1;
}

// Runs after steerSafeJump, so step 1 is acted on in the next frame. The test for step 0 keeps a
// held key from restarting a jump under way.
void startSafeJump(Game& game) {
  SessionValues& v = game.session;
  if (v.moveCommand == MoveCommand::SafeLeft && v.safeStep == 0) {
    v.safeStep = 1;
    v.safeDir = -1;
  }
  if (v.moveCommand == MoveCommand::SafeRight && v.safeStep == 0) {
    v.safeStep = 1;
    v.safeDir = 1;
  }
}

// The wind-up is counted in windupStep, then the rise in riseStep; 0 means that the phase is not
// running. With windupFrames 5, jumpHeight 10 and riseSpeed 5, the figure rises nine times, 45
// pixels in all.
void advanceJump(Game& game) {
  GameState& g = game.state;
  SessionValues& v = game.session;
  if (g.falling == 1) {
    g.jumping = 0;
    g.riseStep = 0;
    g.windupStep = 0;
  }
  // A rise cut short by the ceiling is moved to its last step, so that the next test ends it the
  // usual way.
  if (g.jumping == 0 && g.riseStep != 0) g.riseStep = g.jumpHeight;
  if (g.riseStep == g.jumpHeight) {
    g.riseStep = 0;
    g.jumping = 0;
  }
  if (g.riseStep != 0) {
    g.riseStep = g.riseStep + 1;
    g.playerY = g.playerY - v.riseSpeed;
  }
  // Comes after the rise above, so the first upward move falls in the next frame.
  if (g.windupStep == v.windupFrames) {
    g.windupStep = 0;
    g.riseStep = 1;
  }
  if (g.windupStep != 0) {
    g.windupStep = g.windupStep + 1;
    g.jumping = 1;
  }
}

void moveSideways(Game& game) {
  GameState& g = game.state;
  SessionValues& v = game.session;
  if (v.moveCommand == MoveCommand::Right) {
    bool blocked = false;
    // With y = 52 the probes reach from 6.2 to 6.6, so rows 6 and 7 must both be open.
    for (int k = 0; k <= 4; ++k) {
      const long row = mapIndex((g.playerY + static_cast<Single>(k)) / 10 + 1);
      if (cellClass(game, row, mapIndex((g.playerX + 6) / 10 + 1)) != TileClass::Open) blocked = true;
    }
    if (!blocked) {
      g.playerX = g.playerX + v.walkSpeed;
      g.facing = Facing::Right;
    }
  } else if (v.moveCommand == MoveCommand::Left) {
    // The left test looks six times at one cell: the row of y + 1.
    bool blocked = false;
    for (int k = 0; k < 6; ++k)
      if (cellClass(game, mapIndex((g.playerY + 1) / 10 + 1), mapIndex((g.playerX - 6) / 10 + 1)) != TileClass::Open)
        blocked = true;
    if (!blocked) {
      g.playerX = g.playerX - v.walkSpeed;
      g.facing = Facing::Left;
    }
  }
}

// jumping is set from the first counted wind-up frame, so a jump key held down does not begin the
// wind-up again.
void startJump(Game& game) {
  GameState& g = game.state;
  if (game.session.jumpReq == 1 && g.falling == 0 && g.jumping == 0) g.windupStep = 1;
}

}  // namespace tamrik
