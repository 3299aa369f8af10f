/*
 * Runs three groups of the camera pane: a bandwidth slider, a light level slider and a codec list.
 * The handlers choose their branch from the camera's kind and capabilities when they run, so a
 * change of camera needs no separate state. UpdateFromCamera reads range and value, and moves of a
 * slider are written at once, while codec choices go through the live frame. Values placed by code
 * are set with signals blocked, otherwise they would come back as user moves and be sent again. On
 * Varnix cameras a drag flag, begun on scroll and released with the slider, decides whether
 * parameter events may move it.
 */
#include "camera_bps_light_codec_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "engine_calls.h"

namespace kestrix::camera {

namespace bps_light_codec_group {

// His values are shown as whole numbers, others divided by 1024 with one decimal: 1536 gives
// "1.5". Zero is handled first so that it reads "0" and not "0.0".
QString BandwidthText(int32_t value, bool his) {
  if (value == 0) return QStringLiteral("0");
  if (his) return QString::number(value);
  return QString::asprintf("%.1f", double(value) / 1024.0);
}

// The lowest byte is the first character: 0x47504A4D holds 4D 4A 50 47 and gives "MJPG". The
// length of 4 is passed because the array has no terminating zero. Code 0 stands for uncompressed
// RGB.
QString FourccText(uint32_t fourcc) {
  if (fourcc == 0) return QStringLiteral("RGB");
  const char bytes[4] = {char(fourcc & 0xFF), char((fourcc >> 8) & 0xFF), char((fourcc >> 16) & 0xFF),
                         char(fourcc >> 24)};
  return QString::fromLatin1(bytes, 4);
}

}  // namespace bps_light_codec_group

namespace blc = bps_light_codec_group;

namespace bps_light_codec_rows {

QSlider* SliderOf(const QWidget& dlg) { return Control<QSlider>(dlg, blc::kSlider); }

// Sets the slider without taking it for a move of the user.
void PlaceSlider(const QWidget& dlg, int32_t value) {
  QSlider* slider = SliderOf(dlg);
  const QSignalBlocker block(slider);
  slider->setValue(value);
}

// Setting a range can pull the current value into it, which would emit valueChanged, hence the
// blocker.
void SetSliderRange(const QWidget& dlg, int32_t minimum, int32_t maximum) {
  QSlider* slider = SliderOf(dlg);
  const QSignalBlocker block(slider);
  slider->setRange(minimum, maximum);
}

void SetText(const QWidget& dlg, int id, const QString& text) { Control<QLabel>(dlg, id)->setText(text); }

}  // namespace bps_light_codec_rows

using namespace bps_light_codec_rows;

// ---- bandwidth ----

CCameraBpsDlg::CCameraBpsDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(blc::kMaxText, kAnchorMove);
  AddAnchor(blc::kValueText, kAnchorMove);
  AddAnchor(blc::kSlider, kAnchorStretch);
  AddAnchor(blc::kBpsDefaults, kAnchorCentre);
}

// True for an open Varnix camera whose bandwidth can be adjusted. The owner is tested first, and
// callers rely on that when they use owner() without another check.
bool CCameraBpsDlg::VarnixCase() const {
  return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr &&
         VarnixAdjustable(varnixInfo(), blc::kVarnixBandwidth);
}

// Needs both the extended his flag of the family and the bandwidth capability; either alone leaves
// the group disabled.
bool CCameraBpsDlg::HisCase() const {
  return owner() != nullptr && kind() == kEngineDevice && (familyFlags() & kFamilyHisExtended) &&
         state().caps.SupportBps != 0;
}

// The kind alone is enough to pick the unit, because an engine device gets here only by way of
// HisCase.
void CCameraBpsDlg::Show(int32_t value) const {
  SetText(*this, blc::kValueText, blc::BandwidthText(value, kind() == kEngineDevice));
}

// The label is written separately since the blocked slider does not call OnScroll. It shows the
// value as given, even where the slider limits it to its range.
void CCameraBpsDlg::Place(int32_t value) const {
  PlaceSlider(*this, value);
  Show(value);
}

