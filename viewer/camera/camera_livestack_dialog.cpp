/*
 * Feeds the capture engine's frames through pixwork's live stacker and hands the results back to
 * the engine for display. Starting creates and configures the stacker and hooks the engine last;
 * from then on OnFrame puts frames in and OnResult passes stacked ones on through the pair the
 * hook call filled. Both run off the user-interface thread, so for the status they store a key and
 * post an event, and the dialog sets the text itself. Stopping runs in reverse: unhook, detach the
 * stacker under the mutex, join its thread, clear the pair.
 */
#include "camera_livestack_dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "dialog_texts.h"
#include "focus_edit.h"
#include "message_box_sink.h"
#include "pixwork/live/live_stack.h"
#include "private_events.h"
#include "profile_store.h"
#include "up_down_control.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace lg = livestack_group;

namespace {

// The captions with id -1 are never looked up, so they can share it. The number edit ends at 228 +
// 38 = 266, where the spin begins, so the two need the same anchor to stay joined when the pane is
// resized. kStyleFirstOfGroup opens each radio pair, which keeps the choice of type from clearing
// the mode.
constexpr TemplateControl kLiveStackControls[] = {
    {lg::kEnable, ControlKind::kCheck, "Enable", 6, 6, 134, 20},
    {lg::kAlign, ControlKind::kCheck, "Align Frames", 6, 30, 134, 20},
    // In a pane narrower than this the label stops at the centre and loses width on
    // its right: it is wide enough to keep "Number:" whole in the narrowest pane.
    {lg::kNumberLabel, ControlKind::kLabel, "Number:", 150, 8, 76, 18},
    {lg::kNumber, ControlKind::kEdit, "", 228, 6, 38, 22, kStyleRightAligned | kStyleDigitsOnly},
    {lg::kSpin, ControlKind::kSpin, "", 266, 6, 18, 22},
    {lg::kModeBox, ControlKind::kGroup, "Mode", 4, 56, 280, 48},
    {lg::kAdditive, ControlKind::kRadio, "Additive", 14, 76, 120, 22, kStyleFirstOfGroup},
    {lg::kAverage, ControlKind::kRadio, "Average", 150, 76, 120, 22},
    {lg::kTypeBox, ControlKind::kGroup, "Type", 4, 108, 280, 48},
    {lg::kPlanet, ControlKind::kRadio, "Planet", 14, 128, 120, 22, kStyleFirstOfGroup},
    {lg::kDeepSky, ControlKind::kRadio, "DeepSky", 150, 128, 120, 22},
    {-1, ControlKind::kLabel, "Input:", 6, 164, 52, 18},
    {lg::kInput, ControlKind::kLabel, "", 60, 164, 80, 18},
    {-1, ControlKind::kLabel, "Output:", 150, 164, 52, 18},
    {lg::kOutput, ControlKind::kLabel, "", 204, 164, 80, 18},
    {-1, ControlKind::kLabel, "Status:", 6, 186, 52, 18},
    {lg::kStatus, ControlKind::kLabel, "", 60, 186, 224, 18},
};
constexpr DialogTemplate kLiveStackTemplate{lg::kTemplate, "IDD_CAMERALIVESTACK", 288, 210, kLiveStackControls};

constexpr const char* kSection = "LiveStack";

}  // namespace

// Meant for the stored value alone. Typed text is treated differently: ApplyNumber refuses a 0
// with a warning, while a stored 0 is shown as 1.
int LiveStackShownNumber(int stored) { return std::clamp(stored, lg::kMinNumber, lg::kMaxNumber); }

// The keys are string literals, so a pointer to one stays valid on whichever thread reads it, and
// StoreStatus can compare pointers instead of texts. A stacked event that brings no frame gives
// null, which makes OnResult drop it before it counts or forwards anything.
const char* LiveStackStatusKey(int32_t kind, bool stacked) {
  switch (kind) {
    case PIXWORK_LIVESTACK_STACKED: return stacked ? "ids_livestacknormal" : nullptr;
    case PIXWORK_LIVESTACK_FORMAT_CHANGED: return "ids_livestackvalfail";
    case PIXWORK_LIVESTACK_FEW_STARS: return "ids_livestacknostars";
    case PIXWORK_LIVESTACK_NOT_ALIGNED: return "ids_livestacknomatches";
    default: return nullptr;
  }
}

