// The binding table of the CCD camera models: the driver and row label of every family key.
#include "catalogue/model_binding.h"
#include "models/ccd/ccd_a_driver.h"
#include "models/ccd/ccd_b_driver.h"
#include "models/common/make_camera.h"

namespace ostrel::models::ccd {
namespace {

// The B driver's I/O part is a template argument that its row states, so its maker picks
// the class by the row.
template <RowLabel Label>
ICam* MakeCcdB(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  // The label is a template argument, so each label gets its own instance of this function. That
  // is how a maker with only three parameters knows its row: MakeCcdB<"CcdB18"> finds CcdB18
  // without the caller passing a label.
  const CcdBRow& row = RowByLabel<CcdBRowByLabel, Label>();
  // The choice is made at run time although the label is fixed at compile time, so all three
  // CcdBDriver classes must compile whichever one a row uses. They are distinct types, and the
  // ICam* return type lets the branches share one signature.
  switch (row.io) {
    case IoMixin::kIoUsb:
      return NewCamera<CcdBDriver<IoMixin::kIoUsb>>(camera_id, config, model, row);
    case IoMixin::kIo:
      return NewCamera<CcdBDriver<IoMixin::kIo>>(camera_id, config, model, row);
    // kNone has no case of its own and lands here, with any value the two cases above don't name.
    // An enumerator added to IoMixin needs its own case, or its rows get the kNone class.
    default:
      return NewCamera<CcdBDriver<IoMixin::kNone>>(camera_id, config, model, row);
  }
}

// A driver reaches its row by the label compiled into its maker, not by its position here. The
// keys are not sorted (M804D stands before M804C), so a search that relies on order would miss
// entries. The CcdA labels also tie in with kCcdTimingRows, which has CcdA01 at index 0: M8309 is
// CcdA03, index 2, and M830A is CcdA04, index 3, and both use kTimingCcdA03.
constexpr ModelBinding kCcdBindingRows[] = {
    {"M8306", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA01">>},
    {"M8307", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA02">>},
    {"M8309", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA03">>},
    {"M830A", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA04">>},
    {"M804D", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA05">>},
    {"M804C", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA06">>},
    {"M804B", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA07">>},
    {"M804A", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA08">>},
    {"M805A", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA09">>},
    {"M814D", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA10">>},
    {"M8031", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA11">>},
    {"M8045", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA12">>},
    {"M8047", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA13">>},
    {"M8044", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA14">>},
    {"M8046", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA15">>},
    {"M8142", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA16">>},
    {"M814F", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA17">>},
    {"M8141", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA18">>},
    {"M814E", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA19">>},
    {"M9142", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA20">>},
    {"M9143", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA21">>},
    {"M9141", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA22">>},
    {"M9146", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA23">>},
    {"M9520", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA24">>},
    {"M8080", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA25">>},
    {"M7140", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA26">>},
    {"M7141", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA27">>},
    {"M8149", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA28">>},
    {"M8140", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA29">>},
    {"M8146", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA30">>},
    {"M8148", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA31">>},
    {"M8200", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA32">>},
    {"M8206", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA33">>},
    {"M8311", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA34">>},
    {"M8316", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA35">>},
    {"M8500", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA36">>},
    {"M8506", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA37">>},
    {"M8510", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA38">>},
    {"M8516", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA39">>},
    {"M8527", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA40">>},
    {"M8520", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA41">>},
    {"M8526", MakeCamera<CcdADriver, RowByLabel<CcdARowByLabel, "CcdA42">>},
    {"M103A", MakeCcdB<"CcdB01">},
    {"M1039", MakeCcdB<"CcdB02">},
    {"M13B7", MakeCcdB<"CcdB03">},
    {"M11D4", MakeCcdB<"CcdB04">},
    {"M101D", MakeCcdB<"CcdB05">},
    {"M1022", MakeCcdB<"CcdB06">},
    {"M1021", MakeCcdB<"CcdB07">},
    {"M1083", MakeCcdB<"CcdB08">},
    {"M1082", MakeCcdB<"CcdB09">},
    {"M108C", MakeCcdB<"CcdB10">},
    {"M1090", MakeCcdB<"CcdB11">},
    {"M101A", MakeCcdB<"CcdB12">},
    {"M101C", MakeCcdB<"CcdB13">},
    {"M101B", MakeCcdB<"CcdB14">},
    {"M1016", MakeCcdB<"CcdB15">},
    {"M1015", MakeCcdB<"CcdB16">},
    {"M1012", MakeCcdB<"CcdB17">},
    {"M4020", MakeCcdB<"CcdB18">},
    {"M400A", MakeCcdB<"CcdB19">},
    {"M1085", MakeCcdB<"CcdB20">},
    {"M4004", MakeCcdB<"CcdB21">},
    {"M1089", MakeCcdB<"CcdB22">},
    {"M2106", MakeCcdB<"CcdB23">},
};

}  // namespace
}  // namespace ostrel::models::ccd

namespace ostrel {
// The rows have internal linkage, so other files reach them through this span, which itself needs
// an earlier extern declaration because a namespace-scope const is otherwise local to its file.
// The length comes from the array, so a new row needs no count changed.
const std::span<const ModelBinding> kCcdBindings = models::ccd::kCcdBindingRows;
}  // namespace ostrel
