// The bindings the golden-trace scenarios of this folder name (golden/*.scenario): each
// key a driver class over its row.
#include "models/frame/golden_runner.h"
#include "models/ccd/ccd_a_driver.h"
#include "models/ccd/ccd_b_driver.h"

namespace ostrel::models::ccd {
namespace {

using ostrel::testing::BindGolden;
using ostrel::testing::RowLabelled;

// The scenario files find a driver by the quoted key, so a changed key loses its scenarios. The
// label in RowLabelled picks the row, and it is a template argument, which is why each row needs
// an entry of its own and no loop can build them. Key and label are separate strings with nothing
// here to compare them: an entry keyed CcdADriver/CcdA07 that carried the label CcdA08 would
// replay one camera's scenarios on another camera's row. Keep both the same when copying a line.
const ostrel::testing::GoldenBinding kGoldenBindings[] = {
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA01">>("CcdADriver/CcdA01"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA02">>("CcdADriver/CcdA02"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA03">>("CcdADriver/CcdA03"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA04">>("CcdADriver/CcdA04"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA05">>("CcdADriver/CcdA05"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA06">>("CcdADriver/CcdA06"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA07">>("CcdADriver/CcdA07"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA08">>("CcdADriver/CcdA08"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA09">>("CcdADriver/CcdA09"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA10">>("CcdADriver/CcdA10"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA11">>("CcdADriver/CcdA11"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA12">>("CcdADriver/CcdA12"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA13">>("CcdADriver/CcdA13"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA14">>("CcdADriver/CcdA14"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA15">>("CcdADriver/CcdA15"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA16">>("CcdADriver/CcdA16"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA17">>("CcdADriver/CcdA17"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA18">>("CcdADriver/CcdA18"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA19">>("CcdADriver/CcdA19"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA20">>("CcdADriver/CcdA20"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA21">>("CcdADriver/CcdA21"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA22">>("CcdADriver/CcdA22"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA23">>("CcdADriver/CcdA23"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA24">>("CcdADriver/CcdA24"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA25">>("CcdADriver/CcdA25"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA26">>("CcdADriver/CcdA26"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA27">>("CcdADriver/CcdA27"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA28">>("CcdADriver/CcdA28"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA29">>("CcdADriver/CcdA29"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA30">>("CcdADriver/CcdA30"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA31">>("CcdADriver/CcdA31"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA32">>("CcdADriver/CcdA32"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA33">>("CcdADriver/CcdA33"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA34">>("CcdADriver/CcdA34"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA35">>("CcdADriver/CcdA35"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA36">>("CcdADriver/CcdA36"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA37">>("CcdADriver/CcdA37"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA38">>("CcdADriver/CcdA38"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA39">>("CcdADriver/CcdA39"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA40">>("CcdADriver/CcdA40"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA41">>("CcdADriver/CcdA41"),
    BindGolden<CcdADriver, RowLabelled<CcdARowByLabel, "CcdA42">>("CcdADriver/CcdA42"),
    BindGolden<CcdBDriver<IoMixin::kNone>, RowLabelled<CcdBRowByLabel, "CcdB01">>("CcdBDriver/CcdB01"),
    BindGolden<CcdBDriver<IoMixin::kNone>, RowLabelled<CcdBRowByLabel, "CcdB15">>("CcdBDriver/CcdB15"),
    BindGolden<CcdBDriver<IoMixin::kNone>, RowLabelled<CcdBRowByLabel, "CcdB12">>("CcdBDriver/CcdB12"),
    BindGolden<CcdBDriver<IoMixin::kNone>, RowLabelled<CcdBRowByLabel, "CcdB08">>("CcdBDriver/CcdB08"),
    BindGolden<CcdBDriver<IoMixin::kNone>, RowLabelled<CcdBRowByLabel, "CcdB04">>("CcdBDriver/CcdB04"),
    BindGolden<CcdBDriver<IoMixin::kNone>, RowLabelled<CcdBRowByLabel, "CcdB10">>("CcdBDriver/CcdB10"),
    BindGolden<CcdBDriver<IoMixin::kIoUsb>, RowLabelled<CcdBRowByLabel, "CcdB03">>("CcdBDriverIoUsb/CcdB03"),
    BindGolden<CcdBDriver<IoMixin::kIo>, RowLabelled<CcdBRowByLabel, "CcdB13">>("CcdBDriverIo/CcdB13"),
};

// Hands the whole array over by name, so a new entry above needs no change here. The array sits in
// an unnamed namespace and is visible only in this translation unit, so the macro has to stay in
// it, after the array. The CcdB entries are made of three different driver types, because each
// IoMixin value gives its own instantiation of CcdBDriver. The key prefix follows that choice:
// CcdBDriver for kNone, CcdBDriverIoUsb for kIoUsb as with CcdB03, and CcdBDriverIo for kIo as
// with CcdB13. A row moved to another mixin needs a new prefix in its scenarios too.
OSTREL_GOLDEN_SCENARIOS(kGoldenBindings);

}  // namespace
}  // namespace ostrel::models::ccd
