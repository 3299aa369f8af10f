/*
 * Waits by calling the poll it is handed: in blocking slices off the user-interface thread, or
 * from a timer inside a nested event loop on it.
 */
#include "imaging/fits_inflate_progress.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace kestrix {
namespace {

// Most files are done within this: no window flashes for them.
constexpr uint32_t kQuietMs = 150;
// How often the window's event loop looks at the helper.
constexpr int kPollIntervalMs = 20;

}  // namespace

bool WaitForFitsHelperWithProgress(const FitsHelperPoll& poll) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr || QThread::currentThread() != app->thread()) {
    // Ends even if the helper hangs, since poll also answers true once the wall-clock limit has
    // passed.
    while (!poll(1000)) {
    }
    return true;
  }
  if (poll(kQuietMs)) return true;
  QProgressDialog dialog(QApplication::translate("FitsHelper", "Decompressing the FITS image..."),
                         QApplication::translate("FitsHelper", "Cancel"), 0, 0, QApplication::activeWindow());
  dialog.setObjectName(QLatin1String(kFitsHelperProgressName));
  dialog.setWindowTitle(QApplication::applicationDisplayName());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setMinimumDuration(0);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  QEventLoop loop;
  bool cancelled = false;
  QTimer timer;
  // poll(0) returns without waiting, so a tick does not hold up painting or the Cancel button.
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    if (poll(0)) loop.quit();
  });
  QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
    cancelled = true;
    loop.quit();
  });
  timer.start(kPollIntervalMs);
  dialog.show();
  loop.exec();
  // True also after a timeout: the caller checks whether the helper really ended and kills it if
  // not.
  return !cancelled;
}

void InstallFitsHelperProgress() { SetFitsHelperWaiter(&WaitForFitsHelperWithProgress); }

}  // namespace kestrix