CCameraLiveStackDlg::CCameraLiveStackDlg(const CameraPaneState* state) : CCameraBaseDlg(state) {
  AddAnchor(lg::kEnable, kAnchorLeftHalf);
  AddAnchor(lg::kAlign, kAnchorLeftHalf);
  AddAnchor(lg::kSpin, kAnchorMove);
  AddAnchor(lg::kNumber, kAnchorMove);
  AddAnchor(lg::kModeBox, kAnchorStretch);
  AddAnchor(lg::kTypeBox, kAnchorStretch);
  AddAnchor(lg::kNumberLabel, kAnchorMoveToCentre);
  AddAnchor(lg::kAverage, kAnchorMoveToCentre);
  AddAnchor(lg::kDeepSky, kAnchorMoveToCentre);
}

CCameraLiveStackDlg::~CCameraLiveStackDlg() {
  // The engine is told only while it is still the attached camera's: a lost
  // camera's engine may be gone.
  const bool engineHere = hookedEngine_ != 0 && hookedEngine_ == engineHandle() && camera() != nullptr;
  if (Stacking()) {
    EndStacking(engineHere);
  } else if (engineHere) {
    // Stacking ended earlier with the camera lost, which left the hook in place, and the same
    // engine is attached again. Its callback context is this dialog, so the hook has to come off
    // before the dialog is gone.
    vgrab_frame_inout(reinterpret_cast<HVgrab>(hookedEngine_), nullptr, nullptr, nullptr);
  }
}

const DialogTemplate* CCameraLiveStackDlg::FindTemplate(int templateId) const {
  return templateId == lg::kTemplate ? &kLiveStackTemplate : CCameraBaseDlg::FindTemplate(templateId);
}

void CCameraLiveStackDlg::PrepareControls() {
  // The replacement comes before the connections because the spin's handler below keeps this
  // pointer.
  auto* edit = ReplaceControl(*this, lg::kNumber, new CFocusEdit(this));
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The buttons are connected by clicked, which Qt does not emit for setChecked. That lets
  // InitControls, OnEnable and UpdateFromCamera set the boxes from code without starting the
  // stacker or writing the profile.
  connect(Control<QAbstractButton>(*this, lg::kEnable), &QAbstractButton::clicked, this, [this] { OnEnable(); });
  connect(Control<QAbstractButton>(*this, lg::kAlign), &QAbstractButton::clicked, this, [this] { OnAlign(); });
  for (int id : {lg::kAdditive, lg::kAverage, lg::kPlanet, lg::kDeepSky})
    connect(Control<QAbstractButton>(*this, id), &QAbstractButton::clicked, this, [this, id] { OnModeOrType(id); });
  connect(Control<CUpDownCtrl>(*this, lg::kSpin), &CUpDownCtrl::positionChanged, this, [this, edit](int64_t p) {
    // The text is set first, since ApplyNumber takes the number from the edit and not from the
    // spin's position.
    edit->setText(QString::number(p));
    ApplyNumber();
  });
  counterTimer_ = new QTimer(this);
  counterTimer_->setInterval(lg::kCounterTimerMs);
  connect(counterTimer_, &QTimer::timeout, this, &CCameraLiveStackDlg::OnCounterTimer);
}

