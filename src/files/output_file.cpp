// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tamrik {

namespace {

std::string reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

mode_t currentUmask() {
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

}  // namespace

OutputFile::~OutputFile() { abandon(); }

void OutputFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  own_.release();
}

bool OutputFile::open(const std::string& path, std::string& error, unsigned mode, bool replaceOnly) {
  abandon();
  path_ = path;
  struct stat st {};
  if (!replaceOnly && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      error = path + " is a directory";
      return false;
    }
    // A device or a pipe: written into as it is.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      error = reason("cannot write", path);
      return false;
    }
    direct_ = true;
    return true;
  }
  direct_ = false;
  const std::filesystem::path p(path);
  const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  std::string name = (dir / ("." + p.filename().string() + ".new" + std::to_string(::getpid()) + ".XXXXXX")).string();
  // mkostemp creates the file with O_CREAT | O_EXCL: a name that exists, a
  // link among them, is never opened.
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = reason("cannot write", path);
    return false;
  }
  temp_ = name;
  own_.mark(temp_);
  if (::fchmod(fd_, static_cast<mode_t>(mode) & ~currentUmask()) != 0) {
    error = reason("cannot write", path);
    abandon();
    return false;
  }
  return true;
}

bool OutputFile::write(std::string_view bytes, std::string& error) {
  if (fd_ < 0) {
    error = "cannot write " + path_ + ": not open";
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = reason("cannot write", path_);
      abandon();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool OutputFile::exchangeWithOld() {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  // A rename over an existing file makes ext4 give the new file its blocks
  // at once and start writing it out (its guard for programs that skip
  // fsync), which costs a regression run more than writing its whole trace.
  // Swapping the two names and then removing the old file leaves the same
  // result without that flush, and the path names a whole file throughout.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) != 0) return false;
  if (::unlink(temp_.c_str()) == 0) return true;
  // What now stands at the new file's name is not the old file (it was
  // replaced in between by something that cannot be removed): put it back and
  // replace the path as usual.
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) != 0) {
    // Nothing is lost: the new file stands at the path, and the other thing
    // is left where it is now.
    return true;
  }
  return false;
#else
  return false;
#endif
}

bool OutputFile::commit(std::string& error, bool sync) {
  if (fd_ < 0) {
    error = "cannot write " + path_ + ": not open";
    return false;
  }
  if (sync && !direct_ && ::fsync(fd_) != 0) {
    error = reason("cannot flush", path_);
    abandon();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error = reason("cannot write", path_);
    abandon();
    return false;
  }
  if (direct_) return true;
  if (!sync && exchangeWithOld()) {
    temp_.clear();
    own_.release();
    return true;
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    error = reason("cannot replace", path_);
    abandon();
    return false;
  }
  temp_.clear();
  own_.release();
  if (sync) {
    // Make the rename itself last.
    const std::filesystem::path p(path_);
    const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return true;
}

bool OutputStream::Buffer::drain() {
  const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
  setp(data.data(), data.data() + kSize);
  if (n == 0 || !error.empty()) return error.empty();
  return file.write(std::string_view(data.data(), n), error);
}

int OutputStream::Buffer::overflow(int c) {
  if (!drain()) return traits_type::eof();
  if (c != traits_type::eof()) {
    *pptr() = static_cast<char>(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputStream::Buffer::sync() { return drain() ? 0 : -1; }

bool OutputStream::open(const std::string& path, std::string& error) {
  clear();
  buf_.error.clear();
  opened_ = buf_.file.open(path, error);
  return opened_;
}

bool OutputStream::finish(std::string& error) {
  opened_ = false;
  if (!buf_.drain() || !good()) {
    error = buf_.error.empty() ? "cannot write " + buf_.file.path() : buf_.error;
    buf_.file.abandon();
    return false;
  }
  return buf_.file.commit(error);
}

bool writeOutputFile(const std::string& path, std::string_view bytes, std::string& error, bool sync) {
  OutputFile out;
  return out.open(path, error) && out.write(bytes, error) && out.commit(error, sync);
}

void removeAbandonedNewFiles(const std::string& dir, const std::string& name, bool olderForm) {
  const std::string hidden = "." + name + ".new", older = name + ".new";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& entry = *it;
    const std::string file = entry.path().filename().string();
    std::error_code typeError;
    if (entry.is_symlink(typeError) || !entry.is_regular_file(typeError)) continue;
    std::string digits;
    if (file.size() > hidden.size() && file.compare(0, hidden.size(), hidden) == 0) {
      // The pid, a dot and the six characters of mkostemp.
      digits = file.substr(hidden.size());
      const std::size_t dot = digits.find('.');
      if (dot == std::string::npos || digits.size() - dot != 7) digits.clear();
      else digits.resize(dot);
    } else if (olderForm && file.size() > older.size() && file.compare(0, older.size(), older) == 0) {
      digits = file.substr(older.size());
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t owner = static_cast<pid_t>(std::stol(digits));
    if (::kill(owner, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace tamrik
