// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/trace_file.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace tamrik {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TAMRIK_TRACE_THREAD 0
#else
#define TAMRIK_TRACE_THREAD 1
#endif

struct TraceFile::Writer {
#if TAMRIK_TRACE_THREAD
  std::mutex mutex;
  std::condition_variable changed;
  Batch pending;  // the writer's while busy
  bool busy = false, stop = false;
  std::thread thread;
#endif
};

TraceFile::TraceFile() = default;

TraceFile::~TraceFile() { stopWriter(); }

bool TraceFile::open(const std::string& path, std::string& error) {
  stopWriter();
  threadRefused_ = false;
  error_.clear();
  batch_.clear();
  buffer_.clear();
  open_ = file_.open(path, error);
  if (open_) {
    batch_.lines.reserve(kBatchLines);
    buffer_.reserve(kChunk + 4096);
  }
  return open_;
}

void TraceFile::write(const TraceLine& line) {
  // Its text goes into the batch, and an entry that says where.
  LaterLine entry;
  std::uint64_t span[2] = {batch_.text.size(), 0};
  line.appendLine(batch_.text);
  span[1] = batch_.text.size() - span[0];
  std::memcpy(entry.data_, span, sizeof span);
  batch_.lines.push_back(entry);
  if (batch_.lines.size() >= kBatchLines || batch_.text.size() >= kChunk) handOff();
}

void TraceFile::writeBuffer() {
  // After a failed write nothing more is written; the first reason stands.
  if (error_.empty() && !buffer_.empty()) file_.write(buffer_, error_);
  buffer_.clear();
}

void TraceFile::writeOut(const Batch& batch) {
  TraceLine line;
  for (const LaterLine& l : batch.lines) {
    if (l.make_) {
      line = TraceLine();
      l.make(line);
      line.appendLine(buffer_);
    } else {
      std::uint64_t span[2];
      std::memcpy(span, l.data_, sizeof span);
      buffer_.append(batch.text, span[0], span[1]);
    }
    if (buffer_.size() >= kChunk) writeBuffer();
  }
}

#if TAMRIK_TRACE_THREAD

void TraceFile::handOff() {
  if (!writer_ && !threadRefused_) {
    writer_ = std::make_unique<Writer>();
    writer_->pending.lines.reserve(kBatchLines);
    try {
      writer_->thread = std::thread([this] {
        Writer& w = *writer_;
        std::unique_lock lock(w.mutex);
        for (;;) {
          w.changed.wait(lock, [&] { return w.busy || w.stop; });
          if (!w.busy) return;
          lock.unlock();
          writeOut(w.pending);
          w.pending.clear();
          lock.lock();
          w.busy = false;
          w.changed.notify_all();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had (a limit on processes): the lines are made here.
      writer_.reset();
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
  w.changed.wait(lock, [&] { return !w.busy; });
  std::swap(w.pending, batch_);
  w.busy = true;
  w.changed.notify_all();
}

void TraceFile::stopWriter() {
  if (!writer_) return;
  {
    std::unique_lock lock(writer_->mutex);
    writer_->stop = true;
    writer_->changed.notify_all();
  }
  // The writer finishes the batch it has before it stops.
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
  stopWriter();
  writeOut(batch_);
  writeBuffer();
  batch_ = Batch();
  std::string().swap(buffer_);
  if (!error_.empty()) {
    error = error_;
    file_.abandon();
    return false;
  }
  return file_.commit(error);
}

}  // namespace tamrik
