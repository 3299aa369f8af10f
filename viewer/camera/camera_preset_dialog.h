// The camera preset group: stores the open camera's current settings under a name,
// applies a stored set or the factory settings, overwrites a stored set and opens
// the manager. An Ostrel camera keeps its presets itself; an extended HIS device of
// the capture engine keeps them in a file of the user's settings folder named after
// the device.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "camera_base_dialog.h"
#include "device_preset_file.h"
#include "name_dlg.h"
#include "preset_manager_dialog.h"

class QComboBox;
class QPushButton;

namespace kestrix {
class CameraCalls;
class LiveFrameOps;
class PresetCalls;
struct LiveGeometry;
}  // namespace kestrix

namespace kestrix::camera {

class DialogRegistry;
class EngineCalls;

inline constexpr int kTemplateCameraPreset = 1250;

// Bits per pixel of the camera's pixel formats 0..18 (option 26): a preset that
// moves between 8 and more bits changes what the capture formats offer.
bool IsDeepPixelFormat(int32_t format);

// The name of a new preset: trimmed and cut to 127 characters, refused while it is
// the factory entry's text or the name of a stored preset.
class CCameraPresetNameDlg : public CNameDlg {
 public:
  CCameraPresetNameDlg(std::vector<QString> names, QWidget* parent);

 protected:
  void OnOK() override;

 private:
  std::vector<QString> names_;
};

class CCameraPresetDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraPresetDlg(const CameraPaneState* state);

  const char* GetTemplateName() const override { return "IDD_CAMERAPRESET"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void InitControls() override;
  void UpdateFromCamera() override { ResetPresetButtons(0); }
  void OnActivityChanged(bool on, uint32_t bits) override;

  void ResetPresetButtons(int selection);
  void RefreshPresets(int selection);
  void OnSave();
  void OnLoad();
  void OnOverwrite();
  void OnManagement();

  // The device's values now, and a preset written back or the range defaults set.
  void CaptureDeviceSettings(DevicePreset& preset) const;
  void ApplyDevicePreset(const DevicePreset& preset) const;
  void ResetDeviceSettings() const;
  // The device preset file's path; empty when there is no device name, no folder, or
  // the name is refused.
  QString DevicePresetPath() const;
  void SaveDevicePresets() const;

  const std::vector<DevicePreset>& DevicePresets() const { return devicePresets_; }
  QComboBox* Combo() const;
  QPushButton* Button(int id) const;

  // The user's settings folder (made when missing); empty when there is none. Unset:
  // the per-user folder of the program's data files.
  std::function<QString()> settingsFolder;

 private:
  bool IsOstrel() const;
  bool IsPresetDevice() const;
  CameraCalls* Camera() const;
  PresetCalls* Presets() const;
  PresetDialogServices Services() const;
  bool RunDialog(QDialog& dialog) const;
  void OnSelectionChanged();
  // Whether the factory entry of an Ostrel camera can be loaded while `busy` bits of
  // the activity word and a trigger run keep it out.
  bool FactoryLoadAllowed(uint32_t busy) const;
  // The current live frame when it shows an Ostrel camera with a live view.
  LiveFrameOps* LiveOstrelFrame() const;

  std::vector<DevicePreset> devicePresets_;
};

// The live geometry without region, binning and rotation, as the factory settings
// leave the camera; the prepared form also takes the camera's current resolution
// and its ratio (1 : 1 when not answered).
void ClearFactoryGeometry(LiveGeometry& g);
void PrepareFactoryGeometry(CameraCalls& camera, LiveGeometry& g);

void RegisterPresetDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
