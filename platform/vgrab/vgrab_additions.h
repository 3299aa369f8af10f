// Engine functions of our own, used only by the program's capture code (not part of
// the engine's outside interface in vgrab.h).
#pragma once

#include <cstdint>

#include "vgrab.h"

// Copies the 112-byte header of the newest published frame; E_FAIL without a frame.
int32_t vgrab_get_frameinfo(HVgrab h, FrameInfo* info);
// The number of frames published since the last call, which it resets. The engine
// posts its frame event only when this count goes from 0 to 1, so the receiver runs
// its per-frame actions this many times.
uint32_t vgrab_take_frames(HVgrab h);
// The trigger mode and run state last told with vgrab_put_trigger (0, 0 until then).
int32_t vgrab_get_trigger(HVgrab h, int32_t* mode, int32_t* run);
