// The integer range check of the search and the column and record dialogs.
#pragma once

#include <cstdint>

class QWidget;

// A small integer must lie in -32768..32767 and a 32-bit one in its range; other kinds
// always pass. Outside, a warning names the kind's bounds and the answer is false.
bool CheckIntegerRange(int16_t kind, int64_t value, QWidget* parent = nullptr);
