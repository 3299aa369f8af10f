/*
 * Runs the cooler, fan and heater controls of Ostrel cameras. The model's flags decide which
 * controls are usable; a refresh reads the camera into them, and user actions write back through
 * the camera's call interface. Signals are blocked while a refresh or read-back sets a slider, so
 * a value just read is not written again. Temperatures travel as tenths of a degree Celsius and
 * are turned into Fahrenheit only for display and entry. A two-second timer keeps the cooler's
 * power reading current while its group is open.
 */
#include "camera_cool_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "camera_calls.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "exposure_entry_dialogs.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

constexpr int kOn = 1215, kOff = 1140, kTecTargetLabel = 1182, kTarget = 1039, kApply = 1092, kPower = 1184,
              kFan = 1409;
// Limits in tenths of a degree, -50.0 to 40.0 Celsius, used when the camera does not answer the
// range option.
constexpr int kDefaultTecMin = -500, kDefaultTecMax = 400;

double ToDisplay(double celsius, bool fahrenheit) { return fahrenheit ? celsius * 1.8 + 32.0 : celsius; }

// Gives null for a dialog without owner or camera and for cameras of another kind. Callers test
// for null before they use the result.
CameraCalls* OstrelCallsOf(const CCameraBaseDlg& dlg) {
  return dlg.owner() != nullptr && dlg.kind() == kOstrelCamera && dlg.camera() != nullptr ? dlg.owner()->OstrelCalls()
                                                                                          : nullptr;
}

}  // namespace


CCameraCoolDlg::CCameraCoolDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  for (int id : {1409, 1215, 1140}) AddAnchor(id, kAnchorStretch);
  AddAnchor(1039, kAnchorMoveToCentre);
  AddAnchor(1184, kAnchorMoveToCentre);
  AddAnchor(1092, kAnchorMove);
  for (int id : {1141, 1177, 1182}) AddAnchor(id, kAnchorStretch);
  AddAnchor(1190, kAnchorLeftHalf);
  AddAnchor(1314, kAnchorMove);
}

CameraCalls* CCameraCoolDlg::Camera() const { return OstrelCallsOf(*this); }

// Reads the setting on each call, so a change of unit needs no cached state updated. Without a
// profile or a stored value the unit is Celsius.
bool CCameraCoolDlg::Fahrenheit() const {
  ProfileStore* profile = owner() != nullptr ? owner()->Profile() : nullptr;
  return profile != nullptr && profile->GetProfileInt("Settings", "Centigrade", 1) == 0;
}

void CCameraCoolDlg::PrepareControls() {
  connect(Control<QAbstractButton>(*this, kOn), &QAbstractButton::clicked, this, [this] { SwitchTec(true); });
  connect(Control<QAbstractButton>(*this, kOff), &QAbstractButton::clicked, this, [this] { SwitchTec(false); });
  connect(Control<QAbstractButton>(*this, kApply), &QAbstractButton::clicked, this, [this] { Apply(); });
  QLineEdit* target = Control<QLineEdit>(*this, kTarget);
  connect(target, &QLineEdit::returnPressed, this, [this] { Apply(); });  // Return applies as Apply does
  // textEdited fires for typing but not for setText, so showing the camera's target never arms
  // Apply. The button also stays off while the cooler is switched off.
  connect(target, &QLineEdit::textEdited, this, [this] {
    targetEdited_ = true;
    Control<QWidget>(*this, kApply)->setEnabled(Control<QAbstractButton>(*this, kOn)->isChecked());
  });
  connect(Control<QSlider>(*this, kFan), &QSlider::valueChanged, this, [this](int speed) { OnFanMoved(speed); });
}

void CCameraCoolDlg::InitControls() {
  Control<QWidget>(*this, kApply)->setEnabled(false);
  // Keeps the label's text without a unit, and must run before UpdateTargetLabel, which inserts
  // the unit into a fresh copy each time. Starting from the displayed text would pile up one unit
  // after another.
  targetLabel_ = Control<QLabel>(*this, kTecTargetLabel)->text();
  UpdateTargetLabel();
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_->start(2000);
}

// Puts the unit before the colon, so "Target:" would become "Target (unit):"; a label without a
// colon stays as it is. The target is shown again as well, since its number depends on the unit.
void CCameraCoolDlg::UpdateTargetLabel() {
  const qsizetype colon = targetLabel_.indexOf(u':');
  if (colon >= 0) {
    const QString unit = xlate_qstring(Fahrenheit() ? "ids_ufahrenheit" : "ids_ucelsius");
    QString label = targetLabel_;
    label.insert(colon, QStringLiteral(" (%1)").arg(unit));
    Control<QLabel>(*this, kTecTargetLabel)->setText(label);
  }
  ShowTarget();
}

