// The astronomy edition's automatic-capture page of the preferences sheet: the naming
// of automatic astro captures (folder, sub-folder, name format, prefix, file type) and
// the capture mode (every frame or one per interval, with an optional image count).
// The mode lives for the running program only; the naming is stored.
#pragma once

#include <QWidget>

#include <functional>

#include "capture/naming_controls.h"
#include "shell/preferences_sheet.h"

class CMFCEditBrowseCtrlEx;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kestrix {

class CaptureProfile;

class CAutoastroPage : public QWidget {
  Q_OBJECT
 public:
  // `capture_format` is the live camera's: 0 RGB24, 1 RAW, 2 RGB48.
  CAutoastroPage(CaptureProfile& capture, int capture_format, SystemErrorBox system_error, QWidget* parent = nullptr);

  bool OnApply();
  void BuildSample();

  int TypeCode() const { return code_; }
  CMFCEditBrowseCtrlEx* Folder() const { return folder_; }
  QComboBox* SubFolder() const { return sub_; }
  QComboBox* NameFormat() const { return format_; }
  QLineEdit* Prefix() const { return prefix_; }
  QComboBox* FileType() const { return type_; }
  QRadioButton* EveryFrame() const { return every_; }
  QRadioButton* TimeSlot() const { return slot_on_; }
  QLineEdit* SlotEdit() const { return slot_; }
  QSpinBox* SlotSpin() const { return slot_spin_; }
  QCheckBox* Limit() const { return limit_; }
  QLineEdit* CountEdit() const { return count_; }
  QSpinBox* CountSpin() const { return count_spin_; }
  QLineEdit* Sample() const { return sample_; }

 signals:
  void Modified();

 private:
  void EnableMode();

  CaptureProfile& capture_;
  int capture_format_;
  SystemErrorBox system_error_;
  int code_ = 0;
  CMFCEditBrowseCtrlEx* folder_;
  QComboBox* sub_;
  QComboBox* format_;
  QLineEdit* prefix_;
  QComboBox* type_;
  QRadioButton* every_;
  QRadioButton* slot_on_;
  QLineEdit* slot_;
  QSpinBox* slot_spin_;
  QCheckBox* limit_;
  QLineEdit* count_;
  QSpinBox* count_spin_;
  QLineEdit* sample_;
};

// The page under its identity in the preferences sheet's registry, built with the
// capture format the sheet opens with.
void AddAutoastroPage(PageRegistry& registry, CaptureProfile& capture, std::function<int()> capture_format,
                      SystemErrorBox system_error);

}  // namespace kestrix
