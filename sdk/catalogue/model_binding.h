// Binding tables: which maker builds the camera object of each model family. Every
// driver group holds one table of rows `{family key, maker}`, where the maker names the
// group's driver class and the row it runs over (MakeCamera<Driver, Row> in
// models/common/make_camera.h). The registration pass gathers the tables and gives
// every record of a bound family its maker, so a family is bound in one row of its
// group and in no declaration elsewhere.
#pragma once

#include <span>
#include <string_view>

#include "catalogue/model_record.h"

namespace ostrel {

struct ModelBinding {
  std::string_view key;  // family key, "M" and the family's first product id
  ModelFactory maker;
};

// The groups' tables, defined by the groups, in the order of the model folders.
extern const std::span<const ModelBinding> kGroup1Bindings;
extern const std::span<const ModelBinding> kGroup2Bindings;
extern const std::span<const ModelBinding> kGroup3Bindings;
extern const std::span<const ModelBinding> kCooledABindings;
extern const std::span<const ModelBinding> kCooledBBindings;
extern const std::span<const ModelBinding> kCooledCBindings;
extern const std::span<const ModelBinding> kCooledDBindings;
extern const std::span<const ModelBinding> kCcdBindings;
extern const std::span<const ModelBinding> kUncooledABindings;
extern const std::span<const ModelBinding> kUncooledBBindings;
extern const std::span<const ModelBinding> kUncooledCBindings;
extern const std::span<const ModelBinding> kUncooledDBindings;
extern const std::span<const ModelBinding> kUncooledEBindings;
extern const std::span<const ModelBinding> kUncooledFBindings;
extern const std::span<const ModelBinding> kCmosABindings;
extern const std::span<const ModelBinding> kCmosBBindings;
extern const std::span<const ModelBinding> kOnboardIspBindings;
extern const std::span<const ModelBinding> kAccessoryBindings;  // the device layer's accessories

// Every group's table, in the order the registration pass reads them.
std::span<const std::span<const ModelBinding>> CatalogueBindings();

}  // namespace ostrel
