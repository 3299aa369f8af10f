#include "catalogue/catalogue_sections.h"

#include <array>

namespace ostrel {

std::span<const std::span<const RecordSeed>> CatalogueSections() {
  // Built on first call, not at static initialisation: the sections live in other
  // files whose initialisation order is unknown.
  static const std::array<std::span<const RecordSeed>, 7> sections = {
      kModels000_019, kModels020_053, kModels054_091, kModels092_127,
      kModels128_174, kModels175_216, kModels217_256,
  };
  return sections;
}

}  // namespace ostrel
