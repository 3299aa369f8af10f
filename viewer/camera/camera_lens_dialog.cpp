/*
 * Runs the lens controls of a camera for three kinds of camera, each reached through its own set
 * of calls. A timer reads the mode and the lens into current_, and the controls are redrawn only
 * where current_ differs from shown_, the last reading. The first good reading after a reset or a
 * calibration sets initialised_ and builds the whole view; until then the user's commands other
 * than Calibrate are ignored. Commands go to the camera at once, while the idle flags and hold
 * timers keep the poll from pulling a slider back from the place the user has just given it.
 */
#include "camera_lens_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <charconv>
#include <string>

#include "camera_calls.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "dialog_texts.h"
#include "engine_calls.h"
#include "focus_buttons.h"
#include "profile_store.h"
#include "varnix_calls.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace lens_dialog_rows {


// A row gives id, kind, caption, then left, top, width, height and an optional style. The widest
// rows end at 282, as in 214 + 68 for the Far edit, inside the template's width of 288. Edits and
// labels with an empty caption get their text at run time.
constexpr TemplateControl kLensControls[] = {
    {1750, ControlKind::kLabel, "Lens:", 6, 8, 44, 20},
    {lens_group::kName, ControlKind::kEdit, "", 52, 6, 230, 22},
    {lens_group::kCalibrate, ControlKind::kButton, "Calibrate", 6, 34, 64, 24},
    {1749, ControlKind::kLabel, "EFL:", 74, 36, 34, 20},
    {lens_group::kFocal, ControlKind::kEdit, "", 110, 34, 58, 22},
    {1752, ControlKind::kLabel, "MF/AF:", 172, 36, 48, 20},
    {lens_group::kSwitch, ControlKind::kEdit, "", 222, 34, 60, 22},
    {2001, ControlKind::kLabel, "F#", 6, 66, 30, 20},
    {lens_group::kApertureMinus, ControlKind::kButton, "-", 38, 64, 24, 24},
    {lens_group::kApertureSlider, ControlKind::kSlider, "", 64, 66, 190, 20},
    {lens_group::kAperturePlus, ControlKind::kButton, "+", 258, 64, 24, 24},
    {lens_group::kFirstFNumber, ControlKind::kLabel, "", 64, 88, 62, 18},
    {lens_group::kFNumber, ControlKind::kLabel, "", 128, 88, 62, 18},
    {lens_group::kLastFNumber, ControlKind::kLabel, "", 192, 88, 62, 18, kStyleRightAligned},
    {1104, ControlKind::kLabel, "Focus", 4, 112, 36, 20},
    {lens_group::kFocusMinus, ControlKind::kButton, "-", 38, 110, 24, 24},
    {lens_group::kFocusSlider, ControlKind::kSlider, "", 64, 112, 190, 20},
    {lens_group::kFocusPlus, ControlKind::kButton, "+", 258, 110, 24, 24},
    {lens_group::kLowestFocus, ControlKind::kLabel, "", 64, 134, 62, 18},
    {lens_group::kFocusText, ControlKind::kLabel, "", 128, 134, 62, 18},
    {lens_group::kHighestFocus, ControlKind::kLabel, "", 192, 134, 62, 18, kStyleRightAligned},
    {1748, ControlKind::kLabel, "Mode", 4, 160, 40, 20},
    {lens_group::kManual, ControlKind::kRadio, "Manual", 50, 158, 74, 22, kStyleFirstOfGroup},
    {lens_group::kAuto, ControlKind::kRadio, "Auto", 128, 158, 58, 22},
    {lens_group::kOnce, ControlKind::kButton, "Once", 190, 156, 92, 24},
    {lens_group::kFixedDistance, ControlKind::kCheck, "WD(cm)", 6, 186, 72, 22},
    {1747, ControlKind::kLabel, "Near", 80, 188, 36, 20},
    {lens_group::kNear, ControlKind::kEdit, "", 118, 186, 60, 22, kStyleDigitsOnly},
    {1746, ControlKind::kLabel, "Far", 182, 188, 30, 20},
    {lens_group::kFar, ControlKind::kEdit, "", 214, 186, 68, 22, kStyleDigitsOnly},
};
constexpr DialogTemplate kLensTemplate{lens_group::kTemplate, "IDD_CAMERAAF", 288, 214, kLensControls};

// Controls spread over equal columns as the group widens, row by row.
constexpr int kRowTop[] = {lens_group::kCalibrate, 1749, lens_group::kFocal, 1752, lens_group::kSwitch};
// The order inside a row matters: RelayoutAnchors takes the index as the column number, so the ids
// have to run from left to right.
constexpr int kRowFocusTexts[] = {lens_group::kLowestFocus, lens_group::kFocusText, lens_group::kHighestFocus};
constexpr int kRowFNumbers[] = {lens_group::kFirstFNumber, lens_group::kFNumber, lens_group::kLastFNumber};
constexpr int kRowModes[] = {lens_group::kManual, lens_group::kAuto, lens_group::kOnce};
constexpr int kRowDistance[] = {1747, lens_group::kNear, 1746, lens_group::kFar};
constexpr std::span<const int> kSpreadRows[] = {kRowTop, kRowFocusTexts, kRowFNumbers, kRowModes, kRowDistance};

