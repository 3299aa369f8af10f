/*
 * Settles a stitching job that has ended: the result is tested before the cancel flag, so a
 * finished image still opens after a late cancel, and a null job does nothing.
 */
#include "stitch_done.h"

#include "message_box_sink.h"
#include "open_documents.h"
#include "process_selected.h"
#include "xlate_qt.h"

namespace kestrix {

void OnStitchDone(CMainFrame* frame, std::shared_ptr<StitchImageContext> job) {
  if (!job) return;
  if (job->result) {
    NewFrameOptions options;
    options.captured = job->captured;
    options.pixel_scale = job->resolution;
    OpenDibInNewFrame(frame, job->result, std::move(options));
    return;
  }
  if (!job->CancelRequested()) ShowMessageBox(frame, xlate_qstring("ids_stitchfail"), MessageIcon::Error);
}

}  // namespace kestrix
