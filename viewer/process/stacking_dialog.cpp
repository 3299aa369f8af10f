/*
 * Plays a video one frame at a time and averages its frames, with the dialog's event queue as the
 * loop that drives it. The first show posts an open step, which opens and starts the player. The
 * accumulator receives the frames and posts its own steps back to the dialog, and each finished
 * frame asks the player for the next one. Steps are thus handled on the dialog's thread, whichever
 * thread posted them. Success, failure and cancel all mark the dialog finished and stop the player
 * before it closes.
 */
#include "stacking_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <utility>

#include "foundation/message_box_sink.h"
#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Message 1160: a step of the playback, posted by the dialog and by the player's thread.
class StackingStepEvent : public QEvent {
 public:
  explicit StackingStepEvent(int step) : QEvent(QEvent::Type(kStackingStepMessage)), step(step) {}
  const int step;
};

}  // namespace

VideoPlayerCalls VideoPlayerCalls::Bound(const std::function<void*(const char* name)>& entry) {
  VideoPlayerCalls c;
  // An empty resolver leaves the members null, so Complete() is false and the open step ends in
  // the start failure.
  if (!entry) return c;
  c.open = reinterpret_cast<decltype(c.open)>(entry("Open"));
  c.start = reinterpret_cast<decltype(c.start)>(entry("StartPushMode"));
  c.step = reinterpret_cast<decltype(c.step)>(entry("Step"));
  c.stop = reinterpret_cast<decltype(c.stop)>(entry("Stop"));
  c.duration = reinterpret_cast<decltype(c.duration)>(entry("get_Duration"));
  c.position = reinterpret_cast<decltype(c.position)>(entry("get_Pos"));
  return c;
}

bool VideoPlayerCalls::Complete() const { return open && start && step && stop && duration && position; }

CStackingDlg::CStackingDlg(QString path, const VideoPlayerCalls& player, QWidget* parent,
                           VideoStackAccumulator::Matcher matcher)
    : JobProgressDialog(parent), path_(std::move(path)), calls_(player), accumulator_(matcher) {
  BuildProgressCancel(kTemplate, kProgress, kCancel, QStringLiteral("Image Stacking"));
}

// The player holds a pointer to accumulator_, so it must be stopped before the members are
// destroyed.
CStackingDlg::~CStackingDlg() { StopPlayer(); }

void CStackingDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown again after being hidden; playback is set up for the first show only.
  if (shown_) return;
  shown_ = true;
  xlate_dialog(this, "IDD_STACKING");
  accumulator_.SetTarget([this](int step) { QCoreApplication::postEvent(this, new StackingStepEvent(step)); });
  PostStep(VideoStackAccumulator::kOpen);
}

void CStackingDlg::PostStep(int step) { QCoreApplication::postEvent(this, new StackingStepEvent(step)); }

bool CStackingDlg::event(QEvent* event) {
  if (int(event->type()) != kStackingStepMessage) return QDialog::event(event);
  // The cast goes by the type number alone, so nothing but a StackingStepEvent may be sent to this
  // dialog under that number.
  OnStep(static_cast<StackingStepEvent*>(event)->step);
  return true;
}

void CStackingDlg::OnStep(int step) {
  // Steps still queued when the dialog ended (or the player stopped) change nothing.
  if (finished_) return;
  switch (step) {
    case VideoStackAccumulator::kOpen:
      Start();
      return;
    case VideoStackAccumulator::kStartFailed:
      Fail(xlate_qstring("ids_videofilestartfail") + QLatin1Char('\n') + path_);
      return;
    case VideoStackAccumulator::kEnded:
      if (end_handled_) return;
      end_handled_ = true;
      // The sums are read only once the player's thread is done with them.
      StopPlayer();
      if (accumulator_.FrameCount() < 2) {
        Fail(xlate_qstring("ids_stackingfail"));
        return;
      }
      finished_ = true;
      accept();
      return;
    case VideoStackAccumulator::kFrameDone: {
      if (player_ == nullptr) return;
      calls_.step(player_);
      int32_t position = 0;
      // Widened to 64 bits because position * 100 overflows 32 bits above 21474836. Position 37 of
      // 200 gives 3700 / 200 = 18; position 37 of 20 gives 185, capped at 100.
      if (calls_.position(player_, &position) >= 0)
        progress_->setValue(int(std::clamp<int64_t>(int64_t(position) * 100 / duration_, 0, 100)));
      return;
    }
    default:
      return;
  }
}

void CStackingDlg::Start() {
  if (calls_.Complete()) {
    player_ = calls_.open(("*" + path_).toUtf8().constData());
    if (player_ != nullptr) {
      // A length that cannot be read, or one of 0 or less, counts as 100: the
      // progress divides by it.
      int32_t duration = 0;
      duration_ = calls_.duration(player_, &duration) >= 0 && duration > 0 ? duration : 100;
      if (calls_.start(player_, &VideoStackAccumulator::OnFrame, nullptr, &accumulator_) >= 0) {
        calls_.step(player_);
        return;
      }
    }
  }
  // A player that opened but did not start is still in player_ here; Fail() stops it when this
  // step arrives.
  PostStep(VideoStackAccumulator::kStartFailed);
}

// Can be called repeatedly: clearing player_ keeps the destructor from stopping a player that
// reject() or Fail() has already stopped.
void CStackingDlg::StopPlayer() {
  if (player_ != nullptr) {
    calls_.stop(player_);  // waits for the player's thread
    player_ = nullptr;
  }
  accumulator_.ClearTarget();
}

void CStackingDlg::Fail(const QString& text) {
  // Stopped before the box: its event loop must not run further steps.
  finished_ = true;
  StopPlayer();
  ShowMessageBox(this, text, MessageIcon::Warning);
  QDialog::reject();
}

void CStackingDlg::reject() {
  finished_ = true;
  StopPlayer();
  QDialog::reject();
}

Dib RunStackingDialog(QWidget* owner, const VideoPlayerCalls& player, const QString& video) {
  CStackingDlg dialog(video, player, owner);
  if (dialog.exec() != QDialog::Accepted) return {};
  // The average is built while the dialog, which owns the sums, still exists.
  return dialog.BuildAverageImage();
}

}  // namespace kestrix
