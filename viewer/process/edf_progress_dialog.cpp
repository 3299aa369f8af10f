/*
 * Runs one focus-stacking job behind a dialog and passes its outcome on as posted events. The
 * first show sets the relay's target and submits; the engine's callback then goes through the
 * relay, which posts each message to the dialog, so OnProgress runs on the dialog's own thread. A
 * final message sends the picture, or for file jobs the failure, to the main frame. closing_ is
 * set before the engine is cancelled, which makes messages still queued harmless, and the relay
 * loses its target only after the cancel.
 */
#include "edf_progress_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>  // the main frame's outcome header keeps a toolbar pointer

#include <cstring>
#include <utility>

#include "edf_wizard.h"
#include "foundation/screen_dpi.h"
#include "shell/frame_window_commands.h"
#include "shell/result_events.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Message 2030: the engine's (first, code), posted from its job thread.
class EdfProgressEvent : public QEvent {
 public:
  EdfProgressEvent(uintptr_t first, int32_t code)
      : QEvent(QEvent::Type(kEdfProgressMessage)), first(first), code(code) {}
  const uintptr_t first;
  const int32_t code;
};

struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

std::vector<std::string> CollectEdfPaths(const BrowseItemsSnapshot& items) {
  // Counted first because the choice depends on the total: with one of three items selected, all
  // three are taken; with two selected, just those two. A lone item gives an empty list, selected
  // or not.
  size_t selected = 0;
  for (const BrowseItem& item : items) selected += item.selected ? 1 : 0;
  std::vector<std::string> paths;
  if (selected <= 1 && items.size() <= 1) return paths;
  for (const BrowseItem& item : items)
    if (selected <= 1 || item.selected) paths.push_back(item.link_target.empty() ? item.path : item.link_target);
  return paths;
}

CEDFProgessDlg::CEDFProgessDlg(int mode, std::vector<const Dib*> images, int method, int alignment,
                               const EdfOptions& options, bool temporary, double resolution, QObject* main_frame,
                               QWidget* parent)
    : JobProgressDialog(parent), mode_(mode), method_(method), alignment_(alignment), options_(options), temporary_(temporary),
      resolution_(resolution), main_frame_(main_frame), images_(std::move(images)) {
  if (!images_.empty() && images_.front() != nullptr && !images_.front()->empty()) {
    const Dib& first = *images_.front();
    // Room for a 40-byte header and the rows, with no colour table, so the pixels start at byte
    // 40, where Submit points the engine.
    result_ = Dib::allocate(40 + first.height() * EdfStride(int64_t(first.width())));
    if (result_) {
      std::memset(result_.data(), 0, result_.size());
      // Only 40 bytes are copied, whatever header the first picture has, so biSize and biClrUsed
      // are then set to match a plain header without colours.
      std::memcpy(result_.data(), first.data(), 40);
      result_.header().biSize = 40;
      result_.header().biClrUsed = 0;
    }
  }
  Build();
}

CEDFProgessDlg::CEDFProgessDlg(const BrowseItemsSnapshot& items, int method, int alignment, const EdfOptions& options,
                               QObject* main_frame, QWidget* parent)
    : JobProgressDialog(parent), mode_(0), method_(method), alignment_(alignment), options_(options),
      main_frame_(main_frame), paths_(CollectEdfPaths(items)) {
  // The pointers refer to the strings in paths_, so paths_ must not change once they are taken.
  for (const std::string& p : paths_) path_pointers_.push_back(p.c_str());
  Build();
}

CEDFProgessDlg::~CEDFProgessDlg() {
  // A dialog destroyed without closing still leaves the engine idle before its
  // buffers go.
  if (submitted_ && !closing_) edf_cancel();
  relay_.ClearTarget();
}

void CEDFProgessDlg::Build() {
  BuildProgressCancel(kTemplate, kProgress, kCancel, QStringLiteral("EDF (Extended Depth of Focus)"));
  xlate_dialog(this, "IDD_EDF_SELECT");
  setWindowTitle(QStringLiteral("EDF (Extended Depth of Focus)"));
}

void CEDFProgessDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog hidden and shown again must not submit a second job.
  if (shown_) return;
  shown_ = true;
  // The target is set before Submit, so that even the job's first message finds it.
  relay_.SetTarget([this](uintptr_t first, int32_t code) {
    QCoreApplication::postEvent(this, new EdfProgressEvent(first, code));
  });
  Submit();
}

