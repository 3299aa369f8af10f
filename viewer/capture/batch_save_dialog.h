// "Batch Save": one folder and naming scheme for every picture that was never saved,
// with a live sample of the resulting path. It shares the automatic-save naming and
// the "Auto" profile values of the capture pages and writes them back on OK.
// User-interface thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/naming_controls.h"

class CMFCEditBrowseCtrlEx;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kestrix {

class CaptureProfile;
struct BatchSaveChoice;

class CBatchSaveDlg : public QDialog {
  Q_OBJECT
 public:
  CBatchSaveDlg(CaptureProfile& capture, SystemErrorBox system_error, QWidget* parent = nullptr);

  // Filled by the caller before Open, read back after OK.
  std::string folder;
  int subfolderStyle = 0;
  int nameFormat = 0;
  std::string prefix;
  std::vector<std::string> fileTypes;
  std::string fileTypeText;
  int fileTypeCode = 0;
  uint32_t counterStart = 1;
  bool counterOn = false;

  // Fills the controls from the members and the profile (once, before showing).
  void Open();
  // Checks and stores; false keeps the dialog open with the focus on the field.
  bool OnOK();
  void accept() override;
  int exec() override;

  // Recomputes the "Sample:" line from the controls.
  void BuildSample();

  CMFCEditBrowseCtrlEx* Folder() const { return folder_; }
  QComboBox* SubFolder() const { return sub_; }
  QComboBox* NameFormat() const { return format_; }
  QLineEdit* Prefix() const { return prefix_; }
  QComboBox* FileType() const { return type_; }
  QLineEdit* CounterEdit() const { return start_; }
  QSpinBox* CounterSpin() const { return spin_; }
  QCheckBox* Counter() const { return counter_; }
  QLineEdit* Sample() const { return sample_; }

 private:
  void EnableCounter();

  CaptureProfile& capture_;
  SystemErrorBox system_error_;
  bool opened_ = false;
  CMFCEditBrowseCtrlEx* folder_;
  QComboBox* sub_;
  QComboBox* format_;
  QLineEdit* prefix_;
  QComboBox* type_;
  QLineEdit* start_;
  QSpinBox* spin_;
  QCheckBox* counter_;
  QLineEdit* sample_;
};

// The save-all step's question: the dialog filled from the application's naming;
// after OK the folder and counter the views are saved by. Nothing when cancelled.
std::optional<BatchSaveChoice> RunBatchSaveDialog(QWidget* parent, CaptureProfile& capture,
                                                  SystemErrorBox system_error);

}  // namespace kestrix
