/*
 * Runs one transfer into the job's buffer and settles its outcome: the buffer ends up finished on
 * success and empty on failure. The end is posted last, after the fields are written.
 */
#include "download_job.h"

#include <curl/curl.h>

namespace kestrix {

void DownloadToMemory(DownloadJob& job, const DownloadPost& post) {
  updater::TransferOptions options;
  options.url = job.url;
  options.ca_file = job.ca_file;
  const auto on_data = [&job](const char* data, size_t size) {
    // Compares by subtraction so the sum cannot overflow. With a budget of 100000 and 90000 held,
    // a piece of 10001 is refused.
    if (size > job.budget || job.buffer.size() > job.budget - size) return false;
    return job.buffer.Append(data, size);
  };
  const auto on_progress = [&post](int64_t now, int64_t total) {
    if (total > 0) post(static_cast<int>(now * 100 / total), 0);
  };
  const updater::TransferOutcome outcome = job.transfer.Run(options, on_data, on_progress);
  job.result = outcome.code;
  job.error_text = outcome.text;
  if (job.result == 0 && !job.buffer.Finish()) {
    job.result = CURLE_OUT_OF_MEMORY;
    job.error_text = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
  }
  if (job.result != 0) job.buffer.Clear();
  post(0, 1);
}

}  // namespace kestrix
