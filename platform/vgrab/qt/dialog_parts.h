// Pieces every engine dialog is built from: labels and buttons named by their
// control id, so that xlate_dialog gives them their texts.
#pragma once

#include <QString>
#include <cstdint>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QWidget;

namespace vgrab::qt {

// An empty label named `control`.
QLabel* ControlLabel(QWidget* parent, int control);
// A four-character code as text ("YUYV"); unprintable bytes show as '?'.
QString FourccText(uint32_t fourcc);
// OK (control 1) and Cancel (2) wired to the dialog's accept and reject.
QDialogButtonBox* OkCancel(QDialog* dialog);

}  // namespace vgrab::qt
