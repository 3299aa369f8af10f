// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/cooled_a/family_a1.h"
#include "models/cooled_a/family_a11.h"
#include "models/cooled_a/family_a3.h"
#include "models/cooled_a/family_a8.h"

namespace ostrel::models::cooled_a {
namespace {

using ostrel::testing::BindGolden;

const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CTecA11, kCTecA11Color>("CTecA11/kCTecA11Color"),
    BindGolden<CTecA1, kCTecA1Mono>("CTecA1/kCTecA1Mono"),
    BindGolden<CTecA1, kCTecA1Color>("CTecA1/kCTecA1Color"),
    BindGolden<CTecA1, kCTecA1MonoRev4>("CTecA1/kCTecA1MonoRev4"),
    BindGolden<CTecA1, kCTecA1ColorRev4>("CTecA1/kCTecA1ColorRev4"),
    BindGolden<CTecA3, kCTecA3Mono>("CTecA3/kCTecA3Mono"),
    BindGolden<CTecA3, kCTecA3Color>("CTecA3/kCTecA3Color"),
    BindGolden<CTecA3, kCTecA3ColorRev4>("CTecA3/kCTecA3ColorRev4"),
    BindGolden<CTecA8, kCTecA8Mono>("CTecA8/kCTecA8Mono"),
    BindGolden<CTecA8, kCTecA8Color>("CTecA8/kCTecA8Color"),
    BindGolden<CTecA8, kCTecA8MonoRev4>("CTecA8/kCTecA8MonoRev4"),
    BindGolden<CTecA8, kCTecA8ColorRev4>("CTecA8/kCTecA8ColorRev4"),
};

OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::cooled_a
