/*
 * Lets the user set black level, sharpening and noise reduction through numbered camera options. A
 * move of a slider runs a write handler that sends the option and updates the number beside it; a
 * refresh reads the option back and places the sliders with signals blocked, so it does not write.
 * A refresh also tells whether the camera has the feature: if the read fails, the sliders are
 * disabled. Slider ranges have to be set before values are placed, because a slider clamps to its
 * current range.
 */
#include "camera_image_slider_dialogs.h"

#include <algorithm>

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "pixel_formats.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace isg = image_slider_group;

// Null without an owner or an open camera, and also for a camera of another kind, so each handler
// tests it before use.
CameraCalls* CCameraImageSliderBaseDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

QSlider* CCameraImageSliderBaseDlg::Slider(int id) const { return Control<QSlider>(*this, id); }

// The blocked signal also skips the handler that updates the number, so callers pair this with
// ShowNumber.
void CCameraImageSliderBaseDlg::PlaceValue(int id, int value) const {
  QSlider* slider = Slider(id);
  const QSignalBlocker block(slider);
  slider->setValue(value);
}

void CCameraImageSliderBaseDlg::ShowNumber(int id, uint32_t value) const {
  Control<QLabel>(*this, id)->setText(QString::asprintf("%u", value));
}

// ---- black level ----

int32_t isg::BlackLevelMaximum(int bits) {
  switch (bits) {
    // Each bit above 8 doubles the scale: 12 bits give 31 << 4 = 496 and 16 bits give 31 << 8 =
    // 7936. Other depths, 13 for instance, get the 8-bit scale.
    case 10: case 11: case 12: case 14: case 16: return 31 << (bits - 8);
    default: return 31;
  }
}

// The flags are tested from the deepest down, so a model with both 0x8000 and 0x2000 gets the
// 16-bit cap of 7936. kHighDepthFlags is exactly the union of the bits tested here; a bit added to
// one must be added to the other.
int32_t isg::BlackLevelCap(uint64_t flags, bool highDepth) {
  if (!highDepth || (flags & kHighDepthFlags) == 0) return 31;
  if (flags & 0x8000ull) return BlackLevelMaximum(16);
  if (flags & 0x4000ull) return BlackLevelMaximum(14);
  // Three separate flags stand for 12 bits and share the cap of 496.
  if (flags & (0x2000ull | 0x200000000ull | 0x20000000000000ull)) return BlackLevelMaximum(12);
  if (flags & 0x80000000000000ull) return BlackLevelMaximum(11);
  if (flags & 0x1000ull) return BlackLevelMaximum(10);
  return 31;
}

CCameraBlackLevelDlg::CCameraBlackLevelDlg(const CameraPaneState* state) : CCameraImageSliderBaseDlg(state) {
  AddAnchor(isg::kValueText, kAnchorMove);
  AddAnchor(isg::kMaxText, kAnchorMove);
  AddAnchor(isg::kSlider, kAnchorStretch);
}

void CCameraBlackLevelDlg::PrepareControls() {
  connect(Slider(isg::kSlider), &QSlider::valueChanged, this, [this](int position) { Write(position); });
}

void CCameraBlackLevelDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  int32_t level = 0;
  // The read doubles as the test for support: a negative result leaves the slider disabled and the
  // shown range and numbers as they were.
  const bool read = cam != nullptr && cam->get_Option(isg::kOptionBlackLevel, &level) >= 0;
  Slider(isg::kSlider)->setEnabled(read);
  if (!read) return;
  int32_t maximum = 31;
  // Only a model with a high-depth flag is asked for its pixel format; others keep the maximum of
  // 31.
  if (modelInfo().flag & isg::kHighDepthFlags) {
    int32_t format = 0;
    cam->get_Option(isg::kOptionPixelFormat, &format);
    maximum = isg::BlackLevelMaximum(PixelFormatDepth(format));
  }
  {
    // Going from 496 down to 31 can clamp the slider's value; unblocked, that would run Write and
    // change the camera during a refresh.
    const QSignalBlocker block(Slider(isg::kSlider));
    Slider(isg::kSlider)->setRange(0, maximum);
  }
  ShowNumber(isg::kMaxText, uint32_t(maximum));
  // Placed after the range: a level of 400 would be clamped to 31 while the old 8-bit range was
  // still in force.
  PlaceValue(isg::kSlider, level);
  ShowNumber(isg::kValueText, uint32_t(level));
}

