#pragma once
// The progress dialog of a background job: shows the worker's percentage and
// lets the user cancel; cancelling waits for the worker while events keep
// flowing, so its last posts are still delivered.
#include <QDialog>
#include <QEvent>
#include <memory>

#include "processing_job_context.h"

class QProgressBar;
class QPushButton;

// Event 1929: progress of a background job; done when the job has ended.
class JobProgressEvent : public QEvent {
 public:
  JobProgressEvent(int percent, bool done);
  int Percent() const { return percent_; }
  bool Done() const { return done_; }

 private:
  int percent_;
  bool done_;
};

class CProgressDlg : public QDialog {
  Q_OBJECT
 public:
  CProgressDlg(std::shared_ptr<ProcessingJobContext> context, QWidget* parent = nullptr);
  ~CProgressDlg() override;

  // Translates, sets the bar's range, gives the context this window and starts the worker.
  virtual void OnInitDialog();
  void OnCancel();
  QProgressBar* Bar() const { return bar_; }
  int Closes() const { return closes_; }
  int exec() override;

 protected:
  bool event(QEvent* event) override;
  void reject() override { OnCancel(); }

 private:
  std::shared_ptr<ProcessingJobContext> context_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool cancelling_ = false;
  int closes_ = 0;
};
