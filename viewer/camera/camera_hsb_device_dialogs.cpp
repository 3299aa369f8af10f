#include "camera_hsb_device_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "video_amp.h"
#include "vgrab/camera_control.h"

namespace kestrix::camera {

namespace {

constexpr int kHue = 0, kBrightness = 2;
constexpr int kDefaultsButton = 1024;

void ShowSlider(QWidget& dlg, int sliderId, int textId, int32_t value) {
  auto* slider = Control<QSlider>(dlg, sliderId);
  {
    const QSignalBlocker block(slider);
    slider->setValue(value);
  }
  Control<QLabel>(dlg, textId)->setText(QString::number(value));
}

}  // namespace

CCameraHSBUvcDlg::CCameraHSBUvcDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  for (const HsbDeviceQuantity& q : kHsbDeviceQuantities) {
    AddAnchor(q.text, kAnchorMove);
    AddAnchor(q.slider, kAnchorStretch);
  }
  AddAnchor(kDefaultsButton, kAnchorCentre);
}

bool CCameraHSBUvcDlg::IsDevice() const {
  return owner() != nullptr && kind() == kEngineDevice && engineHandle() != 0 && !(familyFlags() & kFamilyFbs);
}

bool CCameraHSBUvcDlg::IsSeparateHis() const { return IsDevice() && (familyFlags() & kFamilyHisExtended); }

bool CCameraHSBUvcDlg::IsVarnix() const {
  return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr &&
         (varnixInfo().flags & kVarnixInfoWbTemperatureOnly);
}

void CCameraHSBUvcDlg::PrepareControls() {
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    auto* slider = Control<QSlider>(*this, kHsbDeviceQuantities[size_t(i)].slider);
    // Only the user's moves: the program moves the sliders with signals blocked.
    connect(slider, &QSlider::valueChanged, this, [this, i] { OnSliderMoved(i); });
    connect(slider, &QSlider::sliderReleased, this, [this, i] { OnSliderReleased(i); });
  }
  connect(Control<QAbstractButton>(*this, kDefaultsButton), &QAbstractButton::clicked, this, [this] { Defaults(); });
}

void CCameraHSBUvcDlg::InitControls() {
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(i)];
    SetRange(i, q.minimum, q.maximum);
  }
  Defaults();
}

void CCameraHSBUvcDlg::SetRange(int quantity, int32_t minimum, int32_t maximum) {
  auto* slider = Control<QSlider>(*this, kHsbDeviceQuantities[size_t(quantity)].slider);
  const QSignalBlocker block(slider);
  slider->setRange(minimum, maximum);
}

void CCameraHSBUvcDlg::Show(int quantity, int32_t value) {
  const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(quantity)];
  ShowSlider(*this, q.slider, q.text, value);
}

void CCameraHSBUvcDlg::UpdateFromCamera() {
  available_ = {};
  def_ = {};
  if (IsDevice()) return Probe();
  if (IsVarnix()) return RefreshVarnix();
  for (const HsbDeviceQuantity& q : kHsbDeviceQuantities) Control<QWidget>(*this, q.slider)->setEnabled(false);
  Control<QWidget>(*this, kDefaultsButton)->setEnabled(false);
}

void CCameraHSBUvcDlg::OnActivityChanged(bool, uint32_t bits) {
  if (bits & (0x02 | 0x20)) UpdateFromCamera();
}

void CCameraHSBUvcDlg::Probe() {
  if (IsSeparateHis()) {
    ProbeHis();
  } else {
    ProbeAmp();
  }
  EnableSliders();
  // Colour quantities are read only from a colour camera; a read failure keeps the
  // table's starting value (the HIS form shows it either way, as the amplifier's
  // form does only on success).
  const bool his = IsSeparateHis();
  const EngineCalls engine = owner()->Engine();
  const VideoAmp amp(engine);
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(i)];
    if (q.colourOnly && isColor() == 0) {
      Show(i, q.def);
      continue;
    }
    if (!Available(i)) continue;
    if (his) {
      Show(i, engine.GetHis(q.his).value_or(q.def));
    } else if (const std::optional<EngineControl::Value> v = amp.Get(q.procAmp)) {
      Show(i, v->value);
    }
  }
}