// A target of 125 tenths shows as "12.5", or as "54.5" in Fahrenheit. If the read fails, the field
// keeps its text.
void CCameraCoolDlg::ShowTarget() {
  CameraCalls* cam = Camera();
  int32_t tenths = 0;
  if (cam == nullptr || cam->get_TECTarget(&tenths) < 0) return;
  Control<QLineEdit>(*this, kTarget)->setText(FormatDouble("%.1f", ToDisplay(tenths / 10.0, Fahrenheit())));
}

// The radio buttons are usable only if the model has a cooler that can be switched. A cooler that
// cannot be switched shows On with both buttons disabled and the target field cleared.
void CCameraCoolDlg::UpdateFromCamera() {
  bool on = false, radios = false, fan = false;
  int16_t speed = 0;
  CameraCalls* cam = Camera();
  const uint64_t flags = Flags();
  if (cam != nullptr) {
    if (flags & kModelFan) {
      cam->get_Fan(&speed);
      fan = true;
    }
    if ((flags & kModelTec) && (flags & kModelTecSwitchable)) {
      int32_t tec = 0;
      if (cam->get_Tec(&tec) >= 0) on = tec != 0;
      ShowTarget();
      radios = true;
    } else if (flags & kModelTec) {
      on = true;
    }
  }
  auto* slider = Control<QSlider>(*this, kFan);
  slider->setEnabled(fan);
  if (fan) {
    // Without the blocker, setRange and setValue could trigger OnFanMoved and write to the camera.
    // The range comes first because a slider clamps its value to the range it has at that moment.
    const QSignalBlocker block(slider);
    slider->setRange(0, std::max(0, cam->get_FanMaxSpeed()));
    slider->setValue(speed);
  }
  Control<QAbstractButton>(*this, on ? kOn : kOff)->setChecked(true);
  Control<QWidget>(*this, kOn)->setEnabled(radios);
  Control<QWidget>(*this, kOff)->setEnabled(radios);
  QLineEdit* target = Control<QLineEdit>(*this, kTarget);
  target->setEnabled(radios && on);
  if (!radios) target->clear();
  Control<QWidget>(*this, kApply)->setEnabled(false);
  ShowPower();
}

void CCameraCoolDlg::ShowPower() {
  auto* power = Control<QLabel>(*this, kPower);
  CameraCalls* cam = Camera();
  const uint64_t flags = Flags();
  if (cam == nullptr || !(flags & (kModelTec | kModelTecSwitchable))) {
    power->clear();
    return;
  }
  if (!(flags & kModelTecSwitchable)) {
    power->setText(QStringLiteral("100%"));
    return;
  }
  int32_t tec = 0;
  cam->get_Tec(&tec);
  if (tec == 0) {
    power->setText(QStringLiteral("0%"));
    return;
  }
  int32_t maximum = 0, present = 0;
  cam->get_Option(kOptionTecVoltageMax, &maximum);
  // A maximum below 1 would make the division meaningless, so the old text stays. Otherwise a
  // voltage of 30 with a maximum of 120 shows as "25.0%".
  if (maximum < 1 || cam->get_Option(kOptionTecVoltage, &present) < 0) return;
  present = std::min(present, maximum);
  power->setText(FormatDouble("%.1f%%", std::min(100.0, present * 100.0 / maximum)));
}

void CCameraCoolDlg::SwitchTec(bool on) {
  CameraCalls* cam = Camera();
  if (cam == nullptr || !(Flags() & kModelTecSwitchable)) return;
  cam->put_Tec(on ? 1 : 0);
  Control<QWidget>(*this, kTarget)->setEnabled(on);
  // An edit not yet applied survives switching off and on: targetEdited_ stays set, so Apply
  // becomes available again with the cooler.
  Control<QWidget>(*this, kApply)->setEnabled(on && targetEdited_);
  if (Flags() & kModelFan) {
    int16_t speed = 0;
    if (cam->get_Fan(&speed) >= 0) {
      auto* slider = Control<QSlider>(*this, kFan);
      const QSignalBlocker block(slider);
      slider->setValue(speed);
    }
  }
  ShowPower();
}

