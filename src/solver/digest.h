// SPDX-License-Identifier: GPL-2.0-or-later
// The digest the solver tells states and their shared parts apart by.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrik::solver {

// A digest of `size` bytes, eight at a time. Only equality of digests matters
// to the search; 64 bits keep two different things from meeting.
std::uint64_t digest(const void* data, std::size_t size, std::uint64_t seed = 0x243F6A8885A308D3ull);

}  // namespace tamrik::solver
