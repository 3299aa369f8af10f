#include "models/common/open_stop_1920.h"

#include "models/common/family_1920.h"

namespace ostrel::models::cooled_c {

HRESULT OpenUsb1920(CUsb& usb, OpenOutcome& out) { return RunOpen(usb, kOpenUsb1920, kChipId1920, out); }

HwList StopList1920() {
  HwList l(cooled_b::kTargetSensor60);
  l.Sensor(0x0100, 0);
  return l;
}

HRESULT StopSensor1920(CUsb& usb) { return SendHwList(usb, StopList1920()); }

}  // namespace ostrel::models::cooled_c
