/*
 * A modal wait box: exec notes the start time and starts a one-second QTimer before entering Qt's
 * modal loop, and each timeout compares the program's clock with that start until the duration has
 * passed and the dialog closes itself.
 */
#include "wait_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "win/clock.h"
#include "xlate_qt.h"

CWaitDlg::CWaitDlg(uint32_t milliseconds, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      duration_(milliseconds),
      count_(new QLabel(this)),
      timer_(new QTimer(this)) {
  setWindowTitle(QStringLiteral("Wait"));
  auto* please = new QLabel(QStringLiteral("Please wait:"), this);
  please->setObjectName(QStringLiteral("-1"));
  count_->setObjectName(QStringLiteral("1141"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(please);
  layout->addWidget(count_);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &CWaitDlg::OnTimer);
}

int CWaitDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CWaitDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_WAIT");
  start_ = win::TickCount();
  count_->setText(QString::number(duration_ / 1000));
  timer_->start();
}

void CWaitDlg::OnTimer() {
  // Unsigned difference: right across the tick counter's wrap.
  const uint32_t elapsed = win::TickCount() - start_;
  // The timer only prompts a look at the clock, so late ticks do not stretch the wait count. The
  // test is strict: for 5000 ms, a tick at exactly 5000 still shows 5/5 and a later one closes.
  if (elapsed > duration_) {
    timer_->stop();
    done(QDialog::Rejected);
    return;
  }
  count_->setText(QStringLiteral("%1/%2").arg(elapsed / 1000).arg(duration_ / 1000));
}

QString CWaitDlg::CountText() const { return count_->text(); }

void ShowWaitDialog(uint32_t milliseconds) {
  CWaitDlg dialog(milliseconds);
  dialog.exec();
}
