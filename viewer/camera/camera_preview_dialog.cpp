/*
 * Runs the capture controls of the camera pane: the snap and record buttons and the lists of live
 * size, still size and capture format. UpdateFromCamera derives stillFlags_ from the current
 * camera and fills the lists by its kind; later picks go out as messages to the live window, and
 * the buttons send commands to the frame. Activity reports come back through OnActivityChanged,
 * which reselects sizes and enables or disables the controls. Because filling a list fires the
 * same signals as a user's pick, fillingLists_ or a signal blocker must be held around such
 * changes.
 */
#include "camera_preview_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

#include <set>
#include <utility>

#include "camera_calls.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

constexpr int kSnap = 1092, kRecord = 1101, kLive = 1143, kStill = 1147, kFormat = 1152;
constexpr uint32_t kVideoFile = 4;

// This text is also the search key of SelectSizeText, so entries have to be added in exactly this
// form to be found again.
QString SizeText(int32_t width, int32_t height) {
  return QStringLiteral("%1 %2 %3").arg(width).arg(xlate_qstring("ids_mul")).arg(height);
}

// Height goes into the upper 16 bits and width into the lower: 1920 x 1080 becomes 0x04380780. It
// serves as item data, as the message parameter for engine devices and as the key that finds
// repeated sizes.
uint32_t PackedSize(const FrameSize& size) {
  return (uint32_t(size.height) & 0xFFFF) << 16 | (uint32_t(size.width) & 0xFFFF);
}

// An index outside the list, such as one reported by the camera for a size that is not listed,
// leaves the selection unchanged.
void SelectIndex(QComboBox* combo, int index) {
  if (index >= 0 && index < combo->count()) combo->setCurrentIndex(index);
}

// Reselects the entry showing `size` (engine devices list their sizes as text).
void SelectSizeText(QComboBox* combo, const std::optional<FrameSize>& size) {
  if (!size) return;
  const int found = combo->findText(SizeText(size->width, size->height));
  if (found >= 0) combo->setCurrentIndex(found);
}

}  // namespace

CCameraPreviewDlg::CCameraPreviewDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(kSnap, kAnchorLeftHalf);
  AddAnchor(kRecord, kAnchorRightHalf);
  for (int id : {kLive, kStill, kFormat}) AddAnchor(id, kAnchorStretch);
}

// Null for every other kind of device and when the owner or camera is absent, so callers use the
// result as their test for an Ostrel camera.
CameraCalls* CCameraPreviewDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

// Put together anew on each call, so the format list works with the current camera, engine handle
// and profile and not with those of an earlier device.
CaptureFormatSource CCameraPreviewDlg::FormatSource() const {
  CaptureFormatSource s;
  s.kind = kind();
  s.camera = Ostrel();
  s.engine = EngineCalls(engineHandle());
  s.profile = owner() != nullptr ? owner()->Profile() : nullptr;
  return s;
}

QComboBox* CCameraPreviewDlg::LiveCombo() const { return Control<QComboBox>(*this, kLive); }
QComboBox* CCameraPreviewDlg::StillCombo() const { return Control<QComboBox>(*this, kStill); }
QComboBox* CCameraPreviewDlg::FormatCombo() const { return Control<QComboBox>(*this, kFormat); }

void CCameraPreviewDlg::PrepareControls() {
  formats_.Load(owner() != nullptr ? owner()->Profile() : nullptr);
  connect(Control<QAbstractButton>(*this, kSnap), &QAbstractButton::clicked, this, [this] { Snap(); });
  connect(Control<QAbstractButton>(*this, kRecord), &QAbstractButton::clicked, this, [this] { Record(); });
  // currentIndexChanged also fires when code changes the selection, not just the user; the
  // handlers rely on fillingLists_ to tell the two apart.
  connect(LiveCombo(), &QComboBox::currentIndexChanged, this, [this](int i) { OnLiveResolution(i); });
  connect(StillCombo(), &QComboBox::currentIndexChanged, this, [this](int i) { OnStillResolution(i); });
  connect(FormatCombo(), &QComboBox::currentIndexChanged, this, [this](int i) { OnCaptureFormat(i); });
}

// The live and still handlers share this message: lparam is 0 for the live size and 1 for the
// still size. wparam is the list index, or the packed size for an engine device.
void CCameraPreviewDlg::Post(uint64_t wparam, int64_t lparam) const {
  if (owner() != nullptr && owner()->Setup().postToLiveWindow)
    owner()->Setup().postToLiveWindow(kResolutionMessage, wparam, lparam);
}

