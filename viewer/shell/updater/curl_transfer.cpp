/*
 * Runs one transfer on the calling thread by stepping an easy handle through the object's multi
 * handle. Body pieces go through OnWrite, which enforces the expected length before the caller's
 * function sees them. A stop is looked for both in the loop and in OnProgress, since a single
 * perform step can be long. Once the loop ends, Run turns libcurl's result, the HTTP status and
 * the length check into one outcome.
 */
#include "curl_transfer.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kestrix::updater {
namespace {

// Lives on Run's stack for one transfer; `data` and `progress` borrow Run's arguments.
struct Callbacks {
  const CurlTransfer::DataFn* data;
  const CurlTransfer::ProgressFn* progress;
  const CurlTransfer* owner;
  std::function<bool()> stop_query;
  CURL* easy = nullptr;
  uint64_t expected = 0;  // 0: any length
  uint64_t received = 0;
  bool size_refused = false;
};

// The announced length, once the headers are in, must be the expected one (a body
// of unknown length is bounded by the count alone).
bool LengthAnnouncedOtherwise(Callbacks* cb) {
  // libcurl gives -1 for an unknown length, which passes here and leaves the check to the byte
  // count.
  curl_off_t announced = -1;
  return curl_easy_getinfo(cb->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
         announced >= 0 && uint64_t(announced) != cb->expected;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  if (data == nullptr || size == 0 || count == 0) return size * count;
  auto* cb = static_cast<Callbacks*>(user);
  const size_t n = size * count;
  if (cb->expected != 0) {
    // With 600 expected and 500 received, a piece of 200 exceeds the 100 left and is refused
    // whole. `received` never passes `expected`, so the subtraction cannot wrap.
    if ((cb->received == 0 && LengthAnnouncedOtherwise(cb)) || n > cb->expected - cb->received) {
      cb->size_refused = true;
      return 0;
    }
    cb->received += n;
  }
  // Any return other than the piece's size makes libcurl end the transfer with its write error.
  return (*cb->data)(data, n) ? n : 0;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  const auto* cb = static_cast<const Callbacks*>(user);
  // A non-zero return ends the transfer as CURLE_ABORTED_BY_CALLBACK, the same code the loop in
  // Run sets for a stop.
  if (cb->owner->cancelled() || cb->stop_query()) return 1;
  if (*cb->progress) (*cb->progress)(now, total);
  return 0;
}

}  // namespace

void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

CurlTransfer::CurlTransfer() {
  EnsureCurlInitialised();
  multi_ = curl_multi_init();
}

CurlTransfer::~CurlTransfer() {
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

void CurlTransfer::Cancel() {
  // The flag is set before the wake-up so that the woken loop finds it. Nothing resets it, so
  // every later Run on this object ends as cancelled.
  stop_.store(true, std::memory_order_relaxed);
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
}

TransferOutcome CurlTransfer::Run(const TransferOptions& o, const DataFn& on_data,
                                  const ProgressFn& on_progress) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy || multi_ == nullptr) {
    return {CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT), 0};
  }
  char error[CURL_ERROR_SIZE] = {};
  Callbacks cb{&on_data, &on_progress, this,
               stop_query_ ? stop_query_ : std::function<bool()>([] { return false; })};
  CURL* e = easy.get();
  cb.easy = e;
  cb.expected = o.expected_bytes;
  curl_easy_setopt(e, CURLOPT_URL, o.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, o.protocols.c_str());
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, o.protocols.c_str());
  // Keeps libcurl from using signals for time-outs, which does not suit a worker thread.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Progress calls are off by default; without this line OnProgress would not run.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, o.connect_timeout_seconds);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, o.stall_seconds);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, o.stall_bytes_per_second);
  if (o.decode_content) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  // Larger reads than the 16 KiB default halve the per-piece overhead on big bodies.
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 128L * 1024);
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &cb);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &cb);
  if (!o.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, o.ca_file.c_str());
  if (!o.user_agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, o.user_agent.c_str());
  if (o.resume_from > 0) curl_easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, curl_off_t{o.resume_from});

  TransferOutcome out;
  out.code = CURLE_OK;
  if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
    return {CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT), 0};
  }
  bool done = false;
  while (!done) {
    // Tested before the first step, so a cancel made before Run ends it without any network
    // traffic.
    if (cancelled() || cb.stop_query()) {
      out.code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) {
      out.code = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &queued)) {
      if (m->msg == CURLMSG_DONE && m->easy_handle == e) {
        out.code = m->data.result;
        done = true;
      }
    }
    // Cancel() wakes the poll, so it may wait 1000 ms; a stop query has no way to wake it and is
    // therefore asked again after at most 100 ms.
    if (!done) curl_multi_poll(multi_, nullptr, 0, stop_query_ ? 100 : 1000, nullptr);
  }
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &out.status);
  // The handle must leave the multi handle before `easy` frees it.
  curl_multi_remove_handle(multi_, e);
  // A body that ends early can still count as success for libcurl, for example 450 of 600 bytes
  // with no announced length, or no body at all.
  if (out.code == CURLE_OK && cb.expected != 0 && cb.received != cb.expected) {
    cb.size_refused = true;
    out.code = CURLE_WRITE_ERROR;
  }
  if (cb.size_refused) {
    out.size_refused = true;
    out.text = "the body's length differs from the expected size";
    return out;
  }
  if (out.code != CURLE_OK) {
    // The error buffer is more specific than the general text but may be empty; a cancel gets the
    // general text.
    out.text = error[0] != '\0' && out.code != CURLE_ABORTED_BY_CALLBACK
                   ? std::string(error)
                   : std::string(curl_easy_strerror(static_cast<CURLcode>(out.code)));
  }
  return out;
}

}  // namespace kestrix::updater
