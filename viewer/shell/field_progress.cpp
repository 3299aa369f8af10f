/*
 * Turns one progress message into dialog text, or into enabled or disabled commands once nothing
 * more is needed.
 */
#include "field_progress.h"

namespace kestrix {

void ShowFieldProgress(CorrectionField field, CorrectionFieldDialog* dialog, bool ostrel_camera_open,
                       HVgrab engine, uint64_t collected, int64_t needed) {
  if (dialog == nullptr || ostrel_camera_open) return;
  if (needed != 0) {
    // The message carries 32-bit counts.
    dialog->SetProgressText(QStringLiteral("%1 / %2").arg(uint32_t(collected)).arg(uint32_t(needed)));
    return;
  }
  dialog->SetProgressText(QString());
  // Asked anew from the engine, since collecting can end without a field.
  const int has_field = field == CorrectionField::kDark ? vgrab_has_dfc(engine) : vgrab_has_ffc(engine);
  dialog->EnableFieldCommands(has_field != 0);
}

}  // namespace kestrix
