#include "models/uncooled_f/frame_rows.h"

#include "models/common/frame_row_tables.h"
#include "models/common/model_1519.h"
#include "models/uncooled_f/model_1223.h"
#include "models/uncooled_f/model_1227.h"
#include "models/uncooled_f/model_122b.h"
#include "models/uncooled_f/model_122d.h"
#include "models/uncooled_f/model_122f.h"
#include "models/uncooled_f/model_1291.h"
#include "models/uncooled_f/model_1293.h"
#include "models/uncooled_f/model_12a5.h"
#include "models/uncooled_f/model_12d8.h"
#include "models/uncooled_f/model_12da.h"
#include "models/uncooled_f/model_1316.h"
#include "models/uncooled_f/model_131a.h"
#include "models/uncooled_f/model_133b.h"
#include "models/uncooled_f/model_1351.h"
#include "models/uncooled_f/model_1382.h"
#include "models/uncooled_f/model_1384.h"
#include "models/uncooled_f/model_149f.h"
#include "models/uncooled_f/model_154c.h"
#include "models/uncooled_f/port_sensor_model.h"

namespace ostrel::models::uncooled_f {

std::span<const FrameRow* const> AllFrameRows() {
  // The table's size follows its rows, so each driver's block is added at the end.
  static const FrameRow* const rows[] = {
      // CPid12DA
      &FrameRowOf(RowCPid12DA()),
      // CPid1351, CPid1353
      &FrameRowOf(RowCPid1351()),
      &FrameRowOf(RowCPid1353()),
      // CPid1373
      &uncooled_e::FrameRowOf(uncooled_e::RowCPid1373()),
      // CPid1384
      &uncooled_e::FrameRowOf(RowCPid1384()),
      // CPid12D8
      &uncooled_e::FrameRowOf(RowCPid12D8()),
      // CPid1316
      &FrameRowOf(RowCPid1316()),
      // CPid133B, CPid1341
      &FrameRowOf(RowCPid133B()),
      &FrameRowOf(RowCPid1341()),
      // CPid149F
      &RowCPid149F().frame,
      // CPid131A
      &uncooled_e::FrameRowOf(kRow131a),
      // CPid1382
      &RowCPid1382().frame,
      // CPid1491, CPid1493
      &FrameRowOf(RowCPid1491()),
      &FrameRowOf(RowCPid1493()),
      // CPid128A, CPid1288
      &FrameRowOf(RowCPid128A()),
      &FrameRowOf(RowCPid1288()),
      // CPid1286, CPid148B, CPid1489
      &FrameRowOf(RowCPid1286()),
      &FrameRowOf(RowCPid148B()),
      &FrameRowOf(RowCPid1489()),
      // CPid1227
      // CPid1227, CPid1225
      &FrameRowOf(RowCPid1227()),
      &FrameRowOf(RowCPid1225()),
      // CPid1291
      // CPid1291, CPid128F
      &FrameRowOf(RowCPid1291()),
      &FrameRowOf(RowCPid128F()),
      // CPid1293
      &RowCPid1293().frame,
      // CPid154C
      &RowCPid154C().frame,
      // CPid1223, CPid1221
      &FrameRowOf(RowCPid1223()),
      &FrameRowOf(RowCPid1221()),
      // CPid122F, CPid1231
      &FrameRowOf(RowCPid122F()),
      &FrameRowOf(RowCPid1231()),
      // CPid12A5
      &RowCPid12A5().frame,
      // CPid1284
      &FrameRowOf(RowCPid1284()),
      // CPid122B
      &FrameRowCPid122B(),
      // CPid122D
      &FrameRowCPid122D(),
  };
  return rows;
}

}  // namespace ostrel::models::uncooled_f

namespace ostrel {

const FrameRowTable kUncooledFFrameRows{
    .folder = "uncooled_f", .rows = nullptr, .refs = &models::uncooled_f::AllFrameRows};

}  // namespace ostrel
