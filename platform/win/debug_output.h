// Stand-in for OutputDebugString: text reaches stderr only while a debugger is
// attached (TracerPid in /proc/self/status) or when OSTREL_DEBUG_OUTPUT=1 asks for it.
// Tests can install a sink that receives every text instead.
#pragma once

#include <functional>
#include <string_view>

namespace win {

void OutputDebugText(std::string_view text);
bool IsDebuggerPresent();

using DebugSink = std::function<void(std::string_view)>;
// Replaces the destination of OutputDebugText; an empty sink restores the default.
void SetDebugSinkForTesting(DebugSink sink);

}  // namespace win
