#include "catalogue/catalogue_sections.h"

#include <array>

#include "catalogue/model_binding.h"

namespace ostrel {

std::span<const std::span<const RecordSeed>> CatalogueSections() {
  // Built on first call, not at static initialisation: the sections live in other
  // files whose initialisation order is unknown.
  static const std::array<std::span<const RecordSeed>, 28> sections = {
      kModels000_019, kModels020_053, kModels054_091, kModels092_127,
      kModels128_174, kModels175_216, kModels217_256, kModels257_308,
      kModels309_367, kModels368_443, kModels444_523, kModels524_577,
      kModels578_629, kModels630_633, kModels634_679, kModels680_723,
      kModels724_773, kModels774_830, kModels831_883, kModels884_937,
      kModels938_980, kModels981_1020, kModels1021_1059,
      kModels1060_1101, kModels1102_1138, kModels1139_1164,
      kModels1165_1188, kModels1189_1216,
  };
  return sections;
}

std::span<const std::span<const ModelBinding>> CatalogueBindings() {
  // Built on first call for the same reason: the tables live in the groups' files.
  static const std::array<std::span<const ModelBinding>, 18> tables = {
      kGroup1Bindings,
      kGroup2Bindings,
      kGroup3Bindings,
      kCooledABindings,
      kCooledBBindings,
      kCooledCBindings,
      kCooledDBindings,
      kCcdBindings,
      kUncooledABindings,
      kUncooledBBindings,
      kUncooledCBindings,
      kUncooledDBindings,
      kUncooledEBindings,
      kUncooledFBindings,
      kCmosABindings,
      kCmosBBindings,
      kOnboardIspBindings,
      kAccessoryBindings,
  };
  return tables;
}

}  // namespace ostrel