void CCameraBpsDlg::PrepareControls() {
  // valueChanged covers keys and the wheel as well as dragging, so these moves are written to the
  // camera too.
  connect(SliderOf(*this), &QSlider::valueChanged, this, [this](int position) { OnScroll(position); });
  connect(SliderOf(*this), &QSlider::sliderReleased, this, [this] { OnRelease(); });
  connect(Control<QAbstractButton>(*this, blc::kBpsDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
}

void CCameraBpsDlg::UpdateFromCamera() {
  const bool varnix = VarnixCase(), his = !varnix && HisCase();
  SliderOf(*this)->setEnabled(varnix || his);
  Control<QWidget>(*this, blc::kBpsDefaults)->setEnabled(varnix || his);
  if (varnix) {
    const VarnixParamInfo p = VarnixParamOf(varnixInfo(), blc::kVarnixBandwidth);
    SetText(*this, blc::kMinText, blc::BandwidthText(p.minimum, false));
    SetText(*this, blc::kMaxText, blc::BandwidthText(p.maximum, false));
    // The range goes in before the value. With an old range of 0 to 100, a value of 150 would be
    // held at 100.
    SetSliderRange(*this, p.minimum, p.maximum);
    // If the value cannot be read, the slider and label stay as they are, with the new range
    // already applied.
    if (const std::optional<int32_t> value = owner()->Varnix().GetPara(camera(), blc::kVarnixBandwidth)) Place(*value);
  } else if (his) {
    const EngineCalls engine = owner()->Engine();
    const PropertyRange range = engine.RangeHis(blc::kHisBandwidth).value_or(PropertyRange{});
    SetText(*this, blc::kMinText, blc::BandwidthText(range.minimum, true));
    SetText(*this, blc::kMaxText, blc::BandwidthText(range.maximum, true));
    SetSliderRange(*this, range.minimum, range.maximum);
    if (const std::optional<int32_t> value = engine.GetHis(blc::kHisBandwidth)) Place(*value);
  } else {
    // The texts drop to zero, while the disabled slider keeps its last range.
    for (int id : {blc::kMaxText, blc::kMinText, blc::kValueText}) SetText(*this, id, QStringLiteral("0"));
  }
}

void CCameraBpsDlg::OnScroll(int position) {
  if (VarnixCase()) {
    // The drag begins before the write, so an event caused by the write already finds it under
    // way.
    drag_.Begin();
    Show(position);
    owner()->Varnix().PutPara(camera(), blc::kVarnixBandwidth, position);
  } else if (HisCase()) {
    Show(position);
    owner()->Engine().PutHis(blc::kHisBandwidth, position);
  }
}

void CCameraBpsDlg::OnRelease() {
  if (!VarnixCase()) {
    // The camera may have been closed or changed during the drag; a fresh flag keeps the old drag
    // from holding back later events.
    drag_ = VarnixDragFlag();
    return;
  }
  // Release supplies the value to settle on, and the parameter's default stands in when it gives
  // none. The slider is left alone if the flag still reports a drag afterwards.
  const int32_t value = drag_.Release(owner()->Varnix(), camera(), blc::kVarnixBandwidth)
                            .value_or(VarnixParamOf(varnixInfo(), blc::kVarnixBandwidth).def);
  // The camera may have clamped what the drag sent.
  if (kind() == kVarnixCamera && !drag_.Dragging()) Place(value);
}

// Placing the default does not trigger OnScroll, so the write to the camera has to be made here.
void CCameraBpsDlg::Defaults() {
  if (VarnixCase()) {
    const int32_t def = VarnixParamOf(varnixInfo(), blc::kVarnixBandwidth).def;
    Place(def);
    owner()->Varnix().PutPara(camera(), blc::kVarnixBandwidth, def);
  } else if (HisCase()) {
    const int32_t def = owner()->Engine().RangeHis(blc::kHisBandwidth).value_or(PropertyRange{}).def;
    Place(def);
    owner()->Engine().PutHis(blc::kHisBandwidth, def);
  }
}

// Presets and defaults are treated alike. The capability is not tested here because
// UpdateFromCamera does so, and shows zeros if it is missing.
void CCameraBpsDlg::OnSettingsLoaded(bool) {
  if (kind() == kEngineDevice && (familyFlags() & kFamilyHisExtended)) UpdateFromCamera();
}

// Events for other parameters, from other kinds of camera or held back by a drag are dropped.
// Place blocks the slider's signal, so an accepted value is not written back.
void CCameraBpsDlg::OnParamEvent(int id, int value) {
  if (id != blc::kVarnixBandwidth || kind() != kVarnixCamera || !drag_.ShowsEvents()) return;
  Place(value);
}

// ---- light source ----

CCameraLightSourceDlg::CCameraLightSourceDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(blc::kMaxText, kAnchorMove);
  AddAnchor(blc::kValueText, kAnchorMove);
  AddAnchor(blc::kSlider, kAnchorStretch);
}

// The first test in the handlers that go on to use owner() unchecked.
bool CCameraLightSourceDlg::Offered() const { return owner() != nullptr && state().caps.SupportLightSource != 0; }

// Remembers the level so that OnTimer can tell a change on the device from what is shown. OnScroll
// does not update level_, so after a user's move the next poll usually finds a difference and
// places the slider at the level the device reports.
void CCameraLightSourceDlg::ShowLevel(int32_t level) {
  level_ = level;
  PlaceSlider(*this, level);
  SetText(*this, blc::kValueText, QString::number(level));
}

void CCameraLightSourceDlg::PrepareControls() {
  connect(SliderOf(*this), &QSlider::valueChanged, this, [this](int position) { OnScroll(position); });
  connect(SliderOf(*this), &QSlider::sliderReleased, this, [this] { OnRelease(); });
}

// The timer runs whatever camera is open, and OnTimer sorts out when a poll is wanted. As a child
// of the dialog it is deleted with it.
void CCameraLightSourceDlg::InitControls() {
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_->start(blc::kLightPollMs);
}

void CCameraLightSourceDlg::UpdateFromCamera() {
  // Becomes true once a branch has a usable range, and alone decides whether the slider is
  // enabled. A level that cannot be read does not disable it.
  bool ranged = false;
  if (Offered()) {
    const EngineCalls engine = owner()->Engine();
    if (kind() == kOstrelCamera && camera() != nullptr && owner()->OstrelCalls() != nullptr) {
      CameraCalls* cam = owner()->OstrelCalls();
      int32_t maximum = 0;
      // The maximum is an option of the camera itself; the minimum is fixed at 0. If this read
      // fails, the level is not asked for.
      if (cam->get_Option(blc::kOptionLightMaximum, &maximum) >= 0) {
        ranged = true;
        SetSliderRange(*this, 0, maximum);
        int32_t level = -1;
        if (cam->get_Option(blc::kOptionLightLevel, &level) >= 0) ShowLevel(level);
      }
    } else if (kind() == kEngineDevice && (familyFlags() & kFamilySam)) {
      // The Sam flag is tested before the his flag here, in OnScroll and in OnTimer. A device with
      // both must be read and written through the same interface, so keep the order alike in all
      // three.
      if (const std::optional<PropertyRange> range = engine.RangeSam(blc::kSamLight)) {
        ranged = true;
        SetSliderRange(*this, range->minimum, range->maximum);
        if (const std::optional<int32_t> level = engine.GetSam(blc::kSamLight)) ShowLevel(*level);
      }
    } else if (kind() == kEngineDevice && (familyFlags() & kFamilyHis)) {
      const std::optional<PropertyRange> range = engine.RangeHis(blc::kHisLight);
      // An empty range such as 0 to 0 leaves the slider disabled, since there would be nothing to
      // set.
      if (range && range->minimum < range->maximum) {
        ranged = true;
        SetSliderRange(*this, range->minimum, range->maximum);
        if (const std::optional<int32_t> level = engine.GetHis(blc::kHisLight)) ShowLevel(*level);
      }
    } else if (kind() == kVarnixCamera && camera() != nullptr) {
      ranged = true;
      const VarnixParamInfo p = VarnixParamOf(varnixInfo(), blc::kVarnixLightSource);
      SetSliderRange(*this, p.minimum, p.maximum);
      if (const std::optional<int32_t> level = owner()->Varnix().GetPara(camera(), blc::kVarnixLightSource))
        ShowLevel(*level);
    }
  }
  SliderOf(*this)->setEnabled(ranged);
}

void CCameraLightSourceDlg::OnScroll(int position) {
  if (!Offered()) return;
  SetText(*this, blc::kValueText, QString::number(position));
  if (kind() == kVarnixCamera && camera() != nullptr) {
    drag_.Begin();
    owner()->Varnix().PutPara(camera(), blc::kVarnixLightSource, position);
  } else if (kind() == kOstrelCamera && owner()->OstrelCalls() != nullptr) {
    owner()->OstrelCalls()->put_Option(blc::kOptionLightLevel, position);
  } else if (kind() == kEngineDevice && (familyFlags() & kFamilySam)) {
    owner()->Engine().PutSam(blc::kSamLight, position);
  } else if (kind() == kEngineDevice && (familyFlags() & kFamilyHis)) {
    owner()->Engine().PutHis(blc::kHisLight, position);
  }
}

void CCameraLightSourceDlg::OnRelease() {
  if (!Offered() || kind() != kVarnixCamera || camera() == nullptr ||
      !VarnixAdjustable(varnixInfo(), blc::kVarnixLightSource)) {
    drag_ = VarnixDragFlag();
    return;
  }
  const std::optional<int32_t> level = drag_.Release(owner()->Varnix(), camera(), blc::kVarnixLightSource);
  // Without a level from Release the slider stays where the user left it; unlike the bandwidth, no
  // default is put in its place.
  if (level && kind() == kVarnixCamera && !drag_.Dragging()) ShowLevel(*level);
}

// Polls engine devices for a level changed elsewhere. The other kinds return at once.
void CCameraLightSourceDlg::OnTimer() {
  if (!Offered() || kind() != kEngineDevice || (familyFlags() & (kFamilySam | kFamilyHis)) == 0) return;
  // The group index is checked against the pane's groups before it is used, and a collapsed group
  // is skipped, which saves a device read nobody would see.
  const int group = owner()->Tracked().lightSource;
  if (group < 0 || group >= owner()->GroupCount() || owner()->IsGroupCollapsed(group)) return;
  const EngineCalls engine = owner()->Engine();
  const std::optional<int32_t> level =
      (familyFlags() & kFamilySam) ? engine.GetSam(blc::kSamLight) : engine.GetHis(blc::kHisLight);
  if (level && *level != level_) ShowLevel(*level);
}

// Rereads the level alone; the slider's range remains from the last UpdateFromCamera.
void CCameraLightSourceDlg::OnSettingsLoaded(bool) {
  if (!Offered() || kind() != kOstrelCamera || owner()->OstrelCalls() == nullptr) return;
  int32_t level = -1;
  if (owner()->OstrelCalls()->get_Option(blc::kOptionLightLevel, &level) >= 0) ShowLevel(level);
}

void CCameraLightSourceDlg::OnParamEvent(int id, int value) {
  if (id != blc::kVarnixLightSource || kind() != kVarnixCamera || !drag_.ShowsEvents()) return;
  ShowLevel(value);
}

// ---- codec ----

CCameraCodecDlg::CCameraCodecDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(blc::kCodecList, kAnchorStretch);
  AddAnchor(blc::kCodecDefaults, kAnchorCentre);
}

