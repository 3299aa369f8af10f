/*
 * Drives the sharpness and denoise sliders in two forms: one for FBS engine devices, one for
 * Varnix cameras and the other engine devices, which also has the negative box. UpdateFromCamera
 * reads values from the device and places them with signals blocked, so a read does not come back
 * as a write. A user's move travels the other way, from valueChanged to the device. The second
 * form keeps availability, defaults and drag state from its last UpdateFromCamera, and its write,
 * release and defaults handlers rely on them.
 */
#include "camera_misc_device_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "camera_pane.h"
#include "camera_pane_state.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "engine_calls.h"
#include "vgrab/camera_control.h"
#include "video_amp.h"

namespace kestrix::camera {

namespace mdg = misc_device_group;

// ---- shared ----

QSlider* CCameraMiscSliderDlg::Slider(int id) const { return Control<QSlider>(*this, id); }

// Set the range before calling this: setValue clamps to the slider's range, while the label shows
// the number as passed.
void CCameraMiscSliderDlg::Place(int slider, int text, int32_t value) const {
  QSlider* s = Slider(slider);
  // Unblocked, setValue would emit valueChanged and the handler would write the value straight
  // back to the device. The label is therefore set by hand below.
  const QSignalBlocker block(s);
  s->setValue(value);
  Control<QLabel>(*this, text)->setText(QString::number(value));
}

void CCameraMiscSliderDlg::SetSliderRange(int slider, int32_t minimum, int32_t maximum) const {
  QSlider* s = Slider(slider);
  // Narrowing a range can move the position: a slider at 100 given 0 to 7 jumps to 7, and the
  // handler would write that 7 to the device.
  const QSignalBlocker block(s);
  s->setRange(minimum, maximum);
}

// ---- FBS devices ----

CCameraMiscFbsDlg::CCameraMiscFbsDlg(const CameraPaneState* state) : CCameraMiscSliderDlg(state) {
  for (int id : {mdg::kSharpness, mdg::kDenoise}) AddAnchor(id, kAnchorStretch);
  for (int id : {mdg::kSharpnessText, mdg::kDenoiseText}) AddAnchor(id, kAnchorMove);
  AddAnchor(mdg::kDefaults, kAnchorCentre);
}

// Guards the form's uses of Engine(). The owner is tested first, so the form can exist without a
// pane or a device.
bool CCameraMiscFbsDlg::Fbs() const {
  return owner() != nullptr && kind() == kEngineDevice && (familyFlags() & kFamilyFbs) && engineHandle() != 0;
}

void CCameraMiscFbsDlg::PrepareControls() {
  const struct {
    int slider, text;
    int32_t property;
  } rows[] = {{mdg::kSharpness, mdg::kSharpnessText, mdg::kFbsSharpness}, {mdg::kDenoise, mdg::kDenoiseText, mdg::kFbsDenoise}};
  for (const auto& r : rows) {
    // The row is captured by copy because the table is a local that is gone when the slot runs.
    connect(Slider(r.slider), &QSlider::valueChanged, this, [this, r](int value) {
      Control<QLabel>(*this, r.text)->setText(QString::number(value));
      if (Fbs()) owner()->Engine().PutFbs(r.property, value);
    });
  }
  // Place keeps the sliders silent, so the two values are written explicitly. That also sends a
  // default when the slider already stands on it, where setValue would emit nothing.
  connect(Control<QAbstractButton>(*this, mdg::kDefaults), &QAbstractButton::clicked, this, [this] {
    if (!Fbs()) return;
    Place(mdg::kSharpness, mdg::kSharpnessText, mdg::kFbsSharpnessDefault);
    Place(mdg::kDenoise, mdg::kDenoiseText, mdg::kFbsDenoiseDefault);
    owner()->Engine().PutFbs(mdg::kFbsSharpness, mdg::kFbsSharpnessDefault);
    owner()->Engine().PutFbs(mdg::kFbsDenoise, mdg::kFbsDenoiseDefault);
  });
}

void CCameraMiscFbsDlg::InitControls() {
  // Ranges come before positions, otherwise a later setRange could shift what Place has just set.
  SetSliderRange(mdg::kSharpness, 0, 7);
  SetSliderRange(mdg::kDenoise, 0, 7);
  Place(mdg::kSharpness, mdg::kSharpnessText, mdg::kFbsSharpnessDefault);
  Place(mdg::kDenoise, mdg::kDenoiseText, mdg::kFbsDenoiseDefault);
}

void CCameraMiscFbsDlg::UpdateFromCamera() {
  const bool fbs = Fbs();
  for (int id : {mdg::kSharpness, mdg::kDenoise, mdg::kDefaults}) Control<QWidget>(*this, id)->setEnabled(fbs);
  if (!fbs) return;
  const EngineCalls engine = owner()->Engine();
  // A failed read leaves the slider and its text as they were.
  if (const std::optional<int32_t> v = engine.GetFbs(mdg::kFbsSharpness)) Place(mdg::kSharpness, mdg::kSharpnessText, *v);
  if (const std::optional<int32_t> v = engine.GetFbs(mdg::kFbsDenoise)) Place(mdg::kDenoise, mdg::kDenoiseText, *v);
}

void CCameraMiscFbsDlg::OnActivityChanged(bool, uint32_t bits) {
  // Either of the two bits in 0x22 is enough: bits of 0x20 cause a re-read, 0x11 does not.
  if ((bits & 0x22) && Fbs()) UpdateFromCamera();
}

// ---- Varnix cameras, HIS, SAM and plain devices ----

CCameraMiscUvcNetDlg::CCameraMiscUvcNetDlg(const CameraPaneState* state) : CCameraMiscSliderDlg(state) {
  for (int id : {mdg::kSharpness, mdg::kDenoise}) AddAnchor(id, kAnchorStretch);
  for (int id : {mdg::kSharpnessText, mdg::kDenoiseText}) AddAnchor(id, kAnchorMove);
  AddAnchor(mdg::kDefaults, kAnchorCentre);
}

bool CCameraMiscUvcNetDlg::Varnix() const { return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr; }

// An engine device the sliders serve: HIS, SAM or plain, not FBS.
bool CCameraMiscUvcNetDlg::EngineDevice() const {
  // Excluding the FBS flag leaves those devices to the other form; here their controls stay
  // disabled.
  return owner() != nullptr && kind() == kEngineDevice && engineHandle() != 0 && !(familyFlags() & kFamilyFbs);
}

void CCameraMiscUvcNetDlg::PrepareControls() {
  // valueChanged fires for each change of position, by mouse, keyboard or setValue, while
  // sliderReleased marks only the end of a mouse drag.
  connect(Slider(mdg::kSharpness), &QSlider::valueChanged, this, [this](int v) { WriteSharpness(v); });
  connect(Slider(mdg::kDenoise), &QSlider::valueChanged, this, [this](int v) { WriteDenoise(v); });
  connect(Slider(mdg::kSharpness), &QSlider::sliderReleased, this, [this] { OnReleased(true); });
  connect(Slider(mdg::kDenoise), &QSlider::sliderReleased, this, [this] { OnReleased(false); });
  // clicked, unlike toggled, is not emitted by setChecked, so showing the device's state in the
  // box writes nothing.
  connect(Control<QAbstractButton>(*this, mdg::kNegative), &QAbstractButton::clicked, this, [this](bool on) { OnNegative(on); });
  connect(Control<QAbstractButton>(*this, mdg::kDefaults), &QAbstractButton::clicked, this, [this] { OnDefaults(); });
}

void CCameraMiscUvcNetDlg::InitControls() {
  for (const auto& [slider, text] : {std::pair{mdg::kSharpness, mdg::kSharpnessText}, std::pair{mdg::kDenoise, mdg::kDenoiseText}}) {
    // An empty range pins the slider at 0 until UpdateFromCamera finds a real one.
    SetSliderRange(slider, 0, 0);
    Place(slider, text, 0);
  }
}

void CCameraMiscUvcNetDlg::UpdateFromCamera() {
  // Everything kept from the previous device is dropped first, so a device without one of the
  // values cannot inherit its default, its availability or a drag in progress.
  sharpnessDrag_ = {};
  denoiseDrag_ = {};
  sharpnessAvailable_ = denoiseAvailable_ = false;
  sharpnessDefault_ = denoiseDefault_ = denoise_ = 0;
  int32_t sharpMin = 0, sharpMax = 0, denoiseMin = 0, denoiseMax = 0;
  std::optional<int32_t> sharpness, denoise;
  bool defaults = false;
  if (Varnix()) {
    defaults = true;
    const VarnixParamInfo s = VarnixParamOf(varnixInfo(), mdg::kVarnixSharpness);
    const VarnixParamInfo d = VarnixParamOf(varnixInfo(), mdg::kVarnixDenoise);
    // Only a parameter that is not fixed becomes available. A fixed one is not read and ends up
    // disabled with range 0 to 0.
    if (s.fixed == 0) {
      sharpnessAvailable_ = true;
      sharpMin = s.minimum, sharpMax = s.maximum, sharpnessDefault_ = s.def;
      sharpness = owner()->Varnix().GetPara(camera(), mdg::kVarnixSharpness);
    }
    if (d.fixed == 0) {
      denoiseAvailable_ = true;
      denoiseMin = d.minimum, denoiseMax = d.maximum, denoiseDefault_ = d.def;
      denoise = owner()->Varnix().GetPara(camera(), mdg::kVarnixDenoise);
    }
  } else if (EngineDevice()) {
    defaults = true;
    const EngineCalls engine = owner()->Engine();
    // The extended family offers sharpness on the flag alone; if the range cannot be read, it
    // stays 0 to 0.
    if (familyFlags() & kFamilyHisExtended) {
      sharpnessAvailable_ = true;
      if (const std::optional<PropertyRange> r = engine.RangeHis(mdg::kHisSharpness))
        sharpMin = r->minimum, sharpMax = r->maximum, sharpnessDefault_ = r->def;
      sharpness = engine.GetHis(mdg::kHisSharpness);
    } else {
      const VideoAmp amp(engine);
      // The capabilities must equal the manual flag exactly. A device reporting 2 gets the slider;
      // one reporting 3, with a further bit set, does not.
      if (const std::optional<EngineControl::Range> r = amp ? amp.GetRange(vgrab::kProcAmpSharpness) : std::nullopt;
          r && r->caps == mdg::kAmpManual) {
        sharpnessAvailable_ = true;
        sharpMin = r->minimum, sharpMax = r->maximum, sharpnessDefault_ = r->def;
        if (const std::optional<EngineControl::Value> v = amp.Get(vgrab::kProcAmpSharpness)) sharpness = v->value;
      }
    }
    // Tested apart from sharpness, since a HIS device without the extended flag takes sharpness
    // from the amplifier and denoise from here. Denoise counts as available only if its value
    // could be read.
    if (familyFlags() & kFamilyHis) {
      denoise = engine.GetHis(mdg::kHisDenoise);
      denoiseAvailable_ = denoise.has_value();
      if (const std::optional<PropertyRange> r = engine.RangeHis(mdg::kHisDenoise))
        denoiseMin = r->minimum, denoiseMax = r->maximum, denoiseDefault_ = r->def;
    }
  }
  // Both ranges are set before any value, so that Place does not clamp a new value to the old
  // device's range.
  SetSliderRange(mdg::kSharpness, sharpnessAvailable_ ? sharpMin : 0, sharpnessAvailable_ ? sharpMax : 0);
  SetSliderRange(mdg::kDenoise, denoiseAvailable_ ? denoiseMin : 0, denoiseAvailable_ ? denoiseMax : 0);
  if (!sharpnessAvailable_) Place(mdg::kSharpness, mdg::kSharpnessText, 0);
  if (!denoiseAvailable_) Place(mdg::kDenoise, mdg::kDenoiseText, 0);
  if (sharpness) Place(mdg::kSharpness, mdg::kSharpnessText, *sharpness);
  if (denoise) {
    // Kept for OnReleased, which writes it again even if the slider was pressed and let go without
    // moving.
    denoise_ = *denoise;
    Place(mdg::kDenoise, mdg::kDenoiseText, *denoise);
  }
  Slider(mdg::kSharpness)->setEnabled(sharpnessAvailable_);
  Slider(mdg::kDenoise)->setEnabled(denoiseAvailable_);
  Control<QWidget>(*this, mdg::kDefaults)->setEnabled(defaults);

  QAbstractButton* negative = Control<QAbstractButton>(*this, mdg::kNegative);
  // An engine handle is needed even for a Varnix camera, because the state of the box is read
  // through Engine() in either case.
  const bool negativeOffered = owner() != nullptr && engineHandle() != 0 && (Varnix() || EngineDevice());
  negative->setEnabled(negativeOffered);
  if (negativeOffered) negative->setChecked(owner()->Engine().GetNegative());
}

void CCameraMiscUvcNetDlg::OnActivityChanged(bool, uint32_t bits) {
  // Varnix cameras are left out here; their own changes arrive through OnParamEvent.
  if ((bits & 0x22) && EngineDevice()) UpdateFromCamera();
}

void CCameraMiscUvcNetDlg::OnSettingsLoaded(bool) {
  if (EngineDevice() && (familyFlags() & kFamilyHisExtended)) UpdateFromCamera();
}

void CCameraMiscUvcNetDlg::WriteSharpness(int32_t value) {
  if (!sharpnessAvailable_) return;
  Control<QLabel>(*this, mdg::kSharpnessText)->setText(QString::number(value));
  if (Varnix()) {
    // The drag is marked before the write, so an event caused by the write already finds it begun.
    sharpnessDrag_.Begin();
    owner()->Varnix().PutPara(camera(), mdg::kVarnixSharpness, value);
  } else if (EngineDevice() && (familyFlags() & kFamilyHisExtended)) {
    owner()->Engine().PutHis(mdg::kHisSharpness, value);
  } else if (EngineDevice()) {
    const VideoAmp amp(owner()->Engine());
    // The manual flag goes with the value, matching the check that made the slider available.
    if (amp) amp.Set(vgrab::kProcAmpSharpness, value, mdg::kAmpManual);
  }
}

void CCameraMiscUvcNetDlg::WriteDenoise(int32_t value) {
  if (!denoiseAvailable_) return;
  Control<QLabel>(*this, mdg::kDenoiseText)->setText(QString::number(value));
  if (Varnix()) {
    denoiseDrag_.Begin();
    owner()->Varnix().PutPara(camera(), mdg::kVarnixDenoise, value);
  } else if (EngineDevice() && (familyFlags() & kFamilyHis)) {
    owner()->Engine().PutHis(mdg::kHisDenoise, value);
    denoise_ = value;
  }
}

// For Varnix, ends the drag and shows the value Release hands back, which may differ from the last
// one written. For HIS, repeats the denoise write. Sharpness of engine devices needs nothing here.
void CCameraMiscUvcNetDlg::OnReleased(bool sharpness) {
  if (Varnix()) {
    VarnixDragFlag& drag = sharpness ? sharpnessDrag_ : denoiseDrag_;
    const int32_t id = sharpness ? mdg::kVarnixSharpness : mdg::kVarnixDenoise;
    const std::optional<int32_t> value = drag.Release(owner()->Varnix(), camera(), id);
    // Shown unless a new drag began meanwhile.
    if (value && !drag.Dragging() && Slider(sharpness ? mdg::kSharpness : mdg::kDenoise)->isEnabled())
      Place(sharpness ? mdg::kSharpness : mdg::kDenoise, sharpness ? mdg::kSharpnessText : mdg::kDenoiseText, *value);
  } else if (!sharpness && denoiseAvailable_ && EngineDevice() && (familyFlags() & kFamilyHis)) {
    // The device takes the last value of a drag for certain only when told again.
    owner()->Engine().PutHis(mdg::kHisDenoise, denoise_);
  }
}

void CCameraMiscUvcNetDlg::OnParamEvent(int id, int value) {
  // An event is shown only while its own slider is not being dragged, so a sharpness drag does not
  // hold back denoise events. Place keeps the event from being written back.
  if (id == mdg::kVarnixSharpness && sharpnessDrag_.ShowsEvents() && sharpnessAvailable_)
    Place(mdg::kSharpness, mdg::kSharpnessText, value);
  else if (id == mdg::kVarnixDenoise && denoiseDrag_.ShowsEvents() && denoiseAvailable_)
    Place(mdg::kDenoise, mdg::kDenoiseText, value);
}

void CCameraMiscUvcNetDlg::OnNegative(bool on) {
  if (Varnix())
    owner()->Varnix().PutNegative(camera(), on);
  else if (EngineDevice())
    owner()->Engine().PutNegative(on);
}

void CCameraMiscUvcNetDlg::OnDefaults() {
  const struct {
    bool available;
    int slider, text;
    int32_t def;
    void (CCameraMiscUvcNetDlg::*write)(int32_t);
  } rows[] = {{sharpnessAvailable_, mdg::kSharpness, mdg::kSharpnessText, sharpnessDefault_, &CCameraMiscUvcNetDlg::WriteSharpness},
              {denoiseAvailable_, mdg::kDenoise, mdg::kDenoiseText, denoiseDefault_, &CCameraMiscUvcNetDlg::WriteDenoise}};
  for (const auto& r : rows) {
    // Placing is silent, so the write follows separately. For Varnix that write also begins a
    // drag, which is why the drag flags are cleared after this loop and not before.
    Place(r.slider, r.text, r.available ? r.def : 0);
    if (r.available) (this->*r.write)(r.def);
  }
  // Defaults are no drag: the camera's events show again.
  sharpnessDrag_ = {};
  denoiseDrag_ = {};
  // setChecked emits no clicked, so the device is told by the direct call that follows.
  Control<QAbstractButton>(*this, mdg::kNegative)->setChecked(false);
  OnNegative(false);
}

void RegisterMiscDeviceDialogs(DialogRegistry& registry) {
  // The string is the key by which the pane's Dialog() finds the form.
  registry.Register("CCameraMiscFbsDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraMiscFbsDlg>(s); });
  registry.Register("CCameraMiscUvcNetDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraMiscUvcNetDlg>(s); });
}

}  // namespace kestrix::camera