void CCameraCoolDlg::Apply() {
  CameraCalls* cam = Camera();
  if (cam == nullptr || !(Flags() & (kModelTec | kModelTecSwitchable))) return;
  QLineEdit* edit = Control<QLineEdit>(*this, kTarget);
  const QString text = edit->text().trimmed();
  // Every exit after the text is read goes through this, so an empty, unreadable or refused entry
  // also disables Apply until the user types again.
  const auto done = [this] {
    Control<QWidget>(*this, kApply)->setEnabled(false);
    targetEdited_ = false;
  };
  if (text.isEmpty()) return done();
  const std::optional<double> typed = ParseDecimalNumber(text);
  if (!typed) {
    edit->setFocus();
    ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Warning);
    return done();
  }
  const bool fahrenheit = Fahrenheit();
  const double celsius = fahrenheit ? (*typed - 32.0) / 1.8 : *typed;
  // Cuts toward zero to whole tenths: -12.34 degrees becomes -123. The result stays a double until
  // the range check has passed.
  const double tenths = std::trunc(celsius * 10.0);
  int32_t range = 0;
  int lo = kDefaultTecMin, hi = kDefaultTecMax;
  if (cam->get_Option(kOptionTecRange, &range) >= 0) {
    // One option value carries both limits as signed 16-bit halves, the minimum in the low one.
    // 0x00C8FED4 gives lo = -300 and hi = 200, or -30.0 to 20.0 degrees; the int16_t casts restore
    // the sign.
    lo = int16_t(uint32_t(range) & 0xFFFF);
    hi = int16_t(uint32_t(range) >> 16);
  }
  // Checked before any conversion: a huge typed value never becomes a target.
  if (tenths < lo || tenths > hi) {
    edit->setFocus();
    const QByteArray format = xlate_qstring("ids_tecoutofrange").toUtf8();
    char message[256];
    std::snprintf(message, sizeof message, format.constData(), ToDisplay(lo / 10.0, fahrenheit),
                  ToDisplay(hi / 10.0, fahrenheit));
    ShowMessageBox(this, QString::fromUtf8(message), MessageIcon::Warning);
    return done();
  }
  cam->put_TECTarget(int16_t(tenths));
  done();
}

void CCameraCoolDlg::FollowTec() {
  CameraCalls* cam = Camera();
  // Starts at 1 so that a read that leaves it untouched shows the cooler as on. The camera pointer
  // is not tested here; OnFanMoved has done so before calling.
  int32_t tec = 1;
  cam->get_Tec(&tec);
  Control<QAbstractButton>(*this, tec != 0 ? kOn : kOff)->setChecked(true);
  Control<QWidget>(*this, kTarget)->setEnabled(tec != 0);
}

void CCameraCoolDlg::OnFanMoved(int speed) {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  cam->put_Fan(uint16_t(speed));
  // Stopping the fan may stop the cooler with it.
  if (Flags() & kModelTecSwitchable) FollowTec();
}

void CCameraCoolDlg::OnTimer() {
  if (owner() != nullptr) {
    const int group = owner()->Tracked().cooling;
    // An index past the last group counts as closed and is tested before the pane is asked about
    // it. A negative index does not stop the update.
    if (group >= 0 && (group >= owner()->GroupCount() || owner()->IsGroupCollapsed(group))) return;
  }
  if (Camera() != nullptr && (Flags() & kModelTecSwitchable)) ShowPower();
}

CCameraHeatDlg::CCameraHeatDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(1409, kAnchorStretch);
  AddAnchor(1314, kAnchorMove);
}

void CCameraHeatDlg::PrepareControls() {
  // The heater's slider shares its id with the fan's in the cooling group, hence kFan here; its
  // position is written directly as the heater level.
  connect(Control<QSlider>(*this, kFan), &QSlider::valueChanged, this, [this](int level) {
    if (CameraCalls* cam = OstrelCallsOf(*this)) cam->put_Option(kOptionHeater, level);
  });
}

void CCameraHeatDlg::UpdateFromCamera() {
  auto* slider = Control<QSlider>(*this, kFan);
  CameraCalls* cam = OstrelCallsOf(*this);
  const bool heater = cam != nullptr && (modelInfo().flag & kModelHeater) != 0;
  slider->setEnabled(heater);
  if (!heater) return;
  int32_t highest = 0, level = 0;
  cam->get_Option(kOptionHeaterMax, &highest);
  cam->get_Option(kOptionHeater, &level);
  const QSignalBlocker block(slider);
  // Limits before the level, for the slider clamps. Both readings start at 0, so an unanswered
  // maximum leaves a slider that cannot move.
  slider->setMinimum(0);
  slider->setMaximum(std::max(0, highest));
  slider->setValue(level);
}

void CCameraPane::OnTemperatureUnitChanged() {
  auto* cool = dynamic_cast<CCameraCoolDlg*>(Dialog("CCameraCoolDlg"));
  // UpdateTargetLabel works on the dialog's controls, so it may run only once the window exists.
  if (cool != nullptr && cool->HasWindow()) cool->UpdateTargetLabel();
}

void RegisterThermalDialogs(DialogRegistry& registry) {
  registry.Register("CCameraCoolDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraCoolDlg>(s); });
  registry.Register("CCameraHeatDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraHeatDlg>(s); });
}

}  // namespace kestrix::camera
