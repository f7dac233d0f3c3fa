// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/standard_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "pc/shown_bytes.h"

namespace tamrik {

namespace {

// Collects a stream's bytes in memory and hands them to a descriptor. Characters pass through put,
// which escapes them for messages and drains at 65536 bytes; a flush, finish or the destructor
// drains the rest. The first errno stays in failure, and later drains write nothing.
constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

StandardStream::StandardStream(int fd, Use use) : std::ostream(&buf_) {
  buf_.fd = fd;
  buf_.escape = use == Use::Messages;
  buf_.data.reserve(kBufferBytes);
  // Messages go out as they are made: one that is read while the program
  // runs (a log, a terminal) is never held back.
  if (use == Use::Messages) setf(std::ios::unitbuf);
}

StandardStream::~StandardStream() { buf_.drain(); }

bool StandardStream::Buffer::drain() {
  std::string_view rest(data.data(), data.size());
  while (!rest.empty() && failure == 0) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    // write may take only part: after 100 of 300 bytes, the loop goes on with 200.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Cleared after a failure too, so a dead descriptor cannot make the buffer grow.
  data.clear();
  return failure == 0;
}

void StandardStream::Buffer::put(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Tab (0x09) and each byte of a UTF-8 letter are escaped too.
    if (escape && c != '\n' && (c < 0x20 || c >= 0x7F)) {
      const std::string shown = shownBytes(std::string_view(s + i, 1));
      data.insert(data.end(), shown.begin(), shown.end());
    } else {
      data.push_back(static_cast<char>(c));
    }
    if (data.size() >= kBufferBytes) drain();
  }
}

int StandardStream::Buffer::overflow(int c) {
  if (c != traits_type::eof()) {
    const char ch = static_cast<char>(c);
    put(&ch, 1);
  }
  return traits_type::not_eof(c);
}

std::streamsize StandardStream::Buffer::xsputn(const char* s, std::streamsize n) {
  put(s, static_cast<std::size_t>(n));
  return n;
}

int StandardStream::Buffer::sync() { return drain() ? 0 : -1; }

bool StandardStream::finish(std::string& reason) {
  flush();
  // Drains directly as well, since flush may skip a stream already marked bad; good() catches
  // failures that left no errno.
  if (buf_.drain() && good()) return true;
  reason = buf_.failure != 0 ? std::strerror(buf_.failure) : "the stream failed";
  return false;
}

}  // namespace tamrik
