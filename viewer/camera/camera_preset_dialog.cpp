/*
 * Drives the preset group for two kinds of camera, and nearly every command branches on which one
 * is open. An Ostrel camera is asked for its presets each time they are needed, while for an
 * extended HIS device devicePresets_ mirrors the device's file. In both cases combo index 0 is the
 * factory entry and index i is stored preset i - 1. A change is stored first and the combo rebuilt
 * from the store afterwards, ending in OnSelectionChanged, which decides what Load and Overwrite
 * allow. Loading tells the owning pane, so that the other groups can follow the new settings.
 */
#include "camera_preset_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <algorithm>
#include <array>

#include "app_paths.h"
#include "camera_calls.h"
#include "camera_pane.h"
#include "camera_panes.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "engine_calls.h"
#include "message_box_sink.h"
#include "view/live_geometry.h"
#include "video_amp.h"
#include "vgrab.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

constexpr int kCombo = 1143, kSave = 1324, kLoad = 1326, kOverwrite = 1330, kManage = 1335;
constexpr uint32_t kOptionPixelFormat = 26;
// Hue is stored and set only on a device that gives it a range.
constexpr int kHueProperty = 31;
// After a reset this property decides whether the default gain goes in as automatic or manual.
constexpr int kAutoExposureProperty = 19;
constexpr int32_t kGainProperty = 9;
constexpr int32_t kFlagsAuto = 1, kFlagsManual = 2;

// Activity that keeps the factory settings from being loaded: recording, a pending
// still, batch recording, broadcasting; after an activity change also live
// stacking, stitching and focus stacking.
constexpr uint32_t kBusyOnSelection = 0x1d;
constexpr uint32_t kBusyOnActivity = 0xe1d;
// Adds 0x02 and 0x80 to kBusyOnActivity. Those two make the Load button be judged again when they
// change but do not block it themselves.
constexpr uint32_t kActivityOfInterest = 0xe9f;

// Two columns of 132 with a gap of 8: the left one ends at 8 + 132 = 140, the right one starts at
// 148 and ends at 280, level with the combo.
constexpr TemplateControl kPresetControls[] = {
    {kCombo, ControlKind::kCombo, "", 8, 6, 272, 22},
    {kLoad, ControlKind::kButton, "Load", 8, 34, 132, 23},
    {kSave, ControlKind::kButton, "Save...", 148, 34, 132, 23},
    {kOverwrite, ControlKind::kButton, "Overwrite", 8, 62, 132, 23},
    {kManage, ControlKind::kButton, "Management...", 148, 62, 132, 23},
};
constexpr DialogTemplate kPresetTemplate{kTemplateCameraPreset, "IDD_CAMERAPRESET", 288, 92, kPresetControls};

// The index is the pixel format itself, so the order is fixed: format 2 has 12 bits, format 13 has
// 11. A format past the end counts as not deep.
constexpr std::array<int, 19> kPixelFormatBits = {8, 10, 12, 14, 16, 8, 8, 8, 8, 8, 12, 8, 12, 11, 16, 16, 16, 16, 16};

// A range whose minimum equals its maximum counts as no hue, the same as no range at all.
bool HueHasRange(const EngineCalls& engine) {
  const std::optional<PropertyRange> range = engine.RangeHis(kHueProperty);
  return range && range->minimum < range->maximum;
}

}  // namespace

bool IsDeepPixelFormat(int32_t format) {
  return format >= 0 && size_t(format) < kPixelFormatBits.size() && kPixelFormatBits[size_t(format)] > 8;
}

CCameraPresetNameDlg::CCameraPresetNameDlg(std::vector<QString> names, QWidget* parent)
    : CNameDlg(QString(), 128, 0, parent), names_(std::move(names)) {}

// Trimming comes first, so "  A " clashes with a stored "A"; the comparison is case-sensitive, so
// "a" does not. A refused name returns without closing, and the user can correct it. An empty name
// is not stopped by this comparison; an Ostrel camera answers it with an error in OnSave.
void CCameraPresetNameDlg::OnOK() {
  ReadTrimmedName();
  if (name == xlate_qstring("ids_fset") || std::find(names_.begin(), names_.end(), name) != names_.end()) {
    ShowMessageBox(this, xlate_qstring("ids_errsamename"), MessageIcon::Warning);
    return;
  }
  CloseWithOk();
}

