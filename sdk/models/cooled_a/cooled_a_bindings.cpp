// The binding table of the cooled camera models, group A: the driver class and row of every family
// key.
#include "catalogue/model_binding.h"
#include "models/common/family_a1.h"
#include "models/common/family_a10.h"
#include "models/common/family_a3.h"
#include "models/common/family_a5.h"
#include "models/common/family_a6.h"
#include "models/common/family_a7.h"
#include "models/common/family_a8.h"
#include "models/common/family_a9.h"
#include "models/common/make_camera.h"
#include "models/cooled_a/family_a11.h"
#include "models/cooled_a/family_a12.h"
#include "models/cooled_a/family_a2.h"
#include "models/cooled_a/family_a4.h"

namespace ostrel::models::cooled_a {
namespace {

// Pairs each family key with a MakeCamera instantiation, whose template arguments fix the driver
// class and the constant row at compile time, so an entry carries no state of its own. Boards that
// differ only in data share a class: M124D and M14DF both use CTecHoldSensor, over kCTecA1Mono and
// kCTecA1MonoRev4. Boards that differ in behaviour take another class, as M1473 does with CTecA9Io
// where M1258 has CTecA9. Keys are unique here and must stay so, or a lookup by key becomes
// ambiguous. Entries are grouped by family, not sorted by key (M14DF precedes M1249), so a binary
// search would miss some.
constexpr ModelBinding kCooledABindingRows[] = {
    {"M124D", MakeCamera<CTecHoldSensor, kCTecA1Mono>},
    {"M14DF", MakeCamera<CTecHoldSensor, kCTecA1MonoRev4>},
    {"M1249", MakeCamera<CTecHoldSensor, kCTecA1Color>},
    {"M1465", MakeCamera<CTecHoldSensor, kCTecA1ColorRev4>},
    {"M12BF", MakeCamera<CTecThreeReadout, kCTecA10Mono>},
    {"M1428", MakeCamera<CTecThreeReadout, kCTecA10MonoRev4>},
    {"M12B7", MakeCamera<CTecThreeReadout, kCTecA10Color>},
    {"M13DA", MakeCamera<CTecThreeReadout, kCTecA10ColorRev4>},
    {"M12E4", MakeCamera<CTecThreeReadout, kCTecA11Color>},
    {"M12E0", MakeCamera<CTecThreeReadout, kCTecA12Color>},
    {"M12E2", MakeCamera<CTecThreeReadout, kCTecA12Mono>},
    {"M146B", MakeCamera<CTecThreeReadout, kCTecA12ColorRev4>},
    {"M1469", MakeCamera<CTecThreeReadout, kCTecA12MonoRev4>},
    {"M1509", MakeCamera<CTecA2, kCTecA2Mono>},
    {"M1485", MakeCamera<CTecA2, kCTecA2Color>},
    {"M1245", MakeCamera<CTecHoldSensor, kCTecA3Mono>},
    {"M1241", MakeCamera<CTecHoldSensor, kCTecA3Color>},
    {"M1441", MakeCamera<CTecHoldSensor, kCTecA3ColorRev4>},
    {"M1435", MakeCamera<CTecA4, kCTecA4Color>},
    {"M13AF", MakeCamera<CTecThreeReadout, kCTecA5Mono>},
    {"M1424", MakeCamera<CTecThreeReadout, kCTecA5MonoRev4>},
    {"M12BB", MakeCamera<CTecThreeReadout, kCTecA5Color>},
    {"M1426", MakeCamera<CTecThreeReadout, kCTecA5ColorRev4>},
    {"M143F", MakeCamera<CTecA6Rev4, kCTecA6MonoRev4>},
    {"M1433", MakeCamera<CTecA6Rev4, kCTecA6ColorRev4>},
    {"M12CF", MakeCamera<CTecA6First, kCTecA6Mono>},
    {"M11FD", MakeCamera<CTecA6First, kCTecA6Color>},
    {"M121A", MakeCamera<CTecA6First, kCTecA6ColorRev2>},
    {"M106D", MakeCamera<CTecA7, kCTecA7Mono>},
    {"M106B", MakeCamera<CTecA7, kCTecA7Color>},
    {"M11E0", MakeCamera<CTecA7B, kCTecA7ColorB>},
    {"M11F6", MakeCamera<CTecA7Rev3, kCTecA7MonoRev3>},
    {"M11EA", MakeCamera<CTecA7Rev3, kCTecA7ColorRev3>},
    {"M11D2", MakeCamera<CTecA8, kCTecA8Mono>},
    {"M1445", MakeCamera<CTecA8, kCTecA8MonoRev4>},
    {"M1114", MakeCamera<CTecA8, kCTecA8Color>},
    {"M1443", MakeCamera<CTecA8, kCTecA8ColorRev4>},
    {"M1258", MakeCamera<CTecA9, kCTecA9Color>},
    {"M1473", MakeCamera<CTecA9Io, kCTecA9ColorRev4>},
};

}  // namespace
}  // namespace ostrel::models::cooled_a

namespace ostrel {
// The array has internal linkage, so other translation units can reach it only through this span.
// The span takes its length from the array type, so a new row needs no count changed here. It owns
// nothing, which is sound because the array has static storage duration.
const std::span<const ModelBinding> kCooledABindings = models::cooled_a::kCooledABindingRows;
}  // namespace ostrel
