// The time-lapse writer: pictures handed over one at a time into an AVI file.
//
// Ownership: the caller owns the writer from vgrab_avi_open to vgrab_avi_close and
// uses it from one thread at a time (the program's AVI thread).
#pragma once

#include "vgrab.h"
