/*
 * Shows a camera's live histogram and sets its low and high levels, through the Ostrel camera
 * calls or the SAM engine properties. A library callback hands its counts to a HistogramSink,
 * which stores them in a buffer and posts the buffer's index; the dialog's event handler passes
 * the bins to the graph and releases the buffer. Levels typed, stepped or set through the graph
 * interface change low_ and high_, which are then written to the camera and shown in the edits.
 * Callbacks are registered while a camera is attached, and the histogram callback also needs the
 * group expanded.
 */
#include "camera_histogram_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <vector>

#include "camera_calls.h"
#include "camera_mode_dialogs.h"
#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "dialog_texts.h"
#include "edit_with_return.h"
#include "engine_calls.h"
#include "histogram_delivery.h"
#include "profile_store.h"
#include "up_down_control.h"
#include "vgrab/vgrab.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace hg = histogram_group;

// ---- levels ----

std::optional<uint16_t> hg::ParseLevel(const QString& text) {
  const QByteArray digits = text.trimmed().toLatin1();
  uint64_t value = 0;
  // from_chars takes no sign for an unsigned type and stops at the first character that is not a
  // digit: "12a" gives 12, while "-5" and an empty text give no number.
  const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
  if (end == digits.constData()) return std::nullopt;  // no leading digit
  // A number too large for 64 bits leaves value at 0, so the error code is tested as well. Such a
  // number and a plain 300 both become 255.
  if (error == std::errc::result_out_of_range || value > 255) return uint16_t(255);
  return uint16_t(value);
}

void hg::ApplyTypedLevel(bool lowEdit, uint8_t channel, uint16_t value, uint16_t low[4], uint16_t high[4]) {
  if (channel <= kChannelGrey) {
    (lowEdit ? low : high)[channel] = value;
    // A typed bound that crosses the other one swaps places with it: with the pair 10 and 100, a
    // typed low of 150 gives 100 and 150.
    if (low[channel] > high[channel]) std::swap(low[channel], high[channel]);
    return;
  }
  // The three colours take one pair: the typed bound against the widest other bound.
  uint16_t a = 0, b = 0;
  if (lowEdit) {
    // With highs of 200, 180 and 220, a typed low of 50 gives all three colours 50 and 220; a
    // typed low of 230 gives them 220 and 230.
    const uint16_t m = std::max({high[0], high[1], high[2]});
    a = std::min(value, m), b = std::max(value, m);
  } else {
    const uint16_t m = std::min({low[0], low[1], low[2]});
    a = std::min(value, m), b = std::max(value, m);
  }
  // The loop stops before index 3, so the grey pair keeps its levels.
  for (int i = 0; i < 3; ++i) low[i] = a, high[i] = b;
}

// The levels 1, 2, 3, 4 pack to 0x04030201. Bits above the low eight are dropped, so that a large
// value cannot spill into the next channel's byte.
uint32_t hg::PackLevels(const uint16_t levels[4]) {
  uint32_t packed = 0;
  for (int i = 0; i < 4; ++i) packed |= uint32_t(levels[i] & 0xFF) << (8 * i);
  return packed;
}

// The inverse of PackLevels; the mask keeps each result within 0..255 whatever the packed value
// is.
void hg::UnpackLevels(uint32_t packed, uint16_t levels[4]) {
  for (int i = 0; i < 4; ++i) levels[i] = uint16_t((packed >> (8 * i)) & 0xFF);
}

// ---- the histogram's way from the library's thread ----

