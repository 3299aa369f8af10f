// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/cmos_a/model_1005.h"
#include "models/cmos_a/model_10ff.h"
#include "models/cmos_a/model_117d.h"
#include "models/cmos_a/model_1239.h"
#include "models/cmos_a/model_1251.h"
#include "models/cmos_a/model_129e.h"
#include "models/cmos_a/model_132a.h"
#include "models/cmos_a/model_1377.h"
#include "models/cmos_a/model_1381.h"
#include "models/cmos_a/model_1430.h"
#include "models/cmos_a/model_149b.h"
#include "models/cmos_a/model_14a1.h"
#include "models/cmos_a/model_14ff.h"
#include "models/cmos_a/model_1501.h"
#include "models/cmos_a/model_151b.h"
#include "models/common/model_120f.h"
#include "models/common/model_123b.h"
#include "models/common/model_1375.h"
#include "models/frame/golden_runner.h"

namespace ostrel::models::cmos_a {
namespace {

using ostrel::testing::BindGolden;

// The 0x0577 cameras' rows, which the class names by label.
const Row0577& Row1377() { return Row0577Of("CModel1377"); }
// These accessors take no argument, so each can stand as a template argument of BindGolden, as
// RowCModel1005 does, while the label stays inside. The label must be one that Row0577Of knows; it
// is a plain string, so nothing in the type shows a misspelt one.
const Row0577& Row13A3() { return Row0577Of("CModel13A3"); }
const Row0577& Row13A7() { return Row0577Of("CModel13A7"); }
const Row0577& Row13A5() { return Row0577Of("CModel13A5"); }
const Row0577& Row13A6() { return Row0577Of("CModel13A6"); }
const Row0577& Row137E() { return Row0577Of("CModel137E"); }
// A further camera of this kind needs both an accessor here and an entry in the table below; an
// accessor alone binds nothing.
const Row0577& Row137F() { return Row0577Of("CModel137F"); }

// One driver class may stand here with several rows: CModel1381 has eight entries, CModel1377 and
// CModel149B seven each. The part of a key before the slash spells the class. The part after it
// spells the row argument, except in the CModel1377 entries, where it is the row's label: Row13A3
// goes under "CModel1377/CModel13A3". The scenarios refer to these strings, so renaming an
// accessor leaves them valid, while editing a key means editing the scenarios that name it. Keys
// must stay distinct, or a name would no longer tell which row is meant.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CModel1501, RowCModel1501>("CModel1501/RowCModel1501"),
    BindGolden<CModel1375, RowCModel1375>("CModel1375/RowCModel1375"),
    BindGolden<CModel1375, RowCModel1396>("CModel1375/RowCModel1396"),
    BindGolden<CModel14A1, RowCModel14A1>("CModel14A1/RowCModel14A1"),
    BindGolden<CModel14A1, RowCModel14A2>("CModel14A1/RowCModel14A2"),
    BindGolden<CModel151B, RowCModel151B>("CModel151B/RowCModel151B"),
    BindGolden<CModel123B, RowCModel123B>("CModel123B/RowCModel123B"),
    BindGolden<CModel10FF, RowCModel10FF>("CModel10FF/RowCModel10FF"),
    BindGolden<CModel10FF, RowCModel10FE>("CModel10FF/RowCModel10FE"),
    BindGolden<CModel10FF, RowCModel1219>("CModel10FF/RowCModel1219"),
    BindGolden<CModel14FF, RowCModel14FF>("CModel14FF/RowCModel14FF"),
    BindGolden<CModel14FF, RowCModel1500>("CModel14FF/RowCModel1500"),
    BindGolden<CModel1251, RowCModel1251>("CModel1251/RowCModel1251"),
    BindGolden<CModel129E, RowCModel129E>("CModel129E/RowCModel129E"),
    BindGolden<CModel1005, RowCModel1005>("CModel1005/RowCModel1005"),
    BindGolden<CModel1239, Row1239>("CModel1239/Row1239"),
    BindGolden<CModel120F, Row120F>("CModel120F/Row120F"),
    BindGolden<CModel1381, kCModel1381>("CModel1381/kCModel1381"),
    BindGolden<CModel1381, kCModel13C3>("CModel1381/kCModel13C3"),
    BindGolden<CModel1381, kCModel1107>("CModel1381/kCModel1107"),
    BindGolden<CModel1381, kCModel110F>("CModel1381/kCModel110F"),
    BindGolden<CModel1381, kCModel1106>("CModel1381/kCModel1106"),
    BindGolden<CModel1381, kCModel1208>("CModel1381/kCModel1208"),
    BindGolden<CModel1381, kCModel128C>("CModel1381/kCModel128C"),
    BindGolden<CModel1381, kCModel1108>("CModel1381/kCModel1108"),
    BindGolden<CModel1430, RowCModel1430>("CModel1430/RowCModel1430"),
    BindGolden<CModel1430, RowCModel1345>("CModel1430/RowCModel1345"),
    BindGolden<CModel1430, RowCModel10B9>("CModel1430/RowCModel10B9"),
    BindGolden<CModel117D, RowCModel117D>("CModel117D/RowCModel117D"),
    BindGolden<CModel117D, RowCModel117C>("CModel117D/RowCModel117C"),
    BindGolden<CModel132A, RowCModel132A>("CModel132A/RowCModel132A"),
    BindGolden<CModel1377, Row1377>("CModel1377/CModel1377"),
    BindGolden<CModel1377, Row13A3>("CModel1377/CModel13A3"),
    BindGolden<CModel1377, Row13A7>("CModel1377/CModel13A7"),
    BindGolden<CModel1377, Row13A5>("CModel1377/CModel13A5"),
    BindGolden<CModel1377, Row13A6>("CModel1377/CModel13A6"),
    BindGolden<CModel1377, Row137E>("CModel1377/CModel137E"),
    BindGolden<CModel1377, Row137F>("CModel1377/CModel137F"),
    BindGolden<CModel149B, kCModel149B>("CModel149B/kCModel149B"),
    BindGolden<CModel149B, kCModel1499>("CModel149B/kCModel1499"),
    BindGolden<CModel149B, kCModel1475>("CModel149B/kCModel1475"),
    BindGolden<CModel149B, kCModel14E3>("CModel149B/kCModel14E3"),
    BindGolden<CModel149B, kCModel12AD>("CModel149B/kCModel12AD"),
    BindGolden<CModel149B, kCModel1476>("CModel149B/kCModel1476"),
    BindGolden<CModel149B, kCModel1524>("CModel149B/kCModel1524"),
};

// The macro takes the array by name, so it has to come after it, and inside the same unnamed
// namespace, where that name is found without qualification. A binding left out of the array is
// not handed over here, even if its class header is included above.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::cmos_a
