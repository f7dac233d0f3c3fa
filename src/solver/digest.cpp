// SPDX-License-Identifier: GPL-2.0-or-later
// The digest of bytes the solver's hashes are made of.
#include "solver/digest.h"

#include <cstring>

namespace tamrik::solver {

namespace {

// Each step can be undone, the multiplication by an odd number included, so two different words
// never mix to the same value.
std::uint64_t mixWord(std::uint64_t word) {
  word ^= word >> 32;
  word *= 0xD6E8FEB86659FD93ull;
  word ^= word >> 32;
  return word;
}

}  // namespace

std::uint64_t digest(const void* data, std::size_t size, std::uint64_t seed) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The size tells apart tails that differ only in zero bytes at the end, which fill the same word
  // below.
  std::uint64_t hash = seed ^ size * 0x9E3779B97F4A7C15ull;
  for (; size >= 8; bytes += 8, size -= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ mixWord(word)) * 0x9E3779B97F4A7C15ull;
  }
  if (size != 0) {
    // Of 20 bytes the loop leaves 4; the other 4 of this word stay zero.
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, size);
    hash = (hash ^ mixWord(word ^ 0xFF00000000000000ull)) * 0x9E3779B97F4A7C15ull;
  }
  return mixWord(hash);
}

}  // namespace tamrik::solver
