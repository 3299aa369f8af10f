#include "download_job.h"

#include <new>

namespace kestrix {

void DownloadToMemory(DownloadJob& job, const DownloadPost& post) {
  updater::TransferOptions options;
  options.url = job.url;
  options.ca_file = job.ca_file;
  const auto on_data = [&job](const char* data, size_t size) {
    if (size > job.budget || job.buffer.size() > job.budget - size) return false;
    try {
      // vector grows geometrically: each byte is copied a bounded number of times.
      job.buffer.insert(job.buffer.end(), data, data + size);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  };
  const auto on_progress = [&job, &post](int64_t now, int64_t total) {
    if (total <= 0) return;
    // A known length within the budget is reserved once, sparing the regrowth copies.
    if (job.buffer.capacity() < static_cast<uint64_t>(total) &&
        static_cast<uint64_t>(total) <= job.budget) {
      try {
        job.buffer.reserve(static_cast<size_t>(total));
      } catch (const std::bad_alloc&) {
      }
    }
    post(static_cast<int>(now * 100 / total), 0);
  };
  const updater::TransferOutcome outcome = job.transfer.Run(options, on_data, on_progress);
  job.result = outcome.code;
  job.error_text = outcome.text;
  if (job.result != 0) std::vector<uint8_t>().swap(job.buffer);
  post(0, 1);
}

}  // namespace kestrix
