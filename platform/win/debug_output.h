// Stand-in for OutputDebugString: text reaches stderr only while a debugger is
// attached (TracerPid in /proc/self/status) or when OSTREL_DEBUG_OUTPUT=1 asks for it.
// Tests can install a sink that receives every text instead. Each text goes out in
// one write(2), so lines from several threads do not interleave; no newline is added
// (OutputDebugString adds none either).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace win {

void OutputDebugText(std::string_view text);
bool IsDebuggerPresent();

using DebugSink = std::function<void(std::string_view)>;
// Replaces the destination of OutputDebugText; an empty sink restores the default.
// The sink receives every text, whether or not a debugger is attached. Returns once
// no thread is still inside the previous sink (so never call it from within a sink).
void SetDebugSinkForTesting(DebugSink sink);

// The TracerPid of /proc/self/status text (0 when absent or unreadable), so that
// tests can feed fixture text.
uint32_t TracerPidFromStatus(std::string_view status_text);

}  // namespace win
