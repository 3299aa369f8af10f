// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/uncooled_d/model_12a3.h"
#include "models/common/model_12a7.h"
#include "models/uncooled_d/model_1335.h"
#include "models/uncooled_d/model_1337.h"
#include "models/uncooled_d/model_134d.h"
#include "models/common/model_1359.h"
#include "models/common/model_13b3.h"
#include "models/common/model_1479.h"
#include "models/uncooled_d/model_148f.h"
#include "models/uncooled_d/model_14cc.h"
#include "models/uncooled_d/model_14dd.h"
#include "models/uncooled_d/model_14f9.h"

namespace ostrel::models::uncooled_d {
namespace {

using ostrel::testing::BindGolden;

// The key spells out the class and the row because the class alone is ambiguous: CPid1359,
// CPid148F and CPid13B3 each drive four rows here. The digits of the two halves need not agree, as
// in CPid1359/RowCPid134D, and CModel1522 keeps its uncooled_c qualifier out of its key. The
// string is separate from the template arguments, so a rename has to change both, and the
// scenarios that name the key. RowCPid12A3 is a function passed as a template argument; naming it
// here does not call it.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CPid12A3, RowCPid12A3>("CPid12A3/RowCPid12A3"),
    BindGolden<CPid13B3, kCUd07>("CPid13B3/kCUd07"),
    BindGolden<CPid13B3, kCUd08>("CPid13B3/kCUd08"),
    BindGolden<CPid13B3, kCUd09>("CPid13B3/kCUd09"),
    BindGolden<CPid13B3, kCUd10>("CPid13B3/kCUd10"),
    BindGolden<CPid1479, kRow1479>("CPid1479/kRow1479"),
    BindGolden<CPid1479, kRow1477>("CPid1479/kRow1477"),
    BindGolden<CPid14DD, kCUd15>("CPid14DD/kCUd15"),
    BindGolden<CPid14DD, kCUd16>("CPid14DD/kCUd16"),
    BindGolden<CPid148F, kCUd12>("CPid148F/kCUd12"),
    BindGolden<CPid148F, kCUd13>("CPid148F/kCUd13"),
    BindGolden<CPid148F, kCUd14>("CPid148F/kCUd14"),
    BindGolden<CPid148F, kCUd11>("CPid148F/kCUd11"),
    BindGolden<CPid14F9, RowCPid14F9>("CPid14F9/RowCPid14F9"),
    BindGolden<CPid12A7, RowCPid12A7>("CPid12A7/RowCPid12A7"),
    BindGolden<CPid12A3, RowCPid12A1>("CPid12A3/RowCPid12A1"),
    BindGolden<CPid14E1, RowCPid14E1>("CPid14E1/RowCPid14E1"),
    BindGolden<CPid1335, RowCPid1335>("CPid1335/RowCPid1335"),
    BindGolden<CPid1337, RowCPid1337>("CPid1337/RowCPid1337"),
    BindGolden<CPid1359, RowCPid134D>("CPid1359/RowCPid134D"),
    BindGolden<CPid1359, RowCPid134F>("CPid1359/RowCPid134F"),
    BindGolden<CPid1359, RowCPid1359>("CPid1359/RowCPid1359"),
    BindGolden<CPid1359, RowCPid135B>("CPid1359/RowCPid135B"),
    BindGolden<uncooled_c::CModel1522, RowCPid14CC>("CModel1522/RowCPid14CC"),
    BindGolden<CPid14CE, RowCPid14CE>("CPid14CE/RowCPid14CE"),
};

// Takes the table by name, so it has to come after it and inside the same unnamed namespace. That
// scope also keeps kGoldenBindings local to this folder's source.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::uncooled_d
