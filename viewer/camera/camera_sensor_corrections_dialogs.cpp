/*
 * Shows and changes three sensor corrections of an Ostrel camera: CDS, dynamic defect and HDR. The
 * dialogs fetch the camera's calls through Ostrel() at the moment of use, and a null result means
 * nothing is sent. Values read from the camera go into the sliders with signals blocked, while a
 * slider moved by the user reaches Moved, which writes the option. Defect and HDR keep two 16-bit
 * values in one option word, so changing one of them means reading the word, replacing a half and
 * writing it back.
 */
#include "camera_sensor_corrections_dialogs.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QSlider>

#include "camera_calls.h"
#include "camera_pane.h"
#include "ctrl_anchor_layout.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "dialog_texts.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace sc = sensor_corrections;

// WithUpperHalf(0x00010002, 5) gives 0x00050002. The half is widened before the shift because a
// uint16_t would be promoted to a signed int, which values from 0x8000 up would overflow.
uint32_t sensor_corrections::WithUpperHalf(uint32_t word, uint16_t half) {
  return (word & 0xFFFFu) | (uint32_t(half) << 16);
}
uint32_t sensor_corrections::WithLowerHalf(uint32_t word, uint16_t half) { return (word & 0xFFFF0000u) | half; }

// The owner is tested first because the last step calls it. The other conditions demand an
// attached Ostrel camera with an open engine handle.
CameraCalls* CCameraSensorOptionDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr && engineHandle() != 0
             ? owner()->OstrelCalls()
             : nullptr;
}

// Without the blocker setValue would emit valueChanged, and showing a value would write it
// straight back to the camera through Moved. QSlider keeps the value within its range, so the
// range has to be set beforehand. A missing control is skipped.
void CCameraSensorOptionDlg::SetSlider(int id, int value) {
  if (auto* slider = Control<QSlider>(*this, id)) {
    const QSignalBlocker block(slider);
    slider->setValue(value);
  }
}

// A missing slider reads as 0, which the caller cannot tell from a slider standing at 0.
int CCameraSensorOptionDlg::SliderValue(int id) const {
  const auto* slider = Control<QSlider>(*this, id);
  return slider != nullptr ? slider->value() : 0;
}

void CCameraSensorOptionDlg::EnableAll(std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (QWidget* w = Control<QWidget>(*this, id)) w->setEnabled(on);
}

// The id is captured, so one handler can serve several sliders and tell them apart. valueChanged
// also fires for changes made by code, which is why SetSlider and SetRange block it.
void CCameraSensorOptionDlg::ConnectSlider(int id, void (CCameraSensorOptionDlg::*moved)(int id)) {
  if (auto* slider = Control<QSlider>(*this, id))
    connect(slider, &QSlider::valueChanged, this, [this, id, moved] { (this->*moved)(id); });
}

namespace {

// Narrowing a range can move the value: a slider at 0 jumps to 1 when its range becomes 1 to
// 25500. The blocker keeps that jump from reaching the camera.
void SetRange(QWidget& dialog, int id, int minimum, int maximum) {
  if (auto* slider = Control<QSlider>(dialog, id)) {
    const QSignalBlocker block(slider);
    slider->setRange(minimum, maximum);
  }
}

void ShowNumber(QWidget& dialog, int id, uint32_t value) { SetItemText(Control<QWidget>(dialog, id), QString::number(value)); }

}  // namespace

// ---- CDS ----

CCameraCdsDlg::CCameraCdsDlg(const CameraPaneState* state) : CCameraSensorOptionDlg(state) {
  AddAnchor(sc::kSlider, kAnchorStretch);
  AddAnchor(sc::kCdsValue, kAnchorMove);
  AddAnchor(sc::kCdsHigh, kAnchorMove);
}

