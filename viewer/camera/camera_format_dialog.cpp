/*
 * Lays out two buttons and turns a click on either into a command number for the main frame.
 * InitControls leaves both disabled; UpdateFromCamera and OnActivityChanged then lead to
 * EnableButtons, which decides from the pane's state. A click goes through PostCommand, which
 * queues the command instead of running it inside the click.
 */
#include "camera_format_dialog.h"

#include <QAbstractButton>
#include <QStyle>
#include <QTimer>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "themed_icon.h"

namespace kestrix::camera {

namespace {

// The buttons fill the 288 wide template evenly: 8 + 134 = 142, a gap of 4, then 146 + 134 = 280,
// which leaves 8 on the right as on the left.
constexpr TemplateControl kCameraFormatControls[] = {
    {format_group::kProperties, ControlKind::kButton, "Properties", 8, 6, 134, 26},
    {format_group::kFormat, ControlKind::kButton, "Format", 146, 6, 134, 26},
};
constexpr DialogTemplate kCameraFormatTemplate{kTemplateCameraFormat, "IDD_CAMERAFORMAT", 288, 38,
                                               kCameraFormatControls};

// The families whose devices bring their own controls in place of the driver's sheets.
constexpr uint32_t kFamiliesWithOwnControls = kFamilyFbs | kFamilyHis | kFamilySam;

}  // namespace

CCameraFormatDlg::CCameraFormatDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(format_group::kProperties, kAnchorLeftHalf);
  AddAnchor(format_group::kFormat, kAnchorRightHalf);
}

const DialogTemplate* CCameraFormatDlg::FindTemplate(int templateId) const {
  return templateId == kTemplateCameraFormat ? &kCameraFormatTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

void CCameraFormatDlg::InitControls() {
  const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
  const struct {
    int id, icon, command;
  } buttons[] = {{format_group::kProperties, format_group::kPropertiesIcon, format_group::kPropertiesCommand},
                 {format_group::kFormat, format_group::kFormatIcon, format_group::kFormatCommand}};
  for (const auto& b : buttons) {
    QAbstractButton* button = Control<QAbstractButton>(*this, b.id);
    button->setIcon(ThemedIcon(b.icon));
    button->setIconSize(QSize(side, side));
    button->setEnabled(false);
    // The command is copied into the handler, because b refers to an array that is gone once
    // InitControls returns.
    connect(button, &QAbstractButton::clicked, this, [this, command = b.command] { PostCommand(command); });
  }
}

void CCameraFormatDlg::EnableButtons() {
  // A mask test: kFamilyFocusEfl alone passes, while one bit of FBS, HIS or SAM is enough to
  // disable both buttons.
  const bool on = engineHandle() != 0 && kind() == kEngineDevice && (familyFlags() & kFamiliesWithOwnControls) == 0;
  for (int id : {format_group::kProperties, format_group::kFormat}) Control<QWidget>(*this, id)->setEnabled(on);
}

void CCameraFormatDlg::PostCommand(int command) {
  if (owner() == nullptr || !owner()->Setup().frameCommand) return;
  // Posted: the click returns at once; the main frame's live frame opens the sheet.
  QTimer::singleShot(0, owner(), [run = owner()->Setup().frameCommand, command] { run(command); });
}

void RegisterFormatDialog(DialogRegistry& registry) {
  registry.Register("CCameraFormatDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraFormatDlg>(s); });
}

}  // namespace kestrix::camera