void CCameraHSBUvcDlg::ProbeHis() {
  const EngineCalls engine = owner()->Engine();
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(i)];
    const std::optional<PropertyRange> r = engine.RangeHis(q.his);
    // Hue is the one property such a device may lack; it shows that by an empty range.
    available_[size_t(i)] = i == kHue ? (r && r->minimum < r->maximum) : 1;
    if (Available(i) && r) {
      SetRange(i, r->minimum, r->maximum);
      def_[size_t(i)] = r->def;
    } else {
      SetRange(i, q.minimum, q.maximum);
      def_[size_t(i)] = q.def;
      if (!Available(i)) Show(i, q.def);
    }
  }
}

void CCameraHSBUvcDlg::ProbeAmp() {
  const VideoAmp amp(owner()->Engine());
  const bool his = (familyFlags() & kFamilyHis) != 0;
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(i)];
    const std::optional<EngineControl::Range> r = amp ? amp.GetRange(q.procAmp) : std::nullopt;
    // Only a quantity under manual control alone is the user's to set.
    const bool on = r && r->caps == vgrab::kControlManual && !(his && (i == kHue || i == kBrightness));
    available_[size_t(i)] = on ? 1 : 0;
    if (on) {
      SetRange(i, r->minimum, r->maximum);
      def_[size_t(i)] = r->def;
    } else {
      SetRange(i, q.minimum, q.maximum);
      Show(i, q.def);
    }
  }
}

void CCameraHSBUvcDlg::EnableSliders() {
  bool any = false;
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(i)];
    Control<QWidget>(*this, q.slider)->setEnabled(Available(i) && (!q.colourOnly || isColor() != 0));
    any = any || Available(i);
  }
  Control<QWidget>(*this, kDefaultsButton)->setEnabled(any);
}

void CCameraHSBUvcDlg::RefreshVarnix() {
  const VarnixCalls& varnix = owner()->Varnix();
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(i)];
    const VarnixParamInfo p = VarnixParamOf(varnixInfo(), q.varnixParam);
    available_[size_t(i)] = p.fixed == 0 ? 1 : 0;
    if (Available(i)) {
      SetRange(i, p.minimum, p.maximum);
      def_[size_t(i)] = p.def;
    } else {
      SetRange(i, q.minimum, q.maximum);
      def_[size_t(i)] = q.def;
      Show(i, q.def);
    }
  }
  EnableSliders();
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(i)];
    if (q.colourOnly && isColor() == 0) {
      Show(i, q.def);
    } else if (Available(i)) {
      Show(i, varnix.GetPara(camera(), q.varnixParam).value_or(q.def));
    }
  }
}

void CCameraHSBUvcDlg::ReloadValues() {
  if (!IsSeparateHis()) return;
  const EngineCalls engine = owner()->Engine();
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(i)];
    if ((q.colourOnly && isColor() == 0) || !Available(i)) continue;
    Show(i, engine.GetHis(q.his).value_or(q.def));
  }
}

void CCameraHSBUvcDlg::Write(int quantity, int32_t value) const {
  const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(quantity)];
  if (IsSeparateHis()) {
    owner()->Engine().PutHis(q.his, value);
  } else if (IsDevice()) {
    VideoAmp(owner()->Engine()).Set(q.procAmp, value, vgrab::kControlManual);
  } else if (IsVarnix()) {
    owner()->Varnix().PutPara(camera(), q.varnixParam, value);
  }
}

void CCameraHSBUvcDlg::Defaults() {
  const bool writes = IsDevice() || IsVarnix();
  for (int i = 0; i < int(kHsbDeviceQuantities.size()); ++i) {
    const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(i)];
    if (writes && Available(i)) {
      Write(i, def_[size_t(i)]);
      Show(i, def_[size_t(i)]);
    } else {
      Show(i, q.def);
    }
  }
}

void CCameraHSBUvcDlg::OnSliderMoved(int quantity) {
  const HsbDeviceQuantity& q = kHsbDeviceQuantities[size_t(quantity)];
  const int32_t value = Control<QSlider>(*this, q.slider)->value();
  Control<QLabel>(*this, q.text)->setText(QString::number(value));
  if (q.colourOnly && isColor() == 0) return;
  if (IsDevice()) {
    if (Available(quantity)) Write(quantity, value);
  } else if (IsVarnix() && VarnixAdjustable(varnixInfo(), q.varnixParam)) {
    drags_.Begin(quantity);
    Write(quantity, value);
  }
}

