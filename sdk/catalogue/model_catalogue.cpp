#include "catalogue/model_catalogue.h"

#include <mutex>

#include "catalogue/catalogue_sections.h"
#include "ostrel.h"

namespace ostrel {
namespace {

// Zero when the library is mapped (constant initialisation); filled by the
// registration pass, never freed before unload.
constinit ModelTable g_models;
std::once_flag g_models_registered;

}  // namespace

size_t RegisterAllModels(ModelTable& table) {
  size_t registered = 0;
  for (std::span<const RecordSeed> section : CatalogueSections())
    for (const RecordSeed& seed : section)
      if (table.Register(seed)) ++registered;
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
