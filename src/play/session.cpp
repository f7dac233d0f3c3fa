// SPDX-License-Identifier: GPL-2.0-or-later
#include "play/session.h"
#include "screens/screens.h"

#include "draw/effects.h"
#include "draw/animation.h"
#include "play/life.h"
#include "pc/keyboard.h"
#include "draw/player.h"
#include "draw/status.h"
#include "draw/tiles.h"
#include "screens/slot_screens.h"
#include "game/game.h"
#include "world/world.h"

namespace tamrik {

const char* commandName(MoveCommand c) {
  switch (c) {
    case MoveCommand::None: return "none";
    case MoveCommand::Right: return "right";
    case MoveCommand::Left: return "left";
    case MoveCommand::SafeLeft: return "safeLeft";
    case MoveCommand::SafeRight: return "safeRight";
    case MoveCommand::Escape: return "escape";
    case MoveCommand::Quit: return "quit";
  }
  return "none";
}

namespace {

// The state of play at the end of a frame, as the values of its trace line.
struct FrameValues {
  std::uint64_t frame, tick;
  Single roomX, roomY, playerX, playerY, walkFrame, jumping, falling, riseStep, windupStep, jumpHeight,
      onConveyor, safeStep, safeDir, wasGrounded, energy, score, lives, lifeLost, objectTick, jumpReq;
  int flashes;
  MoveCommand moveCommand;
  // "L" or "R"; a longer text is made into a line at once.
  std::uint8_t facingSize;
  char facing[7];
};

FrameValues frameValues(const Game& game) {
  const GameState& g = game.state;
  const SessionValues& v = game.session;
  FrameValues f{v.frame, game.pc.tick(), g.roomX, g.roomY, g.playerX, g.playerY, g.walkFrame, g.jumping,
                g.falling, g.riseStep, g.windupStep, g.jumpHeight, g.onConveyor, v.safeStep, v.safeDir,
                v.wasGrounded, g.energy, g.score, g.lives, g.lifeLost, v.objectTick, v.jumpReq, v.flashes,
                v.moveCommand, 0, {}};
  f.facingSize = static_cast<std::uint8_t>(std::min(g.facing.size(), sizeof f.facing));
  std::memcpy(f.facing, g.facing.data(), f.facingSize);
  return f;
}

void writeFrame(const FrameValues& f, std::string_view facing, TraceLine& t) {
  t.fields()
      .integer("frame", static_cast<long long>(f.frame))
      .integer("tick", static_cast<long long>(f.tick))
      .number("roomX", f.roomX)
      .number("roomY", f.roomY)
      .number("playerX", f.playerX)
      .number("playerY", f.playerY)
      .text("facing", facing)
      .number("walkFrame", f.walkFrame)
      .number("jumping", f.jumping)
      .number("falling", f.falling)
      .number("riseStep", f.riseStep)
      .number("windupStep", f.windupStep)
      .number("jumpHeight", f.jumpHeight)
      .number("onConveyor", f.onConveyor)
      .number("safeStep", f.safeStep)
      .number("safeDir", f.safeDir)
      .number("wasGrounded", f.wasGrounded)
      .number("energy", f.energy)
      .number("score", f.score)
      .number("lives", f.lives)
      .number("lifeLost", f.lifeLost)
      .number("objectTick", f.objectTick)
      .text("moveCommand", commandName(f.moveCommand))
      .number("jumpReq", f.jumpReq)
      .integer("flashes", f.flashes);
}

void frameLine(const FrameValues& f, TraceLine& t) { writeFrame(f, std::string_view(f.facing, f.facingSize), t); }

// The state of play as one trace line.
TraceLine frameFields(const Game& game) {
  TraceLine t;
  writeFrame(frameValues(game), game.state.facing, t);
  return t;
}

bool held(const Game& game, int scanCode) { return game.pc.keyHeld(scanCode) != 0; }

void pause(Game& game) {
  game.pc.event("pause");
  waitForKey(game.pc);
}

void readHeldKeys(Game& game) {
  SessionValues& v = game.session;
  v.keysReadTick = game.pc.tick();
  v.moveCommand = MoveCommand::None;
  if (held(game, scan::kEsc) || held(game, scan::kE)) v.moveCommand = MoveCommand::Escape;
  if (held(game, scan::kRight)) v.moveCommand = MoveCommand::Right;
  if (held(game, scan::kLeft)) v.moveCommand = MoveCommand::Left;
  if (held(game, scan::kHome)) {
    v.moveCommand = MoveCommand::SafeLeft;
    v.jumpReq = 1;
  }
  if (held(game, scan::kPgUp)) {
    v.moveCommand = MoveCommand::SafeRight;
    v.jumpReq = 1;
  }
  if (held(game, scan::kSpace) || held(game, scan::kUp)) v.jumpReq = 1;
  if (held(game, scan::kP)) pause(game);
  if (held(game, scan::kK) && held(game, scan::kL)) saveGame(game);
}

void readConveyorKeys(Game& game) {
  SessionValues& v = game.session;
  for (int i = 0; i < 101; ++i) (void)game.pc.readKey();
  if (v.keysReadTick == 0) v.keysReadTick = game.pc.tick();
  if (held(game, scan::kEsc) || held(game, scan::kE)) v.moveCommand = MoveCommand::Escape;
  if (held(game, scan::kSpace) || held(game, scan::kUp)) v.jumpReq = 1;
  if (held(game, scan::kP)) pause(game);
}

void roomStart(Game& game) {
  GameState& g = game.state;
  SessionValues& v = game.session;
  game.pc.screen.clearScreen();
  v.figureShown = false;
  g.roomEntryX = g.playerX;
  g.roomEntryY = g.playerY;
  loadRoom(game, g.roomX, g.roomY);
  drawRoom(game);
  drawLives(game);
  g.shownEnergy = -1;
  g.shownScore = -1;
  v.windupFrames = 5;
  g.onConveyor = 0;
  v.objectTick = 0;
  v.wasGrounded = 0;
  v.jumpReq = 0;
  v.flashes = 0;
  game.pc.event("roomStart", frameFields(game));
}

// One frame; its result says whether the next is a frame, a room start or the end.
StepResult frame(Game& game, SessionEnd& end) {
  GameState& g = game.state;
  SessionValues& v = game.session;
  v.flashes = 0;
  v.keysReadTick = 0;
  drawPlayer(game);
  if (g.lifeLost == 1) {
    g.lifeLost = 0;
    redFlash(game);
    return StepResult::RoomStart;
  }
  if (g.lives < 0) {
    gameOverMelt(game);
    end = SessionEnd::GameOver;
    return StepResult::End;
  }
  drawEnergyBar(game);
  drawScore(game);
  game.pc.delay(0.05f);
  if (g.score >= 23000) game.world.flags.set(Tile::Barrier, TileClass::Open);
  if (v.objectTick == v.objectPeriod) {
    v.objectTick = 1;
    animateTiles(game);
  }
  v.objectTick = v.objectTick + 1;
  v.jumpReq = 0;
  if (g.onConveyor == 0) readHeldKeys(game);
  if (crossRoomEdge(game) == StepResult::RoomStart) return StepResult::RoomStart;
  if (g.energy <= 0) loseLife(game);
  drawPlayer(game);
  g.falling = 0;
  if (g.riseStep == 0) probeGround(game);
  if (g.jumping == 1) probeCeiling(game);
  if (probeItem(game) == StepResult::End) {
    end = SessionEnd::Won;
    return StepResult::End;
  }
  if (g.onConveyor == 1) readConveyorKeys(game);
  steerSafeJump(game);
  startSafeJump(game);
  if (v.moveCommand == MoveCommand::Escape) v.moveCommand = MoveCommand::Quit;
  if (v.moveCommand == MoveCommand::Quit && confirmReturnToMenu(game)) {
    end = SessionEnd::Quit;
    return StepResult::End;
  }
  if (v.moveCommand != MoveCommand::None && g.onConveyor != 1) g.walkFrame = g.walkFrame == 2 ? 1 : g.walkFrame + 1;
  advanceJump(game);
  moveSideways(game);
  startJump(game);
  if (game.pc.wantsFrames()) {
    if (game.state.facing.size() <= sizeof FrameValues::facing)
      game.pc.reportLater(LaterLine::of<FrameValues, frameLine>(frameValues(game)));
    else
      game.pc.report(frameFields(game));
  }
  return StepResult::Continue;
}

}  // namespace

StepResult crossRoomEdge(Game& game) {
  GameState& g = game.state;
  // The limits in their order: right, left, bottom, top. A world whose outer
  // border is open would lead out of the grid; there that edge holds like a
  // wall and the next limit is tried.
  const struct {
    bool holds;
    Single dx, dy;
  } limits[] = {{g.playerX >= 285, 1, 0}, {g.playerX <= 5, -1, 0}, {g.playerY >= 165, 0, 1}, {g.playerY <= 5, 0, -1}};
  Single dx = 0, dy = 0;
  for (const auto& l : limits) {
    if (l.holds && RoomStore::inside(roundHalfEven(g.roomX + l.dx), roundHalfEven(g.roomY + l.dy))) {
      dx = l.dx;
      dy = l.dy;
      break;
    }
  }
  if (dx == 0 && dy == 0) return StepResult::Continue;
  storeRoom(game);
  if (dx > 0) {
    g.roomX = g.roomX + 1;
    g.playerX = 10;
  } else if (dx < 0) {
    g.roomX = g.roomX - 1;
    g.playerX = 280;
  } else if (dy > 0) {
    g.roomY = g.roomY + 1;
    g.playerY = 10;
  } else {
    g.roomY = g.roomY - 1;
    g.playerY = 160;
  }
  return StepResult::RoomStart;
}

void beginSession(Game& game, Single roomX, Single roomY, Single startX, Single startY) {
  GameState& g = game.state;
  SessionValues& v = game.session;
  v = SessionValues{};
  g.roomX = roomX;
  g.roomY = roomY;
  g.playerX = startX;
  g.playerY = startY;
  g.maxEnergy = 50;
  if (g.loadedGame == 0) g.energy = g.maxEnergy;
  v.spikeDamage = 2;
  v.ceilingDamage = 5;
  v.energyBonus = 25;
  v.objectPeriod = 50;
  g.facing = "R";
  g.walkFrame = 1;
  g.falling = 0;
  g.jumping = 0;
  g.riseStep = 0;
  g.windupStep = 0;
  if (g.loadedGame == 0) g.score = 0;
  v.safeDir = 0;
  v.safeStep = 0;
  if (g.loadedGame == 0) {
    g.lives = 4;
    g.jumpHeight = 10;
  }
  v.riseSpeed = 5;
  v.fallSpeed = 5;
  v.walkSpeed = 2;
  g.lifeLost = 0;
  v.moveCommand = MoveCommand::None;
  roomStart(game);
}

std::optional<SessionEnd> playFrame(Game& game) {
  SessionEnd end = SessionEnd::Quit;
  StepResult r = frame(game, end);
  ++game.session.frame;
  if (r == StepResult::End) return end;
  if (r == StepResult::RoomStart) roomStart(game);
  return std::nullopt;
}

SessionEnd runSession(Game& game, Single roomX, Single roomY, Single startX, Single startY) {
  beginSession(game, roomX, roomY, startX, startY);
  for (;;)
    if (auto end = playFrame(game)) return *end;
}

}  // namespace tamrik
