#include "models/uncooled_c/model_10c1.h"

#include "models/cooled_a/cooled_factory.h"
#include "models/uncooled_a/chip_3037.h"
#include "models/uncooled_c/frame_rows.h"

namespace ostrel::models::uncooled_c {

// Ua04's clocks, line lengths, read-out words, bin/skip choice and start tables; the
// open without a version read and the four-byte trailer of its own frame row. The
// version word stays 0 for the driver, so 0x2000 is 0 and 0x5200 is never written.
const uncooled_a::Row3054 kCModel10C1 = uncooled_a::Ua04Columns3054(RequireFrameRow("CModel10C1"));

HRESULT CModel10C1::ReadFpgaVersion(uint16_t* version) { return uncooled_a::ReadVersionWordFeff(*this, version); }

}  // namespace ostrel::models::uncooled_c

ostrel::ICam* ostrel::factory::M10C1(const char* id, ostrel::Implcfg* config, const ::ModelInfo* model) {
  return ostrel::models::cooled_a::NewCooledCamera<ostrel::models::uncooled_c::CModel10C1>(
      ostrel::models::uncooled_c::kCModel10C1, id, config, model);
}