bool CCameraCodecDlg::VarnixCodecs() const {
  return owner() != nullptr && kind() == kVarnixCamera && camera() != nullptr &&
         VarnixAdjustable(varnixInfo(), blc::kVarnixCodec);
}

// Either family flag is enough, unlike in the bandwidth group, where a flag and a capability must
// both hold.
bool CCameraCodecDlg::EngineCodecs() const {
  return owner() != nullptr && kind() == kEngineDevice && (familyFlags() & (kFamilySam | kFamilyCodec)) != 0;
}

void CCameraCodecDlg::PrepareControls() {
  // activated fires for a user's choice and not for setCurrentIndex, so filling the list or
  // selecting in code does not reach OnSelect.
  connect(Control<QComboBox>(*this, blc::kCodecList), &QComboBox::activated, this,
          [this](int index) { OnSelect(index); });
  connect(Control<QAbstractButton>(*this, blc::kCodecDefaults), &QAbstractButton::clicked, this,
          [this] { Defaults(); });
}

// Fills the list and returns the codes from the same read, so entry i of the list is codes[i]. The
// blocker is needed because adding to an empty combo box selects its first entry.
std::vector<uint32_t> CCameraCodecDlg::FillEngine() const {
  auto* list = Control<QComboBox>(*this, blc::kCodecList);
  const QSignalBlocker block(list);
  list->clear();
  std::vector<uint32_t> codes = GetEngineFourccList(owner()->Engine());
  for (uint32_t code : codes) list->addItem(blc::FourccText(code));
  return codes;
}