// What the histogram functions are given as context. The library may still call a
// function it was given after the dialog removed it, so sinks are never freed: a
// dialog takes one from the pool and gives it back when it goes. The target is read
// and the buffer posted under the lock, and a dialog that gives its sink back clears
// the target under the same lock first.
class HistogramSink {
 public:
  // Reuses the sink given back last, or makes a new one when none is free. The pool lock is held
  // throughout, so two dialogs cannot take the same sink.
  static HistogramSink* Take(QObject* target) {
    std::lock_guard<std::mutex> pool(PoolMutex());
    HistogramSink* sink = nullptr;
    if (Free().empty()) {
      sink = new HistogramSink;  // lives as long as the process
      All().push_back(sink);
    } else {
      sink = Free().back();
      Free().pop_back();
    }
    // A library thread may be inside Deliver at this moment, so the target is changed under the
    // sink's own lock as well.
    std::lock_guard<std::mutex> lock(sink->mutex_);
    sink->target_ = target;
    return sink;
  }
  // Called when the dialog goes. A sink that is not reusable stays in All() but is missing from
  // Free(), so Take cannot hand it out again.
  void Give(bool reusable) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      target_ = nullptr;
      // No delivery reaches the buffers from here on, and the posted events go with
      // their target.
      buffers_.Release(0);
      buffers_.Release(1);
    }
    if (!reusable) return;
    // The sink's lock has been released by now. Take locks the pool and then a sink; holding the
    // two in the opposite order here could deadlock.
    std::lock_guard<std::mutex> pool(PoolMutex());
    Free().push_back(this);
  }
  template <class StoreFn>
  void Deliver(StoreFn store) {
    // The lock covers the test, the store and the post together. Give waits for it in the dialog's
    // destructor, so the target cannot go between the test and the post.
    std::lock_guard<std::mutex> lock(mutex_);
    if (target_ == nullptr) return;
    const int index = store(buffers_);
    // The event carries the buffer's index, not the bins. A negative index from the store posts
    // nothing.
    if (index >= 0) QCoreApplication::postEvent(target_, new CompletionEvent(hg::kHistogramReadyEvent, index, 0));
  }
  // User-interface thread, between a posted index and its release.
  HistogramBuffers& Buffers() { return buffers_; }

 private:
  static std::mutex& PoolMutex() {
    static std::mutex m;
    return m;
  }
  // Never destroyed, so the sinks stay reachable at exit.
  static std::vector<HistogramSink*>& All() {
    static auto* all = new std::vector<HistogramSink*>;
    return *all;
  }
  static std::vector<HistogramSink*>& Free() {
    static std::vector<HistogramSink*> free;
    return free;
  }
  // Guards target_ and the storing into buffers_; the two lists have their own lock in PoolMutex.
  std::mutex mutex_;
  QObject* target_ = nullptr;
  HistogramBuffers buffers_;
};

// The lambda may capture the arguments by reference, because Deliver calls it before returning and
// does not keep it.
void CCameraHistogramDlg::OnLibraryHistogram(const void* counts, uint32_t format, uint32_t length, void* context) {
  static_cast<HistogramSink*>(context)->Deliver(
      [&](HistogramBuffers& b) { return b.Store(static_cast<const uint32_t*>(counts), format, length); });
}

void CCameraHistogramDlg::OnSamHistogram(const uint32_t* bins, void* context) {
  static_cast<HistogramSink*>(context)->Deliver([&](HistogramBuffers& b) { return b.StoreSam(bins); });
}

// The context here is what chrome_.Arm() returned, not a sink. The change is posted as an event,
// so the camera is asked about it later, from OnChromeEvent, and not inside the library's
// callback.
void CCameraHistogramDlg::OnChromeChanged(void* context) {
  CompletionPost::Post(context, std::make_unique<QEvent>(mode_group::kHistogramChannelsEvent));
}

void* CCameraHistogramDlg::HistogramContext() const { return sink_; }

// ---- the dialog ----

CCameraHistogramDlg::CCameraHistogramDlg(const CameraPaneState* state)
    : CCameraBaseDlg(state), sink_(HistogramSink::Take(this)), chrome_(this) {
  AddAnchor(hg::kGraph, kAnchorStretch);
  for (int id : {hg::kChannel, hg::kScale, hg::kMode}) AddAnchor(id, kAnchorLeftHalf);
  for (int id : {hg::kLow, hg::kHigh, hg::kLowSpin, hg::kHighSpin}) AddAnchor(id, kAnchorMove);
  for (int id : {hg::kLowLabel, hg::kHighLabel}) AddAnchor(id, kAnchorMoveToCentre);
}

// The pane's camera calls may be gone already: nothing is asked of the camera. The
// sink of a registration that may still be live is not handed to another dialog.
CCameraHistogramDlg::~CCameraHistogramDlg() {
  chrome_.Detach();
  sink_->Give(registered_ == Source::kNone);
}

// Serves as test and access in one: null means that there is no owner, no open camera, or a device
// of another kind. Callers ask afresh each time and do not store the pointer.
CameraCalls* CCameraHistogramDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

// Asks for a different kind than Ostrel(), so callers can treat the two as alternatives.
bool CCameraHistogramDlg::Sam() const {
  return owner() != nullptr && kind() == kEngineDevice && (familyFlags() & kFamilySam) && engineHandle() != 0;
}

