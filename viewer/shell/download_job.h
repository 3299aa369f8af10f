// The fetch of an image opened by URL into memory. The job is owned by the caller;
// the progress dialog starts the worker and may cancel; the caller reads the buffer
// and the result after the worker has ended. Qt-free.
//
// Threads: the worker writes `buffer`, `result` and `error_text`; the dialog calls
// transfer.Cancel(). The caller reads the written fields only after joining the worker.
#pragma once

#include "curl_transfer.h"
#include "download_body.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kestrix {

// Message the worker posts to the progress dialog.
inline constexpr int kDownloadProgressMessage = 1929;

struct DownloadJob {
  std::string url;
  std::string ca_file;         // empty: the system's certificates
  uint64_t budget = 0;         // largest body accepted, bytes (the image memory budget)
  DownloadBody buffer;          // the body, readable once the worker has ended
  int result = 0;              // libcurl result, 0 success, 42 cancelled
  std::string error_text;      // libcurl's text for a failure
  updater::CurlTransfer transfer;
};

// Posts (percent, 0) as the body arrives when its length is known, and (0, 1) when
// the transfer is over. Called on the worker thread.
using DownloadPost = std::function<void(int percent, int over)>;

// The worker's body. Only http and https are spoken; HTTP error statuses fail; a
// body past the budget or beyond memory ends with the write error and frees what
// arrived.
void DownloadToMemory(DownloadJob& job, const DownloadPost& post);

}  // namespace kestrix
