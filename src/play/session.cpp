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

namespace {

// The state of play now, as a frame line shows it.
FrameValues frameValues(const Game& game) {
  const GameState& g = game.state;
  const SessionValues& v = game.session;
  FrameValues f;
  f.frame = v.frame;
  f.tick = game.pc.tick();
  f.roomX = g.roomX;
  f.roomY = g.roomY;
  f.playerX = g.playerX;
  f.playerY = g.playerY;
  f.facing = g.facing;
  f.walkFrame = g.walkFrame;
  f.jumping = g.jumping;
  f.falling = g.falling;
  f.riseStep = g.riseStep;
  f.windupStep = g.windupStep;
  f.jumpHeight = g.jumpHeight;
  f.onConveyor = g.onConveyor;
  f.safeStep = v.safeStep;
  f.safeDir = v.safeDir;
  f.wasGrounded = v.wasGrounded;
  f.energy = g.energy;
  f.score = g.score;
  f.lives = g.lives;
  f.lifeLost = g.lifeLost;
  f.objectTick = v.objectTick;
  f.moveCommand = v.moveCommand;
  f.jumpReq = v.jumpReq;
  f.flashes = v.flashes;
  return f;
}

bool held(const Game& game, int scanCode) { return game.pc.keyHeld(scanCode); }

void pause(Game& game) {
  game.pc.event(EventName::Pause);
  waitForKey(game.pc);
}

// Later tests override earlier ones: Left beats Right, Home and PgUp beat both, and Esc counts
// only when no direction key is held.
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

// Leaves moveCommand as the belt set it, so the arrows have no effect here; only Esc or E replaces
// it.
void readConveyorKeys(Game& game) {
  SessionValues& v = game.session;
  // Typed keys are read and dropped; the tests below look at which keys are held.
  for (int i = 0; i < 101; ++i) (void)game.pc.readKey();
  // Still 0 unless readHeldKeys ran in this frame, whose earlier tick is then kept.
  if (v.keysReadTick == 0) v.keysReadTick = game.pc.tick();
  if (held(game, scan::kEsc) || held(game, scan::kE)) v.moveCommand = MoveCommand::Escape;
  if (held(game, scan::kSpace) || held(game, scan::kUp)) v.jumpReq = 1;
  if (held(game, scan::kP)) pause(game);
}

// Needs the room and the figure's position already set: it notes that position as the entry point,
// to which loseLife returns the figure.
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
  game.pc.event(EventName::RoomStart, frameValues(game));
}