bool CCameraHistogramDlg::HasLevelRangeV2() const { return (modelInfo().flag & hg::kFlagLevelRangeV2) != 0; }

void CCameraHistogramDlg::PrepareControls() {
  graph_ = ReplaceControl(*this, hg::kGraph, new CHistogramGraph(8, this, this));
  // Enter in an edit reaches event() as one of these two event types, which then calls
  // OnTypedLevel for that bound.
  for (const auto& [id, message] : {std::pair{hg::kLow, hg::kLowEnterEvent}, std::pair{hg::kHigh, hg::kHighEnterEvent}}) {
    auto* edit = ReplaceControl(*this, id, new CMFCEditWithReturn(message, true, this));
    // Three digits still allow up to 999; ParseLevel brings that down to 255.
    edit->setMaxLength(3);
    edit->setText(id == hg::kLow ? QStringLiteral("0") : QStringLiteral("255"));
  }
  for (int id : {hg::kLowSpin, hg::kHighSpin}) {
    auto* spin = Control<CUpDownCtrl>(*this, id);
    spin->SetRange(0, 255);
    const bool lowEdit = id == hg::kLowSpin;
    // A step writes its position into the edit and then takes the same path as typed text, so
    // clamping and ordering are done in one place.
    connect(spin, &CUpDownCtrl::positionChanged, this, [this, lowEdit](int64_t position) {
      Control<QLineEdit>(*this, lowEdit ? hg::kLow : hg::kHigh)->setText(QString::number(position));
      OnTypedLevel(lowEdit);
    });
  }
  QComboBox* scale = Control<QComboBox>(*this, hg::kScale);
  scale->addItem(xlate_qstring("ids_linear"));
  scale->addItem(xlate_qstring("ids_log"));
  // The stored type is the entry's index: 0 is linear, and any other number selects the second
  // entry. Without an owner or a profile the scale is linear.
  const int type = owner() != nullptr && owner()->Profile() != nullptr
                       ? owner()->Profile()->GetProfileInt("CameraHistogram", "Type", 0)
                       : 0;
  scale->setCurrentIndex(type == 0 ? 0 : 1);
  graph_->linear = type == 0;
  connect(scale, &QComboBox::activated, this, [this](int entry) { OnScale(entry); });
  connect(Control<QComboBox>(*this, hg::kChannel), &QComboBox::activated, this, [this](int entry) { OnChannel(entry); });
  QComboBox* mode = Control<QComboBox>(*this, hg::kMode);
  // "Once" acts whenever it is chosen, again or not; the others when the choice changes.
  connect(mode, &QComboBox::currentIndexChanged, this, [this](int entry) { OnModeSelected(entry, false); });
  connect(mode, &QComboBox::activated, this, [this](int entry) { OnModeSelected(entry, true); });
}

// Removes both callbacks and sets registered_ back to kNone. UpdateFromCamera registers them again
// for the camera it finds.
void CCameraHistogramDlg::OnCameraAttached() {
  chrome_.Detach();
  if (CameraCalls* cam = Ostrel()) cam->put_ChromeCallback(nullptr, nullptr);
  UnregisterHistogram();
}

void CCameraHistogramDlg::Repaint() {
  if (graph_ != nullptr) graph_->update();
}

// Edits, spins and dragging in the graph share one switch, so the levels cannot be changed by one
// way while the others are locked.
void CCameraHistogramDlg::EnableLevelEdits(bool on) {
  for (int id : {hg::kLow, hg::kHigh, hg::kLowSpin, hg::kHighSpin}) Control<QWidget>(*this, id)->setEnabled(on);
  graph_->interactive = on;
}

// Starts the channel choice over for a grey or a colour picture. The levels are left alone, but
// the channel shown may differ now, so the edits need ShowLevelRange afterwards.
void CCameraHistogramDlg::ResetChannels(bool monochrome) {
  monochrome_ = monochrome;
  graph_->monochrome = monochrome;
  graph_->channel = monochrome ? hg::kChannelGrey : hg::kChannelAll;
  // The old bins belong to the earlier channel layout, so zeros replace them until the next
  // histogram arrives.
  static const std::vector<float> kEmpty(kHistogramFloats, 0.0f);
  graph_->SetHistogram(kEmpty.data());
  graph_->curveShown = true;
  QComboBox* channels = Control<QComboBox>(*this, hg::kChannel);
  channels->clear();
  if (monochrome) {
    channels->addItem(xlate_qstring("ids_gray"));
    channels->setCurrentIndex(0);
  } else {
    // The order matters: entries 0 to 2 equal the graph's channel numbers, and OnChannel turns
    // entry 3 into the three-colour channel.
    for (const char* key : {"ids_blue", "ids_green", "ids_red", "ids_rgb"}) channels->addItem(xlate_qstring(key));
    channels->setCurrentIndex(3);
  }
}

