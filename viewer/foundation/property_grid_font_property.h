#pragma once
// A font row of the property grid: the value is a QFont, shown as "face, size"; the
// "..." button chooses a new one with Qt's font dialog (scalable fonts only). The
// stored description is kept beside it so that bytes the dialog does not edit survive.
#include "log_font.h"
#include "property_grid_ctrl.h"

class QFontDialog;

class PropertyGridFontProperty : public PropertyGridProperty {
 public:
  PropertyGridFontProperty(const QString& name, const LogFontW& font, quint64 data = 0);

  const LogFontW& GetLogFont() const { return logFont_; }
  // Replaces the description and the shown font; no change is reported.
  void SetLogFont(const LogFontW& font);

  QString FormatProperty() const override;
  bool HasButton() const override { return true; }
  void OnClickButton(const QPoint& point) override;
  // The row's value is chosen, never typed.
  QWidget* CreateInPlaceEdit(QWidget* parent) override;

  // Takes a font chosen by the user: a description that differs is stored and reported.
  void TakeChosenFont(const QFont& font);
  // The dialog the button runs, set up for this row.
  static void PrepareFontDialog(QFontDialog& dialog);

 private:
  LogFontW logFont_;
};
