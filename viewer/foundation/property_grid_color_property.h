#pragma once
// A colour row of the property grid: the value is a QColor, drawn as a swatch
// beside its "#rrggbb" text; the "..." button chooses a new one.
#include <vector>

#include "colorref.h"
#include "property_grid_ctrl.h"

class PropertyGridColorProperty : public PropertyGridProperty {
 public:
  PropertyGridColorProperty(const QString& name, COLORREF colour, quint64 data = 0);

  COLORREF GetColor() const { return ToColorRef(GetValue().value<QColor>()); }
  void SetColor(COLORREF colour) { SetValue(QVariant(ToQColor(colour))); }

  // What a colour pop-up offers for this row.
  void SetColors(const std::vector<COLORREF>& colours, int columns) {
    colours_ = colours;
    columns_ = columns;
  }
  void EnableAutomaticButton(const QString& label, COLORREF automaticColour) {
    automaticLabel_ = label;
    automaticColour_ = automaticColour;
  }
  void EnableOtherButton(const QString& label, bool standardDialog = true) {
    otherLabel_ = label;
    standardDialog_ = standardDialog;
  }
  const std::vector<COLORREF>& Colors() const { return colours_; }
  int Columns() const { return columns_; }
  const QString& AutomaticLabel() const { return automaticLabel_; }
  COLORREF AutomaticColor() const { return automaticColour_; }
  const QString& OtherLabel() const { return otherLabel_; }
  bool StandardDialog() const { return standardDialog_; }

  QString FormatProperty() const override;
  void OnDrawValue(QPainter& painter, const QRect& rect) const override;
  bool HasButton() const override { return true; }
  // Runs the full colour dialog; a chosen colour becomes the value.
  void OnClickButton(const QPoint& point) override;
  // The row's value is chosen, never typed.
  QWidget* CreateInPlaceEdit(QWidget* parent) override;

  // Takes a colour chosen by the user: stores it and tells the grid.
  void TakeChosenColor(COLORREF colour);

  // The swatch inside a value cell.
  static QRect SwatchRect(const QRect& cell);

 private:
  std::vector<COLORREF> colours_;
  int columns_ = 5;
  QString automaticLabel_;
  COLORREF automaticColour_ = 0;
  QString otherLabel_;
  bool standardDialog_ = true;
};