void CCameraPreviewDlg::Command(int command) const {
  if (owner() != nullptr && owner()->Setup().frameCommand) owner()->Setup().frameCommand(command);
}

void CCameraPreviewDlg::FillCaptureFormats() { formats_.Fill(*FormatCombo(), FormatSource()); }

// Rebuilds the still list of an Ostrel camera and leaves it empty for other devices. stillFlags_
// must be set before the call, and fillingLists_ must be held: the first item added becomes
// current, and OnStillResolution(0) would otherwise overwrite a remembered choice of, say, 2.
void CCameraPreviewDlg::FillStillSizes() {
  QComboBox* still = StillCombo();
  still->clear();
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  const uint32_t stills = cam->get_StillResolutionNumber();
  if (stills == 0) return;
  int32_t vw = 0, vh = 0, sw = 0, sh = 0;
  // A failed call counts as no difference, which leads to the plain list of still sizes below.
  const bool sizesDiffer = cam->get_Size(&vw, &vh) >= 0 && cam->get_StillSize(&sw, &sh) >= 0 && (vw != sw || vh != sh);
  if ((stillFlags_ & kSingleStillManyVideo) && sizesDiffer) {
    // One still size that is not the live one: any video size may be snapped.
    const uint32_t count = cam->get_ResolutionNumber();
    for (uint32_t i = 0; i < count; ++i) {
      int32_t w = 0, h = 0;
      if (cam->get_Resolution(i, &w, &h) >= 0) still->addItem(SizeText(w, h));
    }
    // An earlier pick survives the refill while it still lies in the list; otherwise the first
    // entry is taken.
    still->setCurrentIndex(stillChosen_ && stillIndex_ >= 0 && stillIndex_ < still->count() ? stillIndex_ : 0);
  } else {
    for (uint32_t i = 0; i < stills; ++i) {
      int32_t w = 0, h = 0;
      if (cam->get_StillResolution(i, &w, &h) >= 0) still->addItem(SizeText(w, h));
    }
    uint32_t current = 0;
    if (stillChosen_ && (stillFlags_ & kSingleStillManyVideo) && stillIndex_ >= 0 && stillIndex_ < still->count())
      still->setCurrentIndex(stillIndex_);
    else if (cam->get_eStillSize(&current) >= 0)
      SelectIndex(still, int(current));
  }
  // Stores what is really selected, so the next refill, for example after a change of the live
  // size, can restore it.
  stillIndex_ = still->currentIndex();
  stillChosen_ = true;
}

// Needs an Ostrel camera, since the pointer is used unchecked; UpdateFromCamera calls it only
// then. With stillFlags_ at 0 the camera has no still sizes of its own, so the still list repeats
// the live one entry by entry and both share one index.
void CCameraPreviewDlg::FillOstrel() {
  CameraCalls* cam = Ostrel();
  QComboBox* live = LiveCombo();
  QComboBox* still = StillCombo();
  const uint32_t count = cam->get_ResolutionNumber();
  for (uint32_t i = 0; i < count; ++i) {
    int32_t w = 0, h = 0;
    if (cam->get_Resolution(i, &w, &h) < 0) continue;
    live->addItem(SizeText(w, h));
    if (stillFlags_ == 0) still->addItem(SizeText(w, h));
  }
  uint32_t current = 0;
  if (cam->get_eSize(&current) >= 0) {
    SelectIndex(live, int(current));
    if (stillFlags_ == 0) SelectIndex(still, int(current));
  }
}

void CCameraPreviewDlg::FillVarnix() {
  if (owner() == nullptr) return;
  const VarnixCalls& varnix = owner()->Varnix();
  QComboBox* live = LiveCombo();
  QComboBox* still = StillCombo();
  // A capture size with both sides nonzero is fixed: it becomes the only still entry, and the flag
  // keeps the video sizes out of that list. Otherwise the still list mirrors the live one.
  if (const auto cap = varnix.GetCapSize(camera()); cap && cap->width != 0 && cap->height != 0) {
    stillFlags_ |= kVarnixCaptureSize;
    still->addItem(SizeText(cap->width, cap->height));
    still->setCurrentIndex(0);
  }
  const auto current = varnix.GetSize(camera());
  // Ids run from 0 without gaps until the first one that has no size, so a list index is also the
  // id that OnLiveResolution looks up.
  for (int32_t i = 0;; ++i) {
    const auto size = varnix.GetSizeById(varnixInfo(), i);
    if (!size) break;
    live->addItem(SizeText(size->width, size->height));
    if (!(stillFlags_ & kVarnixCaptureSize)) still->addItem(SizeText(size->width, size->height));
    if (current && *current == *size) live->setCurrentIndex(live->count() - 1);
  }
  if (live->currentIndex() < 0 && live->count() > 0) live->setCurrentIndex(0);
  if (!(stillFlags_ & kVarnixCaptureSize)) SelectIndex(still, live->currentIndex());
}