void CEDFProgessDlg::PostOutcome(int code, const QString& file) {
  // main_frame_ turns null when the frame is destroyed; the outcome is then dropped.
  if (main_frame_) QCoreApplication::postEvent(main_frame_, new FocusStackingOutcomeEvent(code, file));
}

void CEDFProgessDlg::Submit() {
  progress_->setValue(0);
  const size_t count = mode_ == 0 ? paths_.size() : images_.size();
  // The engine holds at most 512 frames: a larger job is refused here, where the user
  // can be told why, before anything is handed over.
  if (count > kEdfMaxFrames) {
    PostOutcome(kEdfTooManyFrames, {});
    // With closing_ set, a later reject() or the destructor does not cancel a job that was never
    // submitted.
    closing_ = true;
    relay_.ClearTarget();
    QDialog::reject();
    return;
  }
  if (mode_ == 0) {
    submitted_ = true;
    edf_submit_files(path_pointers_.data(), path_pointers_.size(), ModeWord(), &options_,
                     &EdfProgressRelay::Callback, reinterpret_cast<uint64_t>(&relay_));
    return;
  }
  // Without a result buffer nothing is submitted; the dialog waits for Cancel.
  if (!result_) return;
  rows_.clear();
  // A null picture keeps its place as a null row pointer, so the indices still match images_.
  for (const Dib* image : images_) rows_.push_back(image != nullptr ? DibGetBits(*image) : nullptr);
  submitted_ = true;
  edf_submit_images(rows_.data(), rows_.size(), int32_t(result_.width()), int32_t(result_.height()), ModeWord(),
                    &options_, result_.data() + 40, &EdfProgressRelay::Callback,
                    reinterpret_cast<uint64_t>(&relay_));
}

bool CEDFProgessDlg::event(QEvent* event) {
  if (int(event->type()) != kEdfProgressMessage) return QDialog::event(event);
  const auto* progress = static_cast<EdfProgressEvent*>(event);
  OnProgress(progress->first, progress->code);
  return true;
}

void CEDFProgessDlg::OnProgress(uintptr_t first, int32_t code) {
  // Messages posted before the cancel can still arrive afterwards and are ignored here.
  if (closing_) return;
  if (code < 0) {
    CancelJob();
    if (mode_ == 0) {
      QString file;
      // For these two codes first is the index of the file concerned; other failures are reported
      // without a name.
      if ((code == kEdfOpenFailed || code == kEdfSizeDiffers) && first < paths_.size())
        file = QString::fromStdString(paths_[first]);
      PostOutcome(code, file);
    }
    QDialog::reject();
    return;
  }
  // This code is no percentage and must not reach the progress bar.
  if (code == kEdfFrameTaken) return;
  progress_->setValue(code);
  // A nonzero first marks the end of the job; until then only the bar moves.
  if (first == 0) return;
  // The picture is moved out, so after an image job HasResult() is false.
  Dib picture = mode_ == 0 ? relay_.TakeFileResult() : std::move(result_);
  if (main_frame_ && picture)
    QCoreApplication::postEvent(main_frame_, new StackingResultEvent(std::move(picture), resolution_, temporary_));
  reject();
}

void CEDFProgessDlg::CancelJob() {
  closing_ = true;
  {
    // The braces end the wait cursor as soon as the engine is idle.
    const WaitCursor wait;
    if (submitted_) edf_cancel();
  }
  relay_.ClearTarget();
}

void CEDFProgessDlg::reject() {
  // OnProgress may already have cancelled; the flag keeps this from happening twice.
  if (!closing_) CancelJob();
  QDialog::reject();
}

void RunEdfSheet(QWidget* owner, ProfileStore& profile, std::vector<ImageListEntry> entries, bool captured,
                 double resolution, QObject* main_frame) {
  CEdfPropertySheet sheet(1, profile, std::move(entries), owner);
  // Any other way out of the wizard starts no job.
  if (sheet.DoModal() != kEdfWizardFinish) return;
  CEDFProgessDlg progress(1, sheet.selected, sheet.method, sheet.alignment, sheet.options, captured, resolution,
                          main_frame, owner);
  progress.exec();
}

}  // namespace kestrix
