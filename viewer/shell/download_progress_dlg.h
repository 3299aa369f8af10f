// Opening an image by URL: the fetch runs on a worker under the progress dialog
// (template "IDD_PROGRESS": bar 1169, Cancel 2, progress event 1929); the caller gets
// the bytes once the worker has ended. A failure other than the user's cancel is
// shown in a warning box with libcurl's text.
#pragma once

#include "download_body.h"

#include <cstdint>
#include <string>

class QWidget;

namespace kestrix {

struct FetchedUrl {
  DownloadBody bytes;          // empty when nothing arrived or the fetch failed
  int result = 0;              // libcurl result, 0 success, 42 cancelled
  std::string error_text;
};

// `budget`: the largest body taken (the image memory budget); `ca_file` empty: the
// system's certificates. `show_errors` false leaves the warning box to the caller.
FetchedUrl FetchUrlWithProgress(QWidget* parent, const std::string& url, uint64_t budget,
                                const std::string& ca_file = {}, bool show_errors = true);

// An image opened by URL: the body may not pass the image memory budget.
FetchedUrl FetchImageUrl(QWidget* parent, const std::string& url, const std::string& ca_file = {});

}  // namespace kestrix
