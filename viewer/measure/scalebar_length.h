// The length of a scale bar as the user reads and types it: the number part of a
// length in a unit, and the two dialogs that ask for a length in a unit or for a
// number of pixels. User-interface thread only.
#pragma once

#include <QString>
#include <functional>

#include "measure_type_dialogs.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kestrix {

struct MeasurementState;

// Lengths, ratios and resolutions not above this are none.
inline constexpr double kLengthEpsilon = 2.220446049250313e-16;

// The number part of `metres` in unit `unit` (-1: the current unit), with the
// decimals setting (at least two) and without trailing zeros; values below 1 keep
// their leading zeros ("0.05"). Empty when the unit or the length is not above zero.
QString FormatLengthValue(double metres, int unit, const MeasurementState& state);

// A length and the unit it is typed in (template "IDD_SCALEBARLEN"): the number
// (1039) and the units in use (1143).
class CScalebarlenDlg : public MeasureDialog {
  Q_OBJECT
 public:
  CScalebarlenDlg(const MeasurementState& state, double metres, QWidget* parent = nullptr);
  void accept() override;

  QLineEdit* Edit() const { return edit_; }
  QComboBox* Units() const { return units_; }
  double length;  // metres

  static std::function<int(CScalebarlenDlg&)>& Runner();

 protected:
  void InitControls() override;

 private:
  void EvaluateOk();
  const MeasurementState& state_;
  QLineEdit* edit_;
  QComboBox* units_;
};

// A number of pixels from 10 to 10000 (template "IDD_SCALEBARPX"): 1039 with the spin
// control 1149.
class CScalebarpxdlg : public MeasureDialog {
  Q_OBJECT
 public:
  explicit CScalebarpxdlg(int32_t pixels, QWidget* parent = nullptr);
  void accept() override;

  QLineEdit* Edit() const { return edit_; }
  int32_t pixelLength;

  static std::function<int(CScalebarpxdlg&)>& Runner();

 protected:
  void InitControls() override;

 private:
  QLineEdit* edit_;
  QSpinBox* spin_;
};

}  // namespace kestrix