void CCameraBlackLevelDlg::Write(int position) {
  CameraCalls* cam = Ostrel();
  const uint64_t flags = modelInfo().flag;
  // A model with none of these three flag bits is not written to, even though its level can be
  // read and shown.
  if (cam == nullptr || (flags & (0x01 | 0x04 | 0x10)) == 0) return;
  int32_t depth = 0;
  // High depth needs the model flag, a successful read and a nonzero option; if one is missing the
  // cap is 31.
  const bool highDepth = (flags & isg::kHighDepthFlags) && cam->get_Option(isg::kOptionBitDepth, &depth) >= 0 && depth != 0;
  const int32_t level = std::min<int32_t>(position, isg::BlackLevelCap(flags, highDepth));
  cam->put_Option(isg::kOptionBlackLevel, level);
  // Shows the level sent, not the slider's position: a move to 200 at 8 bits writes and shows 31.
  ShowNumber(isg::kValueText, uint32_t(level));
}

bool CCameraBlackLevelDlg::event(QEvent* event) {
  if (event->type() == QEvent::Type(kPixelFormatChangedMessage)) {
    UpdateFromCamera();
    // The message is consumed here; other events go on to the base class, which a widget needs to
    // keep working.
    return true;
  }
  return CCameraImageSliderBaseDlg::event(event);
}

// ---- sharpening ----

CCameraUsmDlg::CCameraUsmDlg(const CameraPaneState* state) : CCameraImageSliderBaseDlg(state) {
  for (int id : {isg::kStrengthText, isg::kRadiusText, isg::kThresholdText}) AddAnchor(id, kAnchorMove);
  for (int id : {isg::kSlider, isg::kRadiusSlider, isg::kThresholdSlider}) AddAnchor(id, kAnchorStretch);
  AddAnchor(isg::kDefaults, kAnchorCentre);
}

void CCameraUsmDlg::PrepareControls() {
  // The ranges come before the connections below. The radius starts at 1, so setting its range can
  // move the slider, and a connected handler would send that to the camera.
  Slider(isg::kSlider)->setRange(0, 500);
  Slider(isg::kRadiusSlider)->setRange(1, 10);
  Slider(isg::kThresholdSlider)->setRange(0, 255);
  for (int id : {isg::kStrengthText, isg::kRadiusText, isg::kThresholdText}) ShowNumber(id, 0);
  for (int id : {isg::kSlider, isg::kRadiusSlider, isg::kThresholdSlider})
    connect(Slider(id), &QSlider::valueChanged, this, [this] { Write(); });
  connect(Control<QAbstractButton>(*this, isg::kDefaults), &QAbstractButton::clicked, this, [this] {
    CameraCalls* cam = Ostrel();
    if (cam == nullptr) return;
    // One write carries all three defaults. The sliders are then placed with signals blocked, or
    // each would send the option again with a mixture of old and new fields.
    cam->put_Option(isg::kOptionSharpening, isg::kSharpeningDefaults);
    const int values[][2] = {{isg::kSlider, 0}, {isg::kRadiusSlider, 2}, {isg::kThresholdSlider, 0}};
    for (const auto& [id, value] : values) PlaceValue(id, value);
    ShowNumber(isg::kStrengthText, 0);
    ShowNumber(isg::kRadiusText, 2);
    ShowNumber(isg::kThresholdText, 0);
  });
}

