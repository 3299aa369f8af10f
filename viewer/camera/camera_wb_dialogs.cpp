#include "camera_wb_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

#include <algorithm>

#include "camera_calls.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "wb_option_dialog.h"

namespace kestrix::camera {

using namespace wb_group;

uint32_t wb_group::ProfileAwbInterval(const CCameraBaseDlg& dlg) {
  const ProfileStore* profile = dlg.owner() != nullptr ? dlg.owner()->Profile() : nullptr;
  const int stored = profile != nullptr ? profile->GetProfileInt("CameraWB", "AwbContinous", 1000) : 1000;
  return uint32_t(std::clamp<int64_t>(stored, kWbIntervalMin, kWbIntervalMax));
}

void wb_group::ShowSliderValue(const QWidget& dlg, int slider, int text, int value) {
  if (auto* s = Control<QSlider>(dlg, slider)) {
    const QSignalBlocker block(s);
    s->setValue(value);
  }
  if (auto* label = Control<QLabel>(dlg, text)) label->setText(QString::number(value));
}

namespace {

CameraCalls* OstrelCallsOf(const CCameraBaseDlg& dlg) {
  return dlg.owner() != nullptr && dlg.kind() == kOstrelCamera && dlg.camera() != nullptr ? dlg.owner()->OstrelCalls()
                                                                                          : nullptr;
}

void SetRange(const QWidget& dlg, int id, int lo, int hi) {
  auto* slider = Control<QSlider>(dlg, id);
  const QSignalBlocker block(slider);
  slider->setRange(lo, hi);
}

void Enable(const QWidget& dlg, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (QWidget* w = Control<QWidget>(dlg, id)) w->setEnabled(on);
}

void SetChecked(const QWidget& dlg, int id, bool on) {
  if (auto* box = Control<QAbstractButton>(dlg, id)) box->setChecked(on);
}

}  // namespace

void SwitchAwbContinuous(CCameraBaseDlg& dlg, CameraCalls& cam, bool on) {
  cam.put_Option(kOptionAwbContinuous, on ? int32_t(ProfileAwbInterval(dlg)) : 0);
}

void EditAwbInterval(CCameraBaseDlg& dlg, CameraCalls& cam, bool continuous) {
  int32_t current = 0;
  if (cam.get_Option(kOptionAwbContinuous, &current) < 0) current = 0;
  const uint32_t before = current > 0 ? uint32_t(current) : ProfileAwbInterval(dlg);
  uint32_t interval = before;
  CWbOptionDlg dialog(&interval, &dlg);
  if (dlg.owner() == nullptr || !dlg.owner()->RunDialog(dialog)) return;
  if (ProfileStore* profile = dlg.owner()->Profile()) profile->WriteProfileInt("CameraWB", "AwbContinous", int(interval));
  if (continuous && interval != before) cam.put_Option(kOptionAwbContinuous, int32_t(interval));
}

void RelayoutThirds(CCameraBaseDlg& dlg) {
  const CtrlAnchorLayout& layout = dlg.anchorLayout();
  if (!layout.Ready()) return;
  const int g = (dlg.width() - layout.DesignRect().Width()) / 3;
  int step = 0;
  for (int id : {kOnce, kDefaults, kOptions}) {
    const AnchorRect* r = layout.InitialRect(id);
    QWidget* button = Control<QWidget>(dlg, id);
    if (r != nullptr && button != nullptr) button->setGeometry(r->left + step * g, r->top, r->Width() + g, r->Height());
    ++step;
  }
  dlg.update();
}

// ---- the temperature-and-tint forms ----

CCameraWBBaseDlg::CCameraWBBaseDlg(const CameraPaneState* state) : CCameraBaseDlg(state), completion_(this) {
  AddAnchor(kTempValue, kAnchorMove);
  AddAnchor(kTintValue, kAnchorMove);
  AddAnchor(kTempSlider, kAnchorStretch);
  AddAnchor(kTintSlider, kAnchorStretch);
}

CCameraWBBaseDlg::~CCameraWBBaseDlg() { completion_.Detach(); }

CameraCalls* CCameraWBBaseDlg::Ostrel() const { return OstrelCallsOf(*this); }

bool CCameraWBBaseDlg::IsVarnix() const { return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr; }

std::optional<int32_t> CCameraWBBaseDlg::GetPara(int32_t id) const {
  return IsVarnix() ? owner()->Varnix().GetPara(camera(), id) : std::nullopt;
}

void CCameraWBBaseDlg::PutPara(int32_t id, int32_t value) const {
  if (IsVarnix()) owner()->Varnix().PutPara(camera(), id, value);
}

QAbstractButton* CCameraWBBaseDlg::Button(int id) const { return Control<QAbstractButton>(*this, id); }

void CCameraWBBaseDlg::PrepareControls() {
  for (int id : {kTempSlider, kTintSlider}) {
    QSlider* slider = Control<QSlider>(*this, id);
    // Only the user's moves: the program moves the sliders with signals blocked.
    connect(slider, &QSlider::valueChanged, this, [this, id] { OnSliderMoved(id); });
    connect(slider, &QSlider::sliderReleased, this, [this, id] { OnSliderReleased(id); });
  }
  connect(Button(kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
  if (QAbstractButton* once = Button(kOnce)) connect(once, &QAbstractButton::clicked, this, [this] { Once(); });
}

void CCameraWBBaseDlg::InitControls() {
  SetRange(*this, kTempSlider, kTempMin, kTempMax);
  SetRange(*this, kTintSlider, kTintMin, kTintMax);
  Defaults();
}

void CCameraWBBaseDlg::OnCameraAttached() {
  // Balances the earlier camera started post nothing here.
  completion_.Detach();
}

void CCameraWBBaseDlg::UpdateFromCamera() {
  const bool colour = isColor() != 0;
  bool enable = false;
  if (Ostrel() != nullptr) {
    adjustable_ = true;
    enable = colour;
  } else if (IsVarnix() && !(VarnixFlags() & kVarnixInfoWbGains)) {
    const VarnixDeviceInfo& d = varnixInfo();
    const VarnixParamInfo awb = VarnixParamOf(d, kVarnixAutoWhiteBalance);
    const bool alwaysAuto = awb.fixed != 0 && awb.def != 0;
    adjustable_ = VarnixAdjustable(d, kVarnixTemperature) && VarnixAdjustable(d, kVarnixTint) && !alwaysAuto;
    enable = colour && adjustable_;
  }
  Enable(*this, {kTempSlider, kTintSlider, kDefaults}, enable);
  ReloadValues();
  EnableForm();
}

void CCameraWBBaseDlg::ReloadValues() {
  if (!HasColourCamera()) return;
  int32_t temp = kTempDefault, tint = kTintDefault, continuous = 0;
  if (CameraCalls* cam = Ostrel()) {
    if (cam->get_Option(kOptionAwbContinuous, &continuous) < 0) continuous = 0;
    if (cam->get_TempTint(&temp, &tint) < 0) return;
    SetChecked(*this, kContinuous, continuous != 0);
  } else if (IsVarnix() && !(VarnixFlags() & kVarnixInfoWbGains)) {
    const std::optional<int32_t> t = GetPara(kVarnixTemperature);
    if (!t) return;
    temp = *t;
    tint = GetPara(kVarnixTint).value_or(tint);
  } else {
    return;
  }
  ShowTemp(temp);
  ShowTint(tint);
  ReloadForm();
}

void CCameraWBBaseDlg::Defaults() {
  int32_t temp = kTempDefault, tint = kTintDefault;
  if (HasColourCamera()) {
    if (CameraCalls* cam = Ostrel()) {
      cam->put_Option(kOptionAwbContinuous, 0);
      cam->put_TempTint(temp, tint);
    } else if (IsVarnix() && !(VarnixFlags() & kVarnixInfoWbGains)) {
      if (!adjustable_) return;
      temp = VarnixParamOf(varnixInfo(), kVarnixTemperature).def;
      tint = VarnixParamOf(varnixInfo(), kVarnixTint).def;
      PutPara(kVarnixTemperature, temp);
      PutPara(kVarnixTint, tint);
    }
  }
  if (!adjustable_) return;
  ShowTemp(temp);
  ShowTint(tint);
  if (Ostrel() != nullptr) SetChecked(*this, kContinuous, false);
}

void CCameraWBBaseDlg::ShowTemp(int value) { ShowSliderValue(*this, kTempSlider, kTempValue, value); }
void CCameraWBBaseDlg::ShowTint(int value) { ShowSliderValue(*this, kTintSlider, kTintValue, value); }

void CCameraWBBaseDlg::OnSliderMoved(int id) {
  if (!HasColourCamera()) return;
  const int temp = Control<QSlider>(*this, kTempSlider)->value();
  const int tint = Control<QSlider>(*this, kTintSlider)->value();
  const bool isTemp = id == kTempSlider;
  Control<QLabel>(*this, isTemp ? kTempValue : kTintValue)->setText(QString::number(isTemp ? temp : tint));
  if (CameraCalls* cam = Ostrel()) {
    cam->put_TempTint(temp, tint);
  } else if (IsVarnix() && adjustable_ && !(VarnixFlags() & kVarnixInfoWbGains)) {
    (isTemp ? tempDrag_ : tintDrag_).Begin();
    PutPara(isTemp ? kVarnixTemperature : kVarnixTint, isTemp ? temp : tint);
  }
}

void CCameraWBBaseDlg::OnSliderReleased(int id) {
  const bool isTemp = id == kTempSlider;
  VarnixDragFlag& drag = isTemp ? tempDrag_ : tintDrag_;
  if (!IsVarnix() || (VarnixFlags() & kVarnixInfoWbGains)) {
    drag = VarnixDragFlag();
    return;
  }
  const std::optional<int32_t> v = drag.Release(owner()->Varnix(), camera(), isTemp ? kVarnixTemperature : kVarnixTint);
  if (v && drag.ShowsEvents()) isTemp ? ShowTemp(*v) : ShowTint(*v);
}

void CCameraWBBaseDlg::OnParamEvent(int id, int value) {
  if (id == kVarnixTemperature && tempDrag_.ShowsEvents()) ShowTemp(value);
  if (id == kVarnixTint && tintDrag_.ShowsEvents()) ShowTint(value);
}

void CCameraWBBaseDlg::RefreshTempTint() {
  CameraCalls* cam = Ostrel();
  int32_t temp = 0, tint = 0;
  if (cam == nullptr || cam->get_TempTint(&temp, &tint) < 0) return;
  ShowTemp(temp);
  ShowTint(tint);
}

void CCameraWBBaseDlg::Once() {
  if (!HasColourCamera()) return;
  if (CameraCalls* cam = Ostrel()) {
    cam->AwbOnce(&CompletionPost::TempTintDone, completion_.Arm());
  } else if (VarnixAdjustable(varnixInfo(), kVarnixAutoWhiteBalance) && !(VarnixFlags() & (kVarnixInfoAwbSwitch | kVarnixInfoWbGains))) {
    PutPara(kVarnixAutoWhiteBalance, 1);
  }
}

bool CCameraWBBaseDlg::event(QEvent* e) {
  if (e->type() != kTempTintDoneEvent) return CCameraBaseDlg::event(e);
  if (Ostrel() != nullptr) {
    const auto* done = static_cast<CompletionEvent*>(e);
    ShowTemp(done->values[0]);
    ShowTint(done->values[1]);
  }
  return true;
}

CCameraWBTemptintDlg::CCameraWBTemptintDlg(const CameraPaneState* state) : CCameraWBBaseDlg(state) {
  AddAnchor(kContinuous, kAnchorStretch);
  AddAnchor(1138, kAnchorStretch);
  // Placed by the thirds after the anchors; kept here for their first rectangles.
  for (int id : {kOnce, kDefaults, kOptions}) AddAnchor(id, kAnchorNone);
}

void CCameraWBTemptintDlg::PrepareControls() {
  CCameraWBBaseDlg::PrepareControls();
  connect(Button(kContinuous), &QAbstractButton::clicked, this, [this] { OnContinuous(); });
  connect(Button(kOptions), &QAbstractButton::clicked, this, [this] { Options(); });
}

void CCameraWBTemptintDlg::RelayoutAnchors() {
  CCameraWBBaseDlg::RelayoutAnchors();
  RelayoutThirds(*this);
}

void CCameraWBTemptintDlg::EnableForm() {
  Enable(*this, {kOnce, kOptions, kContinuous}, Ostrel() != nullptr && isColor() != 0);
}

void CCameraWBTemptintDlg::OnContinuous() {
  if (CameraCalls* cam = Ostrel()) SwitchAwbContinuous(*this, *cam, Button(kContinuous)->isChecked());
}

void CCameraWBTemptintDlg::Options() {
  if (CameraCalls* cam = Ostrel()) EditAwbInterval(*this, *cam, Button(kContinuous)->isChecked());
}

CCameraNetOnceWBDlg::CCameraNetOnceWBDlg(const CameraPaneState* state) : CCameraWBBaseDlg(state) {
  AddAnchor(kOnce, kAnchorLeftHalf);
  AddAnchor(kDefaults, kAnchorRightHalf);
}

void CCameraNetOnceWBDlg::EnableForm() {
  const bool on = IsVarnix() && !(VarnixFlags() & (kVarnixInfoWbGains | kVarnixInfoAwbSwitch)) &&
                  VarnixAdjustable(varnixInfo(), kVarnixAutoWhiteBalance) && isColor() != 0 && Adjustable();
  Enable(*this, {kOnce}, on);
}

CCameraNetCheckWBDlg::CCameraNetCheckWBDlg(const CameraPaneState* state) : CCameraWBBaseDlg(state) {
  AddAnchor(kDefaults, kAnchorCentre);
}

void CCameraNetCheckWBDlg::PrepareControls() {
  CCameraWBBaseDlg::PrepareControls();
  connect(Button(kAutoBox), &QAbstractButton::clicked, this, [this] { OnAutoWhiteBalance(); });
}

void CCameraNetCheckWBDlg::EnableForm() {
  const bool on = IsVarnix() && !(VarnixFlags() & kVarnixInfoWbGains) && (VarnixFlags() & kVarnixInfoAwbSwitch) &&
                  VarnixAdjustable(varnixInfo(), kVarnixAutoWhiteBalance) && isColor() != 0 && Adjustable();
  Enable(*this, {kAutoBox}, on);
}

void CCameraNetCheckWBDlg::ReloadForm() {
  if (!IsVarnix() || !(VarnixFlags() & kVarnixInfoAwbSwitch) || (VarnixFlags() & kVarnixInfoWbGains)) return;
  // The box shows the camera's state; a failed read leaves it as it was.
  if (const std::optional<int32_t> on = GetPara(kVarnixAutoWhiteBalance)) SetChecked(*this, kAutoBox, *on != 0);
}

void CCameraNetCheckWBDlg::OnAutoWhiteBalance() {
  if (!HasColourCamera() || !IsVarnix() || !VarnixAdjustable(varnixInfo(), kVarnixAutoWhiteBalance) ||
      (VarnixFlags() & kVarnixInfoWbGains))
    return;
  const bool on = Button(kAutoBox)->isChecked();
  if (VarnixFlags() & kVarnixInfoAwbSwitch) PutPara(kVarnixAutoWhiteBalance, on ? 1 : 0);
  Enable(*this, {kTempSlider, kTintSlider}, !on);
}

// ---- the gain form ----

CCameraWBRgbgainDlg::CCameraWBRgbgainDlg(const CameraPaneState* state) : CCameraBaseDlg(state), completion_(this) {
  for (int id : {kRedValue, kGreenValue, kBlueValue}) AddAnchor(id, kAnchorMove);
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider, kContinuous}) AddAnchor(id, kAnchorStretch);
  for (int id : {kOnce, kDefaults, kOptions}) AddAnchor(id, kAnchorNone);
}

CCameraWBRgbgainDlg::~CCameraWBRgbgainDlg() { completion_.Detach(); }

CameraCalls* CCameraWBRgbgainDlg::Ostrel() const { return OstrelCallsOf(*this); }

void CCameraWBRgbgainDlg::PrepareControls() {
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider})
    connect(Control<QSlider>(*this, id), &QSlider::valueChanged, this, [this, id] { OnSliderMoved(id); });
  connect(Control<QAbstractButton>(*this, kOnce), &QAbstractButton::clicked, this, [this] { Once(); });
  connect(Control<QAbstractButton>(*this, kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
  connect(Control<QAbstractButton>(*this, kContinuous), &QAbstractButton::clicked, this, [this] { OnContinuous(); });
  connect(Control<QAbstractButton>(*this, kOptions), &QAbstractButton::clicked, this, [this] { Options(); });
}

void CCameraWBRgbgainDlg::InitControls() {
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider}) SetRange(*this, id, kGainMin, kGainMax);
  const int32_t zero[3] = {0, 0, 0};
  ShowGains(zero);
}

