// Number texts the camera dialogs (and the counting dialogs) show in their labels
// and edits.
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace kestrix::camera {

// The text of a label, an edit or a button (empty for other widgets or none).
QString ItemText(const QWidget* item);
void SetItemText(QWidget* item, const QString& text);

// The unsigned number as the item's text, written only when the text reads
// otherwise, so that what the user is typing is not disturbed.
void SetItemNumberIfChanged(QWidget* item, uint32_t value);

// The value in hundredths: 1 shows "0.01", 250 "2.50".
QString HundredthsText(uint16_t value);
void ShowHundredths(QWidget* item, uint16_t value);

}  // namespace kestrix::camera
