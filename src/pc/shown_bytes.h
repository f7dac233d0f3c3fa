// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrik {

// Bytes of an input file as a message may repeat them: printable ASCII as it
// stands, every other byte as \xHH, at most `limit` bytes and then "...".
std::string shownBytes(std::string_view bytes, std::size_t limit = 40);

}  // namespace tamrik