void CCameraWBRgbgainDlg::OnCameraAttached() { completion_.Detach(); }

void CCameraWBRgbgainDlg::UpdateFromCamera() {
  const bool on = Ostrel() != nullptr && isColor() != 0;
  Enable(*this, {kRedSlider, kGreenSlider, kBlueSlider, kOnce, kDefaults, kOptions, kContinuous}, on);
  if (on) ReloadValues();
}

void CCameraWBRgbgainDlg::ReloadValues() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr || isColor() == 0) return;
  int32_t gain[3] = {0, 0, 0}, continuous = 0;
  if (cam->get_WhiteBalanceGain(gain) < 0) std::fill(gain, gain + 3, 0);
  if (cam->get_Option(kOptionAwbContinuous, &continuous) < 0) continuous = 0;
  ShowGains(gain);
  SetChecked(*this, kContinuous, continuous != 0);
}

void CCameraWBRgbgainDlg::ShowGains(const int32_t gain[3]) {
  ShowSliderValue(*this, kRedSlider, kRedValue, gain[0]);
  ShowSliderValue(*this, kGreenSlider, kGreenValue, gain[1]);
  ShowSliderValue(*this, kBlueSlider, kBlueValue, gain[2]);
}

void CCameraWBRgbgainDlg::ReadGains() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  int32_t gain[3] = {0, 0, 0};
  if (cam->get_WhiteBalanceGain(gain) < 0) std::fill(gain, gain + 3, 0);
  ShowGains(gain);
}

