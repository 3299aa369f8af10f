/*
 * Finds a model record by product id or by its public information, asking the library's model
 * table first and then two extra sources. Both look-ups fall back to one search, which goes
 * through the records a test has set and then those built from the simulator's profiles. The
 * answers are pointers into those tables, so the storage behind them has to stay in place while a
 * caller holds one.
 */
#include "device/camera/camera_models.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"

namespace ostrel {
namespace {

std::atomic<const ModelRecord*> g_extra{nullptr};
std::atomic<size_t> g_extra_count{0};

// One record per simulated profile: its name, its product id, a monochrome RAW8
// sensor of its frame size; no factory (a simulated camera is listed, not opened).
struct SimulatedModels {
  std::vector<std::string> names;
  std::vector<ModelRecord> records;
  SimulatedModels() {
    const auto profiles = camsim::Profiles();
    // Reserved up front because each record keeps a c_str() into this vector; a reallocation would
    // move the strings and leave earlier records with dangling names.
    names.reserve(profiles.size());
    for (const camsim::Profile& p : profiles) {
      names.emplace_back(p.model);
      ModelRecord r;
      r.info.name = names.back().c_str();
      r.info.flag = kFlagMono;
      r.info.preview = 1;
      r.pid0 = p.product_id;
      r.cls = r.info.name;
      records.push_back(r);
    }
  }
};

std::span<const ModelRecord> Simulated() {
  // The variable is read at each call, but the records are built once, at the first call that
  // finds it set.
  const char* list = std::getenv("OSTREL_SIMULATE");
  if (list == nullptr || *list == '\0') return {};
  static const SimulatedModels models;
  return models.records;
}

template <typename Match>
const ModelRecord* FindExtra(Match match) {
  const ModelRecord* extra = g_extra.load();
  for (size_t i = 0, n = g_extra_count.load(); extra != nullptr && i < n; ++i)
    if (match(extra[i])) return &extra[i];
  for (const ModelRecord& r : Simulated())
    if (match(r)) return &r;
  return nullptr;
}

}  // namespace

const ModelRecord* FindCameraModel(uint16_t product_id) {
  if (product_id == 0) return nullptr;
  if (const ModelRecord* r = Models().FindByProductId(product_id)) return r;
  return FindExtra([&](const ModelRecord& r) {
    return r.pid0 == product_id || r.pid1 == product_id || r.pid2 == product_id;
  });
}

const ModelRecord* FindCameraRecord(const ::ModelInfo* info) {
  if (info == nullptr) return nullptr;
  if (const ModelRecord* r = Models().FindByInfo(info)) return r;
  // Compares addresses, not contents: a copy of a record's information finds nothing.
  return FindExtra([&](const ModelRecord& r) { return &r.info == info; });
}

void SetExtraModelsForTesting(std::span<const ModelRecord> records) {
  // The count drops to zero before the pointer changes, so a look-up that loads the new array
  // cannot pair it with the old count.
  g_extra_count.store(0);
  g_extra.store(records.empty() ? nullptr : records.data());
  g_extra_count.store(records.size());
}

}  // namespace ostrel
