#include "capture/live_frame_hook.h"

#include <atomic>
#include <memory>
#include <utility>

#include "win/clock.h"

namespace kestrix {
namespace {

struct Entry {
  const void* owner;
  std::function<void()> hook;
};

// A caller counts itself in before it reads the slot and out after the hook returned;
// the emptier swaps the slot before it reads the count. With both sequentially
// consistent, either the caller sees the empty slot or the emptier sees the caller.
std::atomic<Entry*> g_slot{nullptr};
std::atomic<int> g_inFlight{0};

void WaitForCallsInFlight() {
  while (g_inFlight.load() > 0) win::SleepMs(1);
}

void Replace(Entry* next) {
  std::unique_ptr<Entry> previous(g_slot.exchange(next));
  if (previous) WaitForCallsInFlight();
}

}  // namespace

void PublishLiveFrameHook(const void* owner, std::function<void()> hook) {
  Replace(new Entry{owner, std::move(hook)});
}

void WithdrawLiveFrameHook(const void* owner) {
  Entry* held = g_slot.load();
  if (held == nullptr || held->owner != owner) return;
  Replace(nullptr);
}

bool LiveFrameHookHeldBy(const void* owner) {
  const Entry* held = g_slot.load();
  return held != nullptr && held->owner == owner;
}

void RunLiveFrameHook() {
  g_inFlight.fetch_add(1);
  if (const Entry* entry = g_slot.load(); entry != nullptr && entry->hook) entry->hook();
  g_inFlight.fetch_sub(1);
}

}  // namespace kestrix
