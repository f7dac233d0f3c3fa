// SPDX-License-Identifier: GPL-2.0-or-later
// What is drawn may not reach up into play: compiled with the include path of
// the drawing library, this must fail.
#include "draw/tiles.h"
#include "play/session.h"