void CCameraHistogramDlg::UpdateFromCamera() {
  CameraCalls* cam = Ostrel();
  const bool sam = Sam();
  for (int id : {hg::kLow, hg::kHigh, hg::kLowSpin, hg::kHighSpin, hg::kChannel, hg::kScale, hg::kMode})
    Control<QWidget>(*this, id)->setEnabled(cam != nullptr || sam);
  // A "once" still waiting on an earlier camera must not unlock the edits when this camera reports
  // its levels.
  oncePending_ = false;
  QComboBox* mode = Control<QComboBox>(*this, hg::kMode);
  if (cam != nullptr) {
    // Clearing and filling the list changes its current index and emits currentIndexChanged. The
    // first item added becomes current, and without the flag OnModeSelected would take it as
    // "disabled" and write 0 and 255 to the camera.
    filling_ = true;
    mode->clear();
    // The order must match ModeEntry, since indexes are compared with it. The continuous entry
    // comes last, so leaving it out does not move the others.
    for (const char* key : {"ids_dis", "ids_mau", "ids_once"}) mode->addItem(xlate_qstring(key));
    if (HasLevelRangeV2()) mode->addItem(xlate_qstring("ids_cont"));
    filling_ = false;
    cam->put_ChromeCallback(&CCameraHistogramDlg::OnChromeChanged, chrome_.Arm());
  } else if (sam) {
    filling_ = true;
    mode->clear();
    for (const char* key : {"ids_dis", "ids_mau", "ids_once"}) mode->addItem(xlate_qstring(key));
    mode->setCurrentIndex(hg::kEntryManual);
    filling_ = false;
    ResetChannels(owner()->Engine().GetChrome() != 0);
    EnableLevelEdits(true);
  } else {
    // Without a usable device the graph loses its curve and its dragging; the other controls were
    // disabled above.
    graph_->interactive = false;
    graph_->curveShown = false;
    UnregisterHistogram();
    Repaint();
    return;
  }
  // Registers the histogram if the group is expanded; ReloadValues then brings the mode and levels
  // into the controls.
  OnPaneLayoutChanged();
  ReloadValues();
}

// Only the two lowest bits of the mask matter here; a change in either one decides the
// registration anew.
void CCameraHistogramDlg::OnActivityChanged(bool, uint32_t bits) {
  if ((Ostrel() != nullptr || Sam()) && (bits & 3)) OnPaneLayoutChanged();
}

void CCameraHistogramDlg::ReloadValues() {
  QComboBox* mode = Control<QComboBox>(*this, hg::kMode);
  if (CameraCalls* cam = Ostrel()) {
    // Manual stands for a camera without the second interface, which has no mode to ask for, and
    // is set again when the call fails.
    uint16_t m = hg::kModeManual;
    if (HasLevelRangeV2()) {
      uint16_t low[4], high[4];
      CameraCalls::LevelArea area;
      if (cam->get_LevelRangeV2(&m, &area, low, high) < 0) m = hg::kModeManual;
    }
    // A camera that reports the "once" mode (1) is shown as manual, since that value matches
    // neither of the two tests.
    const int entry = m == hg::kModeContinuous && HasLevelRangeV2() ? hg::kEntryContinuous
                      : m == hg::kModeDisabled                      ? hg::kEntryDisabled
                                                                    : hg::kEntryManual;
    // The entry only mirrors the camera's mode; without the flag the change would be written back
    // as if the user had chosen it.
    filling_ = true;
    mode->setCurrentIndex(entry);
    filling_ = false;
    EnableLevelEdits(entry == hg::kEntryManual);
    int32_t mono = 0;
    // A sensor without colour is grey without asking. For a colour one, a failed call counts as
    // colour.
    const bool monochrome = isColor() == 0 || (cam->get_Chrome(&mono) >= 0 && mono != 0);
    ResetChannels(monochrome);
    uint16_t low[4], high[4];
    // When the camera does not answer, low_ and high_ and the edits stay as they were.
    if (ReadLevelRange(low, high)) {
      std::copy_n(low, 4, low_.begin());
      std::copy_n(high, 4, high_.begin());
      ShowLevelRange(low, high);
    }
  } else if (Sam()) {
    // The SAM levels are not read here: the stored pairs go back to 0 and 255 and are shown, and
    // nothing is written to the device.
    low_.fill(0);
    high_.fill(255);
    ShowLevelRange(low_.data(), high_.data());
  }
  Repaint();
}

