#include "models/uncooled_d/model_14cc.h"

#include "models/cooled_a/cooled_factory.h"
#include "models/uncooled_c/frame_rows.h"

namespace ostrel::models::uncooled_d {

// Built on first use: the frame row lives in another folder's table.
const uncooled_c::Row1522& RowCPid14CC() {
  static const uncooled_c::Row1522 row{.frame = [] {
    FrameRow f = uncooled_c::RequireFrameRow("CPid14CC");
    f.caps = uncooled_c::kCaps1522;
    return f;
  }()};
  return row;
}

}  // namespace ostrel::models::uncooled_d

ostrel::ICam* ostrel::factory::M14CC(const char* id, ostrel::Implcfg* config, const ::ModelInfo* model) {
  return ostrel::models::cooled_a::NewCooledCamera<ostrel::models::uncooled_c::CModel1522>(
      ostrel::models::uncooled_d::RowCPid14CC(), id, config, model);
}
