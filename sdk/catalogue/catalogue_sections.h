// The catalogue's sections, one per data file, and their registration order.
#pragma once

#include <span>

#include "catalogue/model_family.h"

namespace ostrel {

// Declares the spans of record seeds that CatalogueSections() gathers into one array, in the order
// they have here. They are objects defined in other files, so code that runs during static
// initialisation could read one before it is set. The accessor copies them on its first call and
// hands out the same array from then on.
extern const std::span<const RecordSeed> kModels000_019;
extern const std::span<const RecordSeed> kModels020_053;
extern const std::span<const RecordSeed> kModels054_091;
extern const std::span<const RecordSeed> kModels092_127;
extern const std::span<const RecordSeed> kModels128_174;
extern const std::span<const RecordSeed> kModels175_216;
extern const std::span<const RecordSeed> kModels217_256;
extern const std::span<const RecordSeed> kModels257_308;
extern const std::span<const RecordSeed> kModels309_367;
extern const std::span<const RecordSeed> kModels368_443;
extern const std::span<const RecordSeed> kModels444_523;
extern const std::span<const RecordSeed> kModels524_577;
extern const std::span<const RecordSeed> kModels578_629;
extern const std::span<const RecordSeed> kModels630_633;
extern const std::span<const RecordSeed> kModels634_679;
extern const std::span<const RecordSeed> kModels680_723;
extern const std::span<const RecordSeed> kModels724_773;
extern const std::span<const RecordSeed> kModels774_830;
extern const std::span<const RecordSeed> kModels831_883;
extern const std::span<const RecordSeed> kModels884_937;
extern const std::span<const RecordSeed> kModels938_980;
extern const std::span<const RecordSeed> kModels981_1020;
extern const std::span<const RecordSeed> kModels1021_1059;
extern const std::span<const RecordSeed> kModels1060_1101;
extern const std::span<const RecordSeed> kModels1102_1138;
extern const std::span<const RecordSeed> kModels1139_1164;
extern const std::span<const RecordSeed> kModels1165_1188;
// The ranges in the names join without gap or overlap, from 000 to 1216. A new section needs a
// declaration here and an entry in the array, whose size of 28 is written out: a surplus entry
// does not compile, while a missing one leaves an empty span at the end.
extern const std::span<const RecordSeed> kModels1189_1216;

// Every section in registration order; a record's index follows from it.
std::span<const std::span<const RecordSeed>> CatalogueSections();

}  // namespace ostrel
