/*
 * Runs three correction groups from one class, with a constant row for each that supplies control
 * ids, option number, camera calls, profile section and file filter. An action first looks for an
 * Ostrel camera and works through its options and one-shot calls; without one it turns to the
 * capture engine by handle. State comes back as a word holding the correction's state in its low
 * byte and the capture's progress above it, which RefreshState turns into button states and status
 * text. A dark-field capture closes the mechanical shutter once it has started, and a later
 * refresh that finds no capture running opens it again.
 */
#include "camera_correction_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "camera_calls.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "engine_calls.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "up_down_control.h"
#include "xlate_qt.h"

namespace kestrix::camera {

// Selects the branches a row value cannot express, such as the shutter steps and which engine
// sources can do the correction.
enum class CorrectionKind { kDark, kFlat, kPattern };

// What tells the three correction groups apart.
struct CorrectionRow {
  CorrectionKind kind;
  const char* templateName;
  // The two control ids that differ between the templates. The quantity, spin, status, import and
  // export controls have the same ids in all three.
  int enableBox, captureButton;
  uint32_t option;  // the Ostrel option holding the state word
  // Called as (cam->*row_.once)(). The functions are virtual, so a derived CameraCalls receives
  // the call.
  int32_t (CameraCalls::*once)();
  int32_t (CameraCalls::*importFile)(const char*);
  int32_t (CameraCalls::*exportFile)(const char*);
  const char* section;  // profile section of the quantity ("Num")
  const char* filter;   // Ostrel files
};

namespace {

// The rows have static storage, which lets each dialog keep a plain reference to its row.
constexpr CorrectionRow kDarkRow{CorrectionKind::kDark, "IDD_CAMERADFC", 1450, 1092, 29, &CameraCalls::DfcOnce,
                                 &CameraCalls::DfcImport, &CameraCalls::DfcExport, "CameraDfc", "DFC Files|*.dfc"};
constexpr CorrectionRow kFlatRow{CorrectionKind::kFlat, "IDD_CAMERAFFC", 1494, 1570, 27, &CameraCalls::FfcOnce,
                                 &CameraCalls::FfcImport, &CameraCalls::FfcExport, "CameraFfc", "FFC Files|*.ffc"};
constexpr CorrectionRow kPatternRow{CorrectionKind::kPattern, "IDD_CAMERAFPNC", 1745, 1092, 103, &CameraCalls::FpncOnce,
                                    &CameraCalls::FpncImport, &CameraCalls::FpncExport, "CameraFpnc",
                                    "FPNC Files|*.fpnc"};
constexpr char kBitmapFilter[] = "Bitmap Files|*.bmp";

constexpr int kQuantity = 1039, kSpin = 1149, kStatus = 1141, kImport = 1101, kExport = 1131;
constexpr uint32_t kMechanicalShutter = 118;
constexpr int32_t kSamFlatField = 23, kSamFlatFieldOnce = 24;
// The standard E_INVALIDARG code. Import uses it to choose between its two error messages.
constexpr int32_t kEInvalidArg = int32_t(0x80070057u);
// The same option also takes plain 0 and 1 as the off and on switch. Without the mark a count of 1
// would be the very value that switches the correction on. Ten frames are written as 0xFF00000A.
constexpr uint32_t kQuantityMark = 0xFF000000u;  // the written value is a frame count
constexpr int kDefaultQuantity = 5;

// Keeps a count within 1 to 99: -3 and 0 become 1, and 250 becomes 99. The 64-bit parameter lets a
// value be compared before it is narrowed.
uint32_t Clamped(int64_t n) { return n <= 0 ? 1u : n >= 100 ? 99u : uint32_t(n); }

}  // namespace

// Only a reference to the row is kept, so the row must outlive the dialog.
CCameraCorrectionDlg::CCameraCorrectionDlg(const CameraPaneState* state, const CorrectionRow& row)
    : CCameraBaseDlg(state), row_(row) {}

const char* CCameraCorrectionDlg::GetTemplateName() const { return row_.templateName; }

// Null means that no Ostrel camera is attached, and callers then take the engine path. It is
// looked up on each call and not cached, so an attach or detach takes effect at once.
CameraCalls* CCameraCorrectionDlg::Camera() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}
EngineCalls CCameraCorrectionDlg::Engine() const { return EngineCalls(engineHandle()); }
bool CCameraCorrectionDlg::EngineSource() const { return Camera() == nullptr && engineHandle() != 0; }
// The family flags are consulted only for an engine device; for other kinds of camera the bit is
// ignored.
bool CCameraCorrectionDlg::Sam() const { return kind() == kEngineDevice && (familyFlags() & kFamilySam) != 0; }
bool CCameraCorrectionDlg::ExtendedHis() const {
  return kind() == kEngineDevice && (familyFlags() & kFamilyHisExtended) != 0;
}
bool CCameraCorrectionDlg::UsableFlatField() const {
  return Camera() != nullptr || (engineHandle() != 0 && (Sam() || ExtendedHis()));
}

