// Defines a new script for a measurement-list column: the script file, the column,
// the kind of result and the objects it applies to. OK reads the file, gives it a
// test run in the sandbox and refuses a second script for the same column and object.
#pragma once

#include <QString>

#include "custom_sheet_lists.h"
#include "measure_type_dialogs.h"

class CMFCEditBrowseCtrlEx;
class QComboBox;

namespace kestrix {

class CLuaDlg : public MeasureDialog {
  Q_OBJECT
 public:
  // `existing`: the definitions a new one must not duplicate.
  CLuaDlg(const MeasurementState& state, const CustomCalculationList& existing, QWidget* parent = nullptr);
  void accept() override;

  CMFCEditBrowseCtrlEx* FileEdit() const { return file_; }
  QComboBox* Columns() const { return columns_; }
  QComboBox* Kinds() const { return kinds_; }
  QComboBox* Objects() const { return objects_; }

  CustomCalculation definition;  // after OK

 protected:
  void InitControls() override;

 private:
  void OnColumnChanged();
  void EvaluateOk();

  const MeasurementState& state_;
  const CustomCalculationList& existing_;
  CMFCEditBrowseCtrlEx* file_;
  QComboBox* columns_;
  QComboBox* kinds_;
  QComboBox* objects_;
};

// The built-in columns a script may fill, in list order.
std::span<const int32_t> ScriptColumns();

}  // namespace kestrix
