// The dark- and flat-field dialogs of the camera pane while the capture engine
// collects a field: the progress text, then the field's commands once it is done.
#pragma once

#include <QString>
#include <cstdint>

#include "vgrab.h"

namespace kestrix {

enum class CorrectionField { kDark, kFlat };

// The controls of one correction dialog the progress reaches.
class CorrectionFieldDialog {
 public:
  virtual ~CorrectionFieldDialog() = default;
  // Control 1141.
  virtual void SetProgressText(const QString& text) = 0;
  // "Enable" (1450 dark, 1494 flat) and "Export..." (1131).
  virtual void EnableFieldCommands(bool enable) = 0;
};

// What the pane shows for a progress message of the engine (1127 dark, 1137 flat):
// "collected / needed" while frames are collected; once needed is 0 the text is
// emptied and the field's commands follow whether the engine now holds a field. An
// Ostrel camera with an open camera object reports its own progress: nothing then.
void ShowFieldProgress(CorrectionField field, CorrectionFieldDialog* dialog, bool ostrel_camera_open,
                       HVgrab engine, uint64_t collected, int64_t needed);

}  // namespace kestrix