void CCameraCorrectionDlg::PrepareControls() {
  // The clicked signal comes from the user and not from setChecked, so a refresh that sets the box
  // does not write the switch back to the camera.
  connect(Control<QAbstractButton>(*this, row_.enableBox), &QAbstractButton::clicked, this, [this] { OnEnable(); });
  connect(Control<QAbstractButton>(*this, row_.captureButton), &QAbstractButton::clicked, this, [this] { Capture(); });
  connect(Control<QAbstractButton>(*this, kImport), &QAbstractButton::clicked, this, [this] { Import(); });
  connect(Control<QAbstractButton>(*this, kExport), &QAbstractButton::clicked, this, [this] { Export(); });
  auto* edit = Control<QLineEdit>(*this, kQuantity);
  // Capture takes its count from the text field, so a spin step counts only because it is copied
  // there.
  connect(Control<CUpDownCtrl>(*this, kSpin), &CUpDownCtrl::positionChanged, this,
          [edit](int64_t position) { edit->setText(QString::number(position)); });
}

void CCameraCorrectionDlg::InitControls() {
  auto* edit = Control<QLineEdit>(*this, kQuantity);
  edit->setMaxLength(2);
  Control<CUpDownCtrl>(*this, kSpin)->SetRange(1, 99);
  // The stored number may lie outside the range, so it passes through Clamped before it is shown.
  // Without a pane or a profile the default of 5 is used.
  const int stored = owner() != nullptr && owner()->Profile() != nullptr
                         ? owner()->Profile()->GetProfileInt(row_.section, "Num", kDefaultQuantity)
                         : kDefaultQuantity;
  const uint32_t n = Clamped(stored);
  edit->setText(QString::number(n));
  Control<CUpDownCtrl>(*this, kSpin)->SetPos(n);
  Control<QLabel>(*this, kStatus)->clear();
}

// Covers just the box and the export button. Capture, import and the quantity depend on the source
// and not on a held frame, so UpdateFromCamera sets them.
void CCameraCorrectionDlg::SetEnables(bool enable, bool exportable) {
  Control<QWidget>(*this, row_.enableBox)->setEnabled(enable);
  Control<QWidget>(*this, kExport)->setEnabled(exportable);
}

void CCameraCorrectionDlg::ShowEngineState() {
  const EngineCalls engine = Engine();
  const bool flat = row_.kind == CorrectionKind::kFlat;
  Control<QAbstractButton>(*this, row_.enableBox)->setChecked(flat ? engine.IsFfc() : engine.IsDfc());
  // Without a held frame there is nothing to switch on or to export, so one answer governs both
  // controls.
  const bool held = flat ? engine.HasFfc() : engine.HasDfc();
  SetEnables(held, held);
}

void CCameraCorrectionDlg::UpdateFromCamera() {
  const bool engine = engineHandle() != 0;
  // Each kind has its own condition: the dark field needs any engine handle, the flat field a
  // source that UsableFlatField accepts, and the pattern correction both a handle and an Ostrel
  // camera.
  bool capture = engine;
  if (row_.kind == CorrectionKind::kFlat) capture = UsableFlatField();
  if (row_.kind == CorrectionKind::kPattern) capture = engine && Camera() != nullptr;
  for (int id : {kQuantity, kSpin, row_.captureButton, kImport}) Control<QWidget>(*this, id)->setEnabled(capture);
  switch (row_.kind) {
    case CorrectionKind::kDark:
      if (Camera() != nullptr)
        RefreshState();
      else if (engine)
        ShowEngineState();
      else
        SetEnables(false, false);
      Control<QLabel>(*this, kStatus)->clear();
      break;
    case CorrectionKind::kFlat:
      if (UsableFlatField()) {
        RefreshState();
      } else {
        Control<QLabel>(*this, kStatus)->clear();
        SetEnables(false, false);
      }
      break;
    case CorrectionKind::kPattern:
      if (Camera() != nullptr) {
        RefreshState();
      } else {
        SetEnables(false, false);
        Control<QLabel>(*this, kStatus)->clear();
      }
      break;
  }
}

