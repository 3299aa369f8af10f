/*
 * Joins the fetch, the progress dialog and the error box into one blocking call. The worker fills
 * a shared job and reports through the context, the dialog runs its own event loop meanwhile, and
 * the result is taken out once the worker has ended.
 */
#include "download_progress_dlg.h"

#include "download_job.h"
#include "imaging/memory_budget.h"
#include "progress_dlg.h"

#include "message_box_sink.h"

#include <memory>

namespace kestrix {

FetchedUrl FetchUrlWithProgress(QWidget* parent, const std::string& url, uint64_t budget,
                                const std::string& ca_file, bool show_errors) {
  auto job = std::make_shared<DownloadJob>();
  job->url = url;
  job->ca_file = ca_file;
  job->budget = budget;
  auto context = std::make_shared<ProcessingJobContext>([job](ProcessingJobContext& ctx) {
    // The dialog's Cancel sets the context's flag; the transfer asks it while it waits.
    job->transfer.SetStopQuery([&ctx] { return ctx.CancelRequested(); });
    // The context posts the end itself once this returns.
    DownloadToMemory(*job, [&ctx](int percent, int over) {
      // Drops the end post of DownloadToMemory, which would otherwise reach the dialog twice.
      if (over == 0) ctx.Post(percent);
    });
  });
  {
    CProgressDlg dialog(context, parent);
    dialog.exec();
  }
  // The worker writes the job's fields until it ends, so the join must come before the buffer is
  // moved out.
  if (context->HasWorker()) context->Join();
  FetchedUrl out{std::move(job->buffer), job->result, job->error_text};
  if (out.result != 0 && out.result != updater::kTransferCancelled && show_errors) {
    ShowMessageBox(parent, QString::fromStdString(out.error_text), MessageIcon::Warning);
  }
  return out;
}

FetchedUrl FetchImageUrl(QWidget* parent, const std::string& url, const std::string& ca_file) {
  return FetchUrlWithProgress(parent, url, ImageMemoryBudget(), ca_file);
}

}  // namespace kestrix
