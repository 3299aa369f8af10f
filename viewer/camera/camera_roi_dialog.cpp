/*
 * Converts between the live view's selection, in floating-point sensor pixels, and the even
 * picture pixels a user reads and types, and runs the controls that put a region on the camera.
 * CCameraRoiDlg keeps no region itself: it fetches the live frame on each use, reads the selection
 * from it and writes typed values back to it. Typing a region changes only the selection; the
 * apply and maximum buttons switch the region on or off. Its one stored state is the preset list,
 * which ReloadPresets() replaces and a save or a confirmed edit writes to the profile.
 */
#include "camera_roi_dialog.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "camera_calls.h"
#include "camera_pane.h"
#include "camera_panes.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "view/live_geometry.h"
#include "message_box_sink.h"
#include "preset_manager_dialog.h"
#include "profile_store.h"
#include "roi_manager_dialog.h"
#include "roi_preset_menu_button.h"
#include "up_down_control.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

constexpr int kRoiApply = 1464, kRoiMaximum = 1054, kRoiPreset = 1462, kRoiSizeButton = 1572;
// Also the gap between the three buttons once RelayoutAnchors() has placed them.
constexpr int kRoiRowLeft = 8;
// Activity changes the group follows, and the activity (recording, a pending still,
// batch recording, live stacking, stitching, focus stacking) that keeps the region
// as it is.
constexpr uint32_t kRoiActivityOfInterest = 0xe9b;
// Each bit here is also in kRoiActivityOfInterest (0xe9b is 0xe19 | 0x82). A bit added only here
// would be tested but would not trigger the update when that activity starts or ends.
constexpr uint32_t kRoiBusyActivity = 0xe19;

// The positions of the lower three buttons are only a start; RelayoutAnchors() spreads them over
// the actual width.
constexpr TemplateControl kCameraRoiControls[] = {
    {kRoiSizeButton, ControlKind::kButton, "", 8, 6, 272, 22},
    {kRoiApply, ControlKind::kButton, "Apply", kRoiRowLeft, 34, 88, 23},
    {kRoiMaximum, ControlKind::kButton, "Maximum", 100, 34, 88, 23},
    {kRoiPreset, ControlKind::kButton, "Preset", 192, 34, 88, 23},
};
constexpr DialogTemplate kCameraRoiTemplate{kTemplateCameraRoi, "IDD_CAMERAROI", 288, 64, kCameraRoiControls};

constexpr int kXOffset = 1039, kYOffset = 1041, kWidth = 1050, kHeight = 1057;
constexpr int kXSpin = 1149, kYSpin = 1167, kWidthSpin = 1448, kHeightSpin = 1353;
// The spins start at a usable size; a smaller one can still be typed.
constexpr uint32_t kSpinMinimumSize = 32;
// The limit that accept() enforces. As odd values are refused as well, 6 fails and 8 is the first
// size to pass.
constexpr uint32_t kMinimumSize = 8;

constexpr TemplateControl kRoiControls[] = {
    {-1, ControlKind::kLabel, "X Offset:", 10, 12, 70, 16},
    {kXOffset, ControlKind::kEdit, "", 84, 10, 60, 20, kStyleRightAligned},
    {kXSpin, ControlKind::kSpin, "", 144, 10, 16, 20},
    {-1, ControlKind::kLabel, "Y Offset:", 10, 40, 70, 16},
    {kYOffset, ControlKind::kEdit, "", 84, 38, 60, 20, kStyleRightAligned},
    {kYSpin, ControlKind::kSpin, "", 144, 38, 16, 20},
    {-1, ControlKind::kLabel, "Width:", 10, 68, 70, 16},
    {kWidth, ControlKind::kEdit, "", 84, 66, 60, 20, kStyleRightAligned},
    {kWidthSpin, ControlKind::kSpin, "", 144, 66, 16, 20},
    {-1, ControlKind::kLabel, "Height:", 10, 96, 70, 16},
    {kHeight, ControlKind::kEdit, "", 84, 94, 60, 20, kStyleRightAligned},
    {kHeightSpin, ControlKind::kSpin, "", 144, 94, 16, 20},
    {1, ControlKind::kDefaultButton, "OK", 176, 10, 76, 23},
    {2, ControlKind::kButton, "Cancel", 176, 38, 76, 23},
};
constexpr DialogTemplate kRoiTemplate{kTemplateRoiEntry, "IDD_ROI", 262, 126, kRoiControls};

