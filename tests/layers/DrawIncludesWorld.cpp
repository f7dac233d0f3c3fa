// SPDX-License-Identifier: GPL-2.0-or-later
// What is drawn may use the world below it: compiled with the include path of
// the drawing library, this compiles (the check beside it is sound).
#include "draw/tiles.h"
#include "world/world.h"
