// One libcurl transfer driven by a multi handle on the calling (worker) thread, so
// that a cancel from another thread wakes it at once instead of at the next progress
// report. Qt-free.
//
// Threads: Run() is called by one worker thread; Cancel() by any thread, also before
// or after Run(). The object is made and destroyed by the owner outside any Run(); the
// multi handle lives as long as the object, so Cancel() never races its clean-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

typedef void CURLM;

namespace kestrix::updater {

// libcurl's result for a transfer ended by its caller.
inline constexpr int kTransferCancelled = 42;

struct TransferOptions {
  std::string url;
  std::string protocols = "http,https";  // also for redirects (none are followed)
  std::string ca_file;                   // empty: the system's certificates
  std::string user_agent;
  int64_t resume_from = 0;  // asks for the resource from this byte on
  // Non-zero: the body must be exactly this many bytes. A Content-Length that says
  // otherwise ends the transfer before any byte is handed on; so does a byte beyond
  // it, and a body that ends short fails.
  uint64_t expected_bytes = 0;
  // Asks for and decodes compressed bodies; off where the bytes must be the file's.
  bool decode_content = true;
  // A server that does not answer the connection within this time, or that sends less
  // than `stall_bytes_per_second` for `stall_seconds` in a row, fails the transfer
  // (libcurl's time-out): a stalled download never holds the worker for good.
  long connect_timeout_seconds = 30;
  long stall_seconds = 60;
  long stall_bytes_per_second = 1;
};

struct TransferOutcome {
  int code = 0;       // libcurl result, 0 success
  std::string text;   // libcurl's text for a failure (names an HTTP status)
  long status = 0;    // last HTTP status
  bool size_refused = false;  // the body's length differed from expected_bytes
};

class CurlTransfer {
 public:
  // Receives each piece of the body; false ends the transfer with the write error.
  using DataFn = std::function<bool(const char* data, size_t size)>;
  // Bytes received so far and the announced total (0 when unknown).
  using ProgressFn = std::function<void(int64_t now, int64_t total)>;

  CurlTransfer();
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Statuses of 400 and more fail the transfer; a transfer cancelled before or
  // during Run() ends with kTransferCancelled.
  TransferOutcome Run(const TransferOptions& options, const DataFn& on_data,
                      const ProgressFn& on_progress);

  void Cancel();
  bool cancelled() const { return stop_.load(std::memory_order_relaxed); }

  // A cancel request kept elsewhere (a job context's flag), asked from Run's thread
  // at least every 100 ms; set before Run.
  void SetStopQuery(std::function<bool()> query) { stop_query_ = std::move(query); }

 private:
  CURLM* multi_;
  std::atomic<bool> stop_{false};
  std::function<bool()> stop_query_;
};

// libcurl's process-wide initialisation, done once.
void EnsureCurlInitialised();

}  // namespace kestrix::updater
