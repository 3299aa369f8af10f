// The manager of a camera's stored presets: rename, remove, reorder, import and
// export, on a working copy that goes back to the camera in one piece on OK. Given
// the camera's presets it manages their records (the binary preset file); without
// them it manages a capture-engine device's presets (the device preset file), which
// the caller takes after OK.
#pragma once

#include <QString>

#include <functional>
#include <string_view>
#include <vector>

#include "camera_preset_files.h"
#include "device_preset_file.h"
#include "name_dlg.h"
#include "resizable_dialog.h"

class QPushButton;
class QTreeWidget;

namespace kestrix {
class PresetCalls;
}

namespace kestrix::camera {

// What the preset dialogs ask of the program: a modal run of a dialog (OK answers
// true) and the file to open or save (empty: cancelled).
struct PresetDialogServices {
  std::function<bool(QDialog& dialog)> runDialog;
  std::function<QString(const QString& filter)> chooseOpenFile;
  std::function<QString(const QString& filter, const QString& extension)> chooseSaveFile;
};

// The new name of one entry: trimmed and cut to 127 characters; the name it started
// with is taken at once, any other that another entry of the list has is refused.
class CCameraPresetRenameDlg : public CNameDlg {
 public:
  CCameraPresetRenameDlg(const QString& current, std::vector<QString> names, QWidget* parent);

 protected:
  void OnOK() override;

 private:
  QString current_;
  std::vector<QString> names_;
};

class CPresetManDlg : public CResizableDialog {
  Q_OBJECT
 public:
  // `preset` null: device mode over a copy of `devicePresets`.
  CPresetManDlg(PresetCalls* preset, const std::vector<DevicePreset>& devicePresets, PresetDialogServices services,
                QWidget* parent = nullptr);

  // OK: the camera takes the working records (device mode: nothing; the caller
  // takes DevicePresets()).
  void accept() override;

  const std::vector<PresetRecord>& Records() const { return records_; }
  const std::vector<DevicePreset>& DevicePresets() const { return devicePresets_; }
  QTreeWidget* List() const { return list_; }
  QPushButton* Button(int id) const;
  int Selected() const;
  void Select(int row);

  void OnRename();
  void OnRemove();
  void OnUp();
  void OnDown();
  void OnImport();
  void OnExport();

 private:
  size_t Count() const;
  std::u16string_view OwnerName() const;
  std::vector<QString> Names() const;
  void FillList(int selection);
  void UpdateButtons();
  void Swap(int a, int b);

  PresetCalls* preset_;
  PresetDialogServices services_;
  char16_t owner_[64] = {};
  std::vector<PresetRecord> records_;
  std::vector<DevicePreset> devicePresets_;
  QTreeWidget* list_ = nullptr;
};

}  // namespace kestrix::camera
