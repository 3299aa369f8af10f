/*
 * Drives a camera's focus motor from a slider and six step buttons. UpdateFromCamera reads the
 * motor's range into record_ and puts the position on the slider; StepMotor and OnSliderReleased
 * then work from the slider's value and write it back as one option. Each of these goes through
 * Motor(), which answers null for a camera that has no motor to drive. PrepareControls must run
 * first, since StepButton expects the repeat buttons it puts in place.
 */
#include "camera_motor_dialog.h"

#include <QSlider>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "focus_buttons.h"
#include "focus_rules.h"

namespace kestrix::camera {

namespace {


// The button ids must match those in motor_group::kSteps, by which PrepareControls finds them. The
// labels share -1.
constexpr TemplateControl kMotorControls[] = {
    {-1, ControlKind::kLabel, "Coarse:", 8, 10, 80, 22},
    {1092, ControlKind::kButton, "+", 92, 8, 40, 24},
    {1101, ControlKind::kButton, "-", 136, 8, 40, 24},
    {-1, ControlKind::kLabel, "Medium:", 8, 42, 80, 22},
    {1131, ControlKind::kButton, "+", 92, 40, 40, 24},
    {1063, ControlKind::kButton, "-", 136, 40, 40, 24},
    {-1, ControlKind::kLabel, "Fine:", 8, 74, 80, 22},
    {1097, ControlKind::kButton, "+", 92, 72, 40, 24},
    {1111, ControlKind::kButton, "-", 136, 72, 40, 24},
    {motor_group::kSlider, ControlKind::kSlider, "", 244, 6, 30, 130},
};
constexpr DialogTemplate kMotorTemplate{motor_group::kTemplate, "IDD_CAMERAMOTOR", 288, 142, kMotorControls};

}  // namespace

CCameraMotorDlg::CCameraMotorDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(motor_group::kSlider, kAnchorMove);
}

const DialogTemplate* CCameraMotorDlg::FindTemplate(int templateId) const {
  return templateId == motor_group::kTemplate ? &kMotorTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

QSlider* CCameraMotorDlg::Slider() const { return Control<QSlider>(*this, motor_group::kSlider); }
CRepeatButton* CCameraMotorDlg::StepButton(int id) const { return Control<CRepeatButton>(*this, id); }

void CCameraMotorDlg::PrepareControls() {
  // The slider is the position itself: the lowest at the bottom, as drawn upright.
  Slider()->setOrientation(Qt::Vertical);
  connect(Slider(), &QSlider::sliderReleased, this, &CCameraMotorDlg::OnSliderReleased);
  for (const motor_group::StepButton& b : motor_group::kSteps) {
    auto* placeholder = Control<QAbstractButton>(*this, b.id);
    // The caption is read from the placeholder before the replacement takes over its id.
    auto* button = ReplaceControl(*this, b.id, new CRepeatButton(placeholder->text(), this));
    button->SetRepeatDelay(1000);
    const int32_t step = b.step;
    connect(button, &QAbstractButton::clicked, this, [this, button, step] {
      button->Accelerate();
      StepMotor(step);
    });
  }
}

CameraCalls* CCameraMotorDlg::Motor() const {
  if (owner() == nullptr || kind() != kOstrelCamera || camera() == nullptr) return nullptr;
  // The flag is tested here as well, because the pane may show this group by its own capability
  // setting.
  if ((modelInfo().flag & motor_group::kFlagFocusMotor) == 0) return nullptr;
  return owner()->OstrelCalls();
}

void CCameraMotorDlg::UpdateFromCamera() {
  // Cleared first, so a missing motor or a failed read leaves the range 0 to 0 and not the
  // previous camera's.
  record_ = {};
  CameraCalls* cam = Motor();
  const bool usable = cam != nullptr;
  Slider()->setEnabled(usable);
  for (const motor_group::StepButton& b : motor_group::kSteps) StepButton(b.id)->setEnabled(usable);
  if (!usable) return;
  FocusMotorRecord read;
  if (cam->get_FocusMotor(&read) >= 0) record_ = read;
  // An inverted record is no range: the slider then holds the one lowest value.
  Slider()->setRange(record_.lowest, std::max(record_.lowest, record_.highest));
  // If the call writes nothing, -1 stays and setValue clamps it to the range set above, so 0 for a
  // range of 0 to 1000.
  int32_t position = -1;
  cam->get_Option(motor_group::kOptionPosition, &position);
  Slider()->setValue(position);
}

void CCameraMotorDlg::StepMotor(int32_t step) {
  CameraCalls* cam = Motor();
  if (cam == nullptr) return;
  // In a range of 0 to 1000, -10 from 5 stops at 0 and sends 0, while +10 from 1000 gives no value
  // and sends nothing.
  const std::optional<int32_t> next = StepMotorTarget(Slider()->value(), step, record_.lowest, record_.highest);
  if (!next) return;
  // setValue does not emit sliderReleased, so the position is sent once, by the next line.
  Slider()->setValue(*next);
  cam->put_Option(motor_group::kOptionPosition, *next);
}

void CCameraMotorDlg::OnSliderReleased() {
  if (CameraCalls* cam = Motor()) cam->put_Option(motor_group::kOptionPosition, Slider()->value());
}

void RegisterMotorDialog(DialogRegistry& registry) {
  registry.Register("CCameraMotorDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraMotorDlg>(s); });
}

}  // namespace kestrix::camera
