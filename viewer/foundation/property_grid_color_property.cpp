/*
 * Draws, edits and stores a colour row on top of PropertyGridProperty. The colour comes in as a
 * COLORREF and is held as a QColor; the user's choice arrives through the button's dialog and
 * TakeChosenColor, which stores it and notifies the grid.
 */
#include "property_grid_color_property.h"

#include <QLineEdit>
#include <QPainter>

#include "color_dialog_ex.h"

PropertyGridColorProperty::PropertyGridColorProperty(const QString& name, COLORREF colour, quint64 data)
    : PropertyGridProperty(name, QVariant(ToQColor(colour)), data) {}

QString PropertyGridColorProperty::FormatProperty() const { return GetValue().value<QColor>().name(); }

QRect PropertyGridColorProperty::SwatchRect(const QRect& cell) {
  const int side = std::max(0, cell.height() - 6);
  // A cell 20 pixels high gives a swatch 21 wide and 14 high, 3 pixels in from the corner.
  return QRect(cell.left() + 3, cell.top() + 3, side + side / 2, side);
}

void PropertyGridColorProperty::OnDrawValue(QPainter& painter, const QRect& rect) const {
  const QRect swatch = SwatchRect(rect);
  painter.fillRect(swatch, GetValue().value<QColor>());
  painter.setPen(GetGrid() != nullptr ? GetGrid()->TextColor() : QColor(Qt::black));
  // drawRect's outline reaches one pixel past the rectangle's width and height, hence the trim.
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
  painter.drawText(rect.adjusted(swatch.width() + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, FormatProperty());
}

QWidget* PropertyGridColorProperty::CreateInPlaceEdit(QWidget* parent) {
  auto* edit = new QLineEdit(FormatProperty(), parent);
  edit->setReadOnly(true);
  return edit;
}

void PropertyGridColorProperty::TakeChosenColor(COLORREF colour) {
  const QVariant next(ToQColor(colour));
  // Choosing the same colour again reports no change.
  if (next == GetValue()) return;
  SetValue(next);
  // SetValue does not reach an open editor, so its text is renewed here.
  if (auto* line = qobject_cast<QLineEdit*>(InPlaceEdit())) line->setText(FormatProperty());
  NotifyChanged();
}

void PropertyGridColorProperty::OnClickButton(const QPoint&) {
  CMFCColorDialogEx dialog(GetColor(), GetGrid());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() == QDialog::Accepted) TakeChosenColor(ToColorRef(dialog.selectedColor()));
}