// Empty both when the camera refuses the read and when the source has no state word. RefreshState
// then decides whether the engine can be asked instead.
std::optional<int32_t> CCameraCorrectionDlg::StatusWord() const {
  int32_t word = 0;
  if (CameraCalls* cam = Camera()) {
    if (cam->get_Option(row_.option, &word) >= 0) return word;
    return std::nullopt;
  }
  if (row_.kind == CorrectionKind::kFlat && Sam()) return Engine().GetSam(kSamFlatField);
  return std::nullopt;
}

// Decided by whether the camera implements the option, not by a model flag.
bool CCameraCorrectionDlg::Shuttered() const {
  return OptionImplemented(Camera(), kMechanicalShutter);
}

void CCameraCorrectionDlg::TellShutterDialog() {
  CCameraBaseDlg* shutter = owner() != nullptr ? owner()->Dialog("CCameraShutterDlg") : nullptr;
  // Posted and not sent, so the shutter dialog reacts from the event loop after the current call
  // has finished. Qt takes ownership of the event and deletes it.
  if (shutter != nullptr && shutter->HasWindow()) QCoreApplication::postEvent(shutter, new QEvent(kShutterMovedEvent));
}

void CCameraCorrectionDlg::OpenShutter() {
  if (!Shuttered()) return;
  // The write comes before the notice, so the shutter has its new state by the time the event
  // arrives.
  Camera()->put_Option(kMechanicalShutter, 0);
  TellShutterDialog();
}

void CCameraCorrectionDlg::RefreshState() {
  const std::optional<int32_t> word = StatusWord();
  if (!word) {
    // Extended HIS devices have no state word, so their flat field is shown from the engine's own
    // answers.
    if (row_.kind == CorrectionKind::kFlat && ExtendedHis()) ShowEngineState();
    return;  // a failed read leaves the dialog as it was
  }
  auto* box = Control<QAbstractButton>(*this, row_.enableBox);
  // The low byte: 0 leaves nothing to switch or export, 1 is switched on, 2 is usable but switched
  // off. Other values leave the controls as they are, while the progress below is still shown.
  switch (uint32_t(*word) & 0xFF) {
    case 0:
      box->setChecked(false);
      SetEnables(false, false);
      break;
    case 1:
      box->setChecked(true);
      SetEnables(true, true);
      break;
    case 2:
      box->setChecked(false);
      SetEnables(true, true);
      break;
    default: break;
  }
  // The second byte counts the frames taken and the third the frames wanted. 0x000A0302 gives
  // state 2, 3 taken and 10 wanted, so the label reads "3 / 10". A wanted count of 0 means that no
  // capture is running.
  const uint32_t taken = (uint32_t(*word) >> 8) & 0xFF, wanted = (uint32_t(*word) >> 16) & 0xFF;
  auto* status = Control<QLabel>(*this, kStatus);
  if (wanted != 0)
    status->setText(QString::asprintf("%u / %u", taken, wanted));
  else
    status->clear();
  // The capture is over: the dark field's shutter opens again.
  if (row_.kind == CorrectionKind::kDark && wanted == 0) OpenShutter();
}

void CCameraCorrectionDlg::OnFieldProgress(uint64_t collected, int64_t needed) {
  auto* status = Control<QLabel>(*this, kStatus);
  if (needed > 0) {
    status->setText(QString::asprintf("%llu / %lld", static_cast<unsigned long long>(collected),
                                      static_cast<long long>(needed)));
    return;
  }
  // The collection has ended, so the engine may now hold a new frame, and the box and export
  // button are read again. An Ostrel camera reports through its state word instead.
  status->clear();
  if (EngineSource()) ShowEngineState();
}

uint32_t CCameraCorrectionDlg::Quantity() {
  bool ok = false;
  // Empty or unreadable text converts to 0 and so becomes 1. The corrected number is stored and
  // returned, while the field keeps the text as typed.
  const uint32_t n = Clamped(Control<QLineEdit>(*this, kQuantity)->text().trimmed().toLongLong(&ok));
  if (owner() != nullptr && owner()->Profile() != nullptr) owner()->Profile()->WriteProfileInt(row_.section, "Num", int(n));
  return n;
}

void CCameraCorrectionDlg::OnEnable() {
  // On a click the box has already changed, so its state is the one the user wants.
  const bool on = Control<QAbstractButton>(*this, row_.enableBox)->isChecked();
  if (CameraCalls* cam = Camera()) {
    cam->put_Option(row_.option, on ? 1 : 0);
    return;
  }
  // The pattern correction matches none of the engine branches below, so without an Ostrel camera
  // its box writes nothing.
  if (engineHandle() == 0) return;
  const EngineCalls engine = Engine();
  if (row_.kind == CorrectionKind::kDark) engine.DfcEnable(on);
  if (row_.kind == CorrectionKind::kFlat && Sam()) engine.PutSam(kSamFlatField, on ? 1 : 0);
  if (row_.kind == CorrectionKind::kFlat && ExtendedHis()) engine.FfcEnable(on);
}

