// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/trace_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tamrik {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Whether any byte of a word is zero, below 0x20, a quote or a backslash:
// eight bytes at a time.
constexpr std::uint64_t zeroByte(std::uint64_t x) { return (x - kOnes) & ~x & kHighs; }
constexpr std::uint64_t needsEscape(std::uint64_t x) {
  return ((x - 0x20 * kOnes) & ~x & kHighs) | zeroByte(x ^ ('"' * kOnes)) | zeroByte(x ^ ('\\' * kOnes));
}

// The same for one byte.
constexpr std::array<unsigned char, 256> kNeedsEscape = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 1;
  t['"'] = t['\\'] = 1;
  return t;
}();

// Whether a JSON string holds the text as it is: no quote, no backslash, no
// control character.
bool plain(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  if (n < 8) {
    unsigned escapes = 0;
    for (std::size_t i = 0; i < n; ++i) escapes |= kNeedsEscape[static_cast<unsigned char>(p[i])];
    return escapes == 0;
  }
  std::uint64_t escapes = 0, x;
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    std::memcpy(&x, p + i, 8);
    escapes |= needsEscape(x);
  }
  // The last eight bytes, overlapping what was seen.
  std::memcpy(&x, p + n - 8, 8);
  return (escapes | needsEscape(x)) == 0;
}

// Copies a text of up to 16 bytes without a call or a loop: two overlapping
// moves of 8, 4 or 1 bytes, the bytes checked together as one word. Returns
// whether any byte needs an escape.
[[gnu::always_inline]] inline bool copyShort(char* out, const char* p, std::size_t n) {
  std::uint64_t word;
  if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    std::memcpy(out, &a, 8);
    std::memcpy(out + n - 8, &b, 8);
    return (needsEscape(a) | needsEscape(b)) != 0;
  }
  if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    std::memcpy(out, &a, 4);
    std::memcpy(out + n - 4, &b, 4);
    word = a | static_cast<std::uint64_t>(b) << 32;
  } else if (n != 0) {
    const auto first = static_cast<unsigned char>(p[0]), middle = static_cast<unsigned char>(p[n / 2]),
               last = static_cast<unsigned char>(p[n - 1]);
    out[0] = static_cast<char>(first);
    out[n / 2] = static_cast<char>(middle);
    out[n - 1] = static_cast<char>(last);
    // The other bytes of the word are plain letters.
    word = ('a' * kOnes & ~0xFFFFFFull) | first | middle << 8 | last << 16;
  } else {
    return false;
  }
  return needsEscape(word) != 0;
}

// The inside of a JSON string: quotes and backslashes escaped, control
// characters as \u00XX, every other byte as it is. Writes at most 6 bytes a
// byte of the text.
[[gnu::noinline]] char* writeEscapedSlowly(char* out, std::string_view s);

// The same, quick for the short plain keys and texts of frame lines: every
// field of every line passes here.
[[gnu::always_inline]] inline char* writeEscaped(char* out, std::string_view s) {
  if (s.size() <= 16) {
    if (!copyShort(out, s.data(), s.size())) return out + s.size();
  } else if (plain(s)) {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
  }
  return writeEscapedSlowly(out, s);
}

char* writeEscapedSlowly(char* out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      *out++ = '\\';
      *out++ = static_cast<char>(c);
    } else if (c < 0x20) {
      const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      std::memcpy(out, u, sizeof u);
      out += sizeof u;
    } else {
      *out++ = static_cast<char>(c);
    }
  }
  return out;
}

constexpr std::size_t kNumberRoom = 32;

// Most values of play are small: positions, steps, counters.
[[gnu::always_inline]] inline char* integerText(char* out, long long value) {
  if (value >= 0 && value < 1000) {
    const auto v = static_cast<unsigned>(value);
    if (v < 10) {
      out[0] = static_cast<char>('0' + v);
      return out + 1;
    }
    if (v < 100) {
      out[0] = static_cast<char>('0' + v / 10);
      out[1] = static_cast<char>('0' + v % 10);
      return out + 2;
    }
    out[0] = static_cast<char>('0' + v / 100);
    out[1] = static_cast<char>('0' + v / 10 % 10);
    out[2] = static_cast<char>('0' + v % 10);
    return out + 3;
  }
  return std::to_chars(out, out + kNumberRoom, value).ptr;
}

