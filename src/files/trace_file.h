// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "files/trace_line.h"
#include "pc/game_event.h"

namespace tamrik {

// The line of an event as the trace has it: a frame line for the end of a
// frame; else an event line with its name and tick, then the slot of a load or
// a save, or every field of a frame line but the tick for a room start.
void writeTraceLine(const GameEvent& event, TraceLine& line);
// The same as JSON, without a line end; with `ms`, the milliseconds since
// start-up (a window's trace) as a last field.
std::string traceLineJson(const GameEvent& event);
std::string traceLineJson(const GameEvent& event, long long ms);

// The trace file of a run: lines gather in one buffer that goes to the file
// in large writes, so that a trace of thousands of lines costs few system
// calls. Nothing of the locale or of the stream library is involved. The file
// is an output file: put in place whole at the end, or not at all.
//
// The events are kept as they come, and their lines are made by a thread of
// the trace's own, which also writes the file: the game goes on meanwhile,
// and a traced run takes little longer than one without a trace.
class TraceFile {
 public:
  // The file is written in pieces of this size.
  static constexpr std::size_t kChunk = 64 << 10;

  TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  ~TraceFile();

  // Starts the trace as an output file (a new file put in place when the
  // trace is whole, or a device or pipe written into); false with the reason.
  bool open(const std::string& path, std::string& error);
  bool isOpen() const { return open_; }
  void write(const GameEvent& event) {
    batch_.push_back(event);
    if (batch_.size() >= kBatchLines) handOff();
  }
  // Writes what is left and puts the file in place; false with the reason
  // when any byte of the trace did not reach it (a full disk, a file-size
  // limit), and what was there stays.
  bool close(std::string& error);

 private:
  static constexpr std::size_t kBatchLines = 512;
  // Batches handed over and not yet written, at most: past this the game
  // waits for the writer, so that a slow file cannot fill the memory.
  static constexpr std::size_t kMaxQueued = 64;
  // Events whose lines are still to be made, in their order.
  using Batch = std::vector<GameEvent>;
  struct Writer;

  // Gives the batch to the writer (started at the first), which makes the
  // lines of the batches in their order while the game goes on.
  void handOff();
  // Makes the lines of a batch and writes them out (on the writer's thread,
  // or on the game's where there is none).
  void writeOut(const Batch& batch);
  void writeBuffer();
  void stopWriter();

  OutputFile file_;
  bool open_ = false;
  Batch batch_;
  std::string buffer_;  // the writer's: what goes to the file next
  std::string error_;   // the first write that failed
  std::unique_ptr<Writer> writer_;
  bool threadRefused_ = false;
};

}  // namespace tamrik
