/*
 * Turns clicks on groups of radios into device writes, and device answers into checked radios.
 * Each form supplies a table of control ids and values; PrepareControls ties every radio to Choose
 * with its row's value, and UpdateFromCamera goes the other way through EnableRadios and
 * CheckValue. The route to the device depends on kind(): Ostrel cameras, Varnix cameras and engine
 * devices each have their own call interface from the owning pane. The conversion-gain forms share
 * one implementation and are told apart by model flags. Besides refreshes, a restarted stream and
 * a pixel-format message can also change what the radios show.
 */
#include "camera_mode_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "pixel_formats.h"
#include "varnix_params.h"
#include "xlate_qt.h"

namespace kestrix::camera {

using namespace mode_group;

namespace mode_radios {

constexpr mode_group::ModeRadio kColourModeRadios[] = {{kColor, 0}, {kGray, 1}};
constexpr mode_group::ModeRadio kModeFbsRadios[] = {{kColor, 0}, {kGray, 1}, {kNegative, 2}};
constexpr mode_group::ModeRadio kSampleRadios[] = {{kBin, 0}, {kSkip, 1}};
// Rows may stand in any order, because the value is matched and not the position: high gain is 1
// and low gain 0, while 2 means HDR in one form and medium gain in another.
constexpr mode_group::ModeRadio kCgRadios[] = {{kHcg, 1}, {kLcg, 0}};
constexpr mode_group::ModeRadio kCgHdrRadios[] = {{kHcg, 1}, {kLcg, 0}, {kHdr, 2}};
constexpr mode_group::ModeRadio kCgHmlRadios[] = {{kHcg, 1}, {kMcg, 2}, {kLcg, 0}};

}  // namespace mode_radios

using namespace mode_radios;

void CCameraRadioModeDlg::PrepareControls() {
  for (const mode_group::ModeRadio& r : radios_) {
    const int32_t value = r.value;
    // The value is captured by copy because `r` ends with the loop. The signal is clicked and not
    // toggled, so CheckValue can change radios without writing to the camera.
    connect(Control<QAbstractButton>(*this, r.id), &QAbstractButton::clicked, this, [this, value] { Choose(value); });
  }
}

void CCameraRadioModeDlg::EnableRadios(bool on) const {
  for (const mode_group::ModeRadio& r : radios_) Control<QAbstractButton>(*this, r.id)->setEnabled(on);
}

// With the two-radio gain table, a value of 2 matches no row and leaves both radios clear.
void CCameraRadioModeDlg::CheckValue(int32_t value) const {
  // Radios of one group are exclusive; clearing the others needs it switched off.
  for (const mode_group::ModeRadio& r : radios_) {
    auto* radio = Control<QAbstractButton>(*this, r.id);
    const bool exclusive = radio->autoExclusive();
    radio->setAutoExclusive(false);
    radio->setChecked(r.value == value);
    radio->setAutoExclusive(exclusive);
  }
}

// Null unless an Ostrel camera is attached to an owned dialog, so callers can use the result as
// their test for that camera kind.
CameraCalls* CCameraRadioModeDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

// ---- colour or grey ----

CCameraModeDlg::CCameraModeDlg(const CameraPaneState* state) : CCameraRadioModeDlg(state, kColourModeRadios) {}

void CCameraModeDlg::Choose(int32_t value) {
  if (owner() == nullptr) return;
  if (HasColourCamera()) {
    if (kind() == kOstrelCamera) {
      if (CameraCalls* cam = Ostrel()) cam->put_Chrome(value);
    } else if (kind() == kVarnixCamera) {
      // The parameter's `fixed` mark selects the interface: the chrome switch when it is set, the
      // general parameter otherwise. UpdateFromCamera makes the same choice, so that it reads what
      // was written here.
      if (VarnixParamOf(varnixInfo(), kVarnixChrome).fixed != 0)
        owner()->Varnix().PutChrome(camera(), value != 0);
      else
        owner()->Varnix().PutPara(camera(), kVarnixChrome, value);
    }
    return;
  }
  if (kind() != kEngineDevice) return;
  const EngineCalls engine = owner()->Engine();
  // These devices hold the mode in two places, and both are written. FBS devices are left out of
  // both branches unless this flag is set too, since CCameraModeFbsDlg writes their mode.
  if (familyFlags() & kFamilyHisAbove10) {
    engine.PutHis(kHisMono, value);
    engine.PutChrome(value);
  } else if (!(familyFlags() & kFamilyFbs)) {
    engine.PutChrome(value);
    if (familyFlags() & kFamilySam) {
      // The event is posted, so the histogram reads its channels after this click has been
      // handled. Qt takes ownership of the event and deletes it.
      CCameraBaseDlg* histogram = owner()->Dialog("CCameraHistogramDlg");
      if (histogram != nullptr && histogram->HasWindow())
        QCoreApplication::postEvent(histogram, new QEvent(kHistogramChannelsEvent));
    }
  }
}

void CCameraModeDlg::UpdateFromCamera() {
  EnableRadios(HasColourCamera() || kind() == kEngineDevice);
  if (owner() == nullptr) return;
  // Starts as colour, which is also what is shown when a read fails.
  int32_t value = 0;
  if (HasColourCamera()) {
    if (kind() == kOstrelCamera) {
      if (CameraCalls* cam = Ostrel()) cam->get_Chrome(&value);
    } else if (kind() == kVarnixCamera) {
      if (VarnixParamOf(varnixInfo(), kVarnixChrome).fixed != 0)
        value = owner()->Varnix().GetChrome(camera()).value_or(false) ? 1 : 0;
      else
        value = owner()->Varnix().GetPara(camera(), kVarnixChrome).value_or(0);
    }
  } else if (camera() != nullptr) {
    value = 1;  // a monochrome camera is always grey
  } else if (kind() == kEngineDevice) {
    const EngineCalls engine = owner()->Engine();
    if (familyFlags() & kFamilyHisAbove10)
      value = engine.GetHis(kHisMono).value_or(0);
    else if (!(familyFlags() & kFamilyFbs))
      value = engine.GetChrome();
  }
  // Any non-zero answer counts as grey. Without a camera the radios are disabled and keep their
  // last check mark.
  if (kind() != kNoCamera) CheckValue(value != 0 ? 1 : 0);
}

void CCameraModeDlg::OnActivityChanged(bool, uint32_t bits) {
  // The stream (re)started: the device may deliver other pictures now.
  if (owner() == nullptr || kind() != kEngineDevice || (familyFlags() & kFamilyFbs) || !(bits & kActivityVideoSized))
    return;
  const EngineCalls engine = owner()->Engine();
  // The chrome state is the fallback: where the HIS value can be read it replaces this one.
  int32_t value = engine.GetChrome();
  if (familyFlags() & kFamilyHisAbove10) value = engine.GetHis(kHisMono).value_or(value);
  CheckValue(value != 0 ? 1 : 0);
}

CCameraModeFbsDlg::CCameraModeFbsDlg(const CameraPaneState* state) : CCameraRadioModeDlg(state, kModeFbsRadios) {}

void CCameraModeFbsDlg::Choose(int32_t value) {
  if (owner() != nullptr && IsFbs()) owner()->Engine().PutFbs(kFbsMono, value);
}

void CCameraModeFbsDlg::UpdateFromCamera() {
  if (owner() == nullptr || !IsFbs()) {
    EnableRadios(false);
    return;
  }
  // Not folded to 0 or 1, because 2 is the negative mode here. A failed read shows colour.
  const int32_t value = owner()->Engine().GetFbs(kFbsMono).value_or(0);
  EnableRadios(true);
  CheckValue(value);
}

// ---- binning or skipping ----

CCameraSampleDlg::CCameraSampleDlg(const CameraPaneState* state) : CCameraRadioModeDlg(state, kSampleRadios) {}

void CCameraSampleDlg::Choose(int32_t value) {
  if (owner() == nullptr) return;
  if (CameraCalls* cam = Ostrel()) {
    // The mode is written before the frame rate is refreshed, so that the refresh sees the range
    // of the new sampling.
    cam->put_Mode(value);
    // A frame-rate-control camera's rate range depends on the sampling.
    if ((modelInfo().flag & kFlagFrameRateControl) && state().caps.Precise) owner()->RefreshFrameRate();
  } else if (kind() == kVarnixCamera && camera() != nullptr && VarnixAdjustable(varnixInfo(), kVarnixSampling)) {
    owner()->Varnix().PutPara(camera(), kVarnixSampling, value);
  }
}

void CCameraSampleDlg::UpdateFromCamera() {
  // Stays empty when no camera serves the group or the read fails. The radios are then disabled
  // and their check mark is left alone.
  std::optional<int32_t> value;
  if (owner() != nullptr) {
    if (CameraCalls* cam = Ostrel()) {
      int32_t v = 0;
      if (cam->get_Mode(&v) >= 0) value = v;
    } else if (kind() == kVarnixCamera && camera() != nullptr && VarnixAdjustable(varnixInfo(), kVarnixSampling)) {
      value = owner()->Varnix().GetPara(camera(), kVarnixSampling);
    }
  }
  EnableRadios(value.has_value());
  // Any non-zero mode is shown as skipping, so an answer of 2 checks the same radio as 1.
  if (value) CheckValue(*value != 0 ? 1 : 0);
}

// ---- readout ----

CCameraReadoutDlg::CCameraReadoutDlg(const CameraPaneState* state) : CCameraRadioModeDlg(state, kSampleRadios) {}

// The readout borrows the sampling table and its control ids, so the texts are replaced here:
// value 0 becomes IWR and value 1 ITR.
void CCameraReadoutDlg::InitControls() {
  Control<QAbstractButton>(*this, kBin)->setText(xlate_qstring("ids_iwr"));
  Control<QAbstractButton>(*this, kSkip)->setText(xlate_qstring("ids_itr"));
}

void CCameraReadoutDlg::Choose(int32_t value) {
  if (CameraCalls* cam = Ostrel()) cam->put_Option(kOptionReadout, value);
}

void CCameraReadoutDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  int32_t value = 0;
  const bool read = cam != nullptr && cam->get_Option(kOptionReadout, &value) >= 0;
  EnableRadios(read);
  // The value is passed unchanged, so an answer other than 0 or 1 clears both radios.
  if (read) CheckValue(value);
}

