/*
 * Formats printf-style arguments behind a "#:" prefix in one stack buffer and passes the line on,
 * unless the formatting itself fails.
 */
#include "view/debug_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "win/debug_output.h"

namespace kestrix {

void DebugTrace(const char* format, ...) {
  char line[1024] = "#:";
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line + 2, sizeof line - 2, format, args);
  va_end(args);
  if (n < 0) return;
  win::OutputDebugText(std::string_view(line, std::strlen(line)));
}

}  // namespace kestrix