void CCameraCodecDlg::SelectLive() const {
  auto* list = Control<QComboBox>(*this, blc::kCodecList);
  const QSignalBlocker block(list);
  // Looks up the engine's current code by the same text the list was filled with. If it is not
  // listed, findText gives -1 and nothing is selected.
  list->setCurrentIndex(list->findText(blc::FourccText(owner()->Engine().GetFourcc())));
}

void CCameraCodecDlg::UpdateFromCamera() {
  auto* list = Control<QComboBox>(*this, blc::kCodecList);
  {
    const QSignalBlocker block(list);
    list->clear();
  }
  const bool varnix = VarnixCodecs(), engine = !varnix && EngineCodecs();
  if (varnix) {
    // The library's count is bounded to the 64 codes its array holds.
    const std::vector<uint32_t> codes = owner()->Varnix().GetCodec(varnixInfo());
    const QSignalBlocker block(list);
    for (uint32_t code : codes) list->addItem(blc::FourccText(code));
    // For Varnix the codec parameter is an index into the list, not a code. With 3 codes, 2
    // selects the last and 3 clears the selection.
    const int32_t index = owner()->Varnix()
                              .GetPara(camera(), blc::kVarnixCodec)
                              .value_or(VarnixParamOf(varnixInfo(), blc::kVarnixCodec).def);
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
  } else if (engine) {
    FillEngine();
    SelectLive();
  }
  list->setEnabled(varnix || engine);
  Control<QWidget>(*this, blc::kCodecDefaults)->setEnabled(varnix || engine);
}