void CCameraCorrectionDlg::Capture() {
  const uint32_t n = Quantity();
  if (CameraCalls* cam = Camera()) {
    // The count has to be in place before the one-shot starts, and a refused count ends the
    // capture here, with the shutter untouched.
    if (cam->put_Option(row_.option, int32_t(n | kQuantityMark)) < 0) return;
    const int32_t hr = (cam->*row_.once)();
    // A collection that did not start leaves the shutter open: no refresh would
    // open it again, and the live picture would stay dark.
    if (row_.kind == CorrectionKind::kDark && hr >= 0 && Shuttered()) {
      cam->put_Option(kMechanicalShutter, 1);
      TellShutterDialog();
    }
    return;
  }
  if (engineHandle() == 0) return;
  const EngineCalls engine = Engine();
  // The engine's own one-shot calls take the plain count; the mark belongs to the option words of
  // Ostrel and SAM devices.
  if (row_.kind == CorrectionKind::kDark) engine.DfcOnce(int32_t(n));
  if (row_.kind == CorrectionKind::kFlat && Sam()) {
    engine.PutSam(kSamFlatField, int32_t(n | kQuantityMark));
    engine.PutSam(kSamFlatFieldOnce, 1);
    // Shows the new state word at once, without waiting for the device's next event.
    RefreshState();
  }
  if (row_.kind == CorrectionKind::kFlat && ExtendedHis()) engine.FfcOnce(int32_t(n));
}

QString CCameraCorrectionDlg::Filter() const {
  // Engine sources keep the dark field as a bitmap, while an Ostrel camera uses its own file type.
  const bool bitmap = row_.kind == CorrectionKind::kDark && Camera() == nullptr;
  // Pairs of caption and pattern separated by bars, closed by a double bar, as in "DFC
  // Files|*.dfc|" followed by the translated all-files caption and "|*.*||".
  return QStringLiteral("%1|%2|*.*||").arg(QString::fromLatin1(bitmap ? kBitmapFilter : row_.filter),
                                           xlate_qstring("ids_allfiles"));
}

void CCameraCorrectionDlg::Import() {
  if (owner() == nullptr || !owner()->Setup().chooseOpenFile) return;
  CameraCalls* cam = Camera();
  // The source is checked before the chooser opens, so the user is not asked for a file that
  // nothing could load.
  if (cam == nullptr && engineHandle() == 0) return;
  if (row_.kind == CorrectionKind::kFlat && !UsableFlatField()) return;
  const QString path = owner()->Setup().chooseOpenFile(Filter());
  // An empty path means that the user cancelled.
  if (path.isEmpty()) return;
  const QByteArray utf8 = path.toUtf8();
  int32_t hr = 0;
  if (cam != nullptr) {
    hr = (cam->*row_.importFile)(utf8.constData());
  } else {
    const EngineCalls engine = Engine();
    hr = row_.kind == CorrectionKind::kDark ? engine.DfcImport(utf8.toStdString()) : engine.FfcImport(utf8.toStdString());
    if (row_.kind == CorrectionKind::kDark) {
      // Asked after a failed import as well, so the controls match what the engine holds now.
      const bool held = engine.HasDfc();
      SetEnables(held, held);
    } else if (hr >= 0) {
      RefreshState();
    }
  }
  if (hr < 0)
    ShowMessageBox(this, xlate_qstring(hr == kEInvalidArg ? "ids_dfcimportmis" : "ids_dfcimportfail"),
                   MessageIcon::Error);
  else if (cam != nullptr)
    RefreshState();
}

