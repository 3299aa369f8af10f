#include "models/uncooled_e/frame_rows.h"

#include <array>

#include "models/common/model_13c8.h"
#include "models/uncooled_e/model_1339.h"
#include "models/uncooled_e/model_13ca.h"
#include "models/common/model_13f6.h"
#include "models/uncooled_e/model_13ce.h"
#include "models/common/model_13d4.h"
#include "models/common/model_13c6.h"
#include "models/uncooled_e/model_1467.h"
#include "models/common/model_1519.h"
// CPid1386, CPid1408
#include "models/common/frame_row_tables.h"
#include "models/uncooled_e/model_1361.h"
#include "models/common/model_1386.h"
#include "models/uncooled_e/model_13e2.h"
#include "models/common/model_1408.h"

namespace ostrel::models::uncooled_e {

std::span<const FrameRow* const> AllFrameRows() {
  // The table's size follows its rows, so each driver's block is added at the end.
  static const FrameRow* const rows[] = {
      &RowCPid13CA().base.frame, &RowCPid13CC().base.frame, &FrameRowOf(kRow13c8), &RowCPid13F6().frame,
      &RowCPid1339().frame,      &FrameRowOf(kRow13ce),     &FrameRowOf(kRow1406), &FrameRowOf(kRow13d4),
      &FrameRowOf(kRow140a),     &FrameRowOf(kRow13d2),
      // CPid13C6, CPid13B5, CPid13D0
      &RowCPid13C6().frame, &RowCPid13B5().frame, &RowCPid13D0().frame,
      // CPid1467
      &RowCPid1467().frame,
      // CPid1519, CPid14C4, CPid1431
      &RowCPid1519().frame, &RowCPid14C4().frame, &RowCPid1431().frame,
      &FrameRowOf(kRow1386),
      &FrameRowOf(kRow1408),
      &RowCPid1361().frame, &RowCPid1363().frame,
  };
  return rows;
}

}  // namespace ostrel::models::uncooled_e

namespace ostrel {

const FrameRowTable kUncooledEFrameRows{
    .folder = "uncooled_e", .rows = nullptr, .refs = &models::uncooled_e::AllFrameRows};

}  // namespace ostrel
