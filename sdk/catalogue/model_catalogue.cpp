#include "catalogue/model_catalogue.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "catalogue/catalogue_sections.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_binding.h"
#include "ostrel.h"

namespace ostrel {
namespace {

// Zero when the library is mapped (constant initialisation); filled by the
// registration pass, never freed before unload.
constinit ModelTable g_models;
std::once_flag g_models_registered;

// The groups' binding rows sorted by key, so each of the 1,200 records finds its
// family's maker without a walk over every row.
class BoundMakers {
 public:
  explicit BoundMakers(std::span<const std::span<const ModelBinding>> tables) {
    for (std::span<const ModelBinding> table : tables)
      for (const ModelBinding& binding : table) rows_.push_back(&binding);
    // Stable: of two rows binding one key (a fault the catalogue's test names), the
    // first one read wins.
    std::stable_sort(rows_.begin(), rows_.end(), [](const ModelBinding* a, const ModelBinding* b) { return a->key < b->key; });
  }

  ModelFactory Find(std::string_view wanted) const {
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), wanted,
                                     [](const ModelBinding* row, std::string_view k) { return row->key < k; });
    return at != rows_.end() && (*at)->key == wanted ? (*at)->maker : nullptr;
  }

 private:
  std::vector<const ModelBinding*> rows_;
};

}  // namespace

size_t RegisterAllModels(ModelTable& table) {
  size_t registered = 0;
  for (std::span<const RecordSeed> section : CatalogueSections())
    for (const RecordSeed& seed : section)
      if (table.Register(seed)) ++registered;
  // Every record opens through the maker of its family key's binding row; the key is
  // the record's own (FamilyKeyOf), as the accessories' narrow names are not theirs.
  const BoundMakers makers(CatalogueBindings());
  table.ForEach([&makers](ModelRecord& record) { record.factory = makers.Find(FamilyKeyOf(record)); });
  return registered;
}

void EnsureModelsRegistered() {
  std::call_once(g_models_registered, [] { RegisterAllModels(g_models); });
}

ModelTable& Models() {
  EnsureModelsRegistered();
  return g_models;
}

void ForEachModelRecord(const std::function<void(ModelRecord&)>& visit) {
  Models().ForEach(visit);
}

const ModelRecord* AppendRuntimeModel(const ModelRecord& described, bool hdr) {
  return Models().AppendRuntimeModel(described, hdr);
}

}  // namespace ostrel

extern "C" OSTREL_API const ModelInfo* Ostrel_get_Model(uint16_t idVendor, uint16_t idProduct) {
  try {
    const ostrel::ModelRecord* record = ostrel::Models().FindByUsbIds(idVendor, idProduct);
    return record != nullptr ? &record->info : nullptr;
  } catch (...) {  // std::call_once may throw std::system_error
    return nullptr;
  }
}

extern "C" OSTREL_API const ModelInfo* const* Ostrel_all_Model(void) {
  try {
    return ostrel::Models().public_models();
  } catch (...) {
    return nullptr;
  }
}
