/*
 * Drives the white-balance groups of FBS, HIS and SAM devices: radios, sliders and buttons write
 * device properties, while refreshes and timer polls bring the device's values back. One form
 * covers FBS and HIS and asks FormOf what it faces before touching the device; a second form
 * covers SAM. Both keep the last known gains in gain_, and Show changes that copy together with
 * the slider and its text. Values set by the program must not return as user input, so ranges
 * change with signals blocked and the radios report through clicked. InitControls creates the
 * timers, so it must run before the poll can start.
 */
#include "camera_wb_family_dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <functional>
#include <optional>

#include "camera_pane.h"
#include "camera_wb_dialogs.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "win/clock.h"

namespace kestrix::camera {

using namespace wb_family;

namespace {

using wb_group::kGainSliders, wb_group::kGainValues;
// Indexes into every three-element gain array here, including the control id tables and the local
// ids[] property lists, so all of them must stay in the order red, green, blue.
constexpr int kRed = 0, kGreen = 1, kBlue = 2;

struct ModeRadio {
  int id;
  int32_t mode;
};
// Mode 3 (kModeAreaOnce) has no entry, so CheckMode(dlg, 3) leaves all three radios unchecked and
// CheckedMode then returns its `none` argument.
constexpr ModeRadio kModeRadios[] = {{kGlobalAuto, kModeAuto}, {kManual, kModeManual}, {kRoi, kModeArea}};

bool Checked(const QWidget& dlg, int id) { return Control<QAbstractButton>(dlg, id)->isChecked(); }

// The button is only on some templates.
void EnableIfPresent(const QWidget& dlg, int id, bool on) {
  // The null test lets callers name kWhiteBalance on the three-gain form too, where the lookup
  // finds no button.
  if (QWidget* w = Control<QWidget>(dlg, id)) w->setEnabled(on);
}

void SetSliderRange(const QWidget& dlg, int gain, int32_t minimum, int32_t maximum) {
  auto* slider = Control<QSlider>(dlg, kGainSliders[gain]);
  // Qt moves the value when a new range excludes it and emits valueChanged. Unblocked, that would
  // reach OnSliderMoved and write a gain the user never chose to the device.
  const QSignalBlocker block(slider);
  slider->setRange(minimum, maximum);
}

void AddGainAnchors(int gains, const std::function<void(int, int)>& add) {
  for (int g = 0; g < 3; ++g) {
    // The two-gain form works without the green slider and label, so no anchors are added for
    // them.
    if (gains == 2 && g == kGreen) continue;
    add(kGainValues[g], kAnchorMove);
    add(kGainSliders[g], kAnchorStretch);
  }
}

// Whether the pane shows the white-balance group open (a pane without the group
// counts as open).
bool WhiteBalanceGroupOpen(const CCameraPane& pane) {
  // An index at or past the pane's group count is treated as closed: with 4 groups, index 4 gives
  // false, and IsGroupCollapsed is not called with it.
  const int group = pane.Tracked().whiteBalance;
  return group < 0 || (group < pane.GroupCount() && !pane.IsGroupCollapsed(group));
}

}  // namespace

// The handler hangs on clicked, which setChecked does not emit, so CheckMode can follow the device
// without writing the mode back. Each connection holds its own copy of onMode, and with dlg as
// context it ends when the dialog is destroyed.
void wb_family::ConnectModeRadios(CCameraBaseDlg& dlg, const std::function<void(int32_t)>& onMode) {
  for (const ModeRadio& r : kModeRadios)
    QObject::connect(Control<QAbstractButton>(dlg, r.id), &QAbstractButton::clicked, &dlg,
                     [onMode, mode = r.mode] { onMode(mode); });
}

void wb_family::EnableModeRadios(const QWidget& dlg, bool on) {
  for (const ModeRadio& r : kModeRadios) Control<QWidget>(dlg, r.id)->setEnabled(on);
}

void wb_family::CheckMode(const QWidget& dlg, int32_t mode) {
  for (const ModeRadio& r : kModeRadios) {
    auto* radio = Control<QAbstractButton>(dlg, r.id);
    // An exclusive group keeps one radio checked; leaving none needs it open.
    QButtonGroup* group = radio->group();
    if (group != nullptr) group->setExclusive(false);
    // Every radio is set explicitly because the group is not exclusive at this moment. Going from
    // ROI to mode 1, Global Auto is checked first and ROI stays checked until its own turn in the
    // loop clears it.
    radio->setChecked(r.mode == mode);
    if (group != nullptr) group->setExclusive(true);
  }
}

int32_t wb_family::CheckedMode(const QWidget& dlg, int32_t none) {
  for (const ModeRadio& r : kModeRadios)
    if (Control<QAbstractButton>(dlg, r.id)->isChecked()) return r.mode;
  return none;
}

// The template alone decides threeGains_, and it stays fixed for the dialog's life; which device
// is attached is judged separately by FormOf. Without a White Balance button beside it, Defaults
// is centred instead of taking the right half.
CCameraWBFbsHisBaseDlg::CCameraWBFbsHisBaseDlg(const CameraPaneState* state, int templateId)
    : CCameraBaseDlg(state), threeGains_(templateId == kTemplateCameraWbHis) {
  AddGainAnchors(threeGains_ ? 3 : 2, [this](int id, int kind) { AddAnchor(id, kind); });
  if (threeGains_) {
    AddAnchor(kDefaults, kAnchorCentre);
  } else {
    AddAnchor(kWhiteBalance, kAnchorLeftHalf);
    AddAnchor(kDefaults, kAnchorRightHalf);
  }
}

CCameraWBFbsNxpDlg::CCameraWBFbsNxpDlg(const CameraPaneState* state) : CCameraWBFbsHisBaseDlg(state, kTemplateCameraWbFbs) {}
CCameraWBHisDlg::CCameraWBHisDlg(const CameraPaneState* state) : CCameraWBFbsHisBaseDlg(state, kTemplateCameraWbHis) {}

// The order of the tests matters: FBS wins over any HIS flag, and the slider count is looked at
// before the extended flag, so an extended HIS device on the two-gain template is still driven
// through the packed property. Any result other than kNone guarantees an owner, which callers rely
// on when they dereference owner().
CCameraWBFbsHisBaseDlg::Form CCameraWBFbsHisBaseDlg::FormOf() const {
  if (owner() == nullptr || kind() != kEngineDevice || engineHandle() == 0) return Form::kNone;
  const uint32_t f = familyFlags();
  if (f & kFamilyFbs) return Form::kFbs;
  if (!(f & (kFamilyHis | kFamilyHisExtended))) return Form::kNone;
  if (!threeGains_) return Form::kHisTwo;
  // kHisOther is a HIS device without the extended flag on the three-gain template: its mode is
  // written, but its gains are neither read nor written.
  return (f & kFamilyHisExtended) ? Form::kHisThree : Form::kHisOther;
}

void CCameraWBFbsHisBaseDlg::PrepareControls() {
  ConnectModeRadios(*this, [this](int32_t mode) { OnMode(mode); });
  if (auto* wb = Control<QAbstractButton>(*this, kWhiteBalance))
    connect(wb, &QAbstractButton::clicked, this, [this] { OnWhiteBalance(); });
  connect(Control<QAbstractButton>(*this, kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
  for (int g = 0; g < 3; ++g) {
    if (!threeGains_ && g == kGreen) continue;
    auto* slider = Control<QSlider>(*this, kGainSliders[g]);
    // Only the user's moves: the program moves the sliders with signals blocked.
    connect(slider, &QSlider::valueChanged, this, [this, g] { OnSliderMoved(g); });
    connect(slider, &QSlider::sliderReleased, this, [this, g] { OnSliderReleased(g); });
  }
}

// The sliders start with the range 0..0, which pins them at 0 until UpdateFromCamera supplies real
// limits. Both timers are children of the dialog, which deletes them.
void CCameraWBFbsHisBaseDlg::InitControls() {
  for (int g = 0; g < 3; ++g) {
    if (!threeGains_ && g == kGreen) continue;
    SetSliderRange(*this, g, 0, 0);
    wb_group::ShowSliderValue(*this, kGainSliders[g], kGainValues[g], 0);
  }
  startTimer_ = new QTimer(this);
  startTimer_->setSingleShot(true);
  connect(startTimer_, &QTimer::timeout, this, [this] { OnStartTimer(); });
  startTimer_->start(250);
  pollTimer_ = new QTimer(this);
  connect(pollTimer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

void CCameraWBFbsHisBaseDlg::OnStartTimer() {
  startTimer_->stop();
  pollTimer_->start(1000);
}

// Stores the gain before showing it, because WriteGain and Defaults send what gain_ holds and
// ReadGains compares against it.
void CCameraWBFbsHisBaseDlg::Show(int gain, int32_t value) {
  gain_[size_t(gain)] = value;
  wb_group::ShowSliderValue(*this, kGainSliders[gain], kGainValues[gain], value);
}

void CCameraWBFbsHisBaseDlg::SetRanges() {
  for (int g = 0; g < 3; ++g)
    if (threeGains_ || g != kGreen) SetSliderRange(*this, g, minimum_[size_t(g)], maximum_[size_t(g)]);
}

// Sliders work only in Manual, where the device does not balance by itself. The button needs an
// area mode: mode 2 enables it, modes 0 and 1 do not.
void CCameraWBFbsHisBaseDlg::EnableForMode(int32_t mode) {
  for (int g = 0; g < 3; ++g)
    if (threeGains_ || g != kGreen) Control<QWidget>(*this, kGainSliders[g])->setEnabled(mode == kModeManual);
  EnableIfPresent(*this, kWhiteBalance, mode != kModeManual && mode != kModeAuto);
}

void CCameraWBFbsHisBaseDlg::PostRegionState() const {
  if (owner() != nullptr) owner()->PostWbRegionState();
}

// Reads device state into the members first and touches the controls afterwards. A failed read
// keeps the previous gain or limit, while a failed mode read counts as automatic, which leaves the
// sliders disabled.
void CCameraWBFbsHisBaseDlg::UpdateFromCamera() {
  const Form form = FormOf();
  if (form == Form::kNone) {
    EnableModeRadios(*this, false);
    for (int g = 0; g < 3; ++g)
      if (threeGains_ || g != kGreen) Control<QWidget>(*this, kGainSliders[g])->setEnabled(false);
    Control<QWidget>(*this, kDefaults)->setEnabled(false);
    EnableIfPresent(*this, kWhiteBalance, false);
    return;
  }
  const EngineCalls engine = owner()->Engine();
  int32_t mode = kModeAuto;
  if (form == Form::kFbs) {
    gain_[kRed] = engine.GetFbs(kFbsRed).value_or(gain_[kRed]);
    gain_[kBlue] = engine.GetFbs(kFbsBlue).value_or(gain_[kBlue]);
    mode = engine.GetFbs(kFbsMode).value_or(mode);
    // FBS limits are fixed at 0..63 and not asked from the device. Green gets the same limits
    // although this family has no green property here.
    minimum_ = {0, 0, 0};
    maximum_ = {63, 63, 63};
  } else if (form == Form::kHisThree) {
    if (const std::optional<PropertyRange> r = engine.RangeHis(kHisMode)) defaultMode_ = r->def;
    const int32_t ids[3] = {kHisRed, kHisGreen, kHisBlue};
    for (int g = 0; g < 3; ++g) {
      if (const std::optional<PropertyRange> r = engine.RangeHis(ids[g])) {
        minimum_[size_t(g)] = r->minimum;
        maximum_[size_t(g)] = r->maximum;
        default_[size_t(g)] = r->def;
      }
    }
    for (int g = 0; g < 3; ++g) gain_[size_t(g)] = engine.GetHis(ids[g]).value_or(gain_[size_t(g)]);
    mode = engine.GetHis(kHisMode).value_or(mode);
  } else if (form == Form::kHisTwo) {
    // Each packed value splits into its bytes, so a device's word never reaches a
    // slider beyond 0..255.
    if (const std::optional<PropertyRange> r = engine.RangeHis(kHisPacked)) {
      minimum_[kRed] = r->minimum & 0xFF;
      minimum_[kBlue] = (r->minimum >> 8) & 0xFF;
      maximum_[kRed] = r->maximum & 0xFF;
      maximum_[kBlue] = (r->maximum >> 8) & 0xFF;
      default_[kRed] = r->def & 0xFF;
      default_[kBlue] = (r->def >> 8) & 0xFF;
    }
    if (const std::optional<int32_t> v = engine.GetHis(kHisPacked)) {
      // A word of 51210 (0xC80A) gives red 0x0A = 10 and blue 0xC8 = 200, the reverse of
      // PackGains.
      gain_[kRed] = *v & 0xFF;
      gain_[kBlue] = (*v >> 8) & 0xFF;
    }
    mode = engine.GetHis(kHisMode).value_or(mode);
  }
  // Ranges go before values, since a QSlider clamps to its current range: a gain of 40 shown while
  // the range is still 0..0 would appear as 0.
  if (form != Form::kHisOther) SetRanges();
  EnableModeRadios(*this, true);
  CheckMode(*this, mode);
  for (int g = 0; g < 3; ++g)
    if (threeGains_ || g != kGreen) Show(g, gain_[size_t(g)]);
  EnableForMode(mode);
  Control<QWidget>(*this, kDefaults)->setEnabled(true);
  PostRegionState();
}

// Acts only for separate gains. It re-reads gains and mode but keeps the ranges from the last
// UpdateFromCamera, and it leaves out the White Balance button, which the three-gain template does
// not have.
void CCameraWBFbsHisBaseDlg::ReloadValues() {
  if (FormOf() != Form::kHisThree) return;
  const EngineCalls engine = owner()->Engine();
  const int32_t ids[3] = {kHisRed, kHisGreen, kHisBlue};
  for (int g = 0; g < 3; ++g) Show(g, engine.GetHis(ids[g]).value_or(gain_[size_t(g)]));
  const int32_t mode = engine.GetHis(kHisMode).value_or(kModeAuto);
  CheckMode(*this, mode);
  for (int g = 0; g < 3; ++g) Control<QWidget>(*this, kGainSliders[g])->setEnabled(mode == kModeManual);
  PostRegionState();
}

// Manual falls through both branches, so the user's values are not overwritten. In ROI the gains
// are read even while the group is collapsed.
void CCameraWBFbsHisBaseDlg::Poll() {
  const Form form = FormOf();
  if (form == Form::kNone) return;
  if (Checked(*this, kGlobalAuto)) {
    // A HIS device is asked only while its group is open.
    if (IsHis(form) && !WhiteBalanceGroupOpen(*owner())) return;
    ReadGains();
  } else if (Checked(*this, kRoi)) {
    ReadGains();
  }
}

void CCameraWBFbsHisBaseDlg::ReadGains() {
  const Form form = FormOf();
  if (form == Form::kNone) return;
  const EngineCalls engine = owner()->Engine();
  // Starting from the shown gains means a channel that is not read, or whose read fails, compares
  // equal below and is left alone.
  std::array<int32_t, 3> read = gain_;
  if (form == Form::kFbs) {
    read[kRed] = engine.GetFbs(kFbsRed).value_or(gain_[kRed]);
    read[kBlue] = engine.GetFbs(kFbsBlue).value_or(gain_[kBlue]);
  } else if (form == Form::kHisThree) {
    // The device answers the three reads only with a pause between them.
    read[kRed] = engine.GetHis(kHisRed).value_or(gain_[kRed]);
    win::SleepMs(1);
    read[kBlue] = engine.GetHis(kHisBlue).value_or(gain_[kBlue]);
    win::SleepMs(1);
    read[kGreen] = engine.GetHis(kHisGreen).value_or(gain_[kGreen]);
  } else if (form == Form::kHisTwo) {
    // A failed read keeps what is shown rather than showing both gains as 0.
    const std::optional<int32_t> v = engine.GetHis(kHisPacked);
    if (!v) return;
    read[kRed] = *v & 0xFF;
    read[kBlue] = (*v >> 8) & 0xFF;
  } else {
    return;
  }
  for (int g = 0; g < 3; ++g) {
    if (g == kGreen && form != Form::kHisThree) continue;
    if (read[size_t(g)] != gain_[size_t(g)]) Show(g, read[size_t(g)]);
  }
}

// Runs for a click and also from Defaults. The controls follow the requested mode without reading
// it back, and the region post lets the live view show or hide the area.
void CCameraWBFbsHisBaseDlg::OnMode(int32_t mode) {
  const Form form = FormOf();
  if (form == Form::kFbs) {
    owner()->Engine().PutFbs(kFbsMode, mode);
  } else if (IsHis(form)) {
    owner()->Engine().PutHis(kHisMode, mode);
  }
  EnableForMode(mode);
  PostRegionState();
}

void CCameraWBFbsHisBaseDlg::OnWhiteBalance() {
  // Writing the area mode again is meant for ROI only; under another radio it would switch the
  // device away from the mode shown.
  if (!Checked(*this, kRoi)) return;
  const Form form = FormOf();
  if (form == Form::kFbs) {
    owner()->Engine().PutFbs(kFbsMode, kModeArea);
  } else if (form == Form::kHisTwo) {
    owner()->Engine().PutHis(kHisMode, kModeArea);
  }
}

void CCameraWBFbsHisBaseDlg::Defaults() {
  const Form form = FormOf();
  if (form == Form::kNone) return;
  const EngineCalls engine = owner()->Engine();
  if (form == Form::kFbs) {
    // FBS defaults are constants, as no range is read for this family. Show comes first because
    // the writes take their values from gain_; the mode stays as it is.
    Show(kRed, 18);
    Show(kBlue, 20);
    engine.PutFbs(kFbsRed, gain_[kRed]);
    engine.PutFbs(kFbsBlue, gain_[kBlue]);
  } else if (form == Form::kHisThree) {
    Show(kRed, default_[kRed]);
    Show(kBlue, default_[kBlue]);
    CheckMode(*this, defaultMode_);
    // CheckMode emits no clicked, so the mode has to be written and the sliders enabled or
    // disabled by this explicit call.
    OnMode(defaultMode_);
    engine.PutHis(kHisRed, default_[kRed]);
    engine.PutHis(kHisGreen, default_[kGreen]);
    engine.PutHis(kHisBlue, default_[kBlue]);
    Show(kGreen, default_[kGreen]);
  } else if (form == Form::kHisTwo) {
    Show(kRed, default_[kRed]);
    Show(kBlue, default_[kBlue]);
    // Both defaults travel in one word, so the two Show calls must come before it; packing in
    // between would send one old gain.
    engine.PutHis(kHisPacked, PackGains(gain_[kRed], gain_[kBlue]));
  }
}

void CCameraWBFbsHisBaseDlg::OnSliderMoved(int gain) {
  const Form form = FormOf();
  if (form == Form::kNone) return;
  Show(gain, Control<QSlider>(*this, kGainSliders[gain])->value());
  WriteGain(gain);
}

// Dereferences owner() before looking at the form, so callers must first have had a result other
// than kNone from FormOf.
void CCameraWBFbsHisBaseDlg::WriteGain(int gain) const {
  const EngineCalls engine = owner()->Engine();
  switch (FormOf()) {
    case Form::kFbs:
      if (gain != kGreen) engine.PutFbs(gain == kRed ? kFbsRed : kFbsBlue, gain_[size_t(gain)]);
      break;
    case Form::kHisThree: {
      const int32_t ids[3] = {kHisRed, kHisGreen, kHisBlue};
      engine.PutHis(ids[gain], gain_[size_t(gain)]);
      break;
    }
    case Form::kHisTwo:
      // One property holds both gains, so moving either slider sends the other's last known value
      // with it.
      if (gain != kGreen) engine.PutHis(kHisPacked, PackGains(gain_[kRed], gain_[kBlue]));
      break;
    default: break;
  }
}

// Sends the final gain once more for HIS devices; for FBS the writes made during the move are the
// only ones.
void CCameraWBFbsHisBaseDlg::OnSliderReleased(int gain) {
  const Form form = FormOf();
  if (form == Form::kHisTwo || form == Form::kHisThree) WriteGain(gain);
}

// The SAM form.

CCameraWBSamDlg::CCameraWBSamDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddGainAnchors(3, [this](int id, int kind) { AddAnchor(id, kind); });
  AddAnchor(kWhiteBalance, kAnchorLeftHalf);
  AddAnchor(kDefaults, kAnchorRightHalf);
}

// Every device access in this form depends on this test, which also guarantees that owner() is not
// null.
bool CCameraWBSamDlg::IsSam() const {
  return owner() != nullptr && kind() == kEngineDevice && engineHandle() != 0 && (familyFlags() & kFamilySam);
}

void CCameraWBSamDlg::PrepareControls() {
  ConnectModeRadios(*this, [this](int32_t mode) { OnMode(mode); });
  connect(Control<QAbstractButton>(*this, kWhiteBalance), &QAbstractButton::clicked, this, [this] { OnWhiteBalance(); });
  connect(Control<QAbstractButton>(*this, kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
  for (int g = 0; g < 3; ++g)
    connect(Control<QSlider>(*this, kGainSliders[g]), &QSlider::valueChanged, this, [this, g] { OnSliderMoved(g); });
}

void CCameraWBSamDlg::InitControls() {
  for (int g = 0; g < 3; ++g) {
    SetSliderRange(*this, g, 0, 0);
    wb_group::ShowSliderValue(*this, kGainSliders[g], kGainValues[g], 0);
  }
  pollTimer_ = new QTimer(this);
  connect(pollTimer_, &QTimer::timeout, this, [this] { OnTimer(); });
  pollTimer_->start(1000);
}

void CCameraWBSamDlg::Show(int gain, int32_t value) {
  gain_[size_t(gain)] = value;
  wb_group::ShowSliderValue(*this, kGainSliders[gain], kGainValues[gain], value);
}

void CCameraWBSamDlg::PostRegionState() const {
  if (owner() != nullptr) owner()->PostWbRegionState();
}

// Unlike the FBS and HIS form, this one looks up the White Balance button without a null test, so
// its template must contain it.
void CCameraWBSamDlg::EnableForMode(int32_t mode) {
  for (int slider : kGainSliders) Control<QWidget>(*this, slider)->setEnabled(mode == kModeManual);
  Control<QWidget>(*this, kWhiteBalance)->setEnabled(mode != kModeManual && mode != kModeAuto);
}

void CCameraWBSamDlg::UpdateFromCamera() {
  if (!IsSam()) {
    EnableModeRadios(*this, false);
    for (int slider : kGainSliders) Control<QWidget>(*this, slider)->setEnabled(false);
    Control<QWidget>(*this, kWhiteBalance)->setEnabled(false);
    Control<QWidget>(*this, kDefaults)->setEnabled(false);
    return;
  }
  const EngineCalls engine = owner()->Engine();
  const int32_t ids[3] = {kSamRed, kSamGreen, kSamBlue};
  for (int g = 0; g < 3; ++g) gain_[size_t(g)] = engine.GetSam(ids[g]).value_or(gain_[size_t(g)]);
  const int32_t mode = engine.GetSam(kSamMode).value_or(kModeAuto);
  for (int g = 0; g < 3; ++g) {
    // The range starts at 1, so a gain of 0 read from the device is kept in gain_ while the slider
    // stops at 1.
    SetSliderRange(*this, g, 1, 255);
    Show(g, gain_[size_t(g)]);
  }
  EnableModeRadios(*this, true);
  CheckMode(*this, mode);
  EnableForMode(mode);
  Control<QWidget>(*this, kDefaults)->setEnabled(mode == kModeManual || mode == kModeAuto);
  PostRegionState();
}

void CCameraWBSamDlg::OnMode(int32_t mode) {
  if (IsSam()) {
    owner()->Engine().PutSam(kSamMode, mode);
    // Defaults is unavailable in ROI, in line with UpdateFromCamera, which enables it for modes 0
    // and 1 only.
    Control<QWidget>(*this, kDefaults)->setEnabled(mode != kModeArea);
  }
  EnableForMode(mode);
  PostRegionState();
}

void CCameraWBSamDlg::OnWhiteBalance() {
  // Requests a single balance with mode 3 where the other families repeat mode 2. The ROI radio
  // stays checked, so the button can be pressed again.
  if (IsSam() && Checked(*this, kRoi)) owner()->Engine().PutSam(kSamMode, kModeAreaOnce);
}

// The sliders move even when no SAM device is attached; only the writes depend on IsSam. The mode
// is not changed.
void CCameraWBSamDlg::Defaults() {
  const int32_t values[3] = {128, 64, 128};
  const int32_t ids[3] = {kSamRed, kSamGreen, kSamBlue};
  for (int g = 0; g < 3; ++g) {
    Show(g, values[g]);
    if (IsSam()) owner()->Engine().PutSam(ids[g], values[g]);
  }
}

void CCameraWBSamDlg::OnSliderMoved(int gain) {
  Show(gain, Control<QSlider>(*this, kGainSliders[gain])->value());
  const int32_t ids[3] = {kSamRed, kSamGreen, kSamBlue};
  if (IsSam()) owner()->Engine().PutSam(ids[gain], gain_[size_t(gain)]);
}

void CCameraWBSamDlg::OnTimer() {
  // Only Global Auto is polled here. In ROI and Manual the gains are re-read through
  // RefreshFromDevice instead, which calls ReadGains whatever the mode.
  if (IsSam() && Checked(*this, kGlobalAuto)) ReadGains();
}

void CCameraWBSamDlg::ReadGains() {
  if (!IsSam()) return;
  const EngineCalls engine = owner()->Engine();
  // Red, blue, then green, as the device is asked.
  for (int g : {kRed, kBlue, kGreen}) {
    const int32_t ids[3] = {kSamRed, kSamGreen, kSamBlue};
    if (const std::optional<int32_t> v = engine.GetSam(ids[g]); v && *v != gain_[size_t(g)]) Show(g, *v);
  }
}

// The strings are the names the dialogs are looked up by, and the compiler does not tie them to
// the types, so renaming a class means changing its string and the places that ask for it.
void RegisterFamilyWhiteBalanceDialogs(DialogRegistry& registry) {
  registry.Register("CCameraWBFbsNxpDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraWBFbsNxpDlg>(s); });
  registry.Register("CCameraWBHisDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraWBHisDlg>(s); });
  registry.Register("CCameraWBSamDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraWBSamDlg>(s); });
}

}  // namespace kestrix::camera
