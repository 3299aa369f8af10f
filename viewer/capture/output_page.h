// The trigger sheet's "Output" page: where frames that arrive in trigger or sequence
// capture go (the video window, a new image window, or straight to disk) and, for
// disk, their folder and naming, shared with automatic saves. RAW capture always
// goes to disk. The choices take effect for the next triggered frame.
#pragma once

#include <QWidget>

#include <string>

#include "capture/naming_controls.h"
#include "capture/trigger_sheet.h"

class CMFCEditBrowseCtrlEx;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kestrix {

class CaptureProfile;

// Trigger output modes ("Auto" "seqmode").
inline constexpr int kTriggerShowInVideo = 0;
inline constexpr int kTriggerShowInNewWindow = 1;
inline constexpr int kTriggerSaveToDisk = 2;

// What the page edits, taken from the capture naming when it is built.
struct TriggerOutputSettings {
  TriggerOutputSettings(CaptureProfile& capture, int capture_format);

  int captureFormat = 0;  // 1 RAW forces saving to disk
  int outputMode = kTriggerShowInVideo;
  bool initialised = false;  // the sample is built only once the page has started
  std::string folder;
  std::string prefix;
  std::string typeText;
  int typeCode = 0;
  int nameFormat = 0;
  int style = 0;
};

class COutputPage : public QWidget, public TriggerSheetPage {
  Q_OBJECT
 public:
  COutputPage(CaptureProfile& capture, int capture_format, SystemErrorBox system_error, QWidget* parent = nullptr);

  bool OnApply() override;
  void BuildSample();
  const TriggerOutputSettings& Settings() const { return settings_; }

  QRadioButton* ShowInVideo() const { return video_; }
  QRadioButton* ShowInNewWindow() const { return window_; }
  QRadioButton* SaveToDisk() const { return disk_; }
  CMFCEditBrowseCtrlEx* Folder() const { return folder_; }
  QComboBox* SubFolder() const { return sub_; }
  QComboBox* NameFormat() const { return format_; }
  QLineEdit* Prefix() const { return prefix_; }
  QComboBox* FileType() const { return type_; }
  QCheckBox* Counter() const { return counter_; }
  QLineEdit* CounterEdit() const { return start_; }
  QSpinBox* CounterSpin() const { return spin_; }
  QLineEdit* Sample() const { return sample_; }

 signals:
  void Modified();

 private:
  bool Raw() const;
  void Enable();
  void SetMode(int mode);

  CaptureProfile& capture_;
  SystemErrorBox system_error_;
  TriggerOutputSettings settings_;
  QRadioButton* video_;
  QRadioButton* window_;
  QRadioButton* disk_;
  CMFCEditBrowseCtrlEx* folder_;
  QComboBox* sub_;
  QComboBox* format_;
  QLineEdit* prefix_;
  QComboBox* type_;
  QCheckBox* counter_;
  QLineEdit* start_;
  QSpinBox* spin_;
  QLineEdit* sample_;
};

}  // namespace kestrix
