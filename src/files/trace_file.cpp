// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/trace_file.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace tamrik {

namespace {

// Turns game events into JSON lines and writes them to a trace file, on a second thread where one
// can be had. Events gather in batch_; handOff queues the batch for the writer thread, which
// formats it into buffer_ and writes that out in chunks. While the writer runs, buffer_, file_ and
// error_ belong to it, so open and close stop it before they touch them. Only close writes the
// last partial batch and commits the file.
std::string_view facingText(Facing f) { return f == Facing::Left ? "L" : "R"; }

std::string_view commandText(MoveCommand c) {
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

// The fields of a frame line after "frame" and "tick".
[[gnu::always_inline]] inline void writePlay(TraceLine::Fields& f, const FrameValues& v) {
  f.number("roomX", v.roomX)
      .number("roomY", v.roomY)
      .number("playerX", v.playerX)
      .number("playerY", v.playerY)
      .text("facing", facingText(v.facing))
      .number("walkFrame", v.walkFrame)
      .number("jumping", v.jumping)
      .number("falling", v.falling)
      .number("riseStep", v.riseStep)
      .number("windupStep", v.windupStep)
      .number("jumpHeight", v.jumpHeight)
      .number("onConveyor", v.onConveyor)
      .number("safeStep", v.safeStep)
      .number("safeDir", v.safeDir)
      .number("wasGrounded", v.wasGrounded)
      .number("energy", v.energy)
      .number("score", v.score)
      .number("lives", v.lives)
      .number("lifeLost", v.lifeLost)
      .number("objectTick", v.objectTick)
      .text("moveCommand", commandText(v.moveCommand))
      .number("jumpReq", v.jumpReq)
      .integer("flashes", v.flashes);
}

}  // namespace

// A FrameEnd line has no "event" field and takes its tick from the frame values; other lines start
// with the event's name and its own tick.
void writeTraceLine(const GameEvent& e, TraceLine& line) {
  TraceLine::Fields f = line.fields();
  const FrameValues& v = e.frame;
  if (e.name == EventName::FrameEnd) {
    f.integer("frame", static_cast<long long>(v.frame)).integer("tick", static_cast<long long>(v.tick));
    writePlay(f, v);
    return;
  }
  f.text("event", eventName(e.name)).integer("tick", static_cast<long long>(e.tick));
  if (e.name == EventName::Loaded || e.name == EventName::Saved) f.integer("slot", e.slot);
  if (e.name == EventName::RoomStart) {
    f.integer("frame", static_cast<long long>(v.frame));
    writePlay(f, v);
  }
}

std::string traceLineJson(const GameEvent& event) {
  TraceLine line;
  writeTraceLine(event, line);
  return line.json();
}

std::string traceLineJson(const GameEvent& event, long long ms) {
  TraceLine line;
  writeTraceLine(event, line);
  line.integer("ms", ms);
  return line.json();
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TAMRIK_TRACE_THREAD 0
#else
#define TAMRIK_TRACE_THREAD 1
#endif

// What the game and the writer thread share. The mutex guards the queues and flags; one condition
// variable serves both directions, and the two wait flags let a side skip the notify when the
// other is not asleep.
struct TraceFile::Writer {
#if TAMRIK_TRACE_THREAD
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Batch> queued;   // handed over, in their order
  std::vector<Batch> spare;   // written, to be filled again
  bool writerWaits = false;   // the writer sleeps until a batch comes
  bool gameWaits = false;     // the game sleeps until the queue has room
  bool stop = false;
  std::thread thread;
#endif
};

TraceFile::TraceFile() = default;

// The thread uses this object's members and must be joined before they go. Events still in batch_
// are not written here.
TraceFile::~TraceFile() { stopWriter(); }

bool TraceFile::open(const std::string& path, std::string& error) {
  stopWriter();
  threadRefused_ = false;
  error_.clear();
  batch_.clear();
  buffer_.clear();
  open_ = file_.open(path, error);
  if (open_) {
    batch_.reserve(kBatchLines);
    // writeOut appends a whole line before it compares the size with kChunk, so the spare 4096
    // bytes let a line cross that mark without a reallocation.
    buffer_.reserve(kChunk + 4096);
  }
  return open_;
}

void TraceFile::writeBuffer() {
  // After a failed write nothing more is written; the first reason stands.
  if (error_.empty() && !buffer_.empty()) file_.write(buffer_, error_);
  // Emptied even when nothing was written, so the buffer does not grow after a failure.
  buffer_.clear();
}

void TraceFile::writeOut(const Batch& batch) {
  for (const GameEvent& e : batch) {
    TraceLine line;
    writeTraceLine(e, line);
    line.appendLine(buffer_);
    if (buffer_.size() >= kChunk) writeBuffer();
  }
}

#if TAMRIK_TRACE_THREAD

void TraceFile::handOff() {
  if (!writer_ && !threadRefused_) {
    writer_ = std::make_unique<Writer>();
    try {
      writer_->thread = std::thread([this] {
        Writer& w = *writer_;
        std::unique_lock lock(w.mutex);
        for (;;) {
          // Checked again after each wake, since a wait can end without a batch or a stop.
          while (w.queued.empty() && !w.stop) {
            w.writerWaits = true;
            w.changed.wait(lock);
            w.writerWaits = false;
          }
          // Reached with an empty queue only on stop, so batches still queued at that time are
          // written first.
          if (w.queued.empty()) return;
          Batch batch = std::move(w.queued.front());
          w.queued.pop_front();
          const bool wake = w.gameWaits;
          // Formatting and writing run without the lock, so the game can queue further batches
          // meanwhile.
          lock.unlock();
          if (wake) w.changed.notify_all();
          writeOut(batch);
          batch.clear();
          lock.lock();
          // The cleared batch keeps its capacity, which handOff reuses in place of a new
          // allocation.
          w.spare.push_back(std::move(batch));
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had (a limit on processes): the lines are made here.
      writer_.reset();
      // Not tried again until the next open.
      threadRefused_ = true;
    }
  }
  if (!writer_) {
    writeOut(batch_);
    batch_.clear();
    return;
  }
  Writer& w = *writer_;
  std::unique_lock lock(w.mutex);
  // With a full queue the game waits for the writer; no event is dropped and memory stays bounded.
  while (w.queued.size() >= kMaxQueued) {
    w.gameWaits = true;
    w.changed.wait(lock);
    w.gameWaits = false;
  }
  w.queued.push_back(std::move(batch_));
  const bool wake = w.writerWaits;
  if (w.spare.empty()) {
    batch_ = Batch();
  } else {
    batch_ = std::move(w.spare.back());
    w.spare.pop_back();
  }
  lock.unlock();
  if (wake) w.changed.notify_all();
  if (batch_.capacity() < kBatchLines) batch_.reserve(kBatchLines);
}

void TraceFile::stopWriter() {
  if (!writer_) return;
  {
    std::unique_lock lock(writer_->mutex);
    // Set under the lock, so it cannot fall between the writer's check of stop and its sleep. The
    // block then releases the lock, which the writer needs in order to finish before the join.
    writer_->stop = true;
    writer_->changed.notify_all();
  }
  // The writer writes every batch handed to it before it stops.
  writer_->thread.join();
  writer_.reset();
}

#else

void TraceFile::handOff() {
  writeOut(batch_);
  batch_.clear();
}

void TraceFile::stopWriter() {}

#endif

bool TraceFile::close(std::string& error) {
  if (!open_) return true;
  open_ = false;
  // The order keeps the events in sequence: the queued batches reach buffer_ first, then the
  // partial batch_, then the rest of the buffer goes to the file.
  stopWriter();
  writeOut(batch_);
  writeBuffer();
  // Assigning an empty batch and swapping the string give the memory back, where clear would keep
  // it.
  batch_ = Batch();
  std::string().swap(buffer_);
  if (!error_.empty()) {
    error = error_;
    // One failed write at any time gives up the whole trace, with the first reason reported.
    file_.abandon();
    return false;
  }
  return file_.commit(error);
}

}  // namespace tamrik
