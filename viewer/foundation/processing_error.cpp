/*
 * Turns a result code into one of two translated texts and shows it as a warning.
 */
#include "processing_error.h"

#include "message_box_sink.h"
#include "xlate_qt.h"

namespace kestrix {

void ShowProcessingError(QWidget* parent, int32_t result) {
  // The cast makes the code negative, as a failed result is when held in an int32_t.
  constexpr int32_t kOutOfMemory = int32_t(0x8007000Eu);
  ShowMessageBox(parent, xlate_qstring(result == kOutOfMemory ? "ids_memory" : "ids_actionfailed"),
                 MessageIcon::Warning);
}

}  // namespace kestrix
