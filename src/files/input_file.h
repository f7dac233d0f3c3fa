// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tamrik {

// The whole of an input file (a world text, a script, a slot file) of at most
// `cap` bytes. The cap holds while reading, so a device or a pipe that never
// ends is refused as soon as it has given more. On a fault: nullopt and one
// line in `error` that names the file and says why ("cannot read X: No such
// file or directory", "X is a directory", "X is larger than N bytes").
std::optional<std::string> readInputFile(const std::string& path, std::size_t cap, std::string& error);

// The same from a file that the caller opened as `path` (and closes).
std::optional<std::string> readOpenFile(int fd, const std::string& path, std::size_t cap, std::string& error);

}  // namespace tamrik