// ---- conversion gain ----

CCameraCGDlg::CCameraCGDlg(const CameraPaneState* state)
    : CCameraCGBaseDlg(state, {kCgRadios, kFlagCg, kFlagCgHdr | kFlagCgHml, true, true}) {}
// Needs the HDR gain flag and excludes nothing. It does not follow the pixel format, so message
// 1129 leaves its radios as they are.
CCameraCGHDRDlg::CCameraCGHDRDlg(const CameraPaneState* state)
    : CCameraCGBaseDlg(state, {kCgHdrRadios, kFlagCgHdr, 0, false, false}) {}
// Both flags must be present, together 0x100000004000000. The pixel format is looked at on message
// 1129 but not during a refresh.
CCameraCGHMLDlg::CCameraCGHMLDlg(const CameraPaneState* state)
    : CCameraCGBaseDlg(state, {kCgHmlRadios, kFlagCg | kFlagCgHml, 0, true, false}) {}

// The excluded flags keep the plain form off models that have a richer one: flags 0x804000000
// contain the required 0x04000000 but also the HDR bit, so the plain form refuses and the HDR form
// serves. A true result also guarantees that Ostrel() is not null.
bool CCameraCGBaseDlg::Serves() const {
  const uint64_t flags = modelInfo().flag;
  return Ostrel() != nullptr && (flags & form_.required) == form_.required && (flags & form_.excluded) == 0;
}