void CCameraCdsDlg::PrepareControls() {
  // The cast turns a member of the derived class into a pointer to a base member. That is valid
  // because the object it is called on is a CCameraCdsDlg.
  ConnectSlider(sc::kSlider, static_cast<void (CCameraSensorOptionDlg::*)(int)>(&CCameraCdsDlg::Moved));
  connect(Control<QAbstractButton>(*this, sc::kDisable), &QAbstractButton::clicked, this, [this] {
    CameraCalls* cam = Ostrel();
    if (cam == nullptr) return;
    Show(0);
    cam->put_Option(sc::kOptionCds, 0);
  });
  connect(Control<QAbstractButton>(*this, sc::kDefaults), &QAbstractButton::clicked, this, [this] {
    CameraCalls* cam = Ostrel();
    int32_t level = 0;
    // The default level comes from the camera itself. If the query fails, both the display and the
    // option stay as they are.
    if (cam == nullptr || cam->query_Capability("defCDS", &level) < 0) return;
    Show(level);
    cam->put_Option(sc::kOptionCds, level);
  });
}

void CCameraCdsDlg::InitControls() {
  SetRange(*this, sc::kSlider, 0, 100);
  // The low end reads as 0 followed by the word for disabled, since level 0 is what the Disable
  // button writes. The text goes through UTF-8 because asprintf expects that for %s, and the
  // temporary bytes live until the call has finished.
  SetItemText(Control<QWidget>(*this, sc::kCdsLow),
              QString::asprintf("%u (%s)", 0u, xlate_qstring("ids_dis").toUtf8().constData()));
  SetItemText(Control<QWidget>(*this, sc::kCdsHigh), QString::asprintf("%u", 100u));
  Show(0);
}

void CCameraCdsDlg::Show(int level) {
  SetSlider(sc::kSlider, level);
  ShowNumber(*this, sc::kCdsValue, uint32_t(level));
}

void CCameraCdsDlg::ReloadValues() {
  CameraCalls* cam = Ostrel();
  int32_t level = 0;
  const bool readable = cam != nullptr && cam->get_Option(sc::kOptionCds, &level) >= 0;
  // An unreadable level shows as off in a slider that cannot be moved.
  Show(readable ? level : 0);
  // Enables or disables the slider alone. The two buttons are left as they are and check for a
  // camera when clicked.
  EnableAll({sc::kSlider}, readable);
}

void CCameraCdsDlg::Moved(int) {
  CameraCalls* cam = Ostrel();
  const int level = SliderValue(sc::kSlider);
  // The number follows the slider even without a camera, and only the write depends on one.
  ShowNumber(*this, sc::kCdsValue, uint32_t(level));
  if (cam != nullptr) cam->put_Option(sc::kOptionCds, level);
}

// ---- Dynamic defect ----

CCameraDynamicDefectDlg::CCameraDynamicDefectDlg(const CameraPaneState* state) : CCameraSensorOptionDlg(state) {
  AddAnchor(sc::kSlider, kAnchorStretch);
  AddAnchor(sc::kSecondSlider, kAnchorStretch);
  AddAnchor(sc::kFirstText, kAnchorMove);
  AddAnchor(sc::kSecondText, kAnchorMove);
  AddAnchor(sc::kDisable, kAnchorLeftHalf);
  AddAnchor(sc::kDefaults, kAnchorRightHalf);
}

void CCameraDynamicDefectDlg::PrepareControls() {
  const auto moved = static_cast<void (CCameraSensorOptionDlg::*)(int)>(&CCameraDynamicDefectDlg::Moved);
  ConnectSlider(sc::kSlider, moved);
  ConnectSlider(sc::kSecondSlider, moved);
  connect(Control<QAbstractButton>(*this, sc::kDisable), &QAbstractButton::clicked, this, [this] {
    if (CameraCalls* cam = Ostrel()) {
      cam->put_Option(sc::kOptionDefect, 0);
      Show(0);
    }
  });
  connect(Control<QAbstractButton>(*this, sc::kDefaults), &QAbstractButton::clicked, this, [this] {
    if (CameraCalls* cam = Ostrel()) {
      // The default is a ready-made word with both halves in it, so writing it sets the two values
      // in one call.
      cam->put_Option(sc::kOptionDefect, sc::kDefectDefault);
      Show(uint32_t(sc::kDefectDefault));
    }
  });
}

