// The time-lapse wizard of the standard edition: page 1 chooses image files or one AVI
// video with the pace and length of the series, page 2 the folder and names of the
// images, page 3 the AVI file and its compression. It fills the frame's settings and
// the "Auto" profile values; the frame starts the series only when it is finished.
#pragma once

#include <QWizard>
#include <QWizardPage>

#include "capture/capture_profile.h"
#include "capture/naming_controls.h"

class CMFCEditBrowseCtrlEx;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kestrix {

inline constexpr int ID_WIZFINISH = 12325;
inline constexpr int kWizardCancel = 2;

class CAutoSheet;

class CAutoStep1Page : public QWizardPage {
  Q_OBJECT
 public:
  explicit CAutoStep1Page(CAutoSheet& sheet);
  void initializePage() override;
  int nextId() const override;
  // Leaving with Next: the data exchange, then the "Auto" values of the page.
  bool validatePage() override;

  QRadioButton* Image() const { return image_; }
  QRadioButton* Avi() const { return avi_; }
  QRadioButton* EveryFrame() const { return every_; }
  QRadioButton* TimeSlot() const { return slot_mode_; }
  QLineEdit* Slot() const { return slot_; }
  QCheckBox* Limit() const { return limit_; }
  QLineEdit* Times() const { return times_; }

 private:
  void EnableFields();

  CAutoSheet& sheet_;
  QRadioButton* image_;
  QRadioButton* avi_;
  QRadioButton* every_;
  QRadioButton* slot_mode_;
  QLineEdit* slot_;
  QSpinBox* slot_spin_;
  QCheckBox* limit_;
  QLineEdit* times_;
  QSpinBox* times_spin_;
};

class CAutoStep2Page : public QWizardPage {
  Q_OBJECT
 public:
  explicit CAutoStep2Page(CAutoSheet& sheet);
  void initializePage() override;
  int nextId() const override { return -1; }
  bool validatePage() override;
  // The "Sample:" line.
  void BuildSample();

  CMFCEditBrowseCtrlEx* Folder() const { return folder_; }
  QComboBox* SubFolder() const { return sub_; }
  QComboBox* NameFormat() const { return format_; }
  QLineEdit* Prefix() const { return prefix_; }
  QComboBox* FileType() const { return type_; }
  QCheckBox* SequenceOn() const { return seq_on_; }
  QLineEdit* SequenceStart() const { return seq_start_; }
  QLineEdit* Sample() const { return sample_; }
  int FileTypeCode() const { return code_; }

 private:
  void EnableSequence();

  CAutoSheet& sheet_;
  bool raw_;
  bool initialised_ = false;
  int code_ = 0;
  CMFCEditBrowseCtrlEx* folder_;
  QComboBox* sub_;
  QComboBox* format_;
  QLineEdit* prefix_;
  QComboBox* type_;
  QCheckBox* seq_on_;
  QLineEdit* seq_start_;
  QSpinBox* seq_spin_;
  QLineEdit* sample_;
};

class CAutoStep3Page : public QWizardPage {
  Q_OBJECT
 public:
  explicit CAutoStep3Page(CAutoSheet& sheet);
  void initializePage() override;
  int nextId() const override { return -1; }
  bool validatePage() override;

  CMFCEditBrowseCtrlEx* File() const { return file_; }
  QRadioButton* None() const { return none_; }
  QRadioButton* Mjpg() const { return mjpg_; }
  QLineEdit* Quality() const { return quality_; }
  QLineEdit* FrameRate() const { return rate_; }

 private:
  void EnableQuality();

  CAutoSheet& sheet_;
  CMFCEditBrowseCtrlEx* file_;
  QRadioButton* none_;
  QRadioButton* mjpg_;
  QLineEdit* quality_;
  QSpinBox* quality_spin_;
  QLineEdit* rate_;
  QSpinBox* rate_spin_;
};

class CAutoSheet : public QWizard {
  Q_OBJECT
 public:
  // Page ids are the pages' dialog templates.
  enum : int { kStep1 = 1715, kStep2 = 165, kStep3 = 1716 };

  // `captureFormat` is the live camera's (0 RGB24, 1 RAW, 2 RGB48). The record is
  // loaded from the profile here and filled as the pages are left.
  CAutoSheet(CaptureProfile& capture, int captureFormat, TimeLapseSettings* record, SystemErrorBox system_error,
             QWidget* parent = nullptr);

  // ID_WIZFINISH when the user finished; anything else is a cancel.
  int DoModal();

  CaptureProfile& capture() { return capture_; }
  TimeLapseSettings& record() { return *record_; }
  int CaptureFormat() const { return format_; }
  const SystemErrorBox& system_error() const { return system_error_; }

  CAutoStep1Page* Step1() const { return step1_; }
  CAutoStep2Page* Step2() const { return step2_; }
  CAutoStep3Page* Step3() const { return step3_; }

 private:
  CaptureProfile& capture_;
  int format_;
  TimeLapseSettings* record_;
  SystemErrorBox system_error_;
  CAutoStep1Page* step1_;
  CAutoStep2Page* step2_;
  CAutoStep3Page* step3_;
};

// Runs the wizard modally over `settings`; true when the user finished it.
bool RunTimeLapseWizard(QWidget* parent, CaptureProfile& capture, int captureFormat, TimeLapseSettings& settings,
                        SystemErrorBox system_error = {});

}  // namespace kestrix
