#pragma once
// The warning a failed picture routine shows: want of memory, or the action failed.

#include <cstdint>

class QWidget;

namespace kestrix {

// E_OUTOFMEMORY shows "ids_memory", any other result "ids_actionfailed" (warning icon).
void ShowProcessingError(QWidget* parent, int32_t result);

}  // namespace kestrix