// Use the two arrays only after a true result; on false they may hold no values. The stored low_
// and high_ are left to the caller.
bool CCameraHistogramDlg::ReadLevelRange(uint16_t low[4], uint16_t high[4]) {
  if (CameraCalls* cam = Ostrel()) {
    if (HasLevelRangeV2()) {
      uint16_t mode = 0;
      CameraCalls::LevelArea area;
      return cam->get_LevelRangeV2(&mode, &area, low, high) >= 0;
    }
    return cam->get_LevelRange(low, high) >= 0;
  }
  if (Sam()) {
    const EngineCalls engine = owner()->Engine();
    // A property that cannot be read gives the full range: 0 unpacks to four zeros, and -1 is
    // 0xFFFFFFFF, which unpacks to four times 255. This branch therefore returns true in either
    // case.
    hg::UnpackLevels(uint32_t(engine.GetSam(hg::kSamLow).value_or(0)), low);
    hg::UnpackLevels(uint32_t(engine.GetSam(hg::kSamHigh).value_or(-1)), high);
    return true;
  }
  return false;
}

// The disabled flag reaches only the second interface. For the other devices the caller's 0 and
// 255 levels have to do the work.
void CCameraHistogramDlg::WriteLevelRange(const uint16_t low[4], const uint16_t high[4], bool disabled) {
  if (CameraCalls* cam = Ostrel()) {
    if (HasLevelRangeV2())
      cam->put_LevelRangeV2(disabled ? hg::kModeDisabled : hg::kModeManual, nullptr, low, high);
    else
      cam->put_LevelRange(low, high);
  } else if (Sam()) {
    const EngineCalls engine = owner()->Engine();
    engine.PutSam(hg::kSamLow, int32_t(hg::PackLevels(low)));
    // Highs of 255 in all channels pack to 0xFFFFFFFF and are stored as -1, the same value
    // ReadLevelRange falls back to.
    engine.PutSam(hg::kSamHigh, int32_t(hg::PackLevels(high)));
  }
}

void CCameraHistogramDlg::ShowLevelRange(const uint16_t low[4], const uint16_t high[4]) {
  const uint8_t channel = graph_->channel;
  uint32_t l = 0, h = 0;
  if (channel <= hg::kChannelGrey) {
    l = low[channel], h = high[channel];
  } else {
    // The edits show the widest span of the three colours: lows of 10, 20, 30 and highs of 200,
    // 210, 220 appear as 10 and 220.
    l = std::min({low[0], low[1], low[2]});
    h = std::max({high[0], high[1], high[2]});
  }
  SetItemNumberIfChanged(Control<QWidget>(*this, hg::kLow), l);
  SetItemNumberIfChanged(Control<QWidget>(*this, hg::kHigh), h);
  Control<CUpDownCtrl>(*this, hg::kLowSpin)->SetPos(l);
  Control<CUpDownCtrl>(*this, hg::kHighSpin)->SetPos(h);
}

// Answers from the stored levels without a camera call.
void CCameraHistogramDlg::GetLevelRange(uint16_t low[4], uint16_t high[4]) {
  std::copy(low_.begin(), low_.end(), low);
  std::copy(high_.begin(), high_.end(), high);
}

// Stores, shows and writes a whole set. With the second interface the write also selects the
// manual mode.
void CCameraHistogramDlg::SetLevelRange(const uint16_t low[4], const uint16_t high[4]) {
  std::copy_n(low, 4, low_.begin());
  std::copy_n(high, 4, high_.begin());
  ShowLevelRange(low_.data(), high_.data());
  WriteLevelRange(low_.data(), high_.data(), false);
}