// Lists the sizes of an engine device. A device with a still output gets its own still sizes; for
// others both lists show the video sizes and the current video size is selected in both.
void CCameraPreviewDlg::FillEngine() {
  const EngineCalls engine(engineHandle());
  QComboBox* live = LiveCombo();
  QComboBox* still = StillCombo();
  const bool hasStill = engine.HasStill();
  const auto addSizes = [](QComboBox* combo, const std::vector<EngineCapability>& caps) {
    // Several capabilities can have the same size. The set lets only the first through: two
    // entries of 640 x 480 both pack to 0x01E00280 and give one line.
    std::set<uint32_t> listed;
    for (const EngineCapability& cap : caps)
      if (listed.insert(PackedSize(cap.size)).second)
        combo->addItem(SizeText(cap.size.width, cap.size.height), PackedSize(cap.size));
  };
  if (hasStill) {
    stillFlags_ |= kStillResolutions;
    addSizes(still, engine.Capabilities(true));
    SelectSizeText(still, engine.StillSize());
  }
  const std::vector<EngineCapability> video = engine.Capabilities(false);
  addSizes(live, video);
  if (!hasStill) addSizes(still, video);
  SelectSizeText(live, engine.VideoSize());
  if (!hasStill) SelectSizeText(still, engine.VideoSize());
}

// Starts over for the current device, or for none. The flags are worked out before any list is
// filled because the fill methods choose their entries by them, and fillingLists_ stays set until
// the last list is done so that no message is posted meanwhile.
void CCameraPreviewDlg::UpdateFromCamera() {
  duplicateSizes_ = false;
  recordPending_ = false;
  fillingLists_ = true;
  const bool engine = engineHandle() != 0;
  Control<QWidget>(*this, kSnap)->setEnabled(engine);
  Control<QWidget>(*this, kRecord)->setEnabled(engine && kind() != kVideoFile);
  stillFlags_ = 0;
  stillIndex_ = -1;
  stillChosen_ = false;
  CameraCalls* cam = Ostrel();
  if (cam != nullptr) {
    const uint32_t stills = cam->get_StillResolutionNumber();
    if (stills != 0) stillFlags_ |= kStillResolutions;
    // With 1 still size and, say, 3 video sizes this flag is set; with 1 and 1 it is not, as there
    // is nothing to choose between.
    if (stills == 1 && cam->get_ResolutionNumber() > 1) stillFlags_ |= kSingleStillManyVideo;
    const ModelInfo& model = modelInfo();
    if ((stillFlags_ & kStillResolutions) && model.name != nullptr) {
      std::set<std::pair<uint32_t, uint32_t>> seen;
      // At most 16 rows of the model's table are looked at, whatever its preview count says. One
      // repeated width and height pair is enough to set duplicateSizes_, which IsStillSnapNeeded
      // uses later.
      for (uint32_t i = 0; i < std::min<uint32_t>(model.preview, 16); ++i)
        if (!seen.insert({model.res[i].width, model.res[i].height}).second) duplicateSizes_ = true;
    }
  }
  FillStillSizes();
  LiveCombo()->clear();
  if (cam != nullptr) {
    FillOstrel();
  } else if (kind() == kVarnixCamera && camera() != nullptr) {
    StillCombo()->clear();
    FillVarnix();
  } else if (kind() == kEngineDevice && engine) {
    StillCombo()->clear();
    FillEngine();
  } else {
    StillCombo()->clear();
  }
  LiveCombo()->setEnabled(LiveCombo()->count() > 0);
  StillCombo()->setEnabled((stillFlags_ & (kStillResolutions | kVarnixCaptureSize)) != 0);
  FillCaptureFormats();
  fillingLists_ = false;
}

