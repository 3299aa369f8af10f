// Cameras 1346, 137B (USB 2), 1392, 1399 and 14C6 (USB 3, USB 2 twins 1393, 139A, 14C7):
// the 5.1 MP sensor with 16-bit registers (chip id 0x0457) behind the C2630 interface
// chip, in three readouts (full, 2 x 2, 4 x 4; binned or skipped by the bin/skip flag).
// The sensor, its tables and its arithmetic are camera 1375's; the rows differ in their
// resolutions and in whether a USB 3 connection shortens the line.
//
// The region write differs from 1375's in one way: a chip id that never comes is logged
// ("ApplyRoi: chipid timeout ...") and the held stream is let go, so the camera is never
// left stopped without a word.
//
// Threads: as camera 1375's driver (the camera object serialises; line lengths atomic).
#pragma once

#include "models/common/model_1375.h"

namespace ostrel::models::cmos_b {

using cmos_a::C2630Row;

const C2630Row& RowCModel1346();  // record 1056
const C2630Row& RowCModel137B();  // record 1059
const C2630Row& RowCModel1392();  // records 1104-1105
const C2630Row& RowCModel1399();  // records 1159-1160
const C2630Row& RowCModel14C6();  // records 1161-1162

class CModel1346 : public cmos_a::CModel1375 {
 public:
  using CModel1375::CModel1375;
  ~CModel1346() override;

  // The region write with its result (the base's caller drops it).
  HRESULT ApplyRoi(const RoiRect& rect);
  void WriteRoiRegisters(const RoiRect& rect) override { (void)ApplyRoi(rect); }
};

// One class over the five rows.
using CModel137B = CModel1346;
using CModel1392 = CModel1346;
using CModel1399 = CModel1346;
using CModel14C6 = CModel1346;

}  // namespace ostrel::models::cmos_b
