// The technician's dialogs, opened from hidden keys while the space bar is held:
// factory mode and processing paths (CSecretDlg), a raw vendor request to the live
// camera (CVenReqDlg, modeless, kept by the main frame) and the camera's A/D offset
// (CAdOffsetDlg). The first two keep their English texts.
#pragma once
#include <QDialog>
#include <cstdint>
#include <functional>

#include "camera_calls.h"

class ProfileStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kestrix {

struct OstrelBinding;
struct VarnixBinding;

// The library functions the factory dialog reads and sets; an empty one is skipped.
struct MaintenanceLibraries {
  std::function<bool()> get_ipp;                       // processing library's IPP switch
  std::function<void(bool)> set_ipp;
  std::function<void(int)> factory_mode;               // capture engine, 1 = on
  std::function<uint32_t()> get_framerate;             // percent
  std::function<void(uint32_t)> set_framerate;
  std::function<uint32_t(uint32_t, uint32_t)> varnix_private_flag;  // value, mask
  std::function<uint32_t()> get_private_flag;          // camera library's flag word
  std::function<uint32_t(uint32_t, uint32_t)> put_private_flag;     // set, clear
};
inline constexpr int kFactoryModeCommand = 31585;
inline constexpr uint32_t kPrivateFlagIpp = 0x2000;
inline constexpr uint32_t kPrivateFlagSimd = 0x4000;
inline constexpr uint32_t kVarnixFactoryFlag = 32;

// The processing and engine functions the program links, and the library entries the
// bindings found.
MaintenanceLibraries BoundMaintenanceLibraries(const OstrelBinding* ostrel, const VarnixBinding* varnix);

// The application-wide factory-mode-off flag: set at start, changed only by CSecretDlg.
bool FactoryModeOff();
void SetFactoryModeOff(bool off);

class CSecretDlg : public QDialog {
  Q_OBJECT
 public:
  CSecretDlg(const MaintenanceLibraries& libraries, QWidget* parent = nullptr);
  void accept() override;

 private:
  const MaintenanceLibraries& libs_;
  QRadioButton* disable_;
  QRadioButton* enable_;
  QSpinBox* frame_rate_;
  QCheckBox* ipp_;
  QCheckBox* simd_;
  QCheckBox* opencv_ipp_;
};

// Command 31585: runs CSecretDlg (through `run`, the dialog's exec by default); when
// the factory mode changed and `refresh_devices` reports a changed device list,
// `devices_changed` is called (the main frame posts 1426 with lParam 1).
void RunSecretCommand(QWidget* parent, const MaintenanceLibraries& libraries,
                      const std::function<bool()>& refresh_devices, const std::function<void()>& devices_changed,
                      const std::function<int(QDialog&)>& run = {});

// The live Ostrel camera, looked up anew at each use (null: none).
using LiveCameraLookup = std::function<CameraCalls*()>;

class CVenReqDlg : public QDialog {
  Q_OBJECT
 public:
  CVenReqDlg(LiveCameraLookup camera, QWidget* parent = nullptr);
  // Send.
  void accept() override;
  // Only hides: the main frame keeps the dialog.
  void reject() override;

 private:
  bool ReadField(QLineEdit* field, uint16_t* value);
  LiveCameraLookup camera_;
  QComboBox* direction_;
  QLineEdit* request_;
  QLineEdit* index_;
  QLineEdit* value_;
  QLineEdit* length_;
  QLineEdit* buffer_;
  QLabel* result_;
  QCheckBox* obscure_;
};

class CAdOffsetDlg : public QDialog {
  Q_OBJECT
 public:
  CAdOffsetDlg(LiveCameraLookup camera, ProfileStore& profile, QWidget* parent = nullptr);
  // Button 1092; also the first step of OK. True when the value was applied.
  bool Apply();
  void accept() override;

 private:
  LiveCameraLookup camera_;
  ProfileStore& profile_;
  QLineEdit* edit_;
};

}  // namespace kestrix
