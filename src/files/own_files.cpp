// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/own_files.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace tamrik {

namespace {

// Room for the paths of one run: a trace, a recording, pictures written one at
// a time, the save files of a run and their directory.
constexpr std::size_t kPaths = 32;
constexpr std::size_t kPathBytes = 4096;  // PATH_MAX: a longer path cannot be made

enum : int { kFree, kFilling, kFile, kDirectory };

struct Entry {
  std::atomic<int> state{kFree};
  char path[kPathBytes];
};
// Static storage: the handler only reads it.
std::array<Entry, kPaths> entries;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the list without locks");

// Where the next search for a free entry begins: an entry just given up is
// taken again only after all the others, so that a handler still reading its
// path on another thread does not see it change under it.
std::atomic<unsigned> nextEntry{0};

std::atomic<bool> windowOpen{false};
std::atomic<int> askedBy{0};

void removeAll() {
  for (Entry& e : entries)
    if (e.state.load(std::memory_order_acquire) == kFile) ::unlink(e.path);
  for (Entry& e : entries)
    if (e.state.load(std::memory_order_acquire) == kDirectory) ::rmdir(e.path);
}

extern "C" void onEndingSignal(int sig) {
  if (windowOpen.load()) {
    askedBy.store(sig);
    return;
  }
  const int saved = errno;
  removeAll();
  // Ends by the signal itself, as the parent expects of a program stopped so.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  errno = saved;
}

}  // namespace

void OwnFile::mark(const std::string& path, Kind kind) {
  release();
  if (path.size() >= kPathBytes) return;
  const unsigned first = nextEntry.fetch_add(1);
  for (std::size_t k = 0; k < kPaths; ++k) {
    const std::size_t i = (first + k) % kPaths;
    int expected = kFree;
    if (!entries[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(entries[i].path, path.c_str(), path.size() + 1);
    entries[i].state.store(kind == Kind::File ? kFile : kDirectory, std::memory_order_release);
    slot_ = static_cast<int>(i);
    return;
  }
}

void OwnFile::release() {
  if (slot_ < 0) return;
  entries[static_cast<std::size_t>(slot_)].state.store(kFree, std::memory_order_release);
  slot_ = -1;
}

void removeOwnFilesOnEndingSignals() {
  struct sigaction a {};
  a.sa_handler = onEndingSignal;
  ::sigemptyset(&a.sa_mask);
  // One handler at a time: a second signal waits until the first has removed the files.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaddset(&a.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the caller set to be ignored (nohup, a background job's SIGINT) stays ignored.
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &a, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

void endingSignalsCloseTheWindow(bool close) {
  if (!close) askedBy.store(0);
  windowOpen.store(close);
}

int takeEndingSignal() { return askedBy.exchange(0); }

}  // namespace tamrik
