// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tamrik {

namespace {

// Closes the descriptor however the read ends.
struct Descriptor {
  int fd;
  // A negative descriptor comes from a failed open and there is nothing to close.
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Only whole multiples of 1 MiB are shortened: 4194304 gives "4 MiB", 1500000 gives "1500000
// bytes".
std::string sizeText(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

// The descriptor is closed on return from here, after readOpenFile has finished with it, whether
// the read succeeded or not.
std::optional<std::string> readInputFile(const std::string& path, std::size_t cap, std::string& error) {
  Descriptor in{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return readOpenFile(in.fd, path, cap, error);
}

// Reads from the descriptor's current position to its end and leaves it open; closing is the
// caller's part. On failure the text read so far is dropped and error says why.
std::optional<std::string> readOpenFile(int fd, const std::string& path, std::size_t cap, std::string& error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // Opening a directory read-only succeeds, so it has to be caught here to get a clear message.
  if (S_ISDIR(st.st_mode)) {
    error = path + " is a directory";
    return std::nullopt;
  }
  std::string text;
  // The size only saves reallocations. The cap is enforced while reading, since a pipe has no
  // useful size and a file may grow.
  if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= cap)
    text.reserve(static_cast<std::size_t>(st.st_size));
  std::vector<char> buffer(65536);  // on the heap: the program runs on a small stack
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is tried again.
      if (errno == EINTR) continue;
      error = "cannot read " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    // Tested before appending, so text never exceeds the cap; a file of exactly cap bytes is
    // accepted.
    if (text.size() + static_cast<std::size_t>(n) > cap) {
      error = path + " is larger than " + sizeText(cap);
      return std::nullopt;
    }
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace tamrik