void CCameraCGBaseDlg::Choose(int32_t value) {
  // Values beyond the sensor's range are refused by the camera; nothing is shown.
  if (Serves()) Ostrel()->put_Option(kOptionConversionGain, value);
}

void CCameraCGBaseDlg::UpdateFromCamera() {
  const bool serves = Serves();
  EnableRadios(serves);
  if (!serves) return;
  int32_t value = 0;
  Ostrel()->get_Option(kOptionConversionGain, &value);
  CheckValue(value);
  // Has to come after EnableRadios above, because it may disable the radios again for an HDR
  // format.
  if (form_.formatAtRefresh) FollowPixelFormat();
}

void CCameraCGBaseDlg::FollowPixelFormat() const {
  if (!form_.followsFormat || !Serves()) return;
  int32_t format = 0;
  // A format that cannot be read does not block the gain; the radios stay usable, as they do below
  // for a format missing from the table.
  if (Ostrel()->get_Option(mode_group::kOptionPixelFormat, &format) < 0) {
    EnableRadios(true);
    return;
  }
  const PixelFormatInfo* info = FindPixelFormat(format);
  EnableRadios(info == nullptr || !info->hdr);
}

bool CCameraCGBaseDlg::event(QEvent* event) {
  // The message is consumed here even by a form that ignores the format. Everything else must
  // reach the base class, which handles the widget's ordinary events.
  if (event->type() == QEvent::Type(1129)) {
    FollowPixelFormat();
    return true;
  }
  return CCameraRadioModeDlg::event(event);
}

// The names are the keys by which the pane finds a dialog, as in
// owner()->Dialog("CCameraHistogramDlg"), so they must match the callers' spelling exactly. Each
// factory makes a new dialog and hands over its ownership.
void RegisterModeDialogs(DialogRegistry& registry) {
  registry.Register("CCameraModeDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraModeDlg>(s); });
  registry.Register("CCameraModeFbsDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraModeFbsDlg>(s); });
  registry.Register("CCameraSampleDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraSampleDlg>(s); });
  registry.Register("CCameraReadoutDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraReadoutDlg>(s); });
  registry.Register("CCameraCGDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraCGDlg>(s); });
  registry.Register("CCameraCGHDRDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraCGHDRDlg>(s); });
  registry.Register("CCameraCGHMLDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraCGHMLDlg>(s); });
}

}  // namespace kestrix::camera
