#include "device/transport_roads.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>


namespace ostrel {
namespace {

std::mutex g_mutex;
// A fixed table without heap memory: the unload step reads it after static destruction
// has begun, and a library loaded and unloaded many times must not leave a block
// behind each time.
constexpr size_t kMaxRoads = 8;
struct Roads {
  std::array<const TransportRoad*, kMaxRoads> rows{};
  size_t count = 0;
  std::vector<const TransportRoad*> Copy() const { return {rows.begin(), rows.begin() + std::ptrdiff_t(count)}; }
};
Roads g_roads;  // trivially destructible: nothing runs at static destruction

// A copy taken under the lock, so no transport runs while the lock is held.
std::vector<const TransportRoad*> Snapshot() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_roads.Copy();
}

void EraseLocked(char marker) {
  auto* end = std::remove_if(g_roads.rows.begin(), g_roads.rows.begin() + std::ptrdiff_t(g_roads.count),
                             [&](const TransportRoad* r) { return r->marker == marker; });
  g_roads.count = size_t(end - g_roads.rows.begin());
  std::fill(end, g_roads.rows.end(), nullptr);
}

}  // namespace

void RegisterTransport(const TransportRoad* road) {
  if (road == nullptr) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  EraseLocked(road->marker);
  if (g_roads.count == kMaxRoads) return;
  g_roads.rows[g_roads.count++] = road;
  std::stable_sort(g_roads.rows.begin(), g_roads.rows.begin() + std::ptrdiff_t(g_roads.count),
                   [](const TransportRoad* a, const TransportRoad* b) { return a->order < b->order; });
}

void UnregisterTransport(char marker) {
  std::lock_guard<std::mutex> lock(g_mutex);
  EraseLocked(marker);
}

const TransportRoad* TransportFor(char marker) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (size_t i = 0; i < g_roads.count; ++i)
    if (g_roads.rows[i]->marker == marker) return g_roads.rows[i];
  return nullptr;
}

void AppendTransportCameras(std::vector<CameraDevice>& list) {
  for (const TransportRoad* r : Snapshot())
    if (r->enumerate != nullptr) r->enumerate(list);
}

void FinishTransports() {
  for (const TransportRoad* r : Snapshot())
    if (r->finish != nullptr) r->finish();
}

// libostrel.so links a definition of its own (sdk/transports/linked_transports.cpp).
__attribute__((weak)) void RegisterLinkedTransports() {}

}  // namespace ostrel