void CCameraWBRgbgainDlg::OnSliderMoved(int id) {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr || isColor() == 0) return;
  const int32_t gain[3] = {Control<QSlider>(*this, kRedSlider)->value(), Control<QSlider>(*this, kGreenSlider)->value(),
                           Control<QSlider>(*this, kBlueSlider)->value()};
  const int index = id - kRedSlider;
  Control<QLabel>(*this, kRedValue + index)->setText(QString::number(gain[index]));
  cam->put_WhiteBalanceGain(gain);
}

void CCameraWBRgbgainDlg::Once() {
  CameraCalls* cam = Ostrel();
  if (cam != nullptr && isColor() != 0) cam->AwbInit(&CompletionPost::WbGainsDone, completion_.Arm());
}

void CCameraWBRgbgainDlg::Defaults() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  cam->put_Option(kOptionAwbContinuous, 0);
  const int32_t zero[3] = {0, 0, 0};
  cam->put_WhiteBalanceGain(zero);
  ShowGains(zero);
  SetChecked(*this, kContinuous, false);
}

void CCameraWBRgbgainDlg::OnContinuous() {
  if (CameraCalls* cam = Ostrel())
    SwitchAwbContinuous(*this, *cam, Control<QAbstractButton>(*this, kContinuous)->isChecked());
}

void CCameraWBRgbgainDlg::Options() {
  if (CameraCalls* cam = Ostrel())
    EditAwbInterval(*this, *cam, Control<QAbstractButton>(*this, kContinuous)->isChecked());
}

void CCameraWBRgbgainDlg::RelayoutAnchors() {
  CCameraBaseDlg::RelayoutAnchors();
  RelayoutThirds(*this);
}

bool CCameraWBRgbgainDlg::event(QEvent* e) {
  if (e->type() != kWbGainsDoneEvent) return CCameraBaseDlg::event(e);
  ReadGains();  // the completion's own gains are not used: the camera is read again
  return true;
}

void RegisterWhiteBalanceDialogs(DialogRegistry& registry) {
  registry.Register("CCameraWBTemptintDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraWBTemptintDlg>(s); });
  registry.Register("CCameraNetOnceWBDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraNetOnceWBDlg>(s); });
  registry.Register("CCameraNetCheckWBDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraNetCheckWBDlg>(s); });
  registry.Register("CCameraWBRgbgainDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraWBRgbgainDlg>(s); });
}

}  // namespace kestrix::camera
