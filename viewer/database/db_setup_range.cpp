#include "db_setup_range.h"

#include "db_schema.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

bool CheckIntegerRange(int16_t kind, int64_t value, QWidget* parent) {
  const auto bounds = DbIntegerBounds(kind);
  if (!bounds || (value >= bounds->first && value <= bounds->second)) return true;
  // The text's two %d take the bounds; both fit an int.
  ShowMessageBox(parent, xlate_qformat("ids_intminmax", int(bounds->first), int(bounds->second)),
                 MessageIcon::Warning);
  return false;
}
