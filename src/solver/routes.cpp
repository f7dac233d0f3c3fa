// SPDX-License-Identifier: GPL-2.0-or-later
// The tables of the built-in world's planned ways, room by room.
#include "solver/routes.h"

namespace tamrik::solver {

// Builds the table on the first call and hands out the same one ever after. The legs must stay in
// order of travel, each need repeating what earlier legs asked for. A room can come twice: (8, 4)
// is left downwards with A468, then to the left with A468F.
const std::vector<Leg>& builtInRoute() {
  static const std::vector<Leg> route = {
      {1, 1, 'r', ""},     {2, 1, 'r', "A"},     {3, 1, 'r', "A"},     {4, 1, 'r', "A"},
      {5, 1, 'b', "A4"},   {5, 2, 'r', "A4"},    {6, 2, 'r', "A46"},   {7, 2, 'r', "A46"},
      {8, 2, 'r', "A46"},  {9, 2, 'r', "A46"},   {10, 2, 'b', "A468"}, {10, 3, 'l', "A468"},
      {9, 3, 'b', "A468"}, {9, 4, 'l', "A468"},  {8, 4, 'b', "A468"},  {8, 5, 't', "A468F"},
      {8, 4, 'l', "A468F"}, {7, 4, 'l', "A468F"}, {6, 4, 'l', "A468F"}, {5, 4, 'l', "A468F"},
      {4, 4, 'l', "A468F"}, {3, 4, 'b', "A468F"}, {3, 5, 'r', "A468F"}, {4, 5, 'r', "A468F"},
      {5, 5, 'l', "A468F!"}, {4, 5, 'l', "A468F!"}, {3, 5, 'l', "A468F!"}, {2, 5, 'l', "A468F!"},
      {1, 5, 'w', "A468F!"}};
  return route;
}

}  // namespace tamrik::solver
