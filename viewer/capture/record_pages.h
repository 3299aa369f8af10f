// The preferences sheet's recording pages. Astronomy edition: "Record" sets the
// folder, sub-folder, name format, prefix, file kind and limits of new recordings
// (named by BuildRecordFilePath). Standard edition: "Quick Record" switches recording
// without the engine's wizard and its rename dialog, and opens the engine's own
// naming dialogs. Both take effect for the next recording.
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
class QPushButton;
class QSpinBox;

namespace kestrix {

class CaptureProfile;

// The capture engine's recording dialogs, opened with the page as parent (their
// answers are not used); unset members open the engine's own.
struct EngineRecordDialogs {
  std::function<bool(QWidget*)> options;
  std::function<bool(QWidget*)> file_options;
  std::function<bool(QWidget*)> dir_options;
};

class CRecordPage : public QWidget {
  Q_OBJECT
 public:
  CRecordPage(CaptureProfile& capture, EngineRecordDialogs dialogs, SystemErrorBox system_error,
              QWidget* parent = nullptr);

  // False (nothing stored, the focus on the field) when a check fails.
  bool OnApply();
  // Rebuilds the "Sample:" line.
  void BuildSample();

  CMFCEditBrowseCtrlEx* Folder() const { return folder_; }
  QComboBox* SubFolder() const { return sub_; }
  QComboBox* NameFormat() const { return format_; }
  QLineEdit* Prefix() const { return prefix_; }
  QComboBox* FileType() const { return type_; }
  QPushButton* OptionButton() const { return option_; }
  QCheckBox* Rename() const { return rename_; }
  QCheckBox* TimeLimit() const { return time_on_; }
  QLineEdit* TimeEdit() const { return time_; }
  QCheckBox* FrameLimit() const { return frame_on_; }
  QLineEdit* FrameEdit() const { return frame_; }
  QLineEdit* Sample() const { return sample_; }

 signals:
  void Modified();

 private:
  void EnableLimits();

  CaptureProfile& capture_;
  EngineRecordDialogs dialogs_;
  SystemErrorBox system_error_;
  CMFCEditBrowseCtrlEx* folder_;
  QComboBox* sub_;
  QComboBox* format_;
  QLineEdit* prefix_;
  QComboBox* type_;
  QPushButton* option_;
  QCheckBox* rename_;
  QCheckBox* time_on_;
  QLineEdit* time_;
  QSpinBox* time_spin_;
  QCheckBox* frame_on_;
  QLineEdit* frame_;
  QSpinBox* frame_spin_;
  QLineEdit* sample_;
};

class CQuickRecordPage : public QWidget {
  Q_OBJECT
 public:
  CQuickRecordPage(CaptureProfile& capture, EngineRecordDialogs dialogs, QWidget* parent = nullptr);

  bool OnApply();

  QCheckBox* Enable() const { return enable_; }
  QCheckBox* Rename() const { return rename_; }
  QPushButton* FileNameOptions() const { return file_options_; }
  QPushButton* DirectoryOptions() const { return dir_options_; }
  QLabel* Tip() const { return tip_; }

 signals:
  void Modified();

 private:
  CaptureProfile& capture_;
  EngineRecordDialogs dialogs_;
  QCheckBox* enable_;
  QCheckBox* rename_;
  QPushButton* file_options_;
  QPushButton* dir_options_;
  QLabel* tip_;
};

// The two pages under their identities in the preferences sheet's registry; the
// sheet shows the one of its edition.
void AddRecordPages(PageRegistry& registry, CaptureProfile& capture, SystemErrorBox system_error,
                    EngineRecordDialogs dialogs = {});

}  // namespace kestrix
