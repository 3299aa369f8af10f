// The group of plain engine devices (none of the FBS, HIS and SAM families) that
// opens the driver's own property sheet and stream-format sheet: many of their
// settings are reachable nowhere else. The group holds no state; the live frame
// opens the sheets when the main frame runs the command a button posts.
#pragma once

#include "camera_base_dialog.h"

namespace kestrix::camera {

class DialogRegistry;

inline constexpr int kTemplateCameraFormat = 1549;

namespace format_group {
inline constexpr int kProperties = 1092, kFormat = 1101;
inline constexpr int kPropertiesIcon = 542, kFormatIcon = 543;
inline constexpr int kPropertiesCommand = 30801, kFormatCommand = 30802;
}  // namespace format_group

class CCameraFormatDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraFormatDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAFORMAT"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void InitControls() override;
  void UpdateFromCamera() override { EnableButtons(); }
  void OnActivityChanged(bool, uint32_t) override { EnableButtons(); }

 private:
  void EnableButtons();
  void PostCommand(int command);
};

void RegisterFormatDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
