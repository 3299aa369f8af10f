#include "models/cmos_b/model_1236.h"

namespace ostrel::models::cmos_b {

const cmos_a::OlderBridgeRow& RowCModel1236() {
  static const cmos_a::OlderBridgeRow kRow = {.label = "CModel1236",
                                              .outputs = cmos_a::Row120F().outputs,
                                              .identity = cmos_a::Row120F().identity,
                                              .region_closes_without_identity = true};
  return kRow;
}

}  // namespace ostrel::models::cmos_b
