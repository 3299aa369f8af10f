// The catalogue records the flow tests drive through the exports: those that take
// images, and the simulated camera that plays each. One walk for every such test, so they all agree on what "every record"
// means.
#pragma once

#include <span>
#include <string>

#include "camsim/model_facts.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"

namespace ostrel::testing {

inline bool TakesImages(const ModelRecord& record) { return (record.info.flag & kFlagsWithoutImages) == 0; }

// Calls `visit(index, record, key)` for each image-taking record, in catalogue order.
template <class Visit>
void ForEachDrivenRecord(Visit&& visit) {
  EnsureModelsRegistered();
  const ModelTable& table = Models();
  for (size_t i = 0; i < table.size(); ++i) {
    const ModelRecord* r = table.at(i);
    if (r == nullptr || r->factory == nullptr || !TakesImages(*r)) continue;
    visit(i, *r, FamilyKeyOf(*r));
  }
}

// The profile that plays a record of `key`: "SIM-<key>" under the record's product id,
// else the row's further profiles ("SIM-<key>-USB2", "SIM-<key>-GPS", ...) under it.
inline const camsim::Profile* ProfileOf(std::span<const camsim::FactsFolder> folders, const std::string& key,
                                        const ModelRecord& record) {
  const std::string first = "SIM-" + key;
  const camsim::Profile* further = nullptr;
  for (const camsim::FactsFolder& folder : folders) {
    for (const camsim::Profile& p : folder.profiles) {
      if (p.product_id != record.pid0) continue;
      if (p.model == first) return &p;
      if (further == nullptr && p.model.starts_with(first + "-")) further = &p;
    }
  }
  return further;
}

}  // namespace ostrel::testing
