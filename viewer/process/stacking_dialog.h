#pragma once
// Image stacking of a video file: the sibling library plays the file one frame at a
// time, every frame after the first is aligned to the first and summed, and the
// average of the summed frames is the result (less noise from a still scene). The
// dialog shows the progress; it ends with OK only at the end of the video with at
// least two frames summed, after the player has stopped. Enter does nothing; Cancel
// and Escape stop the player first.
#include <QDialog>
#include <QEvent>
#include <QString>

#include <functional>

#include "imaging/dib.h"
#include "job_progress_dialog.h"
#include "varnix.h"
#include "video_stack_accumulator.h"

class QProgressBar;
class QPushButton;

namespace kestrix {

inline constexpr int kStackingStepMessage = 1160;

// The player's functions of the sibling library, bound by name at start-up; a
// missing one makes the video fail to start.
struct VideoPlayerCalls {
  decltype(&Varnix_Open) open = nullptr;
  decltype(&Varnix_StartPushMode) start = nullptr;
  decltype(&Varnix_Step) step = nullptr;
  decltype(&Varnix_Stop) stop = nullptr;
  decltype(&Varnix_get_Duration) duration = nullptr;
  decltype(&Varnix_get_Pos) position = nullptr;

  // Resolves each function by its short name ("StartPushMode").
  static VideoPlayerCalls Bound(const std::function<void*(const char* name)>& entry);
  bool Complete() const;
};

class CStackingDlg : public JobProgressDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 1273, kProgress = 1169, kCancel = 2;

  // `matcher` null: the processing library's.
  CStackingDlg(QString path, const VideoPlayerCalls& player, QWidget* parent = nullptr,
               VideoStackAccumulator::Matcher matcher = nullptr);
  ~CStackingDlg() override;

  int32_t Duration() const { return duration_; }
  int32_t FrameCount() const { return accumulator_.FrameCount(); }
  bool PlayerOpen() const { return player_ != nullptr; }
  // The average of the summed frames (the caller owns it); read after the dialog ended.
  Dib BuildAverageImage() const { return accumulator_.BuildAverageImage(); }

  // Cancel and Escape: the player stops before the dialog closes.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void PostStep(int step);
  void OnStep(int step);
  void Start();
  void StopPlayer();
  void Fail(const QString& text);

  QString path_;
  VideoPlayerCalls calls_;
  HVarnix player_ = nullptr;
  VideoStackAccumulator accumulator_;
  int32_t duration_ = 100;
  bool shown_ = false;
  bool end_handled_ = false;
  bool finished_ = false;
};

// The image-stacking command's dialog on `video`: its average picture on OK, else an
// empty Dib.
Dib RunStackingDialog(QWidget* owner, const VideoPlayerCalls& player, const QString& video);

}  // namespace kestrix
