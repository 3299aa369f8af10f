/*
 * Keeps a font row's LogFontW description and its QFont value in step. A font accepted in the
 * dialog is converted on top of the stored description, and only a differing result replaces the
 * value, refreshes an open editor and is reported.
 */
#include "property_grid_font_property.h"

#include <QFontDialog>
#include <QLineEdit>

#include "log_font_qt.h"
#include "screen_dpi.h"

PropertyGridFontProperty::PropertyGridFontProperty(const QString& name, const LogFontW& font, quint64 data)
    : PropertyGridProperty(name, QVariant(FontFromLogFont(font)), data), logFont_(font) {}

void PropertyGridFontProperty::SetLogFont(const LogFontW& font) {
  // Set before SetValue: the accessible text refreshed there comes from FormatProperty, which
  // reads this member.
  logFont_ = font;
  SetValue(QVariant(FontFromLogFont(font)));
}

QString PropertyGridFontProperty::FormatProperty() const {
  const int points = LogFontPointSize(logFont_, ScreenDpiY);
  const QString face = LogFontFaceName(logFont_);
  return points > 0 ? QStringLiteral("%1, %2").arg(face).arg(points) : face;
}

QWidget* PropertyGridFontProperty::CreateInPlaceEdit(QWidget* parent) {
  auto* edit = new QLineEdit(FormatProperty(), parent);
  edit->setReadOnly(true);
  return edit;
}

void PropertyGridFontProperty::PrepareFontDialog(QFontDialog& dialog) {
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setOption(QFontDialog::ScalableFonts);
}

void PropertyGridFontProperty::TakeChosenFont(const QFont& font) {
  const LogFontW next = LogFontFromFont(font, ScreenDpiY, logFont_);
  if (next == logFont_) return;
  SetLogFont(next);
  // The line edit exists only during an edit, and its text is renewed after SetLogFont because
  // FormatProperty reads the new description.
  if (auto* line = qobject_cast<QLineEdit*>(InPlaceEdit())) line->setText(FormatProperty());
  NotifyChanged();
}

void PropertyGridFontProperty::OnClickButton(const QPoint&) {
  QFontDialog dialog(FontFromLogFont(logFont_), GetGrid());
  PrepareFontDialog(dialog);
  if (dialog.exec() == QDialog::Accepted) TakeChosenFont(dialog.selectedFont());
}