void CCameraDynamicDefectDlg::InitControls() {
  SetRange(*this, sc::kSlider, 0, 100);
  SetRange(*this, sc::kSecondSlider, 0, 100);
  ShowHundredths(Control<QWidget>(*this, sc::kFirstText), 0);
  ShowHundredths(Control<QWidget>(*this, sc::kSecondText), 0);
}

// Splits the word: 0x00320014 puts 50 on the first slider and 20 on the second. The texts are made
// from the word and not from the sliders, so a half above 100 appears in full while its slider
// stops at 100.
void CCameraDynamicDefectDlg::Show(uint32_t word) {
  SetSlider(sc::kSlider, int(word >> 16));
  SetSlider(sc::kSecondSlider, int(word & 0xFFFFu));
  ShowHundredths(Control<QWidget>(*this, sc::kFirstText), uint16_t(word >> 16));
  ShowHundredths(Control<QWidget>(*this, sc::kSecondText), uint16_t(word & 0xFFFFu));
}

void CCameraDynamicDefectDlg::UpdateFromCamera() {
  const bool on = Ostrel() != nullptr;
  // The controls depend on a camera being there, not on the option being readable, unlike the CDS
  // slider.
  EnableAll({sc::kSlider, sc::kSecondSlider, sc::kDisable, sc::kDefaults}, on);
  if (on) ReloadValues();
}

void CCameraDynamicDefectDlg::ReloadValues() {
  CameraCalls* cam = Ostrel();
  int32_t word = 0;
  // A failed read leaves the sliders as they were.
  if (cam != nullptr && cam->get_Option(sc::kOptionDefect, &word) >= 0) Show(uint32_t(word));
}

void CCameraDynamicDefectDlg::Moved(int id) {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  int32_t word = 0;
  // The word is read again at each move because the half that is not being changed must go back as
  // the camera has it. If the read fails, that half is unknown and nothing is written.
  if (cam->get_Option(sc::kOptionDefect, &word) < 0) return;
  const auto position = uint16_t(SliderValue(id));
  const bool dead = id == sc::kSlider;
  // With 0x00320014 in the camera, moving the first slider to 60 writes 0x003C0014, and the second
  // value stays 20.
  const uint32_t next = dead ? sc::WithUpperHalf(uint32_t(word), position) : sc::WithLowerHalf(uint32_t(word), position);
  ShowHundredths(Control<QWidget>(*this, dead ? sc::kFirstText : sc::kSecondText), position);
  cam->put_Option(sc::kOptionDefect, int32_t(next));
}

// ---- HDR ----

CCameraHdrDlg::CCameraHdrDlg(const CameraPaneState* state) : CCameraSensorOptionDlg(state) {
  for (int id : {sc::kSlider, sc::kSecondSlider, sc::kThresholdSlider}) AddAnchor(id, kAnchorStretch);
  for (int id : {sc::kFirstText, sc::kSecondText, sc::kThresholdText}) AddAnchor(id, kAnchorMove);
  AddAnchor(sc::kHdrDefaults, kAnchorCentre);
}

void CCameraHdrDlg::PrepareControls() {
  const auto moved = static_cast<void (CCameraSensorOptionDlg::*)(int)>(&CCameraHdrDlg::Moved);
  for (int id : {sc::kSlider, sc::kSecondSlider, sc::kThresholdSlider}) ConnectSlider(id, moved);
  connect(Control<QAbstractButton>(*this, sc::kHdrDefaults), &QAbstractButton::clicked, this, [this] {
    CameraCalls* cam = Ostrel();
    if (cam == nullptr) return;
    // kModelDefault asks for the model's own setting and is not a position to show. The values are
    // therefore read back from the camera once both options are written.
    cam->put_Option(sc::kOptionHdrKb, sc::kModelDefault);
    cam->put_Option(sc::kOptionHdrThreshold, sc::kModelDefault);
    ReloadValues();
  });
}

