/*
 * A small dialog that sends timed guide pulses in four directions through an St4Port and lets one
 * pulse run at a time. A press checks the typed length, asks the port for its state, turns the
 * direction buttons off and starts the pulse; a periodic check turns them on again once the port
 * reports a state other than 0. Closing the dialog stops the pulse and stores the length last
 * used.
 */
#include "capture/st4_dialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <string>

#include "capture/naming_controls.h"
#include "foundation/message_box_sink.h"
#include "foundation/profile_store.h"
#include "shell/icam_camera_calls.h"
#include "win/clock.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr uint64_t kCheckIntervalNs = 100'000'000;  // timer 1: 100 ms

// Fetches the camera interface anew for each call and releases it before returning, so no handle
// is held between calls.
class EnginePort final : public St4Port {
 public:
  explicit EnginePort(HVgrab engine) : engine_(engine) {}
  std::optional<int32_t> State() override {
    void* object = engine_ ? vgrab_get_interface(engine_, nullptr) : nullptr;
    if (!object) return std::nullopt;
    IcamCameraCalls camera(object);
    const int32_t state = camera.St4PlusGuideState();
    camera.ReleaseHandle();
    // A negative result becomes "no state", which callers keep apart from 0, a pulse still
    // running.
    if (state < 0) return std::nullopt;
    return state;
  }
  bool Guide(uint32_t direction, uint32_t milliseconds) override {
    void* object = engine_ ? vgrab_get_interface(engine_, nullptr) : nullptr;
    if (!object) return false;
    IcamCameraCalls camera(object);
    const int32_t hr = camera.St4PlusGuide(direction, milliseconds);
    camera.ReleaseHandle();
    // Only these two codes count as a missing guide function; other results return true.
    return hr != E_NOINTERFACE && hr != E_NOTIMPL;
  }

 private:
  HVgrab engine_;
};

}  // namespace

std::unique_ptr<St4Port> EngineSt4Port(HVgrab engine) { return std::make_unique<EnginePort>(engine); }

uint32_t StoredSt4Duration(const ProfileStore& profile) {
  const int stored = profile.GetProfileInt("Settings", "St4DlgDuration", 2000);
  // Clamped as 64-bit signed: a stored -1 becomes the minimum, where an unsigned comparison would
  // see 4294967295 and give the maximum.
  return uint32_t(std::clamp<int64_t>(stored, kSt4MinDuration, kSt4MaxDuration));
}

// The destructor uses both port and profile again, so they must outlive the dialog. A null profile
// is allowed: the length starts at 2000 and is not stored.
CSt4Dlg::CSt4Dlg(St4Port& port, ProfileStore* profile, QWidget* parent)
    : QDialog(parent), port_(port), profile_(profile),
      duration_(profile ? StoredSt4Duration(*profile) : 2000) {
  setObjectName(QStringLiteral("IDD_ST4"));
  setWindowTitle(QStringLiteral("ST4"));
  // Both arrays run in the order of buttons_, which is also indexed by Direction, so their entries
  // must stay in step with that enum.
  const int ids[5] = {1346, 1350, 1213, 1225, 1222};
  const QStyle::StandardPixmap icons[5] = {QStyle::SP_ArrowUp, QStyle::SP_ArrowDown, QStyle::SP_ArrowRight,
                                           QStyle::SP_ArrowLeft, QStyle::SP_BrowserStop};
  const int small = style()->pixelMetric(QStyle::PM_SmallIconSize);
  for (int i = 0; i < 5; ++i) {
    buttons_[i] = Control<QPushButton>(this, ids[i]);
    buttons_[i]->setIcon(style()->standardIcon(icons[i]));
    buttons_[i]->setIconSize(QSize(small, small));
  }
  edit_ = Control<QLineEdit>(this, 1039);
  edit_->setAlignment(Qt::AlignCenter);
  spin_ = AttachSpin(edit_, 1149, int(kSt4MinDuration), int(kSt4MaxDuration));

  auto* grid = new QGridLayout(this);
  grid->addWidget(buttons_[kNorth], 0, 1);
  grid->addWidget(buttons_[kStop], 0, 2);
  grid->addWidget(buttons_[kWest], 1, 0);
  auto* centre = new QHBoxLayout;
  centre->setSpacing(0);
  centre->addWidget(edit_);
  centre->addWidget(spin_);
  grid->addLayout(centre, 1, 1);
  grid->addWidget(buttons_[kEast], 1, 2);
  grid->addWidget(buttons_[kSouth], 2, 1);
  xlate_dialog(this, "IDD_ST4");

  edit_->setText(QString::number(duration_));
  const std::optional<int32_t> state = port_.State();
  // A pulse may already be running when the dialog opens. Without a state the buttons stay
  // enabled.
  if (state && *state == 0) EnableDirections(false);
  for (Direction d : {kNorth, kSouth, kEast, kWest})
    connect(buttons_[d], &QPushButton::clicked, this, [this, d] { OnDirection(d); });
  connect(buttons_[kStop], &QPushButton::clicked, this, &CSt4Dlg::OnStop);
  // The real timer only looks at the clock often enough to see the check due.
  timer_ = new QTimer(this);
  timer_->setInterval(int(kCheckIntervalNs / 1'000'000));
  connect(timer_, &QTimer::timeout, this, &CSt4Dlg::RunDueTimer);
  ScheduleCheck();
  timer_->start();
}