// Clears the lowest bit: 7 becomes 6, 8 stays.
uint32_t RoundDownEven(uint32_t v) { return v & ~1u; }
// Adds the lowest bit: 7 becomes 8, 8 stays. The largest uint32_t would wrap to 0, but the cap in
// Binned() keeps values well below it.
uint32_t RoundUpEven(uint32_t v) { return v + (v & 1u); }

// An edge over the binning, truncated toward zero; a negative edge counts as 0.
uint32_t Binned(float edge, int32_t binning) {
  // A binning of 0 or less counts as 1, so there is no division by zero.
  const float v = edge / float(std::max(binning, 1));
  // The cap comes before the cast, because converting a float beyond the range of uint32_t is
  // undefined. A NaN fails the comparison and gives 0.
  return v > 0 ? uint32_t(std::min(v, 4.0e9f)) : 0;
}

std::optional<uint32_t> ParseUnsigned(const QString& text) {
  const std::string s = text.toStdString();
  uint32_t v = 0;
  // For an unsigned type from_chars accepts neither a sign nor leading spaces, and it reports
  // overflow through ec. It stops quietly at the first other character, so "12a" is refused only
  // by the test that the end was reached.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Keeps [low, high) inside [0, bound): past the bound it ends there and starts a
// length before it (not below 0).
void KeepInside(float& low, float& high, int64_t bound) {
  // Only the high edge is tested, since the edges come from unsigned values and low cannot be
  // negative. With a bound of 1920, 1800..2000 moves to 1720..1920 with its length kept, while
  // 0..3000 is cut to 0..1920.
  if (high <= float(bound)) return;
  const float length = high - low;
  high = float(bound);
  low = std::max(0.0f, high - length);
}

}  // namespace

