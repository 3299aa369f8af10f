#include "edf_pixwork_calls.h"

#include "pixwork/pixwork.h"

#include <atomic>

namespace {

constexpr EdfPixworkCalls kPixworkCalls{pxop_entropy, pxop_matcher};

// Set by tests between jobs, read by the job thread when a job starts.
std::atomic<const EdfPixworkCalls*> g_edf_calls{nullptr};

}  // namespace

EdfPixworkCalls edf_pixwork_calls() {
  const EdfPixworkCalls* calls = g_edf_calls.load(std::memory_order_acquire);
  return calls ? *calls : kPixworkCalls;
}

void edf_set_pixwork_calls(const EdfPixworkCalls* calls) { g_edf_calls.store(calls, std::memory_order_release); }
