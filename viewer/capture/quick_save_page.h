// The standard edition's "Quick Save" page of the preferences sheet: the folder,
// sub-folder, name format, prefix and file types that Quick Save (of image windows and
// live frames) names its files by, and whether it shows the rename dialog. The values
// take effect for the next save.
#pragma once

#include <QWidget>

#include <functional>

#include "capture/naming_controls.h"
#include "shell/preferences_sheet.h"

class CMFCEditBrowseCtrlEx;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kestrix {

class CaptureProfile;

class CQuickSavePage : public QWidget {
  Q_OBJECT
 public:
  CQuickSavePage(CaptureProfile& capture, SystemErrorBox system_error, QWidget* parent = nullptr);

  // False (nothing stored, the focus on the field) when a check fails.
  bool OnApply();
  void BuildSample();

  int ImageTypeCode() const { return code_; }
  CMFCEditBrowseCtrlEx* Folder() const { return folder_; }
  QComboBox* SubFolder() const { return sub_; }
  QComboBox* NameFormat() const { return format_; }
  QLineEdit* Prefix() const { return prefix_; }
  QComboBox* ImageType() const { return type_; }
  QComboBox* RawType() const { return raw_; }
  QCheckBox* Rename() const { return rename_; }
  QLineEdit* Sample() const { return sample_; }
  QLabel* Tip() const { return tip_; }

 signals:
  void Modified();

 private:
  CaptureProfile& capture_;
  SystemErrorBox system_error_;
  int code_ = 0;
  CMFCEditBrowseCtrlEx* folder_;
  QComboBox* sub_;
  QComboBox* format_;
  QLineEdit* prefix_;
  QComboBox* type_;
  QComboBox* raw_;
  QCheckBox* rename_;
  QLineEdit* sample_;
  QLabel* tip_;
};

// The page under its identity in the preferences sheet's registry.
void AddQuickSavePage(PageRegistry& registry, CaptureProfile& capture, SystemErrorBox system_error);

}  // namespace kestrix
