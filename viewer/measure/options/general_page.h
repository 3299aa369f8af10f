// The general page of the measurement options sheet: decimals, the label font size
// and colour, the minimum length of random connections and the label switches.
#pragma once

#include <QWidget>

#include "measurement_module.h"

class CColorButton;
class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kestrix {

inline constexpr int kMinLabelFontSize = 4, kMaxLabelFontSize = 144;
inline constexpr int kMinConnectionLength = 3, kMaxConnectionLength = 10;

// Every measurement container modified and its view repainted, so that everything is
// drawn with the new settings.
void RedrawAllMeasurements(MeasurementState& state);

// A change of how values are written (unit, angle unit, decimals) shows in every row
// of the measurement list and in the property pane's values, then `event` is raised;
// nothing while a container loads or in the astronomy edition.
void RefreshValueTexts(MeasurementState& state, int event);

class CGeneralPage : public QWidget {
  Q_OBJECT
 public:
  CGeneralPage(MeasurementState& state, QWidget* parent = nullptr);

  // False, with the range message shown and the focus on the edit, for a value
  // outside its range.
  bool OnApply();

  QComboBox* Decimals() const { return decimals_; }
  QSpinBox* FontSize() const { return font_size_; }
  QSpinBox* MinimumLength() const { return min_length_; }
  CColorButton* LabelColour() const { return colour_; }
  QCheckBox* WithUnit() const { return with_unit_; }
  QCheckBox* SpaceBeforeUnit() const { return space_; }
  QCheckBox* AutoName() const { return auto_name_; }
  QCheckBox* HideMoving() const { return hide_moving_; }

 signals:
  void Modified();

 private:
  MeasurementState& state_;
  QComboBox* decimals_;
  QSpinBox* font_size_;
  QSpinBox* min_length_;
  CColorButton* colour_;
  QCheckBox* with_unit_;
  QCheckBox* space_;
  QCheckBox* auto_name_;
  QCheckBox* hide_moving_;
};

}  // namespace kestrix