void CCameraLiveStackDlg::InitControls() {
  const ProfileStore* profile = owner() != nullptr ? owner()->Profile() : nullptr;
  // Without an owner or a profile each setting falls back to its default: 10 frames, additive,
  // planet, aligned.
  const auto read = [profile](const char* value, int fallback) {
    return profile != nullptr ? profile->GetProfileInt(kSection, value, fallback) : fallback;
  };
  auto* edit = Control<QLineEdit>(*this, lg::kNumber);
  // Two characters are enough for the maximum of 99; a larger kMaxNumber would need a longer limit
  // here.
  edit->setMaxLength(2);
  auto* spin = Control<CUpDownCtrl>(*this, lg::kSpin);
  spin->SetRange(lg::kMinNumber, lg::kMaxNumber);
  const int number = LiveStackShownNumber(read("Number", lg::kDefaultNumber));
  edit->setText(QString::number(number));
  spin->SetPos(number);
  Control<QAbstractButton>(*this, read("Mode", 0) != 0 ? lg::kAverage : lg::kAdditive)->setChecked(true);
  Control<QAbstractButton>(*this, read("Type", 0) != 0 ? lg::kDeepSky : lg::kPlanet)->setChecked(true);
  Control<QAbstractButton>(*this, lg::kAlign)->setChecked(read("Align", 1) != 0);
  UpdateControls();
  // The timer runs for as long as the dialog does; OnCounterTimer returns at once while nothing is
  // stacked.
  counterTimer_->start();
}

bool CCameraLiveStackDlg::Checked(int id) const { return Control<QAbstractButton>(*this, id)->isChecked(); }

void CCameraLiveStackDlg::WriteProfile(const char* value, int number) const {
  if (ProfileStore* profile = owner() != nullptr ? owner()->Profile() : nullptr)
    profile->WriteProfileInt(kSection, value, number);
}

void CCameraLiveStackDlg::UpdateFromCamera() {
  if (camera() == nullptr) {
    // The lost camera's engine is not called: it may be gone already.
    if (Stacking()) EndStacking(false);
    // Cleared after EndStacking. A hook left on the engine may still call OnFrame, but that finds
    // no stacker and returns before it counts.
    input_.store(0, std::memory_order_relaxed);
    output_.store(0, std::memory_order_relaxed);
    Control<QAbstractButton>(*this, lg::kEnable)->setChecked(false);
  }
  Control<QWidget>(*this, lg::kEnable)->setEnabled(camera() != nullptr);
  UpdateControls();
}

void CCameraLiveStackDlg::UpdateControls() {
  const bool idle = !Stacking();
  const bool camera = this->camera() != nullptr;
  // The mode, the type and the count are the stacker's at its start: closed while it
  // runs. Alignment alone changes a running stacker.
  for (int id : {lg::kAdditive, lg::kAverage, lg::kPlanet, lg::kDeepSky, lg::kNumber, lg::kSpin})
    Control<QWidget>(*this, id)->setEnabled(idle && camera);
  Control<QWidget>(*this, lg::kAlign)->setEnabled(camera);
  if (!idle) return;
  for (int id : {lg::kInput, lg::kStatus, lg::kOutput}) SetItemText(Control<QWidget>(*this, id), QString());
  // The key has to be forgotten with the text. StoreStatus posts nothing when the key is
  // unchanged, so if the last run ended on "ids_livestacknormal" and the next began with it, the
  // status label would stay empty.
  statusKey_.store(nullptr, std::memory_order_release);
}

void CCameraLiveStackDlg::OnEnable() {
  // The counts are cleared while no frame or result can reach them: after the stacker
  // stopped, before it starts.
  const auto clearCounts = [this] {
    input_.store(0, std::memory_order_relaxed);
    output_.store(0, std::memory_order_relaxed);
  };
  if (Stacking()) {
    EndStacking(true);
    clearCounts();
    // The owner is told once the stacker is gone, just as StartStacking tells it before the
    // stacker exists, so the flag covers the whole time in which frames can be stacked.
    if (owner() != nullptr) owner()->SetActivityFlags(false, kActivityLiveStacking);
  } else {
    clearCounts();
    StartStacking();
  }
  // The check box follows the stacker, whatever the click made of it.
  Control<QAbstractButton>(*this, lg::kEnable)->setChecked(Stacking());
  UpdateControls();
}

