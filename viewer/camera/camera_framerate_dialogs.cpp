/*
 * Connects sliders to an Ostrel camera's speed, frame rate, bandwidth and overclock settings. A
 * move fires valueChanged, whose handler looks the camera up afresh through Served or Ostrel and
 * writes nothing when that gives null. Values read from the camera go back through Place or
 * PlaceValue, which block the slider's signals so that a read does not turn into a write. A
 * changed overclock step makes the pane refresh the frame rate.
 */
#include "camera_framerate_dialogs.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"

namespace kestrix::camera {

using namespace framerate_group;

namespace {

// The value is a count of tenths: 305 becomes "30.5" and 10 becomes "1.0".
QString Tenths(int32_t value) { return QString::asprintf("%.1f", double(value) / 10.0); }

}  // namespace

// A result other than null also means that owner() is set, which the overclock handler relies on
// when it calls the pane.
CameraCalls* CCameraFrameBaseDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

QSlider* CCameraFrameBaseDlg::Slider(int id) const { return Control<QSlider>(*this, id); }

void CCameraFrameBaseDlg::Place(int id, int minimum, int maximum, int value) const {
  QSlider* slider = Slider(id);
  // Must come before setRange: narrowing 0 to 300 down to 0 to 150 with the slider at 200 clamps
  // it to 150, and the signal for that would write 150 to the camera.
  const QSignalBlocker block(slider);
  slider->setRange(minimum, maximum);
  slider->setValue(value);
}

void CCameraFrameBaseDlg::PlaceValue(int id, int value) const {
  QSlider* slider = Slider(id);
  const QSignalBlocker block(slider);
  slider->setValue(value);
}

// ---- speed levels ----

CCameraSpeedDlg::CCameraSpeedDlg(const CameraPaneState* state) : CCameraFrameBaseDlg(state) {
  AddAnchor(kHigh, kAnchorMove);
  AddAnchor(kSlider, kAnchorStretch);
  AddAnchor(kHelp, kAnchorStretch);
}

// The reverse of the flag test in CCameraRateDlg::Served, so one model is never served by both the
// speed levels and the frame rate.
CameraCalls* CCameraSpeedDlg::Served() const {
  return (modelInfo().flag & kFlagFrameRateControl) ? nullptr : Ostrel();
}

void CCameraSpeedDlg::PrepareControls() {
  connect(Slider(kSlider), &QSlider::valueChanged, this, [this](int position) {
    if (CameraCalls* cam = Served()) cam->put_Speed(uint16_t(position & 0xFF));
  });
}

void CCameraSpeedDlg::UpdateFromCamera() {
  CameraCalls* cam = Served();
  Slider(kSlider)->setEnabled(cam != nullptr);
  if (cam == nullptr) return;
  uint16_t level = 0;
  cam->get_Speed(&level);
  Place(kSlider, 0, int(cam->get_MaxSpeed()), level);
}

// Unlike UpdateFromCamera, a failed read leaves the slider where it is, and the range is not read
// again.
void CCameraSpeedDlg::OnSettingsLoaded(bool) {
  uint16_t level = 0;
  if (CameraCalls* cam = Served(); cam != nullptr && cam->get_Speed(&level) >= 0) PlaceValue(kSlider, level);
}

// ---- frame rate ----

CCameraRateDlg::CCameraRateDlg(const CameraPaneState* state, bool bandwidth)
    : CCameraFrameBaseDlg(state), bandwidth_(bandwidth) {
  AddAnchor(kRateText, kAnchorCentre);
  AddAnchor(kSlider, kAnchorStretch);
  AddAnchor(kRangeText, kAnchorMove);
  if (bandwidth_) {
    AddAnchor(kBandwidthText, kAnchorCentre);
    AddAnchor(kBandwidthSlider, kAnchorStretch);
    AddAnchor(kFixedPercent, kAnchorMove);
  }
}

CameraCalls* CCameraRateDlg::Served() const {
  const uint64_t flags = modelInfo().flag;
  // One form serves a camera with frame-rate control. With kFlagNoBandwidth set, true == true
  // turns the bandwidth form away and true == false lets the plain one through; with it clear, the
  // results swap.
  if (!(flags & kFlagFrameRateControl) || ((flags & kFlagNoBandwidth) != 0) == bandwidth_) return nullptr;
  return Ostrel();
}

int32_t CCameraRateDlg::Read(uint32_t option) const {
  // Unread values (the range before the stream runs) count as 0.
  int32_t value = 0;
  // Needs a served camera: Ostrel() is not tested here, so callers check Served() first, as
  // ReloadValues does.
  Ostrel()->get_Option(option, &value);
  return value;
}

void CCameraRateDlg::PrepareControls() {
  connect(Slider(kSlider), &QSlider::valueChanged, this, [this](int position) {
    CameraCalls* cam = Served();
    if (cam == nullptr) return;
    Control<QLabel>(*this, kRateText)->setText(Tenths(position));
    cam->put_Option(kOptionFrameRate, position);
  });
  if (!bandwidth_) return;
  connect(Slider(kBandwidthSlider), &QSlider::valueChanged, this, [this](int position) {
    CameraCalls* cam = Served();
    if (cam == nullptr) return;
    // Written before the reload, so that the range read back belongs to the new share. The reload
    // blocks the sliders' signals and does not call this handler again.
    cam->put_Option(kOptionBandwidth, position);
    ReloadValues();  // the bandwidth bounds the frame rate
  });
}

void CCameraRateDlg::InitControls() {
  // The range is set here because ReloadValues places only the share's value. The slider's own
  // value is passed back, and nothing is written to the camera.
  if (bandwidth_) Place(kBandwidthSlider, 1, 100, Slider(kBandwidthSlider)->value());
}

void CCameraRateDlg::UpdateFromCamera() {
  const bool served = Served() != nullptr;
  Slider(kSlider)->setEnabled(served);
  if (bandwidth_) Slider(kBandwidthSlider)->setEnabled(served);
  ReloadValues();
}

void CCameraRateDlg::OnActivityChanged(bool, uint32_t bits) {
  if (kind() == kOstrelCamera && (bits & kActivityVideoSized)) ReloadValues();
}

void CCameraRateDlg::ReloadValues() {
  // For a camera this form does not serve, the sliders and texts keep what they last showed.
  if (Served() == nullptr) return;
  const int32_t minimum = Read(kOptionMinFrameRate), maximum = Read(kOptionMaxFrameRate);
  const int32_t rate = Read(kOptionFrameRate);
  Place(kSlider, minimum, maximum, rate);
  // With a minimum of 10 and a maximum of 305 the text is "[1.0, 30.5]".
  Control<QLabel>(*this, kRangeText)->setText(QStringLiteral("[%1, %2]").arg(Tenths(minimum), Tenths(maximum)));
  // Set here as well as in the slider's handler, which does not run while Place blocks the
  // signals.
  Control<QLabel>(*this, kRateText)->setText(Tenths(rate));
  if (!bandwidth_) return;
  const int32_t share = Read(kOptionBandwidth);
  PlaceValue(kBandwidthSlider, share);
  Control<QLabel>(*this, kBandwidthText)->setText(QStringLiteral("%1%").arg(share));
}

// ---- overclock ----

CCameraOverclockDlg::CCameraOverclockDlg(const CameraPaneState* state) : CCameraFrameBaseDlg(state) {
  AddAnchor(kHigh, kAnchorMove);
  AddAnchor(kSlider, kAnchorStretch);
}

void CCameraOverclockDlg::PrepareControls() {
  connect(Slider(kSlider), &QSlider::valueChanged, this, [this](int position) {
    CameraCalls* cam = Ostrel();
    if (cam == nullptr) return;
    // Only a changed step (answer 0) changes the frame-rate range; 1 is "unchanged".
    if (cam->put_Option(kOptionOverclock, position & 0xFF) == 0) owner()->RefreshFrameRate();
  });
}

void CCameraOverclockDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  int32_t maximum = 0;
  // A failed read of the maximum counts as no overclock control: the slider is disabled and keeps
  // its old range and position.
  if (cam == nullptr || cam->get_Option(kOptionMaxOverclock, &maximum) < 0) {
    Slider(kSlider)->setEnabled(false);
    return;
  }
  int32_t step = 0;
  cam->get_Option(kOptionOverclock, &step);
  Place(kSlider, 0, maximum, step);
  Slider(kSlider)->setEnabled(true);
}

void CCameraOverclockDlg::OnSettingsLoaded(bool) {
  int32_t step = 0;
  if (CameraCalls* cam = Ostrel(); cam != nullptr && cam->get_Option(kOptionOverclock, &step) >= 0)
    PlaceValue(kSlider, step);
}

void RegisterFrameRateDialogs(DialogRegistry& registry) {
  registry.Register("CCameraSpeedDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraSpeedDlg>(s); });
  registry.Register("CCameraPreciseDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraPreciseDlg>(s); });
  registry.Register("CCameraFramerateDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraFramerateDlg>(s); });
  registry.Register("CCameraOverclockDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraOverclockDlg>(s); });
}

}  // namespace kestrix::camera