// What is sent depends on the camera: the list index for Varnix, the code itself for an engine
// device.
void CCameraCodecDlg::OnSelect(int index) {
  LiveFrameOps* live = owner() != nullptr ? owner()->CurrentLiveFrame() : nullptr;
  if (VarnixCodecs()) {
    if (live != nullptr) live->PutLiveCodec(index);
  } else if (EngineCodecs()) {
    // The engine's list is read again, and the chosen index is checked against this fresh copy and
    // not against the one shown earlier.
    const std::vector<uint32_t> codes = FillEngine();
    // An index outside the engine's list is not sent.
    if (index >= 0 && size_t(index) < codes.size() && live != nullptr) live->PutLiveCodec(int(codes[size_t(index)]));
    // Refilling lost the selection, so it is taken from the engine again. If the choice was not
    // sent or not accepted, the list shows the codec still in use.
    SelectLive();
  }
}

void CCameraCodecDlg::Defaults() {
  if (VarnixCodecs()) {
    auto* list = Control<QComboBox>(*this, blc::kCodecList);
    const int32_t def = VarnixParamOf(varnixInfo(), blc::kVarnixCodec).def;
    // Already on the default, so the live frame is not asked to set the codec again.
    if (list->currentIndex() == def) return;
    {
      const QSignalBlocker block(list);
      list->setCurrentIndex(def);
    }
    if (LiveFrameOps* live = owner()->CurrentLiveFrame()) live->PutLiveCodec(def);
  } else if (EngineCodecs()) {
    // The engine's first code serves as its default. OnSelect checks the index, so an empty list
    // sends nothing.
    OnSelect(0);
  }
}

// The pane looks dialogs up by these names, so a string changed here must be changed wherever the
// dialog is asked for.
void RegisterBpsLightCodecDialogs(DialogRegistry& registry) {
  registry.Register("CCameraBpsDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraBpsDlg>(s); });
  registry.Register("CCameraLightSourceDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraLightSourceDlg>(s); });
  registry.Register("CCameraCodecDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraCodecDlg>(s); });
}

}  // namespace kestrix::camera