RoiPictureRect SelectionInPicturePixels(const RoiSelection& s, int32_t binning) {
  const uint32_t left = RoundDownEven(Binned(s.left, binning));
  const uint32_t top = RoundDownEven(Binned(s.top, binning));
  const uint32_t right = RoundUpEven(Binned(s.right, binning));
  const uint32_t bottom = RoundUpEven(Binned(s.bottom, binning));
  // Crossed edges give size 0; a plain unsigned subtraction would wrap to a huge number.
  return {left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
}

QString RoiSizeText(uint32_t width, uint32_t height) {
  return QStringLiteral("%1 %2 %3").arg(width).arg(xlate_qstring("ids_mul")).arg(height);
}

RoiPictureBound PictureBound(bool roiOn, int32_t roiWidth, int32_t roiHeight, int32_t videoWidth,
                             int32_t videoHeight, int32_t rotation) {
  RoiPictureBound b{roiOn ? roiWidth : videoWidth, roiOn ? roiHeight : videoHeight};
  // The swap follows the choice of size, so a region is turned just as the full video is: 640 x
  // 480 becomes 480 x 640.
  if (rotation == 90 || rotation == 270) std::swap(b.width, b.height);
  return b;
}

RoiSelection SelectionAfterEntry(const RoiPictureRect& t, int32_t binning, const RoiPictureBound& bound) {
  const float b = float(std::max(binning, 1));
  // Offset and size are added in 64 bits, as two large uint32_t values could wrap. At binning 2, x
  // 10 with width 100 gives the edges 20 and 220.
  RoiSelection s{float(t.x) * b, float(t.y) * b, float(uint64_t(t.x) + t.width) * b,
                 float(uint64_t(t.y) + t.height) * b};
  // The bound is compared with the scaled edges, so it has to be in the selection's units and is
  // not multiplied by the binning.
  KeepInside(s.left, s.right, bound.width);
  KeepInside(s.top, s.bottom, bound.height);
  return s;
}

// The public members carry the result as well as the start: they keep the start values until
// accept() has checked everything, so a caller reads them only after the dialog was accepted.
CRoiDlg::CRoiDlg(uint32_t maxW, uint32_t maxH, const RoiPictureRect& start, QWidget* parent)
    : QDialog(parent), maxWidth(maxW), maxHeight(maxH), xOffset(start.x), yOffset(start.y), width(start.width),
      height(start.height) {
  setObjectName(QStringLiteral("IDD_ROI"));
  setWindowTitle(QStringLiteral("ROI"));
  CreateFromTemplate(*this, kRoiTemplate);
  setFixedSize(kRoiTemplate.width, kRoiTemplate.height);
  xlate_dialog(this, "IDD_ROI");
  struct Field {
    int edit, spin;
    uint32_t value, low, high;
  };
  const Field fields[] = {{kXOffset, kXSpin, xOffset, 0, maxWidth},
                          {kYOffset, kYSpin, yOffset, 0, maxHeight},
                          {kWidth, kWidthSpin, width, kSpinMinimumSize, maxWidth},
                          {kHeight, kHeightSpin, height, kSpinMinimumSize, maxHeight}};
  for (const Field& f : fields) {
    QLineEdit* edit = Edit(f.edit);
    // Four digits make 9999 the largest number that can be typed.
    edit->setMaxLength(4);
    edit->setText(QString::number(f.value));
    if (auto* spin = Control<CUpDownCtrl>(*this, f.spin)) {
      spin->SetRange(f.low, f.high);
      spin->SetPos(f.value);
      // Connected after SetPos(), so setting the start position does not write into the edit: a
      // start width below 32 stays there as given.
      connect(spin, &CUpDownCtrl::positionChanged, edit, [edit](int64_t p) { edit->setText(QString::number(p)); });
    }
  }
  connect(Control<QAbstractButton>(*this, 1), &QAbstractButton::clicked, this, &CRoiDlg::accept);
  connect(Control<QAbstractButton>(*this, 2), &QAbstractButton::clicked, this, &QDialog::reject);
}

QLineEdit* CRoiDlg::Edit(int id) const { return Control<QLineEdit>(*this, id); }

void CRoiDlg::accept() {
  struct Check {
    int edit;
    uint32_t low, high;
    uint32_t* out;
  };
  // The order of this table decides which field is reported first, and the indices 0 to 3 are used
  // again for the sums below.
  const Check checks[] = {{kXOffset, 0, maxWidth, &xOffset},
                          {kYOffset, 0, maxHeight, &yOffset},
                          {kWidth, kMinimumSize, maxWidth, &width},
                          {kHeight, kMinimumSize, maxHeight, &height}};
  // Values collect here and reach the members only after the last check, so a refused entry leaves
  // the members unchanged.
  uint32_t values[4] = {};
  for (size_t i = 0; i < std::size(checks); ++i) {
    QLineEdit* edit = Edit(checks[i].edit);
    const std::optional<uint32_t> v = ParseUnsigned(edit->text());
    // Text that is not a number gets the same message as an odd number. Evenness is tested before
    // the range, so a width of 7 is reported as odd and a width of 6 as out of range.
    if (!v || (*v & 1u) != 0) {
      edit->setFocus();
      ShowMessageBox(this, xlate_qstring("ids_even"), MessageIcon::Information);
      return;
    }
    if (*v < checks[i].low || *v > checks[i].high) {
      edit->setFocus();
      ShowMessageBox(this, xlate_qstring("ids_outofrange"), MessageIcon::Information);
      return;
    }
    values[i] = *v;
  }
  struct Sum {
    const char* offsetKey;
    const char* sizeKey;
    uint64_t sum, bound;
  };
  // Each value can pass alone and still not fit together: offset 100 and width 1900 are both
  // within 1920, but their sum is 2000. Only the first sum that fails is reported, and the focus
  // stays where it is.
  const Sum sums[] = {{"ids_xoff", "ids_width", uint64_t(values[0]) + values[2], maxWidth},
                      {"ids_yoff", "ids_height", uint64_t(values[1]) + values[3], maxHeight}};
  for (const Sum& s : sums) {
    if (s.sum <= s.bound) continue;
    ShowMessageBox(this,
                   QStringLiteral("%1\r\n%2 + %3 = %4 > %5")
                       .arg(xlate_qstring("ids_outofrange"), xlate_qstring(s.offsetKey), xlate_qstring(s.sizeKey))
                       .arg(s.sum)
                       .arg(s.bound),
                   MessageIcon::Information);
    return;
  }
  for (size_t i = 0; i < std::size(checks); ++i) *checks[i].out = values[i];
  QDialog::accept();
}

// Push buttons inside a QDialog are auto-default, which would let this one take the Enter key.
CRoiButton::CRoiButton(QWidget* parent) : QPushButton(parent) { setAutoDefault(false); }

// QPushButton's own painting is not called, so no face, frame, pressed look or focus mark appears.
// The colours and the font come from the parent, or from the button itself when it has none.
void CRoiButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QWidget* dialog = parentWidget() != nullptr ? parentWidget() : this;
  painter.fillRect(rect(), dialog->palette().color(QPalette::Window));
  const QString shown = text().left(kMaxText);
  // The background is filled before this return, so clearing the text also wipes the old one from
  // the screen.
  if (shown.isEmpty()) return;
  painter.setFont(dialog->font());
  painter.setPen(dialog->palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  // No Qt::TextShowMnemonic: an ampersand is part of the text.
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
}

// Only the size button gets an anchor here; the row below it is laid out by RelayoutAnchors().
CCameraRoiDlg::CCameraRoiDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(kRoiSizeButton, kAnchorCentre);
}