// Needs an idle group: the handle is overwritten, so a stacker still held would be lost. Without a
// camera it does nothing, and OnEnable then unchecks the box again.
void CCameraLiveStackDlg::StartStacking() {
  if (camera() == nullptr) return;
  // A hook left on an engine whose camera went away is taken off while that engine
  // is the attached one again, before the new pair is filled.
  if (hookedEngine_ != 0 && hookedEngine_ == engineHandle())
    vgrab_frame_inout(reinterpret_cast<HVgrab>(hookedEngine_), nullptr, nullptr, nullptr);
  if (owner() != nullptr) owner()->SetActivityFlags(true, kActivityLiveStacking);
  void* stacker = pixwork_livestack_new(Checked(lg::kAdditive) ? PIXWORK_LIVESTACK_ADDITIVE : PIXWORK_LIVESTACK_AVERAGE,
                                        Checked(lg::kPlanet) ? PIXWORK_LIVESTACK_PLANET : PIXWORK_LIVESTACK_DEEP_SKY,
                                        &CCameraLiveStackDlg::OnResult, this);
  {
    std::lock_guard lock(feedMutex_);
    stacker_ = stacker;
  }
  // Alignment and count are set before the start, and the engine is hooked after it, so the first
  // frame meets a stacker that is configured and running. Reading stacker_ without the mutex is
  // allowed here because this thread is its sole writer.
  pixwork_livestack_setalign(stacker_, Checked(lg::kAlign) ? 1 : 0);
  ApplyNumber();
  pixwork_livestack_start(stacker_);
  hookedEngine_ = engineHandle();
  vgrab_frame_inout(reinterpret_cast<HVgrab>(hookedEngine_), &CCameraLiveStackDlg::OnFrame, this, &out_);
}

// The mutex must not be held during the unhooking: that call waits for a frame in flight, and the
// frame needs the same mutex in OnFrame, so each would wait for the other. With `unhook` false,
// hookedEngine_ is kept, so that StartStacking or the destructor can take the hook off if that
// engine returns.
void CCameraLiveStackDlg::EndStacking(bool unhook) {
  // Unhooking waits for a frame in flight, so none is inside the stacker after it.
  if (unhook && hookedEngine_ != 0) {
    vgrab_frame_inout(reinterpret_cast<HVgrab>(hookedEngine_), nullptr, nullptr, nullptr);
    hookedEngine_ = 0;
  }
  void* stacker = nullptr;
  {
    std::lock_guard lock(feedMutex_);
    // After the swap a frame callback finds null and returns, while one that was already handing a
    // frame over has finished, since it held the mutex. The lock is released before the stop so
    // that the engine's delivery thread does not wait for the join.
    std::swap(stacker, stacker_);
  }
  // Stopping joins the stacker's thread: no result callback reads the pair after it.
  pixwork_livestack_stop(stacker);
  pixwork_livestack_delete(stacker);
  out_ = VgrabFrameOutPair{};
}

void CCameraLiveStackDlg::OnAlign() {
  const bool on = Checked(lg::kAlign);
  // Written even while idle, unlike the number. The next start reads the check box itself, not the
  // profile.
  WriteProfile("Align", on ? 1 : 0);
  if (Stacking()) pixwork_livestack_setalign(stacker_, on ? 1 : 0);
}

void CCameraLiveStackDlg::OnModeOrType(int id) {
  const bool mode = id == lg::kAdditive || id == lg::kAverage;
  // Average and DeepSky are stored as 1, Additive and Planet as 0, matching what InitControls
  // reads; a click on DeepSky writes "Type" = 1.
  WriteProfile(mode ? "Mode" : "Type", id == lg::kAverage || id == lg::kDeepSky ? 1 : 0);
}

