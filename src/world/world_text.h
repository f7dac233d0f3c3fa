// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tamrik {

// The built-in world text, byte for byte: three sprite bitmaps, the world
// size line "10, 5" and 50 room records, in code page 437 with CR line ends
// and the end marker 0x1A.
extern const std::string_view kBuiltInWorldText;

// The most a world text file may hold; the built-in one has about 30000 bytes.
inline constexpr std::size_t kMaxWorldBytes = 1 << 20;

inline constexpr int kWorldWidth = 10;   // rooms across
inline constexpr int kWorldHeight = 5;   // rooms down
inline constexpr int kRoomRows = 18;
inline constexpr int kRoomColumns = 30;
inline constexpr int kRoomCount = kWorldWidth * kWorldHeight;

// The content of a world text once read.
struct WorldData {
  // Colour index of pixel (x, y) of bitmap b, all counted from 0.
  std::array<std::array<std::array<int, 10>, 10>, 3> sprites{};
  // Map row r (0..17) of room (x, y) (from 0) at rooms[y * 10 + x][r]: 30 characters.
  std::array<std::array<std::string, kRoomRows>, kRoomCount> rooms;
  // The header numbers of each record, as written (they are not used).
  std::array<std::array<long, 2>, kRoomCount> headers{};

  const std::string& row(int roomX, int roomY, int r) const {
    return rooms[static_cast<std::size_t>((roomY - 1) * kWorldWidth + (roomX - 1))]
                [static_cast<std::size_t>(r - 1)];
  }
};

struct WorldError {
  int line = 0;    // from 1; 0 when the fault is the file as a whole
  int column = 0;  // from 1; 0 when the whole line is meant
  std::string reason;
};

// Reads a world text item by item in its fixed order. Line ends may be CR, LF
// or CR LF and the end marker is optional. Any fault of structure (missing or
// extra lines, a map line that is not 30 characters or holds a comma, a double
// quote or a blank, a word where a number belongs, a sprite index outside
// 0..15, a size line other than "10, 5", binary data, a huge file) is refused
// with its line, column and reason.
std::optional<WorldError> readWorld(std::string_view text, WorldData& out);

// A world as text in the built-in format: CR line ends and the end marker.
std::string writeWorld(const WorldData& world);

// The built-in world, read once.
const WorldData& builtInWorld();

}  // namespace tamrik
