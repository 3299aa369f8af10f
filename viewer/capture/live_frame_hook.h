// The capture engine's per-frame callback takes no arguments, so the live frame whose
// hook it runs is published in one program-wide slot: the frame fills it when its
// source starts and withdraws it before it is destroyed.
//
// Threads: the engine's threads call RunLiveFrameHook; Publish and Withdraw run on the
// user-interface thread. Withdraw returns only after every call that may still use
// the withdrawn hook has returned, so the frame can go after it.
#pragma once

#include <functional>

namespace kestrix {

// Makes `hook` the one the engine runs, for `owner` (a previous owner's is dropped,
// after its calls in flight).
void PublishLiveFrameHook(const void* owner, std::function<void()> hook);
// Empties the slot when `owner` holds it; waits for the calls in flight.
void WithdrawLiveFrameHook(const void* owner);
// Whether `owner` holds the slot.
bool LiveFrameHookHeldBy(const void* owner);
// The engine's event callback.
void RunLiveFrameHook();

}  // namespace kestrix