[[gnu::always_inline]] inline char* numberText(char* out, double value) {
  // Whole values below 10^15 are exact as integers; the sign of a negative
  // zero is kept, as the C library's "%.0f" keeps it.
  if (std::fabs(value) < 1e15) {
    const auto whole = static_cast<long long>(value);
    if (static_cast<double>(whole) == value) {
      if (whole == 0 && std::signbit(value)) {
        std::memcpy(out, "-0", 2);
        return out + 2;
      }
      return integerText(out, whole);
    }
  } else if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  // The general form with 9 significant digits is the C library's "%.9g" in
  // the "C" locale, rounded exactly, ties to even.
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
  return std::to_chars(out, out + kNumberRoom, value, std::chars_format::general, 9).ptr;
#else
  // The web build's C++ library has no floating-point to_chars: the C
  // library's own form, which to_chars is defined to give.
  const int n = std::snprintf(out, kNumberRoom, "%.9g", value);
  return out + (n > 0 ? n : 0);
#endif
}

}  // namespace

char* writeTraceInteger(char* out, long long value) { return integerText(out, value); }
char* writeTraceNumber(char* out, double value) { return numberText(out, value); }

TraceLine& TraceLine::operator=(const TraceLine& other) {
  if (this == &other) return *this;
  used_ = other.used_;
  if (other.base_ == other.inline_) {
    heap_.reset();
    capacity_ = kInlineBytes;
    base_ = inline_;
  } else if (capacity_ < other.used_ || base_ == inline_) {
    heap_ = std::make_unique<char[]>(other.capacity_);
    capacity_ = other.capacity_;
    base_ = heap_.get();
  }
  std::memcpy(base_, other.base_, used_);
  return *this;
}

void TraceLine::grow(std::size_t n) {
  const auto grown = static_cast<std::uint32_t>(std::max<std::size_t>(capacity_ * 2, used_ + n));
  auto bigger = std::make_unique<char[]>(grown);
  std::memcpy(bigger.get(), base_, used_);
  heap_ = std::move(bigger);
  base_ = heap_.get();
  capacity_ = grown;
}

[[gnu::always_inline]] inline char* TraceLine::beginField(std::string_view key, std::size_t valueRoom) {
  char* p = room(key.size() * 6 + valueRoom + 4);
  if (used_ != 1) *p++ = ',';
  *p++ = '"';
  p = writeEscaped(p, key);
  *p++ = '"';
  *p++ = ':';
  return p;
}

TraceLine& TraceLine::raw(std::string_view key, std::string_view json) {
  char* p = beginField(key, json.size());
  std::memcpy(p, json.data(), json.size());
  endField(p + json.size());
  return *this;
}

char* TraceLine::writeQuoted(char* out, std::string_view text) {
  *out++ = '"';
  out = writeEscaped(out, text);
  *out++ = '"';
  return out;
}

TraceLine& TraceLine::text(std::string_view key, std::string_view value) {
  endField(writeQuoted(beginField(key, value.size() * 6 + 2), value));
  return *this;
}

TraceLine& TraceLine::number(std::string_view key, double value) {
  endField(numberText(beginField(key, kNumberRoom), value));
  return *this;
}

TraceLine& TraceLine::integer(std::string_view key, long long value) {
  endField(integerText(beginField(key, kNumberRoom), value));
  return *this;
}

TraceLine& TraceLine::boolean(std::string_view key, bool value) { return raw(key, value ? "true" : "false"); }

std::string TraceLine::json() const {
  std::string out;
  out.reserve(used_ + 1);
  out.append(base_, used_);
  out += '}';
  return out;
}

}  // namespace tamrik