void CCameraHdrDlg::InitControls() {
  // K is shown in hundredths and never 0.
  SetRange(*this, sc::kSlider, 1, 25500);
  // B takes the whole lower half of the word, up to 65535. K's limit of 25500 also fits in 16
  // bits, so neither position is cut when the word is put together.
  SetRange(*this, sc::kSecondSlider, 0, 65535);
  SetRange(*this, sc::kThresholdSlider, 0, 4094);
}

void CCameraHdrDlg::UpdateFromCamera() {
  const bool on = Ostrel() != nullptr;
  if (on) ReloadValues();
  EnableAll({sc::kSlider, sc::kSecondSlider, sc::kThresholdSlider, sc::kHdrDefaults}, on);
}

void CCameraHdrDlg::ReloadValues() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  int32_t word = 0, threshold = 0;
  // The two options are read independently. One that fails leaves its own sliders and texts as
  // they were, and the other is still shown.
  if (cam->get_Option(sc::kOptionHdrKb, &word) >= 0) {
    // The word is made unsigned before the shift, so a K of 0x8000 or more, which makes the
    // int32_t negative, still comes out right. 0x00640032 gives K 100, shown in hundredths, and B
    // 50.
    const auto k = uint16_t(uint32_t(word) >> 16), b = uint16_t(uint32_t(word) & 0xFFFFu);
    SetSlider(sc::kSlider, k);
    ShowHundredths(Control<QWidget>(*this, sc::kFirstText), k);
    SetSlider(sc::kSecondSlider, b);
    ShowNumber(*this, sc::kSecondText, b);
  }
  if (cam->get_Option(sc::kOptionHdrThreshold, &threshold) >= 0) {
    SetSlider(sc::kThresholdSlider, threshold);
    ShowNumber(*this, sc::kThresholdText, uint32_t(threshold));
  }
}

void CCameraHdrDlg::Moved(int id) {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  const int position = SliderValue(id);
  // The threshold has an option to itself, so it is written directly without reading the shared
  // word first.
  if (id == sc::kThresholdSlider) {
    ShowNumber(*this, sc::kThresholdText, uint32_t(position));
    cam->put_Option(sc::kOptionHdrThreshold, position);
    return;
  }
  int32_t word = 0;
  if (cam->get_Option(sc::kOptionHdrKb, &word) < 0) return;
  const bool k = id == sc::kSlider;
  if (k)
    ShowHundredths(Control<QWidget>(*this, sc::kFirstText), uint16_t(position));
  else
    ShowNumber(*this, sc::kSecondText, uint32_t(position));
  // With 0x00640032 in the camera, moving the B slider to 200 writes 0x006400C8 and K keeps its
  // 100.
  const uint32_t next = k ? sc::WithUpperHalf(uint32_t(word), uint16_t(position)) : sc::WithLowerHalf(uint32_t(word), uint16_t(position));
  cam->put_Option(sc::kOptionHdrKb, int32_t(next));
}

// The strings are the keys under which the registry creates the dialogs, so they must match the
// names used to ask for them. Each factory call makes a new dialog and hands its ownership to the
// caller.
void RegisterSensorCorrectionDialogs(DialogRegistry& registry) {
  registry.Register("CCameraCdsDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraCdsDlg>(s); });
  registry.Register("CCameraDynamicDefectDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraDynamicDefectDlg>(s); });
  registry.Register("CCameraHdrDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraHdrDlg>(s); });
}

}  // namespace kestrix::camera
