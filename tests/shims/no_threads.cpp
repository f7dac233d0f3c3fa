// SPDX-License-Identifier: GPL-2.0-or-later
// Preloaded into a program, this makes every new thread fail as it does on a
// machine at its limit of processes: pthread_create says EAGAIN.
#include <cerrno>

extern "C" int pthread_create(void*, const void*, void* (*)(void*), void*) { return EAGAIN; }