// These can be used only while the lens itself is switched to autofocus; ShowMfAf turns the whole
// set on or off, and ShowModeState then narrows it for the mode.
constexpr int kModeControls[] = {lens_group::kCalibrate, lens_group::kManual, lens_group::kAuto, lens_group::kOnce, lens_group::kFixedDistance, lens_group::kNear, lens_group::kFar};
// The controls that move the lens by hand. ShowModeState enables them in manual mode alone, so
// that they do not compete with a calibration or a focus run.
constexpr int kManualControls[] = {lens_group::kFocusSlider,  lens_group::kApertureSlider, lens_group::kFocusPlus,
                                   lens_group::kFocusMinus,   lens_group::kAperturePlus,   lens_group::kApertureMinus};

// Varnix parameters and HIS properties of the lens.
constexpr int32_t kLensParaMode = 42, kLensParaNear = 49, kLensParaFar = 50, kLensParaFixed = 48, kLensParaFocus = 25,
                  kLensParaAperture = 44, kLensParaId = 46, kLensParaSwitch = 47, kLensParaFocal = 43, kLensParaHighest = 45;
// The aperture takes two properties here where Varnix has one parameter: ReadLens reads the range
// first and the current value after it, and SendAperture writes only the current value.
constexpr int32_t kLensHisMode = 54, kLensHisNear = 63, kLensHisFar = 64, kLensHisFixed = 62, kLensHisFocus = 58, kLensHisAperture = 57,
                  kLensHisApertureRange = 56, kLensHisId = 60, kLensHisSwitch = 61, kLensHisFocal = 55, kLensHisHighest = 59;

// Ids without a control in the dialog are passed over.
void LensEnable(const QWidget& dlg, std::span<const int> ids, bool on) {
  for (int id : ids)
    if (QWidget* w = TemplateControlOf(dlg, id)) w->setEnabled(on);
}

// Lets a caller write the ids in braces, from which a span cannot be deduced. The list outlives
// the call, and the span is not kept beyond it.
void LensEnable(const QWidget& dlg, std::initializer_list<int> ids, bool on) {
  LensEnable(dlg, std::span<const int>(ids.begin(), ids.size()), on);
}

void LensText(const QWidget& dlg, int id, const QString& text) { SetItemText(TemplateControlOf(dlg, id), text); }

// A whole base-10 number and nothing else, or none.
std::optional<int32_t> LensWholeNumber(const std::string& text) {
  int32_t value = 0;
  // from_chars takes a minus sign but neither a plus sign nor leading blanks, and it does not
  // depend on the locale. "250" gives 250; "250cm" stops at the c, so end falls short and the
  // result is none. A number too large for 32 bits sets ec and gives none as well.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int32_t LensEditNumber(const QWidget& dlg, int id) {
  // Blanks around the number are dropped first, because LensWholeNumber refuses them. An empty or
  // unreadable edit counts as 0, so SendMode has a number to send in all cases.
  return LensWholeNumber(ItemText(TemplateControlOf(dlg, id)).trimmed().toStdString()).value_or(0);
}

}  // namespace lens_dialog_rows

using namespace lens_dialog_rows;

CCameraEflDlg::CCameraEflDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  // Only these three take up the extra width; the plus buttons beside the two sliders move along
  // with the right edge.
  for (int id : {lens_group::kName, lens_group::kApertureSlider, lens_group::kFocusSlider}) AddAnchor(id, kAnchorStretch);
  for (int id : {lens_group::kFocusPlus, lens_group::kAperturePlus}) AddAnchor(id, kAnchorMove);
  // The spread rows keep their rectangles from creation (placed by RelayoutAnchors).
  for (std::span<const int> row : kSpreadRows)
    for (int id : row) AddAnchor(id, kAnchorNone);
}

