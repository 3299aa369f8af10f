#pragma once
// The calibration dialog: a line of known length drawn on the picture gives the
// resolution (pixels per metre) of a new magnification entry, or of an objective of
// the nosepiece table, and of the picture itself. Modeless; it belongs to one view,
// which tells it every new position of the line.

#include <QDialog>
#include <QString>

#include <functional>

#include "magnification_table.h"
#include "view/area_edit.h"  // CalibrationLine
#include "view/view_geometry.h"

class ProfileStore;
class QComboBox;
class QPainter;
class QPoint;
class QRect;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;

namespace kestrix {

class CScopeView;
struct UnitSettings;

// The line's length in picture pixels.
double MeasuredLength(const CalibrationLine& line);

// The resolution for `pixels` over `lengthText` units of `unitRatio` units per
// metre: `resolution` above 0, or -1 with the result field's text key (none when the
// length is not a number).
struct CalibrationOutcome {
  double resolution = -1;
  const char* errorKey = nullptr;
};
CalibrationOutcome ComputeCalibration(double pixels, const QString& lengthText, double unitRatio);

// "%.3f %s, %.3f %s": pixels, "ids_calibratedlgpixels", the entered length (0 when
// not a number) and the unit's abbreviation.
QString FormatCalibrationResult(double pixels, const QString& lengthText, const QString& unitAbbreviation);

// What the views' calibration dialogs store into: the application's magnification
// table, what follows a stored entry (the file, the main frame's calibration box)
// and the measurement decimals. Empty: the dialog calibrates the picture only.
struct CalibrationSources {
  MagnificationTable* table = nullptr;
  std::function<void()> stored;
  std::function<int()> decimals;
};
void SetCalibrationSources(CalibrationSources sources);
const CalibrationSources& TheCalibrationSources();

// The default line: horizontal across the middle of what is shown, from 10 % to
// 90 % of the shown width (picture pixels).
CalibrationLine DefaultCalibrationLine(ViewPoint pictureSize, ZoomRatio zoom, ViewPoint scroll, ViewPoint client,
                                       ViewPoint pictureTopLeft);

// How the view draws the calibration line's ends: 0 plain with handle squares, 1 the
// "H" style with dotted guides across the picture through both ends. One value for
// the program, kept as Settings\EndPoint.
inline constexpr int kCmdEndPointNormal = 31194;
inline constexpr int kCmdEndPointH = 31195;
int CalibrationEndPointStyle();
void SetCalibrationEndPointStyle(int style);

// The calibration line's ends in client pixels over the picture rectangle: the "H"
// style's dotted red guides through both ends (across the picture for a horizontal
// or vertical line, perpendicular to it otherwise), or inverted handle squares of
// half-side `handleHalf`.
void PaintCalibrationEnds(QPainter& painter, QPoint a, QPoint b, const QRect& picture, int style, int handleHalf);

class CCalibrateDlg : public QDialog {
  Q_OBJECT
 public:
  // `table`: where a new magnification goes (objectiveIndex -1); `objectiveName`
  // names the objective being calibrated otherwise.
  CCalibrateDlg(CScopeView* view, MagnificationTable* table, int objectiveIndex, const QString& objectiveName,
                const UnitSettings* units, int decimals, ProfileStore* profile, QWidget* parent = nullptr);

  // Called after a new magnification was stored (the caller writes the file and
  // tells the main frame), or with the objective's new calibration.
  std::function<void()> magnificationStored;
  std::function<void(double resolution, const QString& unit)> objectiveCalibrated;

  void SetMeasuredLine(const CalibrationLine& line);
  double Pixels() const { return pixels_; }
  // The resolution or -1; `unit` gets the selected unit's abbreviation.
  double Recalculate(QString* unit, bool focusOnError);
  QString FormatResultText() const;

  QComboBox* Name() const { return name_; }
  QLineEdit* Length() const { return length_; }
  QComboBox* Unit() const { return unit_; }
  QLineEdit* PixelField() const { return pixelField_; }
  QLineEdit* ResultField() const { return result_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* EndPointButton() const { return endPoint_; }
  QMenu* EndPointMenu() const { return endPointMenu_; }
  QLabel* Illustration() const { return illustration_; }
  // The End Point menu's choice (31194 or 31195).
  void OnEndPoint(int command);
  void OnApply();
  void accept() override;
  // True while OK's own message box is up: closing the views' tool windows then
  // leaves the dialog open.
  bool KeepOpen() const { return keepOpen_; }

 private:
  bool keepOpen_ = false;
  CScopeView* view_;
  MagnificationTable* table_;
  int objective_;
  int decimals_;
  ProfileStore* profile_;
  double pixels_ = 0;
  std::vector<double> ratios_;
  std::vector<QString> abbreviations_;
  QComboBox* name_;
  QLineEdit* length_;
  QComboBox* unit_;
  QLineEdit* pixelField_;
  QLineEdit* result_;
  QPushButton* ok_;
  QPushButton* apply_;
  QPushButton* endPoint_;
  QMenu* endPointMenu_;
  QLabel* illustration_;
};

}  // namespace kestrix