CSt4Dlg::~CSt4Dlg() {
  // Whatever runs stops with the window, and the length is kept for the next one.
  port_.Guide(kStop, 0);
  if (profile_) profile_->WriteProfileInt("Settings", "St4DlgDuration", int(duration_));
}

// Deletion waits for the event loop, and the destructor then stops the pulse and saves. The dialog
// must therefore be created with new.
void CSt4Dlg::reject() {
  QDialog::reject();
  deleteLater();
}

void CSt4Dlg::ScheduleCheck() { next_check_ns_ = win::CurrentClock().SteadyNs() + kCheckIntervalNs; }

void CSt4Dlg::RunDueTimer() {
  const uint64_t now = win::CurrentClock().SteadyNs();
  if (now < next_check_ns_) return;
  // Counted from now, not from the missed deadline, so a late check is not made up for: due at 500
  // ms but run at 730, the next is due at 830.
  next_check_ns_ = now + kCheckIntervalNs;
  const std::optional<int32_t> state = port_.State();
  if (state && *state != 0) EnableDirections(true);
}

// The stop button is left out, so a running pulse can always be interrupted.
void CSt4Dlg::EnableDirections(bool on) {
  for (Direction d : {kNorth, kSouth, kEast, kWest}) buttons_[d]->setEnabled(on);
}

void CSt4Dlg::OnDirection(Direction direction) {
  const std::string text = edit_->text().trimmed().toStdString();
  uint32_t duration = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, duration, 10);
  // The whole trimmed text must be one number in range: "12a" stops before the end, "-5" does not
  // parse as unsigned, and a value too large for 32 bits sets the error.
  if (text.empty() || error != std::errc() || stop != end || duration < kSt4MinDuration ||
      duration > kSt4MaxDuration) {
    edit_->setFocus();
    showing_message_ = true;
    ShowMessageBox(this, xlate_qformat("ids_intminmax", int(kSt4MinDuration), int(kSt4MaxDuration)),
                   MessageIcon::Warning);
    showing_message_ = false;
    return;
  }
  // The buttons follow the port only at each check, so its state is asked afresh before a new
  // pulse.
  const std::optional<int32_t> state = port_.State();
  if (!state || *state == 0) return;  // no port, or a pulse still running
  EnableDirections(false);
  // Set only for an accepted press, so a length that was typed but never used is not what the
  // destructor saves.
  duration_ = duration;
  port_.Guide(direction, duration);
}

// The direction buttons are not touched here; the next due check enables them once the state is no
// longer 0.
void CSt4Dlg::OnStop() { port_.Guide(kStop, 0); }

}  // namespace kestrix
