// Stand-in for PostMessageW to a caller's window. The host process (Kestrix posts a
// QEvent) registers one hook; without a hook, posted messages are dropped and
// PostMessage answers false, as the library expects when PostMessageW cannot be
// resolved.
#pragma once

#include <cstdint>
#include <functional>

namespace win {

// (window, message, wParam, lParam) -> whether the message was queued.
using PostMessageHook = std::function<bool(void* window, uint32_t message, uint64_t wparam,
                                           int64_t lparam)>;

// Installs `hook` (an empty one removes it). When this returns, no other thread is
// still running the previous hook, so the host may destroy what it posted to; a
// hook that replaces itself from inside its own call is not waited for. A hook may
// call PostMessage again; an exception leaving it counts as a failed post.
void SetPostMessageHook(PostMessageHook hook);
bool HasPostMessageHook();

// Hands the message to the hook; false when there is none or the hook refused it.
bool PostMessage(void* window, uint32_t message, uint64_t wparam, int64_t lparam);

}  // namespace win