void CCameraHSBUvcDlg::OnSliderReleased(int quantity) {
  if (!IsVarnix()) return drags_.Clear(quantity);
  if (const std::optional<int32_t> v = drags_.Release(quantity, varnixInfo(), owner()->Varnix(), camera()))
    Show(quantity, *v);
}

void CCameraHSBUvcDlg::OnParamEvent(int id, int value) {
  if (const std::optional<int> q = drags_.EventQuantity(id)) Show(*q, value);
}

CCameraHSBFbsDlg::CCameraHSBFbsDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  for (const HsbFbsQuantity& q : kHsbFbsQuantities) {
    AddAnchor(q.text, kAnchorMove);
    AddAnchor(q.slider, kAnchorStretch);
  }
  AddAnchor(kDefaultsButton, kAnchorCentre);
}

bool CCameraHSBFbsDlg::IsFbs() const {
  return owner() != nullptr && kind() == kEngineDevice && engineHandle() != 0 && (familyFlags() & kFamilyFbs);
}

void CCameraHSBFbsDlg::PrepareControls() {
  for (int i = 0; i < int(kHsbFbsQuantities.size()); ++i)
    connect(Control<QSlider>(*this, kHsbFbsQuantities[size_t(i)].slider), &QSlider::valueChanged, this,
            [this, i] { OnSliderMoved(i); });
  connect(Control<QAbstractButton>(*this, kDefaultsButton), &QAbstractButton::clicked, this, [this] { Defaults(); });
}

void CCameraHSBFbsDlg::InitControls() {
  for (const HsbFbsQuantity& q : kHsbFbsQuantities) {
    auto* slider = Control<QSlider>(*this, q.slider);
    const QSignalBlocker block(slider);
    slider->setRange(0, q.maximum);
  }
  Defaults();
}

void CCameraHSBFbsDlg::Show(int quantity, int32_t value) {
  const HsbFbsQuantity& q = kHsbFbsQuantities[size_t(quantity)];
  ShowSlider(*this, q.slider, q.text, value);
}

void CCameraHSBFbsDlg::UpdateFromCamera() {
  const bool fbs = IsFbs();
  for (const HsbFbsQuantity& q : kHsbFbsQuantities) Control<QWidget>(*this, q.slider)->setEnabled(fbs);
  Control<QWidget>(*this, kDefaultsButton)->setEnabled(fbs);
  if (fbs) Read();
}

void CCameraHSBFbsDlg::OnActivityChanged(bool, uint32_t bits) {
  if ((bits & (0x02 | 0x20)) && IsFbs()) UpdateFromCamera();
}

void CCameraHSBFbsDlg::Read() {
  const EngineCalls engine = owner()->Engine();
  for (int i = 0; i < int(kHsbFbsQuantities.size()); ++i)
    if (const std::optional<int32_t> v = engine.GetFbs(kHsbFbsQuantities[size_t(i)].property)) Show(i, *v);
}

void CCameraHSBFbsDlg::Defaults() {
  const bool fbs = IsFbs();
  for (int i = 0; i < int(kHsbFbsQuantities.size()); ++i) {
    const HsbFbsQuantity& q = kHsbFbsQuantities[size_t(i)];
    Show(i, q.def);
    if (fbs) owner()->Engine().PutFbs(q.property, q.def);
  }
}

void CCameraHSBFbsDlg::OnSliderMoved(int quantity) {
  const HsbFbsQuantity& q = kHsbFbsQuantities[size_t(quantity)];
  const int32_t value = Control<QSlider>(*this, q.slider)->value();
  Control<QLabel>(*this, q.text)->setText(QString::number(value));
  if (IsFbs()) owner()->Engine().PutFbs(q.property, value);
}

void RegisterDeviceColourAdjustDialogs(DialogRegistry& registry) {
  registry.Register("CCameraHSBUvcDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraHSBUvcDlg>(s); });
  registry.Register("CCameraHSBFbsDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraHSBFbsDlg>(s); });
}

}  // namespace kestrix::camera
