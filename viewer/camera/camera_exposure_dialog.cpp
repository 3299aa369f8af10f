#include "camera_exposure_dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QSlider>

#include <mutex>
#include <vector>

#include "ae_option_dialog.h"
#include "camera_calls.h"
#include "camera_pane.h"
#include "camera_panes.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "exposure_button.h"
#include "exposure_entry_dialogs.h"
#include "exposure_slider_scale.h"
#include "exposure_text.h"
#include "profile_store.h"
#include "xlate_qt.h"

namespace kestrix::camera {

// The library calls the exposure callback on a thread of its own; the context it is
// given outlives every dialog, and names the dialog only while one listens.
struct ExposureCallbackContext {
  std::mutex mutex;
  QObject* dialog = nullptr;
};

namespace {

constexpr int kAutoBox = 1129, kTargetLabel = 1141, kTargetSlider = 1132, kTargetValue = 1139;
constexpr int kExpoSlider = 1137, kExpoButton = 1144, kGainSlider = 1142, kGainButton = 1157;
constexpr int kDefaults = 1316, kOptions = 1092;
constexpr int kControls[] = {kAutoBox, kTargetSlider, kExpoSlider, kGainSlider,
                             kExpoButton, kGainButton, kDefaults, kOptions};
constexpr uint16_t kTargetDefault = 120;
constexpr uint32_t kSecondDialogFrom = 10'000'000;  // microseconds

void PostRefresh(void* context) {
  auto* c = static_cast<ExposureCallbackContext*>(context);
  std::lock_guard<std::mutex> lock(c->mutex);
  if (c->dialog != nullptr) QCoreApplication::postEvent(c->dialog, new ExposureRefreshEvent(0));
}

ExposureCallbackContext* NewCallbackContext() {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<ExposureCallbackContext>> contexts;
  std::lock_guard<std::mutex> lock(mutex);
  contexts.push_back(std::make_unique<ExposureCallbackContext>());
  return contexts.back().get();
}

}  // namespace

CCameraExposureBaseDlg::CCameraExposureBaseDlg(const CameraPaneState* state)
    : CCameraBaseDlg(state), callback_(NewCallbackContext()) {
  std::lock_guard<std::mutex> lock(callback_->mutex);
  callback_->dialog = this;
}

CCameraExposureBaseDlg::~CCameraExposureBaseDlg() {
  if (registeredOn_ != nullptr) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  std::lock_guard<std::mutex> lock(callback_->mutex);
  callback_->dialog = nullptr;
}

CameraCalls* CCameraExposureBaseDlg::Camera() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

bool CCameraExposureBaseDlg::HasCamera() const { return Camera() != nullptr; }

QSlider* CCameraExposureBaseDlg::Slider(int id) const { return Control<QSlider>(*this, id); }
QAbstractButton* CCameraExposureBaseDlg::AutoBox() const { return Control<QAbstractButton>(*this, kAutoBox); }

void CCameraExposureBaseDlg::PrepareControls() {
  expoButton_ = Control<CExposureButton>(*this, kExpoButton);
  gainButton_ = Control<CExposureButton>(*this, kGainButton);
  connect(AutoBox(), &QAbstractButton::clicked, this, [this] { OnAutoExposure(); });
  connect(Control<QAbstractButton>(*this, kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
  if (auto* options = Control<QAbstractButton>(*this, kOptions))
    connect(options, &QAbstractButton::clicked, this, [this] { Options(); });
  connect(expoButton_, &QAbstractButton::clicked, this, [this] { EnterExposure(); });
  connect(gainButton_, &QAbstractButton::clicked, this, [this] { EnterGain(); });
  for (int id : {kTargetSlider, kExpoSlider, kGainSlider}) {
    QSlider* slider = Slider(id);
    // Only the user's moves: the program moves the sliders with signals blocked.
    connect(slider, &QSlider::valueChanged, this, [this, id](int position) { OnSliderMoved(id, position); });
    connect(slider, &QSlider::sliderReleased, this, [this, id] { OnSliderReleased(id); });
  }
}

void CCameraExposureBaseDlg::InitControls() {
  const QSignalBlocker block(Slider(kTargetSlider));
  Slider(kTargetSlider)->setRange(16, 220);
  const auto captured = [this](int id) {
    const AnchorRect* rect = anchorLayout().InitialRect(id);
    return rect != nullptr ? *rect : AnchorRect{};
  };
  expoButtonRect_ = captured(kExpoButton);
  gainButtonRect_ = captured(kGainButton);
}

void CCameraExposureBaseDlg::OnCameraAttached() {
  if (registeredOn_ != nullptr) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  registeredOn_ = nullptr;
}

void CCameraExposureBaseDlg::UpdateFromCamera() {
  aeSuppressed_ = false;
  manualAllowed_ = false;
  CameraCalls* cam = Camera();
  if (cam == nullptr) {
    for (int id : kControls)
      if (QWidget* w = Control<QWidget>(*this, id)) w->setEnabled(false);
    gainMin_ = gainMax_ = gainDefault_ = 0;
    expoMin_ = expoMax_ = expoDefault_ = 0;
    expoTime_ = 0;
    return;
  }
  manualAllowed_ = true;
  {
    const QSignalBlocker block(Slider(kTargetSlider));
    Slider(kTargetSlider)->setRange(16, 220);
  }
  Control<QLabel>(*this, kTargetLabel)->setText(xlate_qstring("ids_expta") + u':');
  for (int id : kControls)
    if (QWidget* w = Control<QWidget>(*this, id)) w->setEnabled(true);
  if (registeredOn_ != nullptr && registeredOn_ != cam) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  cam->put_ExpoCallback(&PostRefresh, callback_);
  registeredOn_ = cam;
  ReadRanges();
  // The value buttons are as wide as the longest exposure's text, from their right edge.
  const int width = expoButton_->fontMetrics().horizontalAdvance(
      QString::asprintf("%us999.999ms", unsigned(expoMax_ / 1'000'000)));
  if (width > 0) {
    bool changed = false;
    for (const auto& [id, rect] : {std::pair{kExpoButton, expoButtonRect_}, std::pair{kGainButton, gainButtonRect_}}) {
      AnchorRect wide = rect;
      wide.left = rect.right - width - 16;
      changed = MutableAnchors().SetInitialRect(id, wide) || changed;
    }
    if (changed) RelayoutAnchors();
  }
}

void CCameraExposureBaseDlg::ReadRanges() {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  cam->get_ExpoAGainRange(&gainMin_, &gainMax_, &gainDefault_);
  cam->get_ExpTimeRange(&expoMin_, &expoMax_, &expoDefault_);
  cam->get_ExpoTime(&expoTime_);
  const ExposureSliderRange range = ExposureSliderRangeOf(expoMin_, expoMax_);
  {
    const QSignalBlocker block(Slider(kExpoSlider));
    Slider(kExpoSlider)->setMinimum(int(range.lo));  // the lower end first
    Slider(kExpoSlider)->setMaximum(int(range.hi));
  }
  {
    const QSignalBlocker block(Slider(kGainSlider));
    Slider(kGainSlider)->setRange(gainMin_, gainMax_);
  }
  OnSettingsLoaded(false);
  CountdownNotice(0);
}

uint32_t CCameraExposureBaseDlg::RealExposure() const {
  uint32_t us = expoTime_;
  if (CameraCalls* cam = Camera()) cam->get_RealExpoTime(&us);
  return us;
}

void CCameraExposureBaseDlg::CountdownNotice(uint32_t before) {
  if (!HasCamera()) return;
  const uint32_t now = RealExposure();
  if (now == before) return;
  if (LiveFrameOps* live = owner()->CurrentLiveFrame()) live->StartExposureCountdown(now / 100000, 1);
}

void CCameraExposureBaseDlg::OnSettingsLoaded(bool /*defaults*/) {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  const uint32_t before = RealExposure();
  int32_t on = 0;
  if (cam->get_AutoExpoEnable(&on) >= 0) {
    AutoBox()->setChecked(on != 0);
    ApplyAutoExposureState(on != 0);
  }
  uint16_t target = kTargetDefault;
  if (cam->get_AutoExpoTarget(&target) >= 0) {
    const QSignalBlocker block(Slider(kTargetSlider));
    Slider(kTargetSlider)->setValue(target);
    Control<QLabel>(*this, kTargetValue)->setText(QString::number(target));
  }
  uint32_t us = 0;
  if (cam->get_ExpoTime(&us) >= 0) {
    expoTime_ = us;
    expoShown_ = 0;
    ShowExposureTime();
    CountdownNotice(before);
  }
  uint16_t gain = 0;
  if (cam->get_ExpoAGain(&gain) >= 0) ShowGain(gain);
}

void CCameraExposureBaseDlg::ShowExposureTime() {
  const uint32_t us = RealExposure();
  if (us != expoShown_) {
    expoShown_ = us;
    expoButton_->setText(FormatExposureTime(us));
    expoButton_->update();
  }
  if (!expoDragging_) {
    const QSignalBlocker block(Slider(kExpoSlider));
    Slider(kExpoSlider)->setValue(int(ExposureToSliderPos(us, expoMin_, expoMax_)));
  }
}

void CCameraExposureBaseDlg::ShowGain(uint16_t gain) {
  {
    const QSignalBlocker block(Slider(kGainSlider));
    Slider(kGainSlider)->setValue(gain);
  }
  const int mode = owner() != nullptr && owner()->Profile() != nullptr
                       ? owner()->Profile()->GetProfileInt("Settings", "GainShow", 0)
                       : 0;
  gainButton_->setText(GainText(gain, gainMin_, mode));
  gainButton_->update();
}

void CCameraExposureBaseDlg::ApplyAutoExposureState(bool on) {
  Slider(kTargetSlider)->setEnabled(on);
  UpdatePolicyEnables();
  if (owner() != nullptr) owner()->PostAeRegionState();
  QCoreApplication::postEvent(this, new ExposureRefreshEvent(1));
}

void CCameraExposureBaseDlg::UpdatePolicyEnables() {
  CameraCalls* cam = Camera();
  if (cam == nullptr || TheTriggerState().mode.load(std::memory_order_relaxed) != 0) return;
  bool exposure = true, gain = true;
  if (AutoBox()->isChecked()) {
    int32_t policy = 1;
    cam->get_Option(kOptionAePolicy, &policy);
    exposure = policy == 2;  // the automatic exposure sets the gain only
    gain = policy == 0;      // ... or the exposure time only
  }
  Slider(kExpoSlider)->setEnabled(exposure);
  expoButton_->setEnabled(exposure);
  Slider(kGainSlider)->setEnabled(gain);
  gainButton_->setEnabled(gain);
}

void CCameraExposureBaseDlg::OnAutoExposure() {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  aeSuppressed_ = false;
  const bool on = AutoBox()->isChecked();
  cam->put_AutoExpoEnable(on ? 1 : 0);
  ApplyAutoExposureState(on);
}

void CCameraExposureBaseDlg::OnSliderMoved(int id, int position) {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  if (id == kTargetSlider) {
    const auto target = uint16_t(position & 0xFF);
    Control<QLabel>(*this, kTargetValue)->setText(QString::number(target));
    cam->put_AutoExpoTarget(target);
  } else if (id == kExpoSlider) {
    expoDragging_ = Slider(kExpoSlider)->isSliderDown();
    const uint32_t before = RealExposure();
    expoTime_ = SliderPosToExposure(uint32_t(position), expoMin_, expoMax_);
    cam->put_ExpoTime(expoTime_);
    ShowExposureTime();
    CountdownNotice(before);
  } else if (id == kGainSlider) {
    gainDragging_ = Slider(kGainSlider)->isSliderDown();
    ShowGain(uint16_t(position));
    cam->put_ExpoAGain(uint16_t(position));
  }
}

void CCameraExposureBaseDlg::OnSliderReleased(int id) {
  if (id == kTargetSlider) targetDragging_ = false;
  if (id == kGainSlider) gainDragging_ = false;
  if (id == kExpoSlider) {
    expoDragging_ = false;
    ShowExposureTime();
  }
}

void CCameraExposureBaseDlg::Refresh(int64_t lparam) {
  CameraCalls* cam = Camera();
  if (cam == nullptr || lparam == 2) return;  // 2 concerns Varnix cameras only
  if (lparam == 0) {
    uint16_t target = 0;
    if (cam->get_AutoExpoTarget(&target) >= 0) {
      const QSignalBlocker block(Slider(kTargetSlider));
      Slider(kTargetSlider)->setValue(target);
      Control<QLabel>(*this, kTargetValue)->setText(QString::number(target));
    }
  }
  uint32_t us = 0;
  if (cam->get_ExpoTime(&us) >= 0 && us != expoTime_) {
    expoTime_ = us;
    CountdownNotice(0);
    ShowExposureTime();
  }
  uint16_t gain = 0;
  if (cam->get_ExpoAGain(&gain) >= 0) ShowGain(gain);
}

bool CCameraExposureBaseDlg::event(QEvent* event) {
  if (event->type() == kExposureRefreshEvent) {
    Refresh(static_cast<ExposureRefreshEvent*>(event)->lparam);
    return true;
  }
  return CCameraBaseDlg::event(event);
}

void CCameraExposureBaseDlg::Defaults() {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  const uint32_t before = RealExposure();
  cam->put_AutoExpoTarget(kTargetDefault);
  cam->put_ExpoTime(expoDefault_);
  cam->put_ExpoAGain(gainDefault_);
  expoTime_ = expoDefault_;
  Control<QLabel>(*this, kTargetValue)->setText(QString::number(kTargetDefault));
  {
    const QSignalBlocker block(Slider(kTargetSlider));
    Slider(kTargetSlider)->setValue(kTargetDefault);
  }
  ShowExposureTime();
  CountdownNotice(before);
  ShowGain(gainDefault_);
}

void CCameraExposureBaseDlg::Options() {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  int32_t before = 1;
  cam->get_Option(kOptionAePolicy, &before);
  CAeOptionDlg dialog(*cam, true, owner()->DefaultAeGain(), owner()->Profile(), this);
  if (!owner()->RunDialog(dialog)) return;
  int32_t after = 1;
  cam->get_Option(kOptionAePolicy, &after);
  if (after != before) UpdatePolicyEnables();
}

void CCameraExposureBaseDlg::EnterExposure() {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  const uint32_t before = RealExposure();
  const std::optional<uint32_t> entered = owner()->AskExposureTime(expoMin_, expoMax_, expoTime_);
  if (!entered) return;
  expoTime_ = *entered;
  cam->put_ExpoTime(expoTime_);
  CountdownNotice(before);
  ShowExposureTime();
}

void CCameraExposureBaseDlg::EnterGain() {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  const auto current = uint16_t(Slider(kGainSlider)->value());
  const std::optional<uint16_t> entered = owner()->AskGain(gainMin_, gainMax_, current);
  if (!entered || *entered == current) return;
  ShowGain(*entered);
  cam->put_ExpoAGain(*entered);
}

void CCameraExposureBaseDlg::SetExposureGain(unsigned exposure, unsigned gain) {
  CameraCalls* cam = Camera();
  if (cam == nullptr) return;
  if (exposure >= expoMin_ && exposure <= expoMax_) {
    const uint32_t before = RealExposure();
    cam->put_ExpoTime(exposure);
    expoTime_ = exposure;
    ShowExposureTime();
    CountdownNotice(before);
  }
  if (gain >= gainMin_ && gain <= gainMax_) {
    ShowGain(uint16_t(gain));
    cam->put_ExpoAGain(uint16_t(gain));
  }
}

void CCameraExposureBaseDlg::OnActivityChanged(bool /*on*/, uint32_t bits) {
  if (!HasCamera()) return;
  if (bits & kActivityVideoSized) ReadRanges();
  ProfileStore* profile = owner()->Profile();
  const auto ruleOn = [profile](uint32_t word) {
    const auto disabled = [profile](const char* section) {
      return profile == nullptr || profile->GetProfileInt(section, "DisableAutoExpo", 1) != 0;
    };
    if (word & kActivityLiveStitching) return disabled("Stitch");
    return (word & kActivityFocusStacking) != 0 && disabled("Edf");
  };
  if (!ruleOn(bits)) return;
  QAbstractButton* box = AutoBox();
  if (ruleOn(activity())) {
    if (box->isChecked()) {
      box->setChecked(false);
      OnAutoExposure();
      aeSuppressed_ = true;
    }
  } else if (aeSuppressed_ && !box->isChecked()) {
    box->setChecked(true);
    OnAutoExposure();
  }
}

CCameraExposureDlg::CCameraExposureDlg(const CameraPaneState* state) : CCameraExposureBaseDlg(state) {
  AddAnchor(1092, kAnchorLeftHalf);
  AddAnchor(1316, kAnchorRightHalf);
  AddAnchor(1139, kAnchorMove);
  AddAnchor(1144, kAnchorMoveRestore);
  AddAnchor(1157, kAnchorMoveRestore);
  AddAnchor(1132, kAnchorStretch);
  AddAnchor(1137, kAnchorStretch);
  AddAnchor(1142, kAnchorStretch);
}

std::optional<uint32_t> CCameraPane::AskExposureTime(uint32_t min, uint32_t max, uint32_t current) {
  if (max < kSecondDialogFrom) {
    CExposureTimeDlg dialog(min, max, current, this);
    if (RunDialog(dialog)) return dialog.value;
  } else {
    CExposureTimeSecDlg dialog(min, max, current, this);
    if (RunDialog(dialog)) return dialog.value;
  }
  return std::nullopt;
}

std::optional<uint16_t> CCameraPane::AskGain(uint16_t min, uint16_t max, uint16_t current) {
  CGainDlg dialog(min, max, current, this);
  if (RunDialog(dialog)) return dialog.value;
  return std::nullopt;
}

void RegisterExposureDialogs(DialogRegistry& registry) {
  registry.Register("CCameraExposureDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraExposureDlg>(s); });
}

}  // namespace kestrix::camera
