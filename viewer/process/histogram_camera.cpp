#include "histogram_camera.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// The open registrations by token, and the calls running in each. Lives for the
// whole process, so a late call with a closed token only finds nothing.
struct Gate {
  struct Entry {
    const HistogramSubscription::Receiver* receiver;
    int running = 0;
    bool closing = false;
  };
  std::mutex mutex;
  std::condition_variable ended;
  std::map<uintptr_t, Entry> open;
  uintptr_t next = 1;
};

Gate& TheGate() {
  static Gate* gate = new Gate;  // never destroyed: a camera thread may call at exit
  return *gate;
}

}  // namespace

int32_t HistogramSubscription::Open(HistogramCamera& camera) {
  Close();
  Gate& gate = TheGate();
  {
    std::lock_guard<std::mutex> lock(gate.mutex);
    token_ = gate.next++;
    gate.open.emplace(token_, Gate::Entry{&receiver_});
  }
  const int32_t hr = camera.GetHistogramV2(&Deliver, reinterpret_cast<void*>(token_));
  if (hr < 0) Close();
  return hr;
}

void HistogramSubscription::Close() {
  if (token_ == 0) return;
  Gate& gate = TheGate();
  std::unique_lock<std::mutex> lock(gate.mutex);
  const auto it = gate.open.find(token_);
  token_ = 0;
  if (it == gate.open.end()) return;
  it->second.closing = true;
  gate.ended.wait(lock, [&] { return it->second.running == 0; });
  gate.open.erase(it);
}

void HistogramSubscription::Deliver(const void* counts, uint32_t format, uint32_t length,
                                    void* context) {
  Gate& gate = TheGate();
  const auto token = reinterpret_cast<uintptr_t>(context);
  const Receiver* receiver = nullptr;
  {
    std::lock_guard<std::mutex> lock(gate.mutex);
    const auto it = gate.open.find(token);
    if (it == gate.open.end() || it->second.closing) return;
    ++it->second.running;
    receiver = it->second.receiver;
  }
  if (*receiver) (*receiver)(static_cast<const uint32_t*>(counts), format, length);
  std::lock_guard<std::mutex> lock(gate.mutex);
  const auto it = gate.open.find(token);
  if (--it->second.running == 0) gate.ended.notify_all();
}