// The three fields share one option, so a move of one slider sends all three positions. With 120,
// 5 and 10 the option becomes 0x0A050078.
void CCameraUsmDlg::Write() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  const int strength = Slider(isg::kSlider)->value(), radius = Slider(isg::kRadiusSlider)->value(),
            threshold = Slider(isg::kThresholdSlider)->value();
  cam->put_Option(isg::kOptionSharpening, isg::PackSharpening(uint32_t(strength), uint32_t(radius), uint32_t(threshold)));
  ShowNumber(isg::kStrengthText, uint32_t(strength));
  ShowNumber(isg::kRadiusText, uint32_t(radius));
  ShowNumber(isg::kThresholdText, uint32_t(threshold));
}

void CCameraUsmDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  // The button needs only a camera, while the sliders also need the option to be readable.
  Control<QWidget>(*this, isg::kDefaults)->setEnabled(cam != nullptr);
  int32_t packed = 0;
  const bool read = cam != nullptr && cam->get_Option(isg::kOptionSharpening, &packed) >= 0;
  for (int id : {isg::kSlider, isg::kRadiusSlider, isg::kThresholdSlider}) Slider(id)->setEnabled(read);
  if (!read) return;
  // Unsigned, so that the shift by 24 brings in zeros: a threshold of 128 or more sets the sign
  // bit, and a signed shift would give a negative number.
  const uint32_t value = uint32_t(packed);
  // The reverse of PackSharpening: 0xFF0A01F4 splits into strength 500, radius 10 and threshold
  // 255.
  const uint32_t fields[] = {value & 0xFFFFu, (value >> 16) & 0xFFu, value >> 24};
  const int sliders[] = {isg::kSlider, isg::kRadiusSlider, isg::kThresholdSlider};
  const int texts[] = {isg::kStrengthText, isg::kRadiusText, isg::kThresholdText};
  for (int i = 0; i < 3; ++i) {
    PlaceValue(sliders[i], int(fields[i]));
    ShowNumber(texts[i], fields[i]);
  }
}

// ---- noise reduction ----

CCameraNrDlg::CCameraNrDlg(const CameraPaneState* state) : CCameraImageSliderBaseDlg(state) {
  AddAnchor(isg::kValueText, kAnchorMove);
  AddAnchor(isg::kMaxText, kAnchorMove);
  AddAnchor(isg::kSlider, kAnchorStretch);
}

void CCameraNrDlg::PrepareControls() {
  Slider(isg::kSlider)->setRange(0, 100);
  ShowNumber(isg::kMaxText, 100);
  // kMinText has the same number as kStrengthText in the sharpening group; the lookup is made
  // within this dialog, so the two do not meet.
  Control<QLabel>(*this, isg::kMinText)->setText(QString::asprintf("%u (%s)", 0u, qPrintable(xlate_qstring("ids_dis"))));
  connect(Slider(isg::kSlider), &QSlider::valueChanged, this, [this](int position) {
    CameraCalls* cam = Ostrel();
    if (cam == nullptr) return;
    cam->put_Option(isg::kOptionDenoise, position);
    ShowNumber(isg::kValueText, uint32_t(position));
  });
}

void CCameraNrDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  int32_t level = 0;
  const bool read = cam != nullptr && cam->get_Option(isg::kOptionDenoise, &level) >= 0;
  Slider(isg::kSlider)->setEnabled(read);
  if (read) {
    PlaceValue(isg::kSlider, level);
    ShowNumber(isg::kValueText, uint32_t(level));
  } else if (engineHandle() != 0) {
    PlaceValue(isg::kSlider, 0);
    ShowNumber(isg::kValueText, 0);
  }
}

// The registered strings are the keys by which the pane finds the dialogs, so they must match the
// names callers ask for.
void RegisterImageSliderDialogs(DialogRegistry& registry) {
  registry.Register("CCameraBlackLevelDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraBlackLevelDlg>(s); });
  registry.Register("CCameraUsmDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraUsmDlg>(s); });
  registry.Register("CCameraNrDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraNrDlg>(s); });
}

}  // namespace kestrix::camera