void CCameraPreviewDlg::OnLiveResolution(int index) {
  if (fillingLists_ || index < 0) return;
  QComboBox* still = StillCombo();
  if (kind() == kEngineDevice) {
    // Engine sizes are identified by the packed size in the item data, because repeated sizes were
    // dropped and the index no longer matches the capability list.
    Post(LiveCombo()->itemData(index).toUInt(), 0);
    return;
  }
  if (CameraCalls* cam = Ostrel()) {
    uint32_t current = 0;
    // Posts only a real change, or when the current size cannot be read: with the camera at 1,
    // picking 2 posts 2 and picking 1 posts nothing.
    if (cam->get_eSize(&current) < 0 || int(current) != index) Post(uint64_t(index), 0);
    if (!(stillFlags_ & kStillResolutions) && still->currentIndex() != index) {
      // Keeps the mirrored list in step silently; without the blocker OnStillResolution would run
      // as if the user had picked a still size too.
      const QSignalBlocker block(still);
      SelectIndex(still, index);
    }
    return;
  }
  if (kind() == kVarnixCamera && owner() != nullptr) {
    const VarnixCalls& varnix = owner()->Varnix();
    const auto chosen = varnix.GetSizeById(varnixInfo(), index);
    // An id without a size posts nothing, nor does the size already in use.
    if (chosen && chosen != varnix.GetSize(camera())) Post(uint64_t(index), 0);
    if (!(stillFlags_ & kVarnixCaptureSize)) {
      const QSignalBlocker block(still);
      SelectIndex(still, index);
    }
  }
}

void CCameraPreviewDlg::OnStillResolution(int index) {
  if (fillingLists_ || index < 0) return;
  if (CameraCalls* cam = Ostrel()) {
    if (stillFlags_ & kSingleStillManyVideo) {
      // Only remembered: the capture snaps at the chosen size.
      stillIndex_ = index;
      stillChosen_ = true;
      return;
    }
    uint32_t current = 0;
    if (cam->get_eStillSize(&current) < 0 || int(current) != index) Post(uint64_t(index), 1);
    return;
  }
  if (kind() == kEngineDevice && (stillFlags_ & kStillResolutions))
    Post(StillCombo()->itemData(index).toUInt(), 1);
}

void CCameraPreviewDlg::OnCaptureFormat(int index) {
  if (fillingLists_ || index < 0) return;
  // Choose gets the value stored with the entry, not its position in the list.
  formats_.Choose(FormatCombo()->itemData(index).toInt(), FormatSource());
}

void CCameraPreviewDlg::Snap() { Command(kSnapCommand); }

void CCameraPreviewDlg::Record() {
  // Further clicks are dropped until OnActivityChanged gets a report with the video recording bit
  // or UpdateFromCamera resets the flag, so a double click does not send the command twice.
  if (recordPending_) return;
  recordPending_ = true;
  Command(kRecordCommand);
}

// The first matching state wins. A pending still or batch recording locks all three lists; the
// activities of the second test lock the live size but leave the format free, and the still size
// too on an Ostrel camera with still sizes; otherwise each list follows its contents or flags.
void CCameraPreviewDlg::EnableCombos() {
  const uint32_t bits = activity();
  const bool stills = (stillFlags_ & (kStillResolutions | kVarnixCaptureSize)) != 0;
  if (bits & (kActivityStillPending | kActivityBatchRecording)) {
    for (QComboBox* combo : {LiveCombo(), StillCombo(), FormatCombo()}) combo->setEnabled(false);
  } else if (bits & 0xE11) {
    LiveCombo()->setEnabled(false);
    StillCombo()->setEnabled(Ostrel() != nullptr && (stillFlags_ & kStillResolutions));
    FormatCombo()->setEnabled(true);
  } else {
    LiveCombo()->setEnabled(LiveCombo()->count() > 0);
    StillCombo()->setEnabled(stills);
    FormatCombo()->setEnabled(true);
  }
}