const DialogTemplate* CCameraEflDlg::FindTemplate(int templateId) const {
  // Ids other than the lens template's are left to the base class.
  return templateId == lens_group::kTemplate ? &kLensTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

QSlider* CCameraEflDlg::FocusSlider() const { return Control<QSlider>(*this, lens_group::kFocusSlider); }
QSlider* CCameraEflDlg::ApertureSlider() const { return Control<QSlider>(*this, lens_group::kApertureSlider); }
// Valid only after PrepareControls has put repeat buttons in place of the template's plain ones.
CRepeatButton* CCameraEflDlg::Step(int id) const { return Control<CRepeatButton>(*this, id); }

void CCameraEflDlg::PrepareControls() {
  // The camera supplies these three texts; they are edits only in looks.
  for (int id : {lens_group::kName, lens_group::kFocal, lens_group::kSwitch})
    Control<QLineEdit>(*this, id)->setReadOnly(true);
  struct StepRow {
    int id;
    bool focus;
    int direction;
  };
  for (const StepRow& row : {StepRow{lens_group::kFocusPlus, true, +1}, StepRow{lens_group::kFocusMinus, true, -1},
                             StepRow{lens_group::kAperturePlus, false, +1},
                             StepRow{lens_group::kApertureMinus, false, -1}}) {
    // The new button takes over the caption of the one it replaces. The replacement comes before
    // InitControls sets the repeat delays, which only a CRepeatButton has.
    auto* button =
        ReplaceControl(*this, row.id, new CRepeatButton(Control<QAbstractButton>(*this, row.id)->text(), this));
    // Not accelerated: a held lens button repeats at its delay throughout.
    connect(button, &QAbstractButton::clicked, this, [this, row] {
      if (row.focus) OnFocusStep(row.direction);
      else OnApertureStep(row.direction);
    });
  }
  // sliderMoved follows the user's drag, whereas valueChanged would also report the values the
  // poll puts in and send them back to the camera as commands.
  connect(FocusSlider(), &QSlider::sliderMoved, this, &CCameraEflDlg::OnFocusDragged);
  connect(ApertureSlider(), &QSlider::sliderMoved, this, &CCameraEflDlg::OnApertureDragged);
  connect(FocusSlider(), &QSlider::sliderReleased, this, &CCameraEflDlg::OnFocusReleased);
  connect(ApertureSlider(), &QSlider::sliderReleased, this, &CCameraEflDlg::OnApertureReleased);
  const auto onClick = [this](int id, void (CCameraEflDlg::*handler)()) {
    connect(Control<QAbstractButton>(*this, id), &QAbstractButton::clicked, this, handler);
  };
  // clicked is emitted for the user's click but not by setChecked, so CheckRadios can change the
  // radios without sending a mode.
  onClick(lens_group::kCalibrate, &CCameraEflDlg::OnCalibrate);
  onClick(lens_group::kAuto, &CCameraEflDlg::OnAuto);
  onClick(lens_group::kManual, &CCameraEflDlg::OnManual);
  onClick(lens_group::kOnce, &CCameraEflDlg::OnOnce);
}

void CCameraEflDlg::InitControls() {
  if (owner() != nullptr && owner()->Profile() != nullptr) {
    const ProfileStore& profile = *owner()->Profile();
    for (const auto& [id, name] : {std::pair{lens_group::kNear, "Near"}, std::pair{lens_group::kFar, "Far"}}) {
      const std::string text = profile.GetProfileString("CameraAf", name, "");
      // Only a whole number: a value with anything after it is not taken.
      if (const std::optional<int32_t> value = LensWholeNumber(text)) LensText(*this, id, QString::number(*value));
    }
    Control<QAbstractButton>(*this, lens_group::kFixedDistance)
        ->setChecked(profile.GetProfileInt("CameraAf", "WD", 0) != 0);
  }
  // Kept because ShowModeState replaces the caption with the stop text during a run and has to put
  // it back afterwards. It must be read before the first mode is shown.
  onceCaption_ = ItemText(TemplateControlOf(*this, lens_group::kOnce));
  for (int id : {lens_group::kHighestFocus, lens_group::kLowestFocus, lens_group::kFocusText,
                 lens_group::kLastFNumber, lens_group::kFirstFNumber, lens_group::kFNumber})
    LensText(*this, id, QString());
  Step(lens_group::kFocusPlus)->SetRepeatDelay(250);
  Step(lens_group::kFocusMinus)->SetRepeatDelay(250);
  // An aperture step repeats four times slower than a focus step: 1000 against 250.
  Step(lens_group::kAperturePlus)->SetRepeatDelay(1000);
  Step(lens_group::kApertureMinus)->SetRepeatDelay(1000);
  TemplateControlOf(*this, lens_group::kFixedDistance)->setToolTip(xlate_qstring("ids_workd"));
  for (int id : {1749, lens_group::kFocal}) TemplateControlOf(*this, id)->setToolTip(xlate_qstring("ids_efl"));
  // The hold timers are not started here: a step or the release of a slider starts them. They are
  // not single-shot, so their handlers stop them.
  focusHold_ = new QTimer(this);
  focusHold_->setInterval(lens_group::kFocusHoldMs);
  connect(focusHold_, &QTimer::timeout, this, &CCameraEflDlg::OnFocusHold);
  apertureHold_ = new QTimer(this);
  apertureHold_->setInterval(lens_group::kApertureHoldMs);
  connect(apertureHold_, &QTimer::timeout, this, &CCameraEflDlg::OnApertureHold);
  poll_ = new QTimer(this);
  poll_->setInterval(lens_group::kPollMs);
  connect(poll_, &QTimer::timeout, this, &CCameraEflDlg::OnPollTimer);
  // The poll runs from here on whatever camera is present; OnPollTimer returns early when there is
  // no usable lens.
  poll_->start();
}

// ---- the camera's calls ----

bool CCameraEflDlg::IsLensUsable() const {
  // The handlers that pass this test may use owner() without another check.
  if (owner() == nullptr) return false;
  switch (kind()) {
    case kOstrelCamera:
      // This does not ask for the lens controller flag, which OstrelLens does. Without that flag
      // ReadMode gives none, so the view stays uninitialised.
      return (familyFlags() & kFamilyFocusEfl) && camera() != nullptr && owner()->OstrelCalls() != nullptr;
    case kVarnixCamera:
      // A Varnix camera names its lens by its own record's flag.
      return camera() != nullptr && ((familyFlags() & kFamilyFocusEfl) || (varnixInfo().flags & kVarnixInfoLensAf));
    case kEngineDevice: return (familyFlags() & kFamilyFocusEfl) != 0;
    default: return false;
  }
}

bool CCameraEflDlg::OstrelLens() const {
  return kind() == kOstrelCamera && (modelInfo().flag & lens_group::kFlagLensController) && owner() != nullptr &&
         owner()->OstrelCalls() != nullptr;
}

// None means the mode could not be read, which is not the same as any mode. The poll then leaves
// the view alone, and OnOnce treats it as no run in progress.
std::optional<int32_t> CCameraEflDlg::ReadMode() const {
  switch (kind()) {
    case kOstrelCamera: {
      if (!OstrelLens()) return std::nullopt;
      // The state: the mode, the controller's result, whether the stops are known.
      alignas(8) int32_t state[4] = {};
      // A negative result is a failure; the array is then ignored.
      if (owner()->OstrelCalls()->get_AFState(state) < 0) return std::nullopt;
      return state[0];
    }
    case kVarnixCamera: return owner()->Varnix().GetPara(camera(), kLensParaMode);
    case kEngineDevice: return owner()->Engine().GetHis(kLensHisMode);
    default: return std::nullopt;
  }
}

// Gives a complete reading or none. Because a partial one is never returned, current_ cannot mix
// values from two polls.
std::optional<LensInfo> CCameraEflDlg::ReadLens() const {
  const auto name = [this](int32_t id) -> const char* {
    // The lookup function is optional; without it the name is null, and OnPollTimer then leaves
    // the name edit as it is.
    return owner()->Setup().lensName ? owner()->Setup().lensName(uint16_t(id)) : nullptr;
  };
  LensReadings r;
  switch (kind()) {
    case kOstrelCamera: {
      if (!OstrelLens()) return std::nullopt;
      LensInfo library{};
      if (owner()->OstrelCalls()->get_LensInfo(&library) < 0) return std::nullopt;
      return DecodeOstrelLens(library);
    }
    case kVarnixCamera: {
      const VarnixCalls& v = owner()->Varnix();
      // The first failing read ends the poll.
      for (const auto& [id, out] : {std::pair{kLensParaId, &r.id}, std::pair{kLensParaSwitch, &r.lensSwitch},
                                    std::pair{kLensParaFocal, &r.focalLength}, std::pair{kLensParaHighest, &r.highestFocus},
                                    std::pair{kLensParaFocus, &r.focus}, std::pair{kLensParaAperture, &r.aperture}}) {
        // Ids are paired with the fields they fill, so a new reading needs just one more pair. The
        // name is looked up after the loop because it depends on the id read here.
        const std::optional<int32_t> value = v.GetPara(camera(), id);
        if (!value) return std::nullopt;
        *out = *value;
      }
      r.name = name(r.id);
      return DecodeVarnixLens(r);
    }
    case kEngineDevice: {
      const EngineCalls engine = owner()->Engine();
      for (const auto& [id, out] : {std::pair{kLensHisId, &r.id}, std::pair{kLensHisSwitch, &r.lensSwitch},
                                    std::pair{kLensHisFocal, &r.focalLength}, std::pair{kLensHisHighest, &r.highestFocus},
                                    std::pair{kLensHisFocus, &r.focus}, std::pair{kLensHisApertureRange, &r.aperture}}) {
        // For this kind r.aperture receives the range, not the current stop; the current stop is
        // read separately below.
        const std::optional<int32_t> value = engine.GetHis(id);
        if (!value) return std::nullopt;
        *out = *value;
      }
      // The current aperture is asked for only when the range makes sense. With an invalid range
      // the lens is still decoded, without a current aperture; with a valid range a failing read
      // drops the whole reading.
      if (EngineApertureRangeValid(r.aperture)) {
        r.currentAperture = engine.GetHis(kLensHisAperture);
        if (!r.currentAperture) return std::nullopt;
      }
      r.name = name(r.id);
      return DecodeEngineLens(r);
    }
    default: return std::nullopt;
  }
}

void CCameraEflDlg::SendMode(int32_t mode) const {
  // Near, far and the fixed distance matter only to a mode in which the camera searches for focus,
  // so Varnix and engine cameras get them for those modes alone. An Ostrel camera takes all four
  // values in one call whatever the mode.
  const bool limits = mode == lens_group::kModeOnce || mode == lens_group::kModeAuto;
  const int32_t nearLimit = LensEditNumber(*this, lens_group::kNear), farLimit = LensEditNumber(*this, lens_group::kFar);
  const int32_t fixed = Control<QAbstractButton>(*this, lens_group::kFixedDistance)->isChecked() ? 1 : 0;
  switch (kind()) {
    case kOstrelCamera:
      if (OstrelLens()) owner()->OstrelCalls()->put_AFMode(mode, fixed, nearLimit, farLimit);
      return;
    case kVarnixCamera: {
      const VarnixCalls& v = owner()->Varnix();
      // The limits are written before the mode, so that they are in place when the mode starts the
      // search.
      if (limits) {
        v.PutPara(camera(), kLensParaNear, nearLimit);
        v.PutPara(camera(), kLensParaFar, farLimit);
        v.PutPara(camera(), kLensParaFixed, fixed);
      }
      v.PutPara(camera(), kLensParaMode, mode);
      return;
    }
    case kEngineDevice: {
      const EngineCalls engine = owner()->Engine();
      if (limits) {
        engine.PutHis(kLensHisNear, nearLimit);
        engine.PutHis(kLensHisFar, farLimit);
        engine.PutHis(kLensHisFixed, fixed);
      }
      engine.PutHis(kLensHisMode, mode);
      return;
    }
    default: return;
  }
}

// The position is in the camera's own units, the same as lowestFocus to highestFocus on the
// slider, so it needs no conversion.
void CCameraEflDlg::SendFocus(int32_t position) const {
  if (kind() == kOstrelCamera && OstrelLens()) owner()->OstrelCalls()->put_AFFMPos(position);
  else if (kind() == kVarnixCamera) owner()->Varnix().PutPara(camera(), kLensParaFocus, position);
  else if (kind() == kEngineDevice) owner()->Engine().PutHis(kLensHisFocus, position);
}

// The slider counts stops from 0. Ostrel takes that index as it is, while the other two want the
// absolute stop: with a lowestAperture of 3, index 2 is sent as 5.
void CCameraEflDlg::SendAperture(int32_t relative) const {
  if (kind() == kOstrelCamera && OstrelLens()) owner()->OstrelCalls()->put_AFAperture(uint32_t(relative));
  else if (kind() == kVarnixCamera) owner()->Varnix().PutPara(camera(), kLensParaAperture, relative + current_.lowestAperture);
  else if (kind() == kEngineDevice) owner()->Engine().PutHis(kLensHisAperture, relative + current_.lowestAperture);
}

// ---- the view ----

void CCameraEflDlg::EnableModeControls(bool on) { LensEnable(*this, kModeControls, on); }
void CCameraEflDlg::EnableManualControls(bool on) { LensEnable(*this, kManualControls, on); }

void CCameraEflDlg::CheckRadios(bool manual, bool automatic) {
  // Radios of one group: both may have to be clear, which the group alone never allows.
  for (const auto& [id, on] : {std::pair{lens_group::kManual, manual}, std::pair{lens_group::kAuto, automatic}}) {
    auto* radio = Control<QAbstractButton>(*this, id);
    QButtonGroup* group = radio->group();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // change and restored right after it.
    if (group != nullptr) group->setExclusive(false);
    radio->setChecked(on);
    if (group != nullptr) group->setExclusive(true);
  }
}

// Sets the controls for one mode, assuming that EnableModeControls has already set the general
// state; manual and auto switch on only some of that set. The radios are cleared for calibration
// and a single run, but checking one is left to the caller or to the user's click.
void CCameraEflDlg::ShowModeState(int32_t mode) {
  auto* once = Control<QAbstractButton>(*this, lens_group::kOnce);
  switch (mode) {
    case lens_group::kModeCalibrate:
      EnableManualControls(false);
      CheckRadios(false, false);
      EnableModeControls(false);
      once->setText(onceCaption_);
      return;
    case lens_group::kModeManual:
      EnableManualControls(true);
      LensEnable(*this, {lens_group::kManual, lens_group::kAuto}, true);
      once->setEnabled(true);
      once->setText(onceCaption_);
      return;
    case lens_group::kModeOnce:
      EnableManualControls(false);
      CheckRadios(false, false);
      LensEnable(*this, {lens_group::kManual, lens_group::kAuto}, false);
      // While the run goes the button stops it.
      once->setText(xlate_qstring("ids_stop"));
      return;
    case lens_group::kModeAuto:
      EnableManualControls(false);
      LensEnable(*this, {lens_group::kManual}, true);
      // A single run cannot be started out of continuous autofocus; the user has to go back to
      // manual first, so that radio stays enabled.
      once->setEnabled(false);
      once->setText(onceCaption_);
      return;
    default: return;
  }
}

void CCameraEflDlg::ShowFocus(int32_t position) {
  {
    // setValue emits sliderMoved too while the user holds the handle. Unblocked, a position read
    // from the camera would come back through OnFocusDragged as a new command.
    const QSignalBlocker block(FocusSlider());
    FocusSlider()->setValue(position);
  }
  LensText(*this, lens_group::kFocusText, QString::number(position));
}

void CCameraEflDlg::ShowFocusRange() {
  {
    const QSignalBlocker block(FocusSlider());
    // A highest value below the lowest would make an invalid range, so the upper end is raised to
    // the lowest. The labels still show the values as read.
    FocusSlider()->setRange(current_.lowestFocus, std::max(current_.lowestFocus, current_.highestFocus));
    FocusSlider()->setTickInterval(200);
  }
  LensText(*this, lens_group::kHighestFocus, QString::number(current_.highestFocus));
  LensText(*this, lens_group::kLowestFocus, QString::number(current_.lowestFocus));
  // During a user's move the slider's position is left to the user; OnFocusHold shows the camera's
  // position later.
  if (focusIdle_) ShowFocus(current_.focus);
}

void CCameraEflDlg::ShowAperture(int32_t relative) {
  {
    const QSignalBlocker block(ApertureSlider());
    ApertureSlider()->setValue(relative);
  }
  // A stop without a text leaves the previous f-number standing.
  if (const char* text = ApertureText(current_, relative)) LensText(*this, lens_group::kFNumber, QString::fromLatin1(text));
}

void CCameraEflDlg::ShowApertureRange() {
  {
    const QSignalBlocker block(ApertureSlider());
    // With 8 stops the slider runs from 0 to 7; with none it is held at 0 to 0.
    ApertureSlider()->setRange(0, std::max(0, current_.apertureSteps - 1));
  }
  const char* last = ApertureText(current_, current_.apertureSteps - 1);
  const char* first = ApertureText(current_, 0);
  LensText(*this, lens_group::kLastFNumber, last != nullptr ? QString::fromLatin1(last) : QString());
  LensText(*this, lens_group::kFirstFNumber, first != nullptr ? QString::fromLatin1(first) : QString());
  ShowAperture(current_.aperture);
}

void CCameraEflDlg::ShowMfAf(int32_t mode) {
  // Any switch value other than manual is shown as AF.
  const bool manualLens = current_.lensSwitch == kLensSwitchManual;
  LensText(*this, lens_group::kSwitch, manualLens ? QStringLiteral("MF") : QStringLiteral("AF"));
  if (!manualLens && initialised_) {
    // The whole set goes on first and ShowModeState then takes away what the mode forbids. In the
    // reverse order the controls it had disabled would come back on.
    EnableModeControls(true);
    ShowModeState(mode);
  } else {
    // The lens is switched to manual focus: nothing here can drive it.
    EnableModeControls(false);
    EnableManualControls(false);
  }
}

// Redraws only what changed between two readings, so an unchanged lens costs no widget updates at
// each poll.
void CCameraEflDlg::ApplyLensInfo(int32_t mode) {
  // In these modes the camera moves the lens itself, so its position is followed even if the user
  // touched a slider a moment ago.
  const bool running = mode == lens_group::kModeOnce || mode == lens_group::kModeAuto;
  if (current_.focalLength != shown_.focalLength)
    LensText(*this, lens_group::kFocal, QString::asprintf("%umm", unsigned(current_.focalLength)));
  // A different set of stops means different end labels and slider range as well, so the whole
  // aperture row is rebuilt instead of one value.
  if (current_.fNumbers == shown_.fNumbers && current_.apertureSteps == shown_.apertureSteps) {
    if (current_.aperture != shown_.aperture && (apertureIdle_ || running)) ShowAperture(current_.aperture);
  } else {
    ShowApertureRange();
  }
  if (current_.highestFocus == shown_.highestFocus && current_.lowestFocus == shown_.lowestFocus) {
    if (current_.focus != shown_.focus && (focusIdle_ || running)) ShowFocus(current_.focus);
  } else {
    ShowFocusRange();
  }
  if (current_.lensSwitch != shown_.lensSwitch) ShowMfAf(mode);
}

// ---- refresh, poll and profile ----

void CCameraEflDlg::UpdateFromCamera() {
  if (!IsLensUsable()) {
    EnableModeControls(false);
    EnableManualControls(false);
    return;
  }
  // A hold timer still running from before finds its flag already set and does nothing but stop.
  focusIdle_ = apertureIdle_ = true;
  // Drops the readings of the earlier camera; with initialised_ cleared below, the next good poll
  // rebuilds everything from the new one.
  current_ = shown_ = LensInfo{};
  CheckRadios(false, false);
  initialised_ = false;
  // The controller starts from calibration, with no working distance.
  if (OstrelLens()) owner()->OstrelCalls()->put_AFMode(lens_group::kModeCalibrate, 0, 0, 0);
}

void CCameraEflDlg::OnPollTimer() {
  if (!IsLensUsable()) return;
  const std::optional<int32_t> mode = ReadMode();
  // A mode outside manual to auto leaves the view as it stands and, after a calibration was
  // ordered, leaves it uninitialised until such a mode is reported.
  if (!mode || *mode < lens_group::kModeManual || *mode > lens_group::kModeAuto) return;
  const std::optional<LensInfo> lens = ReadLens();
  // Returning before the assignment keeps the last good reading in current_, which the hold
  // handlers may still show.
  if (!lens) return;
  current_ = *lens;
  if (!initialised_) {
    initialised_ = true;
    if (current_.name != nullptr) LensText(*this, lens_group::kName, QString::fromUtf8(current_.name));
    ShowFocusRange();
    ShowApertureRange();
    LensText(*this, lens_group::kFocal, QString::asprintf("%umm", unsigned(current_.focalLength)));
    // During a single run both comparisons are false and both radios stay clear.
    CheckRadios(*mode == lens_group::kModeManual, *mode == lens_group::kModeAuto);
    EnableModeControls(true);
    ShowModeState(*mode);
    // Last: a lens switched to manual focus leaves every control disabled.
    ShowMfAf(*mode);
  } else {
    // A single run clears both radios, so the first poll that finds the camera back in manual mode
    // comes here, checks Manual and gives the slider and step controls back.
    if (*mode == lens_group::kModeManual && !Control<QAbstractButton>(*this, lens_group::kManual)->isChecked()) {
      CheckRadios(true, false);
      ShowModeState(lens_group::kModeManual);
      LensEnable(*this, {lens_group::kManual}, true);
      Control<QAbstractButton>(*this, lens_group::kOnce)->setText(onceCaption_);
    }
    ApplyLensInfo(*mode);
  }
  // Also records values that were not drawn because a hold was active. The later polls then see no
  // difference, which is why the hold handlers redraw from current_ themselves.
  shown_ = current_;
}

void CCameraEflDlg::OnActivityChanged(bool /*on*/, uint32_t bits) {
  // The settings are saved only when the activity bits report a closed live frame; the other
  // activity changes are ignored.
  if (!(bits & kActivityLiveFrameClosed) || !IsLensUsable() || owner() == nullptr || owner()->Profile() == nullptr)
    return;
  ProfileStore& profile = *owner()->Profile();
  // The text is stored as typed. InitControls checks on the way back that it is a whole number.
  profile.WriteProfileString("CameraAf", "Near", ItemText(TemplateControlOf(*this, lens_group::kNear)).toStdString());
  profile.WriteProfileString("CameraAf", "Far", ItemText(TemplateControlOf(*this, lens_group::kFar)).toStdString());
  profile.WriteProfileInt("CameraAf", "WD",
                          Control<QAbstractButton>(*this, lens_group::kFixedDistance)->isChecked() ? 1 : 0);
}

// ---- the user's commands ----

void CCameraEflDlg::SetLensMode(int32_t mode) {
  SendMode(mode);
  if (owner() != nullptr) {
    // A mode of its own is known at once; a run reports its state as it goes.
    if (mode == lens_group::kModeCalibrate || mode == lens_group::kModeManual) owner()->SetAfFeedbackCache(0);
    else owner()->RefreshAfCache();
  }
  ShowModeState(mode);
  if (mode == lens_group::kModeCalibrate) CheckRadios(false, false);
}

void CCameraEflDlg::OnCalibrate() {
  if (!IsLensUsable()) return;
  initialised_ = false;  // the next poll builds the whole view again
  SetLensMode(lens_group::kModeCalibrate);
}

void CCameraEflDlg::OnAuto() {
  // Before the first good poll the lens data is still empty, so a click is ignored.
  if (IsLensUsable() && initialised_) SetLensMode(lens_group::kModeAuto);
}

void CCameraEflDlg::OnManual() {
  if (IsLensUsable() && initialised_) SetLensMode(lens_group::kModeManual);
}

void CCameraEflDlg::OnOnce() {
  if (!IsLensUsable() || !initialised_) return;
  // The camera is asked instead of trusting the caption, since the run may have ended after the
  // last poll. A mode that cannot be read compares unequal, and the click then starts a run.
  if (ReadMode() == lens_group::kModeOnce) {
    // The run goes on: the button stops it.
    SetLensMode(lens_group::kModeManual);
    // The single run had cleared both radios, and the user clicked a button, not a radio, so
    // Manual has to be checked here.
    CheckRadios(true, false);
  } else {
    SetLensMode(lens_group::kModeOnce);
  }
}

void CCameraEflDlg::OnFocusStep(int direction) {
  if (!IsLensUsable() || !initialised_) return;
  const int32_t step = owner()->Setup().afStep;
  // Counts from the slider, not from the last reading, so that repeated steps add up while the
  // lens is still on its way. At 100 with a step of 20 and an upper end of 110, v is 120: the
  // slider stays at 100, but 120 is sent.
  const int32_t v = FocusSlider()->value() + (direction > 0 ? step : -step);
  if (v >= current_.lowestFocus && v <= current_.highestFocus) {
    shown_.focus = int16_t(v);
    ShowFocus(v);
  }
  focusIdle_ = false;
  // Starting a running timer begins its interval again, so the hold ends only after the last of a
  // series of steps.
  focusHold_->start();
  // Past the end too: the lens stops at its own limit.
  SendFocus(v);
}

void CCameraEflDlg::OnApertureStep(int direction) {
  if (!IsLensUsable() || !initialised_) return;
  const int32_t value = ApertureSlider()->value();
  int32_t r = 0;
  if (direction > 0) {
    r = value + 1;
    // Unlike a focus step, a step beyond either end is dropped: with 8 stops, plus at index 7
    // gives 8 and returns without sending.
    if (r >= current_.apertureSteps) return;
  } else {
    if (value <= 0) return;
    r = value - 1;
  }
  shown_.aperture = uint8_t(r);
  ShowAperture(r);
  apertureIdle_ = false;
  apertureHold_->start();
  SendAperture(r);
}

void CCameraEflDlg::OnFocusDragged(int value) {
  if (!IsLensUsable() || !initialised_) return;
  // No hold timer is started during the drag; the release does that, so however long the drag
  // lasts, the flag stays cleared by it.
  focusIdle_ = false;
  LensText(*this, lens_group::kFocusText, QString::number(value));
  SendFocus(value);
}

void CCameraEflDlg::OnApertureDragged(int value) {
  // A stop that has no f-number text is neither shown nor sent.
  if (!IsLensUsable() || !initialised_ || ApertureText(current_, value) == nullptr) return;
  apertureIdle_ = false;
  LensText(*this, lens_group::kFNumber, QString::fromLatin1(ApertureText(current_, value)));
  SendAperture(value);
}

void CCameraEflDlg::OnFocusReleased() { focusHold_->start(); }
void CCameraEflDlg::OnApertureReleased() { apertureHold_->start(); }

// Ends the user's claim on the slider and shows where the lens really is, which may differ from
// where it was sent. The flag may already be set by a reset, and then there is nothing to show.
void CCameraEflDlg::OnFocusHold() {
  focusHold_->stop();
  if (focusIdle_) return;
  focusIdle_ = true;
  ShowFocus(current_.focus);
}

void CCameraEflDlg::OnApertureHold() {
  apertureHold_->stop();
  if (apertureIdle_) return;
  apertureIdle_ = true;
  ShowAperture(current_.aperture);
}

void CCameraEflDlg::RelayoutAnchors() {
  // The base class places the stretched and moved controls first; the spread rows are then laid
  // out here from their initial rectangles, so rounding does not build up over repeated resizes.
  CCameraBaseDlg::RelayoutAnchors();
  const CtrlAnchorLayout& layout = anchorLayout();
  if (!layout.Ready()) return;
  const int grown = width() - layout.DesignRect().Width();
  for (std::span<const int> row : kSpreadRows) {
    // At 60 more than the design width, a row of three gets a share of 20: its controls move by 0,
    // 20 and 40 and become 20 wider. A remainder is left unused at the right. The cast keeps the
    // division signed, as grown is negative in a narrower window.
    const int share = grown / int(row.size());
    for (size_t k = 0; k < row.size(); ++k) {
      const AnchorRect* rect = layout.InitialRect(row[k]);
      QWidget* w = TemplateControlOf(*this, row[k]);
      if (rect == nullptr || w == nullptr) continue;
      w->setGeometry(rect->left + int(k) * share, rect->top, rect->Width() + share, rect->Height());
    }
  }
}

// Makes the dialog available under its class name. The factory builds a new dialog on each call
// and hands over its ownership.
void RegisterLensDialog(DialogRegistry& registry) {
  registry.Register("CCameraEflDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraEflDlg>(s); });
}

}  // namespace kestrix::camera