void CCameraHistogramDlg::OnTypedLevel(bool lowEdit) {
  if (Ostrel() == nullptr && !Sam()) return;
  const std::optional<uint16_t> value = hg::ParseLevel(Control<QLineEdit>(*this, lowEdit ? hg::kLow : hg::kHigh)->text());
  // Text without a number changes nothing: the stored levels, the camera and the edit stay as they
  // are.
  if (!value) return;
  const std::array<uint16_t, 4> oldLow = low_, oldHigh = high_;
  // Changes the stored levels in place, and ordering may move the other bound too. ShowLevelRange
  // below therefore rewrites both edits, so a typed 300 turns into 255.
  hg::ApplyTypedLevel(lowEdit, graph_->channel, *value, low_.data(), high_.data());
  WriteLevelRange(low_.data(), high_.data(), false);
  ShowLevelRange(low_.data(), high_.data());
  if (low_ != oldLow || high_ != oldHigh) Repaint();
}

void CCameraHistogramDlg::OnModeSelected(int entry, bool closed) {
  if (filling_ || entry < 0) return;
  // Both signals of the list end up here, with closed true for activated. "Once" passes only from
  // activated and the rest only from currentIndexChanged, so choosing a new entry acts one time
  // although both signals fire.
  if ((entry == hg::kEntryOnce) != closed) return;
  CameraCalls* cam = Ostrel();
  if (cam == nullptr && !Sam()) return;
  switch (entry) {
    case hg::kEntryDisabled: {
      EnableLevelEdits(false);
      // The camera gets the full range while low_ and high_ keep the manual levels, which the
      // manual entry writes back later.
      const uint16_t identityLow[4] = {0, 0, 0, 0}, identityHigh[4] = {255, 255, 255, 255};
      WriteLevelRange(identityLow, identityHigh, true);
      break;
    }
    case hg::kEntryManual:
      EnableLevelEdits(true);
      WriteLevelRange(low_.data(), high_.data(), false);
      break;
    case hg::kEntryContinuous:
      EnableLevelEdits(false);
      if (cam != nullptr && HasLevelRangeV2()) cam->put_LevelRangeV2(hg::kModeContinuous, nullptr, nullptr, nullptr);
      break;
    case hg::kEntryOnce:
      if (cam != nullptr && HasLevelRangeV2()) {
        // The camera reports the levels it found with event 12.
        cam->put_LevelRangeV2(hg::kModeOnce, nullptr, nullptr, nullptr);
        // The edits stay locked until RefreshLevelRange finds this flag and takes the levels over.
        oncePending_ = true;
        EnableLevelEdits(false);
      } else {
        if (cam != nullptr)
          cam->LevelRangeAuto();
        else
          owner()->Engine().PutSam(hg::kSamOnce, 0);
        // RefreshLevelRange does nothing without the second interface, so these devices are read
        // back straight away.
        ReadBackAfterOnce();
      }
      break;
    default: break;
  }
}

// If the read fails, the earlier levels are shown again; the edits are unlocked either way.
void CCameraHistogramDlg::ReadBackAfterOnce() {
  uint16_t low[4], high[4];
  if (ReadLevelRange(low, high)) {
    std::copy_n(low, 4, low_.begin());
    std::copy_n(high, 4, high_.begin());
  }
  ShowLevelRange(low_.data(), high_.data());
  Repaint();
  EnableLevelEdits(true);
}

void CCameraHistogramDlg::RefreshLevelRange() {
  if (Ostrel() == nullptr || !HasLevelRangeV2()) return;
  uint16_t low[4], high[4];
  // Levels equal to the stored ones cause no rewrite of the edits and no redraw, which matters
  // when the camera reports them repeatedly.
  if (ReadLevelRange(low, high) && (!std::equal(low, low + 4, low_.begin()) || !std::equal(high, high + 4, high_.begin()))) {
    std::copy_n(low, 4, low_.begin());
    std::copy_n(high, 4, high_.begin());
    ShowLevelRange(low_.data(), high_.data());
    Repaint();
  }
  // Runs even when the read failed or the levels did not change, or the edits would stay locked
  // after such a "once".
  if (oncePending_) {
    oncePending_ = false;
    EnableLevelEdits(true);
  }
}

// Takes the device's levels over without writing any back. Unlike RefreshLevelRange it redraws
// even when they are unchanged.
void CCameraHistogramDlg::RefreshFromDevice() {
  if (!Sam()) return;
  uint16_t low[4], high[4];
  if (ReadLevelRange(low, high)) {
    std::copy_n(low, 4, low_.begin());
    std::copy_n(high, 4, high_.begin());
  }
  ShowLevelRange(low_.data(), high_.data());
  Repaint();
}

