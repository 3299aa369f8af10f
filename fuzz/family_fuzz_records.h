// The catalogue records of the family keys whose label a driver's row lookup knows, each
// with the name of its simulated camera, for the fuzz targets that cover a whole driver.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/family_drivers.h"
#include "model_open_fuzz.h"

namespace fuzz_models {

template <class Row>
struct FamilyFuzzRecord {
  std::string profile;
  FuzzRecord<Row> record;
};

// Every record of each key whose label `row_of` answers (only the first with
// `first_only`), on the simulated camera `profile_of`(key, record) names.
template <class Row, class RowOf>
std::vector<FamilyFuzzRecord<Row>> FamilyRecords(
    RowOf row_of, bool first_only,
    const std::function<std::string(std::string_view, const ostrel::ModelRecord&)>& profile_of) {
  std::vector<FamilyFuzzRecord<Row>> out;
  for (const ostrel::FamilyDriver& f : ostrel::FamilyDrivers()) {
    const Row* row = row_of(f.label);
    if (row == nullptr) continue;
    for (size_t i = 0; i < ostrel::Models().size(); ++i) {
      const ostrel::ModelRecord* m = ostrel::Models().at(i);
      if (m == nullptr || m->family == nullptr || f.key != m->family) continue;
      out.push_back({profile_of(f.key, *m), {i, nullptr, row}});
      if (first_only) break;
    }
  }
  // The names live in the vector's strings: point at them once it no longer grows.
  for (FamilyFuzzRecord<Row>& r : out) r.record.profile = r.profile.c_str();
  return out;
}

}  // namespace fuzz_models
