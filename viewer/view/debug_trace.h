#pragma once
// One line of debug output: "#:" and the formatted text, cut to fit 1,024 bytes
// with its terminator, written through the debugger-output stand-in.

namespace kestrix {

void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kestrix
