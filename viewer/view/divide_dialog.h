#pragma once
// The Divide dialog of the Grids menu: a divided grid's spacing as a whole number of
// pixels or as a length in one of the units of the units table.

#include <QDialog>
#include <QString>

#include <vector>

#include "imaging/edition.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kestrix {

struct UnitSettings;

// The entered text read in integer mode (2..32767 pixels) or as a length in a unit
// of `unitRatio` units per metre (the result in metres, inside the float range).
struct DivideInput {
  const char* errorKey = nullptr;  // "ids_inputv" or "ids_outofrange"; null when valid
  int count = 0;
  double length = 0;
};
DivideInput ReadDivideInput(const QString& text, bool integerMode, double unitRatio);

class CDivideDlg : public QDialog {
  Q_OBJECT
 public:
  // `units` may be null (pixels only).
  CDivideDlg(bool pixelsOnly, Edition edition, const UnitSettings* units, QWidget* parent = nullptr);

  bool pixelsOnly;
  bool integerMode = true;
  int count = 0;
  double length = 0;

  QLineEdit* Edit() const { return edit_; }
  QComboBox* Units() const { return units_; }
  QPushButton* OkButton() const { return ok_; }
  void accept() override;

 private:
  void EvaluateOk();
  void Fail(const char* key);

  std::vector<double> ratios_;
  QLineEdit* edit_;
  QComboBox* units_;
  QPushButton* ok_;
};

}  // namespace kestrix