void CCameraLiveStackDlg::ApplyNumber() {
  // A number changed while idle stays in the edit alone. It reaches the stacker and the profile
  // when StartStacking calls this, at which point the edit is still enabled and can take the focus
  // for a correction.
  if (!Stacking()) return;
  auto* edit = Control<QLineEdit>(*this, lg::kNumber);
  bool ok = false;
  const uint32_t n = edit->text().toUInt(&ok);
  // An empty edit fails the conversion and "0" or "00" falls below the minimum. In these cases
  // neither the profile nor the stacker is touched.
  if (ok && n >= uint32_t(lg::kMinNumber) && n <= uint32_t(lg::kMaxNumber)) {
    WriteProfile("Number", int(n));
    pixwork_livestack_setnum(stacker_, int32_t(n));
    return;
  }
  edit->setFocus();
  ShowMessageBox(this, xlate_qformat("ids_intminmax", lg::kMinNumber, lg::kMaxNumber), MessageIcon::Warning);
}

void CCameraLiveStackDlg::OnCounterTimer() {
  if (!Stacking()) return;
  SetItemText(Control<QWidget>(*this, lg::kInput), QString::number(InputCount()));
  SetItemText(Control<QWidget>(*this, lg::kOutput), QString::number(OutputCount()));
}

void CCameraLiveStackDlg::ShowStatus() {
  // A post that was on its way when stacking stopped shows nothing.
  if (!Stacking()) return;
  // The event carries no key, so the label gets the newest one: if two changes were posted before
  // this runs, both calls show the second.
  const char* key = StatusKey();
  SetItemText(Control<QWidget>(*this, lg::kStatus), key != nullptr ? xlate_qstring(key) : QString());
}

bool CCameraLiveStackDlg::event(QEvent* e) {
  if (e->type() == EventFocusEditDone) {
    ApplyNumber();
    return true;
  }
  if (e->type() == lg::kStatusEvent) {
    ShowStatus();
    return true;
  }
  return CCameraBaseDlg::event(e);
}

// Runs on the engine's delivery thread. The lock spans the check and the hand-over, so EndStacking
// cannot detach and delete the stacker between them. A frame that finds no stacker is not counted
// as input.
void CCameraLiveStackDlg::OnFrame(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value) {
  auto* self = static_cast<CCameraLiveStackDlg*>(context);
  std::lock_guard lock(self->feedMutex_);
  if (self->stacker_ == nullptr) return;
  self->input_.fetch_add(1, std::memory_order_relaxed);
  pixwork_livestack_add(self->stacker_, frame, timestamp, value);
}

// Runs on the stacker's thread and takes no lock: out_ is cleared only after that thread has been
// joined. A frame that could not be used, for too few stars for example, changes the status but
// not the output count.
void CCameraLiveStackDlg::OnResult(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value,
                                   int32_t kind, const pixwork_frame* stacked) {
  auto* self = static_cast<CCameraLiveStackDlg*>(context);
  const char* key = LiveStackStatusKey(kind, stacked != nullptr);
  if (key == nullptr) return;
  if (kind == PIXWORK_LIVESTACK_STACKED) {
    self->output_.fetch_add(1, std::memory_order_relaxed);
    const VgrabFrameOutPair& out = self->out_;
    // Both the source frame and the stacked one go back, with the timestamp and value that came
    // with them. While the pair holds no function, the result is counted but passed on to nobody.
    if (out.function != nullptr) out.function(out.context, frame, timestamp, value, stacked);
  }
  self->StoreStatus(key);
}

void CCameraLiveStackDlg::StoreStatus(const char* key) {
  // The exchange stores the key and yields the former one in a single step. A run of equal
  // results, say a hundred normal ones, thus posts one event instead of a hundred.
  if (statusKey_.exchange(key, std::memory_order_acq_rel) == key) return;
  // postEvent may be called from any thread and takes ownership of the event, so the dialog
  // handles it later on its own thread and nothing is deleted here.
  QCoreApplication::postEvent(this, new QEvent(lg::kStatusEvent));
}

void RegisterLiveStackDialog(DialogRegistry& registry) {
  // The maker is registered under the class name, which is separate from the template name
  // "IDD_CAMERALIVESTACK".
  registry.Register("CCameraLiveStackDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraLiveStackDlg>(s); });
}

}  // namespace kestrix::camera