const DialogTemplate* CCameraRoiDlg::FindTemplate(int templateId) const {
  return templateId == kTemplateCameraRoi ? &kCameraRoiTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

QPushButton* CCameraRoiDlg::Button(int id) const { return Control<QPushButton>(*this, id); }

// Has to run before InitControls(), which looks the buttons up by id and connects to the ones it
// finds. CRoiButton is a QPushButton, so Button() still finds it under the same id.
void CCameraRoiDlg::PrepareControls() {
  ReplaceControl(*this, kRoiSizeButton, new CRoiButton(this));
  presetButton_ = ReplaceControl(*this, kRoiPreset, new CMFCMenuButtonPreset(this));
  presetButton_->setText(QStringLiteral("Preset"));
}

void CCameraRoiDlg::InitControls() {
  connect(Button(kRoiApply), &QPushButton::clicked, this, &CCameraRoiDlg::OnApply);
  connect(Button(kRoiMaximum), &QPushButton::clicked, this, &CCameraRoiDlg::OnMaximum);
  connect(Button(kRoiSizeButton), &QPushButton::clicked, this, &CCameraRoiDlg::OnSizeButton);
  // The menu is filled from presets_ when the button calls this, so a changed list need not be
  // handed to the button.
  presetButton_->prepare = [this](QMenu& menu) { PrepareMenu(menu); };
  connect(presetButton_, &CMFCMenuButtonPreset::commandChosen, this, &CCameraRoiDlg::OnPresetButton);
}

// Fetched on each use and not kept. Null without an owner or a live frame, so each caller tests
// it.
LiveFrameOps* CCameraRoiDlg::CurrentLive() const { return owner() != nullptr ? owner()->CurrentLiveFrame() : nullptr; }

CameraCalls* CCameraRoiDlg::OstrelCalls() const {
  return IsOstrel() && owner() != nullptr ? owner()->OstrelCalls() : nullptr;
}

// The owner runs the dialog when there is one, otherwise it runs modally here; true means it was
// confirmed.
bool CCameraRoiDlg::RunDialog(QDialog& dialog) const {
  return owner() != nullptr ? owner()->RunDialog(dialog) : dialog.exec() == QDialog::Accepted;
}

bool CCameraRoiDlg::IsOstrel() const { return kind() == kOstrelCamera; }
bool CCameraRoiDlg::IsRoiDevice() const {
  // One of the two family bits is enough.
  return kind() == kEngineDevice && (familyFlags() & (kFamilyHis | kFamilySam)) != 0;
}

bool CCameraRoiDlg::LiveRoiSupported() const {
  LiveFrameOps* live = CurrentLive();
  const LiveGeometry* g = live != nullptr ? live->Geometry() : nullptr;
  return g != nullptr && g->roiSupported;
}

void CCameraRoiDlg::RelayoutAnchors() {
  // The base class goes first, because the row takes its top and height from where "Apply" stands
  // afterwards.
  CCameraBaseDlg::RelayoutAnchors();
  QPushButton* apply = Button(kRoiApply);
  if (apply == nullptr) return;
  const int x0 = kRoiRowLeft;
  // Three buttons and four gaps. A width of 288 gives (288 - 32) / 3 = 85, with the buttons at 8,
  // 101 and 194; the pixel lost in the division stays at the right end.
  const int w = (width() - 4 * x0) / 3;
  const int top = apply->y(), h = apply->height();
  apply->setGeometry(x0, top, w, h);
  Button(kRoiMaximum)->setGeometry(2 * x0 + w, top, w, h);
  Button(kRoiPreset)->setGeometry(3 * x0 + 2 * w, top, w, h);
}

// An Ostrel camera needs a live frame that supports a region and a trigger that is not running.
// Devices of the two families are enabled without asking the live frame.
void CCameraRoiDlg::UpdateFromCamera() {
  bool region = false, preset = false;
  if (IsOstrel()) {
    region = LiveRoiSupported() && TheTriggerState().Run() == 0;
    preset = region && camera() != nullptr;
  } else if (IsRoiDevice()) {
    region = true;
  }
  for (int id : {kRoiApply, kRoiMaximum, kRoiSizeButton}) Button(id)->setEnabled(region);
  Button(kRoiPreset)->setEnabled(preset);
  // The size shown belonged to the earlier state; ShowRoiSize() fills it again once there is a
  // selection.
  Button(kRoiSizeButton)->setText(QString());
  ReloadPresets();
}

void CCameraRoiDlg::ReloadPresets() {
  // Cleared first, so each early return below leaves an empty list and no presets of another
  // camera or resolution.
  presets_.clear();
  CameraCalls* calls = OstrelCalls();
  uint32_t index = 0;
  // OstrelCalls() is null without an owner, so testing it first also guards owner()->Profile().
  if (calls == nullptr || owner()->Profile() == nullptr || calls->get_eSize(&index) < 0) return;
  presets_ = LoadRoiPresets(*owner()->Profile(), modelInfo(), index, ReadBinningFactors(*calls));
}

// The flag saying whether an activity started or ended is ignored; the state is read afresh from
// activity(), since another activity may still be running.
void CCameraRoiDlg::OnActivityChanged(bool, uint32_t bits) {
  if ((!IsOstrel() && kind() != kEngineDevice) || (bits & kRoiActivityOfInterest) == 0) return;
  const bool free = LiveRoiSupported() && TheTriggerState().Run() == 0 && (activity() & kRoiBusyActivity) == 0;
  // For the two device families the busy test does not count. An engine device of another family
  // gets the buttons while its live frame supports a region and nothing holds it.
  const bool region = IsRoiDevice() || free;
  // The size button goes with them: the pane meets the camera before its live frame
  // is current, so only the live video's size report finds the frame's region.
  for (int id : {kRoiApply, kRoiMaximum, kRoiSizeButton}) Button(id)->setEnabled(region);
  Button(kRoiPreset)->setEnabled(free && IsOstrel() && camera() != nullptr);
  // The live video reported its size: a new resolution or binning has its own list.
  if ((bits & kActivityVideoSized) != 0) ReloadPresets();
}

namespace {

// The live view's selection in picture pixels; empty without a geometry that has a
// region or without a selection.
std::optional<RoiPictureRect> LiveSelectionInPicturePixels(LiveFrameOps& live) {
  const LiveGeometry* g = live.Geometry();
  float edges[4] = {};
  // The selection is asked for last, so the edges are read only from a view that supports a
  // region; they arrive as left, top, right, bottom.
  if (g == nullptr || !g->roiSupported || !live.LiveSelection(edges)) return std::nullopt;
  return SelectionInPicturePixels(RoiSelection{edges[0], edges[1], edges[2], edges[3]}, g->digitalBin);
}

}  // namespace

void CCameraRoiDlg::ShowRoiSize() {
  LiveFrameOps* live = CurrentLive();
  if (live == nullptr) return;
  // Without a selection the text on the button stays as it was.
  if (const std::optional<RoiPictureRect> r = LiveSelectionInPicturePixels(*live))
    Button(kRoiSizeButton)->setText(RoiSizeText(r->width, r->height));
}

void CCameraRoiDlg::OnSettingsLoaded(bool defaults) {
  if (!defaults) return;
  ShowRoiSize();
  ReloadPresets();
}

void CCameraRoiDlg::PrepareMenu(QMenu& menu) {
  CameraCalls* calls = OstrelCalls();
  // Whether a region is set is asked of the camera each time, as it may have changed since the
  // menu was last prepared.
  FillRoiPresetMenu(menu, presets_, calls != nullptr && CameraRegionIsSet(*calls, modelInfo()));
}

void CCameraRoiDlg::OnPresetButton(int command) {
  if (command == kCmdRoiSave) return SavePreset();
  if (command == kCmdRoiManage) return ManagePresets();
  if (command == kCmdRoiDefaults) {
    // The first preset marked as default wins; with none marked, the null pointer leads
    // ApplyPreset() to the full frame.
    const auto def = std::find_if(presets_.begin(), presets_.end(), [](const RoiPreset& p) { return p.def != 0; });
    return ApplyPreset(def != presets_.end() ? &*def : nullptr);
  }
  // Load commands are numbered from kCmdRoiLoadFirst in list order, so the first plus 2 loads
  // presets_[2]. The subtraction in 64 bits cannot overflow, and an index outside the list is
  // ignored.
  const int64_t i = int64_t(command) - kCmdRoiLoadFirst;
  if (i >= 0 && i < int64_t(presets_.size())) ApplyPreset(&presets_[size_t(i)]);
}

void CCameraRoiDlg::SavePreset() {
  CameraCalls* calls = OstrelCalls();
  ProfileStore* profile = owner() != nullptr ? owner()->Profile() : nullptr;
  if (calls == nullptr || profile == nullptr) return;
  std::vector<QString> names;
  for (const RoiPreset& p : presets_) names.push_back(p.name);
  CRoiPresetNameDlg dialog(QString(), std::move(names), this);
  if (!RunDialog(dialog)) return;
  // The region as it is now; without one there is nothing to keep.
  std::optional<RoiPreset> region = CameraRegion(*calls, modelInfo());
  if (!region) return;
  region->name = dialog.name;
  presets_.push_back(*region);
  // The whole list is saved, not just the new entry.
  SaveRoiPresets(*profile, presets_, *calls);
}

void CCameraRoiDlg::ManagePresets() {
  CameraCalls* calls = OstrelCalls();
  ProfileStore* profile = owner() != nullptr ? owner()->Profile() : nullptr;
  uint32_t index = 0;
  if (calls == nullptr || profile == nullptr || calls->get_eSize(&index) < 0) return;
  PresetDialogServices services;
  // Dialogs that the manager opens run the same way as the manager itself.
  services.runDialog = [this](QDialog& dialog) { return RunDialog(dialog); };
  services.chooseOpenFile = owner()->Setup().chooseOpenFile;
  services.chooseSaveFile = owner()->Setup().chooseSaveFile;
  CRoimanDlg manager(index, ReadBinningFactors(*calls), modelInfo(), presets_, std::move(services), this);
  // Cancelling leaves presets_ as it was and saves nothing here.
  if (!RunDialog(manager)) return;
  presets_ = manager.Presets();
  SaveRoiPresets(*profile, presets_, *calls);
}

void CCameraRoiDlg::ApplyPreset(const RoiPreset* preset) {
  // Checked again here because a command can arrive after the trigger has started or the camera
  // has gone.
  if (!IsOstrel() || camera() == nullptr || TheTriggerState().Run() != 0) return;
  if (preset == nullptr) return OnMaximum();  // no default: the full frame
  if (LiveFrameOps* live = CurrentLive()) live->ApplyRoi(preset->left, preset->top, preset->right, preset->bottom);
}

void CCameraRoiDlg::OnSizeButton() {
  LiveFrameOps* live = CurrentLive();
  const LiveGeometry* g = live != nullptr ? live->Geometry() : nullptr;
  if (g == nullptr) return;
  const RoiPictureRect start = LiveSelectionInPicturePixels(*live).value_or(RoiPictureRect{});
  // A negative size is raised to 0 first; cast directly, -1 would become 4294967295 and the entry
  // would have practically no upper limit.
  CRoiDlg entry(uint32_t(std::max(live->LiveWidth(), 0)), uint32_t(std::max(live->LiveHeight(), 0)), start, this);
  const bool confirmed = owner() != nullptr ? owner()->RunDialog(entry) : entry.exec() == QDialog::Accepted;
  if (!confirmed) return;
  const RoiSelection s =
      SelectionAfterEntry({entry.xOffset, entry.yOffset, entry.width, entry.height}, g->digitalBin,
                          PictureBound(g->roiOn, g->roiWidth, g->roiHeight, g->videoWidth, g->videoHeight, g->rotation));
  const float edges[4] = {s.left, s.top, s.right, s.bottom};
  // This moves only the selection in the live view; the region itself changes when PutRoi(true) is
  // called.
  live->SetLiveSelection(edges);
  // Reads the selection back from the live view, so the button shows what it holds after the move
  // inside the bound, not what was typed.
  ShowRoiSize();
}

void CCameraRoiDlg::PutRoi(bool on) {
  LiveFrameOps* live = CurrentLive();
  if (live == nullptr) return;
  // A running trigger blocks an Ostrel camera only; engine devices of any family pass straight
  // through.
  if ((IsOstrel() && TheTriggerState().Run() == 0) || kind() == kEngineDevice) live->SetLiveRoi(on);
}

void RegisterRoiDialogs(DialogRegistry& registry) {
  registry.Register("CCameraRoiDlg",
                    [](const CameraPaneState* s) { return std::unique_ptr<CCameraBaseDlg>(new CCameraRoiDlg(s)); });
}

}  // namespace kestrix::camera