// `bits` tells which activities the report is about, while their present state is read from
// activity(). Size changes are handled before the early return, so the lists follow the device
// even when the report concerns nothing that affects the buttons.
void CCameraPreviewDlg::OnActivityChanged(bool /*on*/, uint32_t bits) {
  if (bits & kActivityVideoSized) {
    if (stillFlags_ & kSingleStillManyVideo) {
      // The new live size may now equal the single still size or differ from it, and that decides
      // which sizes FillStillSizes offers.
      fillingLists_ = true;
      FillStillSizes();
      fillingLists_ = false;
    }
    if (kind() == kEngineDevice) {
      const EngineCalls engine(engineHandle());
      const bool hasStill = (stillFlags_ & kStillResolutions) != 0;
      // The device has already changed its size; without the blockers, selecting it here would
      // post it back as a new request.
      const QSignalBlocker blockLive(LiveCombo());
      const QSignalBlocker blockStill(StillCombo());
      if (hasStill) SelectSizeText(StillCombo(), engine.StillSize());
      SelectSizeText(LiveCombo(), engine.VideoSize());
      if (!hasStill) SelectSizeText(StillCombo(), engine.VideoSize());
    }
  }
  if (!(bits & 0xE1D) || engineHandle() == 0) return;
  EnableCombos();
  const uint32_t now = activity();
  if (bits & kActivityVideoRecording) {
    recordPending_ = false;
    ShowRecordingOnButton(*Control<QAbstractButton>(*this, kRecord), (now & kActivityVideoRecording) != 0);
  }
  const bool stillOrBatch = (now & (kActivityStillPending | kActivityBatchRecording)) != 0;
  const uint32_t k = kind();
  Control<QWidget>(*this, kRecord)
      ->setEnabled((k == kOstrelCamera || k == kVarnixCamera || k == kEngineDevice) &&
                   !(now & (kActivityStillPending | kActivityBatchRecording | kActivityBroadcast)));
  bool snap = !stillOrBatch;
  // While an engine device records or broadcasts, snapping stays available only if no separate
  // still is needed for it.
  if (snap && k == kEngineDevice && (now & (kActivityVideoRecording | kActivityBroadcast)) && IsStillSnapNeeded())
    snap = false;
  Control<QWidget>(*this, kSnap)->setEnabled(snap);
}

// Acts only when defaults were loaded into an Ostrel camera, and brings the lists in line with the
// sizes the camera now reports.
void CCameraPreviewDlg::OnSettingsLoaded(bool defaults) {
  CameraCalls* cam = Ostrel();
  if (!defaults || cam == nullptr) return;
  fillingLists_ = true;
  uint32_t size = 0;
  if (cam->get_eSize(&size) >= 0) SelectIndex(LiveCombo(), int(size));
  // Starts as the live index, which is the right one for the mirrored still list when the camera
  // has no still sizes.
  uint32_t stillIndex = size;
  const uint32_t stills = cam->get_StillResolutionNumber();
  if (stills != 0) {
    cam->get_eStillSize(&stillIndex);
    if (stills < cam->get_ResolutionNumber()) {
      stillFlags_ = kStillResolutions | (stills == 1 ? kSingleStillManyVideo : 0);
      // Forgets the remembered pick before the refill, so that FillStillSizes cannot restore a
      // choice made before the defaults.
      stillIndex_ = -1;
      stillChosen_ = false;
      FillStillSizes();
    }
  }
  SelectIndex(StillCombo(), int(stillIndex));
  formats_.Reset(*FormatCombo(), FormatSource());
  fillingLists_ = false;
}

// Tells whether a snap needs a real still and cannot use the preview frame. The tests run in
// order: the raw format decides first, then the cases of a single still size and of repeated table
// sizes, and only then the comparison of sizes.
bool CCameraPreviewDlg::IsStillSnapNeeded() const {
  if (RawCaptureNeedsStill(FormatSource(), formats_.value(), modelInfo().flag)) return true;
  if (stillFlags_ & kSingleStillManyVideo) {
    // A video size picked for the still: the preview frame already has it.
    if (StillCombo()->currentIndex() > 0) return false;
  } else if (duplicateSizes_ && LiveCombo()->currentIndex() != StillCombo()->currentIndex()) {
    // Two table entries of one size read out differently: only a still has the chosen one.
    return true;
  }
  // Reached when none of the cases above settled it; without an owner there are no sizes to
  // compare and the answer is false.
  return owner() != nullptr && StillSizeDiffersFromVideo(owner()->LiveSizes());
}

// Ties the dialog's name to a factory, so the registry can create it from the pane state alone;
// each call makes a new dialog owned by the caller.
void RegisterPreviewDialog(DialogRegistry& registry) {
  registry.Register("CCameraPreviewDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraPreviewDlg>(s); });
}

}  // namespace kestrix::camera
