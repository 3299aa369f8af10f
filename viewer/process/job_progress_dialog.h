#pragma once
// The modal progress dialog of a job that runs while it is shown (focus stacking,
// video stacking): one progress bar and a Cancel button. Enter does nothing, since
// the job or the player may still write into the dialog's buffers; only Cancel and
// Escape close it, and the subclass's reject() stops the job first.
#include <QDialog>

class QKeyEvent;
class QProgressBar;

namespace kestrix {

class JobProgressDialog : public QDialog {
  Q_OBJECT
 public:
  QProgressBar* Progress() const { return progress_; }

 protected:
  explicit JobProgressDialog(QWidget* parent) : QDialog(parent) {}

  // Lays out the bar (0..100, at 0) and Cancel, which calls reject(), as both
  // templates place them; the control ids are the templates'.
  void BuildProgressCancel(int templateId, int progressId, int cancelId, const QString& title);
  void keyPressEvent(QKeyEvent* event) override;

  QProgressBar* progress_ = nullptr;
};

}  // namespace kestrix
