#pragma once
// Exposure times as the camera panel, the trigger sheet and the capture settings
// show them: seconds, milliseconds and the microseconds as decimals of a
// millisecond, without trailing zeros.

#include <QString>
#include <cstdint>

#include "message_box_sink.h"

class QWidget;

namespace kestrix {

// "12ms", "0.5ms", "1s500ms", "1s.5ms", "1s12.345ms" (microseconds in).
QString FormatExposureTime(uint32_t microseconds);

// Tells the user the exposure range (both limits in microseconds, shown as
// FormatExposureTime writes them).
void ShowExposureRangeError(uint32_t minimum, uint32_t maximum, MessageIcon icon, QWidget* parent = nullptr);

}  // namespace kestrix
