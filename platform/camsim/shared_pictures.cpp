#include "camsim/shared_pictures.h"

#include <functional>
#include <list>
#include <mutex>

namespace camsim {
namespace {

struct PictureKey {
  bool chart = false;
  FrameGeometry geometry;
  uint64_t frame = 0;  // the pattern's
  ChartLayout layout;  // the chart's, without noise
  ChartWindow window;
  friend bool operator==(const PictureKey&, const PictureKey&) = default;
};

// Enough for a few of the largest sensors' frames at 16 bits; a test process runs
// beside others under the sanitizers, so the budget stays small.
constexpr size_t kBudgetBytes = size_t{256} << 20;

std::shared_ptr<const std::vector<uint8_t>> Kept(const PictureKey& key,
                                                 const std::function<std::vector<uint8_t>()>& encode) {
  struct Entry {
    PictureKey key;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
  };
  static std::mutex mutex;
  static std::list<Entry> kept;  // most recently asked for first
  static size_t kept_bytes = 0;
  {
    std::lock_guard lock(mutex);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it->key == key) {
        kept.splice(kept.begin(), kept, it);
        return kept.front().bytes;
      }
    }
  }
  // Encoded outside the lock: two threads asking for one new picture both encode it.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(encode());
  std::lock_guard lock(mutex);
  kept.push_front({key, bytes});
  kept_bytes += bytes->size();
  while (kept_bytes > kBudgetBytes && kept.size() > 1) {
    kept_bytes -= kept.back().bytes->size();
    kept.pop_back();
  }
  return bytes;
}

}  // namespace

std::shared_ptr<const std::vector<uint8_t>> SharedPattern(const FrameGeometry& geometry, uint64_t frame) {
  PictureKey key;
  key.geometry = geometry;
  key.frame = frame;
  return Kept(key, [&] { return EncodePattern(geometry, frame); });
}

std::shared_ptr<const std::vector<uint8_t>> SharedCleanChart(const FrameGeometry& geometry, const ChartLayout& layout,
                                                             const ChartWindow& window) {
  PictureKey key;
  key.chart = true;
  key.geometry = geometry;
  key.layout = layout;
  key.layout.noise = 0.0f;
  key.window = window;
  return Kept(key, [&] { return EncodeCleanChart(geometry, key.layout, window); });
}

}  // namespace camsim