CCameraPresetDlg::CCameraPresetDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(kCombo, kAnchorStretch);
  AddAnchor(kSave, kAnchorRightHalf);
  AddAnchor(kManage, kAnchorRightHalf);
  AddAnchor(kLoad, kAnchorLeftHalf);
  AddAnchor(kOverwrite, kAnchorLeftHalf);
}

const DialogTemplate* CCameraPresetDlg::FindTemplate(int templateId) const {
  return templateId == kTemplateCameraPreset ? &kPresetTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

QComboBox* CCameraPresetDlg::Combo() const { return Control<QComboBox>(*this, kCombo); }
QPushButton* CCameraPresetDlg::Button(int id) const { return Control<QPushButton>(*this, id); }

void CCameraPresetDlg::InitControls() {
  connect(Button(kSave), &QPushButton::clicked, this, &CCameraPresetDlg::OnSave);
  connect(Button(kLoad), &QPushButton::clicked, this, &CCameraPresetDlg::OnLoad);
  connect(Button(kOverwrite), &QPushButton::clicked, this, &CCameraPresetDlg::OnOverwrite);
  connect(Button(kManage), &QPushButton::clicked, this, &CCameraPresetDlg::OnManagement);
  connect(Combo(), &QComboBox::currentIndexChanged, this, &CCameraPresetDlg::OnSelectionChanged);
}

bool CCameraPresetDlg::IsOstrel() const { return kind() == kOstrelCamera && camera() != nullptr; }
bool CCameraPresetDlg::IsPresetDevice() const {
  return kind() == kEngineDevice && (familyFlags() & kFamilyHisExtended) != 0;
}

// Null for a device of the other kind and for a panel without an owner, so callers test it.
CameraCalls* CCameraPresetDlg::Camera() const {
  return IsOstrel() && owner() != nullptr ? owner()->OstrelCalls() : nullptr;
}

// Also null for a camera that offers no presets; the commands then return without opening a dialog
// or telling the pane.
PresetCalls* CCameraPresetDlg::Presets() const {
  CameraCalls* calls = Camera();
  return calls != nullptr ? calls->Preset() : nullptr;
}

bool CCameraPresetDlg::RunDialog(QDialog& dialog) const {
  return owner() != nullptr ? owner()->RunDialog(dialog) : dialog.exec() == QDialog::Accepted;
}

// The callback holds this panel's pointer, so the services must not outlive it; OnManagement hands
// them to a manager on its own stack. Without an owner the file choosers keep their defaults.
PresetDialogServices CCameraPresetDlg::Services() const {
  PresetDialogServices s;
  s.runDialog = [this](QDialog& dialog) { return RunDialog(dialog); };
  if (owner() != nullptr) {
    s.chooseOpenFile = owner()->Setup().chooseOpenFile;
    s.chooseSaveFile = owner()->Setup().chooseSaveFile;
  }
  return s;
}

// Everything but Save is switched off first, and RefreshPresets then turns on what the open device
// supports. With neither kind open it returns early, and the group stays disabled.
void CCameraPresetDlg::ResetPresetButtons(int selection) {
  Button(kSave)->setEnabled(IsOstrel() || IsPresetDevice());
  for (int id : {kLoad, kManage, kOverwrite}) Button(id)->setEnabled(false);
  Combo()->setEnabled(false);
  RefreshPresets(selection);
}

void CCameraPresetDlg::RefreshPresets(int selection) {
  QComboBox* combo = Combo();
  // Clearing and refilling moves the current index, which would run OnSelectionChanged on a
  // half-filled list. The blocker also silences setCurrentIndex below, hence the direct call at
  // the end.
  const QSignalBlocker quiet(combo);
  combo->clear();
  if (IsOstrel()) {
    combo->setEnabled(true);
    combo->addItem(xlate_qstring("ids_fset"));
    uint32_t n = 0;
    if (PresetCalls* presets = Presets()) {
      Button(kManage)->setEnabled(true);
      n = presets->get_PresetCount();
      for (uint32_t i = 0; i < n; ++i) {
        // A fresh zeroed record per pass keeps the previous preset's name out of this entry if the
        // camera fills nothing in.
        PresetRecord record{};
        presets->get_Preset(int32_t(i), record.data());
        combo->addItem(PresetRecordName(record));
      }
    }
    if (n == 0) Button(kOverwrite)->setEnabled(false);
  } else if (IsPresetDevice()) {
    const QString path = DevicePresetPath();
    if (!path.isEmpty()) ReadDevicePresetFile(path, devicePresets_);  // a failure keeps the list
    combo->setEnabled(true);
    combo->addItem(xlate_qstring("ids_fset"));
    Button(kManage)->setEnabled(true);
    if (devicePresets_.empty()) Button(kOverwrite)->setEnabled(false);
    for (const DevicePreset& p : devicePresets_) combo->addItem(p.name);
  } else {
    // Drops the list of the device that was open before.
    devicePresets_.clear();
    return;
  }
  // A selection that no longer exists falls back to the factory entry: with 2 entries, 1 stays and
  // 2 becomes 0.
  combo->setCurrentIndex(selection >= 0 && selection < combo->count() ? selection : 0);
  OnSelectionChanged();
}

bool CCameraPresetDlg::FactoryLoadAllowed(uint32_t busy) const {
  return TheTriggerState().Run() == 0 && (activity() & busy) == 0;
}

// Index -1 allows nothing. On an Ostrel camera a stored preset can always be loaded, but the
// factory entry only when idle; an HIS device has no such limit.
void CCameraPresetDlg::OnSelectionChanged() {
  const int s = Combo()->currentIndex();
  if (IsOstrel()) {
    Button(kOverwrite)->setEnabled(s > 0);
    Button(kLoad)->setEnabled(s > 0 || (s == 0 && FactoryLoadAllowed(kBusyOnSelection)));
  } else if (IsPresetDevice()) {
    Button(kOverwrite)->setEnabled(s > 0);
    Button(kLoad)->setEnabled(s >= 0);
  }
}

// bits tells only what changed, while FactoryLoadAllowed reads the whole activity word. A selected
// preset is left alone, since activity does not keep it from loading.
void CCameraPresetDlg::OnActivityChanged(bool, uint32_t bits) {
  if (!IsOstrel() || (bits & kActivityOfInterest) == 0) return;
  if (Combo()->currentIndex() == 0) Button(kLoad)->setEnabled(FactoryLoadAllowed(kBusyOnActivity));
}

void CCameraPresetDlg::OnSave() {
  const int selection = Combo()->currentIndex();
  if (IsOstrel()) {
    PresetCalls* presets = Presets();
    if (presets == nullptr) return;
    // The names are read from the camera anew, not taken from the combo, so the duplicate check
    // sees what is stored now.
    std::vector<QString> names;
    const uint32_t n = presets->get_PresetCount();
    for (uint32_t i = 0; i < n; ++i) {
      PresetRecord record{};
      presets->get_Preset(int32_t(i), record.data());
      names.push_back(PresetRecordName(record));
    }
    CCameraPresetNameDlg dialog(std::move(names), this);
    dialog.OnInitDialog();
    if (!RunDialog(dialog)) return;
    const int32_t result = presets->add_Preset(dialog.name.toUtf8().constData());
    if (result < 0) {
      ShowPresetError(this, result);
      return;
    }
    // Selects the entry that was current before; the new preset is listed but not selected.
    ResetPresetButtons(selection);
  } else if (IsPresetDevice()) {
    std::vector<QString> names;
    for (const DevicePreset& p : devicePresets_) names.push_back(p.name);
    CCameraPresetNameDlg dialog(std::move(names), this);
    dialog.OnInitDialog();
    if (!RunDialog(dialog)) return;
    DevicePreset preset;
    preset.name = dialog.name;
    // Captured after the dialog has closed, so the preset holds the values at OK and not those
    // when Save was pressed. The capture leaves the name as set above.
    CaptureDeviceSettings(preset);
    devicePresets_.push_back(std::move(preset));
    // The file must be written before the buttons are reset: the refresh reads it back into
    // devicePresets_, and the old file would drop the new entry.
    SaveDevicePresets();
    ResetPresetButtons(selection);
  }
}

// Checks the geometry too, because OnLoad dereferences it without a test of its own.
LiveFrameOps* CCameraPresetDlg::LiveOstrelFrame() const {
  LiveFrameOps* live = owner() != nullptr ? owner()->CurrentLiveFrame() : nullptr;
  if (live == nullptr || live->Camera() == nullptr || live->Geometry() == nullptr) return nullptr;
  return live;
}

void ClearFactoryGeometry(LiveGeometry& g) {
  g.roiOn = false;
  g.roiX = g.roiY = g.roiWidth = g.roiHeight = 0;
  g.digitalBin = 1;
  g.rotation = 0;
}

// Each failed query has its own fallback: size index 0, ratio 1 : 1, and for the resolution the
// video size already held.
void PrepareFactoryGeometry(CameraCalls& camera, LiveGeometry& g) {
  uint32_t index = 0;
  if (camera.get_eSize(&index) < 0) index = 0;
  int32_t numerator = 1, denominator = 1;
  if (camera.get_ResolutionRatio(index, &numerator, &denominator) < 0) numerator = denominator = 1;
  ClearFactoryGeometry(g);
  int32_t width = 0, height = 0;
  if (camera.get_Resolution(index, &width, &height) >= 0) {
    g.videoWidth = width;
    g.videoHeight = height;
  }
  g.ratioNum = numerator;
  g.ratioDen = denominator;
}

void CCameraPresetDlg::OnLoad() {
  const int s = Combo()->currentIndex();
  if (s < 0) return;
  if (IsOstrel()) {
    CameraCalls* calls = Camera();
    PresetCalls* presets = Presets();
    if (calls == nullptr || presets == nullptr) return;
    // Read before the load, to be compared with the format after it. A failed read counts as
    // format 0, so two failed reads mean no change.
    int32_t before = 0;
    if (calls->get_Option(kOptionPixelFormat, &before) < 0) before = 0;
    // The factory settings take off the region, binning and rotation: the live
    // view must not scale the first frames after them by the old geometry.
    LiveFrameOps* live = s == 0 ? LiveOstrelFrame() : nullptr;
    if (live != nullptr) PrepareFactoryGeometry(*calls, *live->Geometry());
    // The factory entry, index 0, becomes -1, and index 1 becomes preset 0.
    const int32_t result = presets->load_Preset(s - 1);
    if (result < 0) {
      ShowPresetError(this, result);
      return;
    }
    int32_t after = 0;
    if (calls->get_Option(kOptionPixelFormat, &after) < 0) after = 0;
    if (owner() == nullptr) return;
    // The flag is true only when the change crosses 8 bits: 0 to 2 goes from 8 to 12 and sets it,
    // 4 to 14 stays at 16 and does not.
    if (after != before) owner()->RefillCaptureFormats(IsDeepPixelFormat(after) != IsDeepPixelFormat(before));
    owner()->BroadcastSettingsLoaded(s == 0);
    if (live != nullptr) {
      live->ResetLiveOverlays();
      // Cleared once more, since the load and the broadcast have run since the geometry was
      // prepared and may have touched it.
      ClearFactoryGeometry(*live->Geometry());
      live->ReadAuxRects();
      live->UpdateLiveGeometry();
      live->UpdateLiveScale();
    }
  } else if (IsPresetDevice()) {
    if (s > 0) {
      if (size_t(s - 1) >= devicePresets_.size()) return;
      ApplyDevicePreset(devicePresets_[size_t(s - 1)]);
    } else {
      ResetDeviceSettings();
    }
    if (owner() != nullptr) owner()->BroadcastSettingsLoaded(s == 0);
  }
}

void CCameraPresetDlg::OnOverwrite() {
  const int s = Combo()->currentIndex();
  // Guards the factory entry even when this is called without the button, and keeps s - 1 from
  // going below 0.
  if (s <= 0) return;
  if (IsOstrel()) {
    PresetCalls* presets = Presets();
    if (presets == nullptr) return;
    const int32_t result = presets->put_Preset(uint32_t(s - 1));
    if (result < 0) ShowPresetError(this, result);
  } else if (IsPresetDevice() && size_t(s - 1) < devicePresets_.size()) {
    DevicePreset captured;
    CaptureDeviceSettings(captured);
    // The whole entry is replaced, so its name has to be carried over. The combo needs no refresh,
    // as names and order stay the same.
    captured.name = devicePresets_[size_t(s - 1)].name;
    devicePresets_[size_t(s - 1)] = std::move(captured);
    SaveDevicePresets();
  }
}

void CCameraPresetDlg::OnManagement() {
  if (IsOstrel()) {
    PresetCalls* presets = Presets();
    if (presets == nullptr) return;
    // With a preset interface the manager stores its result in the camera itself on OK, so only
    // the combo is left to refresh.
    CPresetManDlg manager(presets, devicePresets_, Services(), this);
    if (RunDialog(manager)) RefreshPresets(0);
  } else if (IsPresetDevice()) {
    CPresetManDlg manager(nullptr, devicePresets_, Services(), this);
    if (!RunDialog(manager)) return;
    // The edited list is taken over only after OK, and written before the refresh reads the file
    // again.
    devicePresets_ = manager.DevicePresets();
    SaveDevicePresets();
    RefreshPresets(0);
  }
}

void CCameraPresetDlg::CaptureDeviceSettings(DevicePreset& preset) const {
  const EngineCalls engine(engineHandle());
  for (size_t i = 0; i < kDevicePropertyFieldCount; ++i) {
    const DevicePresetField& field = kDevicePresetFields[i];
    std::optional<int32_t> value;
    // Hue is asked for only when it has a range, because a device without hue may still answer 0,
    // which would be stored as a real value.
    if (field.property != kHueProperty || HueHasRange(engine)) value = engine.GetHis(field.property);
    preset.*field.member = value.value_or(kDeviceValueNone);
  }
  preset.negative = engine.GetNegative() ? 1 : 0;
  const VideoAmp amp(engine);
  const std::optional<EngineControl::Value> gain = amp ? amp.Get(kGainProperty) : std::nullopt;
  // No amplifier or no answer is stored as kDeviceValueNone, which later leaves the device's gain
  // alone.
  preset.again = gain ? gain->value : kDeviceValueNone;
  preset.codec = kDeviceValueNone;
  preset.res = kDeviceValueNone;
}

// Fields without a value are skipped, so a preset from a device with fewer properties changes only
// what it holds. The gain goes last, after the exposure property has been written, and its flag
// comes from the preset's aexpo: 0 gives manual, 1 gives automatic.
void CCameraPresetDlg::ApplyDevicePreset(const DevicePreset& preset) const {
  const EngineCalls engine(engineHandle());
  for (size_t i = 0; i < kDevicePropertyFieldCount; ++i) {
    const DevicePresetField& field = kDevicePresetFields[i];
    const int32_t value = preset.*field.member;
    if (value == kDeviceValueNone) continue;
    if (field.property == kHueProperty && !HueHasRange(engine)) continue;
    engine.PutHis(field.property, value);
  }
  engine.PutNegative(preset.negative != 0);
  if (preset.again == kDeviceValueNone) return;
  const VideoAmp amp(engine);
  if (amp) amp.Set(kGainProperty, preset.again, preset.aexpo == 0 ? kFlagsManual : kFlagsAuto);
}

void CCameraPresetDlg::ResetDeviceSettings() const {
  const EngineCalls engine(engineHandle());
  for (size_t i = 0; i < kDevicePropertyFieldCount; ++i) {
    const int property = kDevicePresetFields[i].property;
    if (const std::optional<PropertyRange> range = engine.RangeHis(property)) engine.PutHis(property, range->def);
  }
  engine.PutNegative(false);
  // Read back after the defaults are written, so the gain's flag follows the exposure mode the
  // device now has. No answer counts as 0, manual.
  const int32_t autoExposure = engine.GetHis(kAutoExposureProperty).value_or(0);
  const VideoAmp amp(engine);
  if (!amp) return;
  if (const std::optional<EngineControl::Range> range = amp.GetRange(kGainProperty))
    amp.Set(kGainProperty, range->def, autoExposure == 0 ? kFlagsManual : kFlagsAuto);
}

// Callers take an empty path to mean there is no file: reading keeps the list in memory and saving
// does nothing. Because of mkpath, even asking for the path creates the folder.
QString CCameraPresetDlg::DevicePresetPath() const {
  const VgrabDevice* device = EngineCalls(engineHandle()).Info();
  if (device == nullptr || device->displayname == nullptr) return {};
  const QString file = DevicePresetFileName(QString::fromUtf8(device->displayname));
  if (file.isEmpty()) return {};
  QString folder;
  if (settingsFolder) {
    folder = settingsFolder();
  } else {
    // The file name built here is of no use; only its folder is kept, and the device's own file
    // name is put into it.
    const QString any = GetAppDataFilePath(UserDataHome(), QCoreApplication::organizationName(),
                                           QCoreApplication::applicationName(), QStringLiteral("hpst"));
    if (!any.isEmpty()) folder = QFileInfo(any).path();
  }
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return QDir(folder).filePath(file);
}

void CCameraPresetDlg::SaveDevicePresets() const {
  const QString path = DevicePresetPath();
  if (!path.isEmpty()) WriteDevicePresetFile(path, devicePresets_);  // failures stay silent
}

void RegisterPresetDialogs(DialogRegistry& registry) {
  // The pane finds the panel by this exact name.
  registry.Register("CCameraPresetDlg",
                    [](const CameraPaneState* s) { return std::unique_ptr<CCameraBaseDlg>(new CCameraPresetDlg(s)); });
}

}  // namespace kestrix::camera