// One frame; its result says whether the next is a frame, a room start or the end.
StepResult frame(Game& game, SessionEnd& end) {
  GameState& g = game.state;
  SessionValues& v = game.session;
  // Both values count for one frame only.
  v.flashes = 0;
  v.keysReadTick = 0;
  drawPlayer(game);
  // Set by loseLife in the frame before. This comes ahead of the game-over test, so after the last
  // life the room starts once more before the end.
  if (g.lifeLost == 1) {
    g.lifeLost = 0;
    redFlash(game);
    return StepResult::RoomStart;
  }
  // Zero lives still plays on: from 4, the fifth loss gives -1 and ends the game.
  if (g.lives < 0) {
    gameOverMelt(game);
    end = SessionEnd::GameOver;
    return StepResult::End;
  }
  drawEnergyBar(game);
  drawScore(game);
  game.pc.delay(0.05f);
  // Tested in every frame, so a loaded game with enough points opens the barriers too.
  if (g.score >= 23000) game.world.flags.set(Tile::Barrier, TileClass::Open);
  // The count starts at 0 in a new room, so with a period of 50 the 51st frame animates first. It
  // then goes on from 2, which makes 49 frames between later animations.
  if (v.objectTick == v.objectPeriod) {
    v.objectTick = 1;
    // The figure is shown here, and a blinking cell beside it is drawn over
    // the part of it that reaches in: it is lifted first and placed again
    // after, so that the exclusive-or that takes it away finds it whole.
    liftShownFigure(game);
    animateTiles(game);
    redrawShownFigure(game);
  }
  v.objectTick = v.objectTick + 1;
  // Must come before the key readers, which only ever set it.
  v.jumpReq = 0;
  // onConveyor still holds what an earlier ground probe found; on a belt the held keys are read
  // further down instead.
  if (g.onConveyor == 0) readHeldKeys(game);
  if (crossRoomEdge(game) == StepResult::RoomStart) return StepResult::RoomStart;
  if (g.energy <= 0) loseLife(game);
  drawPlayer(game);
  // Only this frame's ground probe may set it again. During a rise that probe is skipped, so
  // gravity does not work against the jump.
  g.falling = 0;
  if (g.riseStep == 0) probeGround(game);
  if (g.jumping == 1) probeCeiling(game);
  if (probeItem(game) == StepResult::End) {
    end = SessionEnd::Won;
    return StepResult::End;
  }
  // Tests the flag after the ground probe, so a belt just stepped on counts at once.
  if (g.onConveyor == 1) readConveyorKeys(game);
  steerSafeJump(game);
  startSafeJump(game);
  // Escape becomes Quit only here, after the belt and the safe jump have had their chance to
  // replace the command.
  if (v.moveCommand == MoveCommand::Escape) v.moveCommand = MoveCommand::Quit;
  if (v.moveCommand == MoveCommand::Quit && confirmReturnToMenu(game)) {
    end = SessionEnd::Quit;
    return StepResult::End;
  }
  // Alternates between 1 and 2 while a command is given; on a belt the legs stay still.
  if (v.moveCommand != MoveCommand::None && g.onConveyor != 1) g.walkFrame = g.walkFrame == 2 ? 1 : g.walkFrame + 1;
  // Goes before startJump, so a wind-up begun in this frame is first counted in the next.
  advanceJump(game);
  moveSideways(game);
  startJump(game);
  // The values are gathered only when someone wants them, since this runs every frame.
  if (game.pc.wantsFrames()) game.pc.event(EventName::FrameEnd, frameValues(game));
  return StepResult::Continue;
}

}  // namespace

// Moves the figure to the neighbouring room when it reaches an edge; the caller must then start
// that room. Leaving at x = 285 enters at 10, and leaving at 5 enters at 280, both inside the
// limits, so the figure does not cross straight back.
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
  // The first limit that holds and has a room behind it wins, so in a corner right or left goes
  // before bottom or top.
  for (const auto& l : limits) {
    if (l.holds && RoomStore::inside(roundHalfEven(g.roomX + l.dx), roundHalfEven(g.roomY + l.dy))) {
      dx = l.dx;
      dy = l.dy;
      break;
    }
  }
  if (dx == 0 && dy == 0) return StepResult::Continue;
  // Done while roomX and roomY still name the room being left.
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

// A loaded game keeps its energy, score, lives and jump height; the rest is set afresh for either
// kind of start.
void beginSession(Game& game, Single roomX, Single roomY, Single startX, Single startY) {
  GameState& g = game.state;
  SessionValues& v = game.session;
  // Clears all session values, so it must stand before the assignments below.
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
  g.facing = Facing::Right;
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
  // Last, because it loads the room and notes the entry point from the values set above.
  roomStart(game);
}

// An empty result means that the session goes on.
std::optional<SessionEnd> playFrame(Game& game) {
  SessionEnd end = SessionEnd::Quit;
  StepResult r = frame(game, end);
  // Counted before a room start, so that event carries the number of the frame to come.
  ++game.session.frame;
  if (r == StepResult::End) return end;
  if (r == StepResult::RoomStart) roomStart(game);
  return std::nullopt;
}

SessionEnd runSession(Game& game, Single roomX, Single roomY, Single startX, Single startY) {
  beginSession(game, roomX, roomY, startX, startY);
  // The condition asks whether there is an end at all, not which one it is.
  for (;;)
    if (auto end = playFrame(game)) return *end;
}

}  // namespace tamrik