void CCameraCorrectionDlg::Export() {
  if (owner() == nullptr || !owner()->Setup().chooseSaveFile) return;
  CameraCalls* cam = Camera();
  if (cam == nullptr && engineHandle() == 0) return;
  if (row_.kind == CorrectionKind::kFlat && !UsableFlatField()) return;
  // The same condition as in Filter, so the default extension agrees with the offered file type.
  const bool bitmap = row_.kind == CorrectionKind::kDark && cam == nullptr;
  const QString extension = bitmap ? QStringLiteral(".bmp")
                            : row_.kind == CorrectionKind::kDark ? QStringLiteral(".dfc")
                            : row_.kind == CorrectionKind::kFlat ? QStringLiteral(".ffc")
                                                                 : QStringLiteral(".fpnc");
  const QString path = owner()->Setup().chooseSaveFile(Filter(), extension);
  if (path.isEmpty()) return;
  const QByteArray utf8 = path.toUtf8();
  int32_t hr = 0;
  if (cam != nullptr) {
    hr = (cam->*row_.exportFile)(utf8.constData());
  } else {
    const EngineCalls engine = Engine();
    hr = row_.kind == CorrectionKind::kDark ? engine.DfcExport(utf8.toStdString()) : engine.FfcExport(utf8.toStdString());
    if (hr >= 0 && row_.kind == CorrectionKind::kFlat) RefreshState();
  }
  if (hr < 0) ShowMessageBox(this, xlate_qstring("ids_dfcexportfail"), MessageIcon::Error);
}

void CCameraCorrectionDlg::OnActivityChanged(bool /*on*/, uint32_t bits) {
  // The dark field is available to any engine source, and its group also follows the engine
  // dialog's activity.
  const uint32_t wanted = row_.kind == CorrectionKind::kDark ? (kActivityVideoSized | kActivityEngineDialog)
                                                             : kActivityVideoSized;
  if (bits & wanted) UpdateFromCamera();
}

void CCameraCorrectionDlg::OnSettingsLoaded(bool defaults) {
  UpdateFromCamera();
  // A factory preset brings back 5 frames after the refresh. Only the controls change here; the
  // profile keeps its number until the next capture stores one.
  if (defaults) {
    Control<QLineEdit>(*this, kQuantity)->setText(QString::number(kDefaultQuantity));
    Control<CUpDownCtrl>(*this, kSpin)->SetPos(kDefaultQuantity);
  }
}

bool CCameraCorrectionDlg::event(QEvent* event) {
  // Returning true marks the refresh as handled; other events go on to the base class.
  if (event->type() == kCorrectionRefreshEvent) {
    UpdateFromCamera();
    return true;
  }
  return CCameraBaseDlg::event(event);
}

// The ids repeat those in kDarkRow and the shared constants, so a control renumbered in the
// template has to change in both places.
CCameraDfcDlg::CCameraDfcDlg(const CameraPaneState* state) : CCameraCorrectionDlg(state, kDarkRow) {
  AddAnchor(1450, kAnchorLeftHalf);
  AddAnchor(1092, kAnchorLeftHalf);
  AddAnchor(1141, kAnchorRightHalf);
  AddAnchor(1177, kAnchorMoveToCentre);
  AddAnchor(1149, kAnchorMove);
  AddAnchor(1039, kAnchorMove);
  AddAnchor(1104, kAnchorStretch);
  AddAnchor(1101, kAnchorLeftHalf);
  AddAnchor(1131, kAnchorRightHalf);
}

CCameraFfcDlg::CCameraFfcDlg(const CameraPaneState* state) : CCameraCorrectionDlg(state, kFlatRow) {
  AddAnchor(1149, kAnchorMove);
  AddAnchor(1039, kAnchorMove);
  AddAnchor(1141, kAnchorRightHalf);
  AddAnchor(1177, kAnchorMoveToCentre);
  AddAnchor(1494, kAnchorLeftHalf);
  AddAnchor(1104, kAnchorStretch);
  AddAnchor(1570, kAnchorLeftHalf);
  AddAnchor(1101, kAnchorLeftHalf);
  AddAnchor(1131, kAnchorRightHalf);
}

// The same arrangement as the other two groups, except that no anchor is set for 1104.
CCameraFpncDlg::CCameraFpncDlg(const CameraPaneState* state) : CCameraCorrectionDlg(state, kPatternRow) {
  AddAnchor(1745, kAnchorLeftHalf);
  AddAnchor(1092, kAnchorLeftHalf);
  AddAnchor(1141, kAnchorRightHalf);
  AddAnchor(1177, kAnchorMoveToCentre);
  AddAnchor(1149, kAnchorMove);
  AddAnchor(1039, kAnchorMove);
  AddAnchor(1101, kAnchorLeftHalf);
  AddAnchor(1131, kAnchorRightHalf);
}

// The class names are the keys by which the pane finds a dialog, as TellShutterDialog does with
// "CCameraShutterDlg".
void RegisterCorrectionDialogs(DialogRegistry& registry) {
  registry.Register("CCameraDfcDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraDfcDlg>(s); });
  registry.Register("CCameraFfcDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraFfcDlg>(s); });
  registry.Register("CCameraFpncDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraFpncDlg>(s); });
}

}  // namespace kestrix::camera
