/*
 * Stores a dialog's number only when it lies within bounds that are themselves allowed. Both
 * public functions forward to one template, which compares in the caller's own type, so an
 * unsigned 4000000000 is never read as a negative int.
 */
#include "range_check.h"

#include "message_box_sink.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

template <typename T>
bool CheckRange(QWidget* dialog, bool loading, T* destination, T value, T minimum, T maximum) {
  // Loading returns before the comparison, so it neither stores nor shows a message.
  if (loading) return false;
  if (value < minimum || value > maximum) {
    ShowMessageBox(dialog, xlate_qformat("ids_intminmax", minimum, maximum), MessageIcon::Warning);
    return false;
  }
  *destination = value;
  return true;
}

}  // namespace

bool CheckIntRange(QWidget* dialog, bool loading, int* destination, int value, int minimum, int maximum) {
  return CheckRange(dialog, loading, destination, value, minimum, maximum);
}

bool CheckUIntRange(QWidget* dialog, bool loading, unsigned* destination, unsigned value, unsigned minimum,
                    unsigned maximum) {
  return CheckRange(dialog, loading, destination, value, minimum, maximum);
}

}  // namespace kestrix
