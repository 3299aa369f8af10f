/*
 * Shows a job's progress and leads the button, Escape and the job's own end through OnCancel. exec
 * runs OnInitDialog, which registers a callback with the context and starts the job; the callback
 * posts a JobProgressEvent, and event() moves the bar on the window's thread.
 */
#include "progress_dlg.h"

#include <QCoreApplication>
#include <algorithm>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "private_events.h"
#include "xlate_qt.h"

JobProgressEvent::JobProgressEvent(int percent, bool done)
    : QEvent(EventJobProgress), percent_(percent), done_(done) {}

CProgressDlg::CProgressDlg(std::shared_ptr<ProcessingJobContext> context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), bar_(new QProgressBar(this)), cancel_(new QPushButton(this)) {
  setWindowTitle(QStringLiteral("Progress"));
  bar_->setObjectName(QStringLiteral("1169"));
  cancel_->setObjectName(QStringLiteral("2"));
  cancel_->setText(QStringLiteral("Cancel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
  connect(cancel_, &QPushButton::clicked, this, &CProgressDlg::OnCancel);
}

CProgressDlg::~CProgressDlg() {
  // No post may reach this window once it is gone.
  if (context_) context_->ClearWindow();
}

int CProgressDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CProgressDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_PROGRESS");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  if (!context_) return;
  // postEvent may be called from another thread and takes ownership of the event.
  context_->SetWindow([this](int percent, bool done) {
    QCoreApplication::postEvent(this, new JobProgressEvent(percent, done));
  });
  // The callback is set first, so that early progress finds its window.
  context_->Start();
}

bool CProgressDlg::event(QEvent* event) {
  if (event->type() == EventJobProgress) {
    const auto* progress = static_cast<JobProgressEvent*>(event);
    bar_->setValue(std::clamp(progress->Percent(), 0, 100));
    // A percentage above 100 also ends the dialog: 101 fills the bar and closes.
    if (progress->Percent() > 100 || progress->Done()) OnCancel();
    return true;
  }
  return QDialog::event(event);
}

void CProgressDlg::OnCancel() {
  // processEvents and sendPostedEvents below can deliver another click or a done event, which
  // would enter here again.
  if (cancelling_) return;
  cancelling_ = true;
  if (context_ && context_->HasWorker()) {
    context_->RequestCancel();
    while (!context_->WaitFinished(10)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    context_->Join();
    // What the worker posted before it ended still arrives here.
    QCoreApplication::sendPostedEvents(this, EventJobProgress);
  }
  ++closes_;
  done(QDialog::Rejected);
}