void CCameraHistogramDlg::OnChannel(int entry) {
  if (Ostrel() == nullptr && !Sam()) return;
  // The grey list has a single entry, 0, which would mean blue in a colour list. Entry 3 needs
  // care too: as a channel number 3 is grey, so the three colours become 4.
  if (monochrome_)
    graph_->channel = hg::kChannelGrey;
  else if (entry >= 0)
    graph_->channel = entry == 3 ? hg::kChannelAll : uint8_t(entry);
  if (entry >= 0) ShowLevelRange(low_.data(), high_.data());
  Repaint();
}

void CCameraHistogramDlg::OnScale(int entry) {
  // The entry's index is stored, which PrepareControls reads back when the dialog is next built.
  // This needs no camera.
  if (owner() != nullptr && owner()->Profile() != nullptr) owner()->Profile()->WriteProfileInt("CameraHistogram", "Type", entry);
  graph_->linear = entry == 0;
  Repaint();
}

// Reads the chrome state again and rebuilds the channel list, so a channel picked by the user is
// lost. The levels themselves stay, and the edits are rewritten for the new channel.
void CCameraHistogramDlg::OnChromeEvent() {
  if (CameraCalls* cam = Ostrel()) {
    int32_t mono = 0;
    ResetChannels(isColor() == 0 || (cam->get_Chrome(&mono) >= 0 && mono != 0));
  } else if (Sam()) {
    ResetChannels(owner()->Engine().GetChrome() != 0);
  } else {
    return;
  }
  ShowLevelRange(low_.data(), high_.data());
  Repaint();
}

void CCameraHistogramDlg::OnPaneLayoutChanged() {
  if (owner() == nullptr) return;
  const int index = owner()->Tracked().histogram;
  // A negative index means that the pane has no histogram group in place, which counts as
  // collapsed.
  const bool expanded = index >= 0 && !owner()->IsGroupCollapsed(index);
  CameraCalls* cam = Ostrel();
  const bool sam = Sam();
  if (!expanded || (cam == nullptr && !sam)) {
    UnregisterHistogram();
    return;
  }
  if (cam != nullptr) {
    // May run while already registered and then gives the same function and sink again.
    // registered_ changes on success only.
    if (cam->GetHistogramV2(&CCameraHistogramDlg::OnLibraryHistogram, sink_) >= 0) registered_ = Source::kOstrel;
  } else if (vgrab_hist_sam(reinterpret_cast<HVgrab>(engineHandle()), &CCameraHistogramDlg::OnSamHistogram, sink_) >= 0) {
    registered_ = Source::kSam;
    // Remembered so that UnregisterHistogram can tell whether the device is still the one that
    // holds the callback.
    registeredEngine_ = engineHandle();
  }
}

// Asks the library to drop the callback if the device is still there, and clears the dialog's own
// record in any case.
void CCameraHistogramDlg::UnregisterHistogram() {
  if (registered_ == Source::kOstrel) {
    if (CameraCalls* cam = Ostrel()) cam->GetHistogramV2(nullptr, nullptr);
  } else if (registered_ == Source::kSam && registeredEngine_ != 0 && registeredEngine_ == engineHandle()) {
    vgrab_hist_sam(reinterpret_cast<HVgrab>(registeredEngine_), nullptr, nullptr);
  }
  registered_ = Source::kNone;
  registeredEngine_ = 0;
}

bool CCameraHistogramDlg::event(QEvent* e) {
  if (e->type() == hg::kHistogramReadyEvent) {
    const int index = static_cast<CompletionEvent*>(e)->values[0];
    // The bins go to the graph before Release, after which the library's thread may fill that
    // buffer again.
    graph_->SetHistogram(sink_->Buffers().Data(index));
    sink_->Buffers().Release(index);
    return true;
  }
  if (e->type() == mode_group::kHistogramChannelsEvent) {
    OnChromeEvent();
    return true;
  }
  if (e->type() == hg::kLowEnterEvent || e->type() == hg::kHighEnterEvent) {
    OnTypedLevel(e->type() == hg::kLowEnterEvent);
    return true;
  }
  return CCameraBaseDlg::event(e);
}

// Makes the dialog known under its class name; the registry calls the factory with the pane state
// when it needs one.
void RegisterHistogramDialog(DialogRegistry& registry) {
  registry.Register("CCameraHistogramDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraHistogramDlg>(s); });
}

}  // namespace kestrix::camera
