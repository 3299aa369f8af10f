#include "models/cmos_b/cmosq_linear_tables.h"

#include "base/plbase/plbase.h"
#include "models/common/linear_tables.h"

namespace ostrel::models::cmos_b {

void InstallCmosQLinearTable(PlBase& base, uint8_t row) {
  if (row < 1 || row > kCmosQRows || kCmosQLinearTables[row - 1] == nullptr) return;
  InstallLinearTable(base, kCmosQLinearTables[row - 1]->data());
}

bool ApplyCmosQ08ColourMatrix(PlBase& base, uint16_t product_id, bool& wb_pending) {
  if (product_id != kCmosQ08MatrixProduct) return false;
  base.m_color_matrix = kCmosQ08ColourMatrix;
  base.PlbApplyColorMatrix();
  if (wb_pending) {
    wb_pending = false;
    base.PlbApplyInitWbGain();
  }
  return true;
}

}  // namespace ostrel::models::cmos_b
