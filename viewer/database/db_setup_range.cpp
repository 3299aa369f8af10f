#include "db_setup_range.h"

#include "db_filter.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

bool CheckIntegerRange(int16_t kind, int64_t value, QWidget* parent) {
  const std::optional<DbFilterRefusal> refusal = DbIntegerRangeRefusal(value, kind);
  if (!refusal) return true;
  // The text's two %d take the bounds; both fit an int.
  ShowMessageBox(parent, xlate_qformat("ids_intminmax", int(refusal->minimum), int(refusal->maximum)),
                 MessageIcon::Warning);
  return false;
}
