#include "models/uncooled_b/family_230b.h"

#include <atomic>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/step_list.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

HRESULT TriggerFrames230bFamily(CUsb& usb, uint16_t n) {
  NoStepHooks none;
  return ostrel::TriggerFrames(usb, none, kFrameRelease230b, n);
}

void SwitchTriggerMode230bFamily(CUsb& usb) {
  const bool trigger = usb.m_trigger_mode.load(std::memory_order_relaxed) != 0;
  (void)TriggerFrames230bFamily(usb, trigger ? 0 : kFramesContinuous230b);
  win::SleepMs(20);
  (void)ostrel::StreamReset(usb);
  win::SleepMs(30);
}

HRESULT GetTemperature230bFamily(CUsb& usb, int16_t* out) { return uncooled_a::ReadBoardTenths(usb, out); }

HRESULT StopSensor230bFamily(CUsb& usb, uint16_t standby_reg, uint32_t wait_ms) {
  HRESULT hr = TriggerFrames230bFamily(usb, 0);
  if (standby_reg == 0) return hr;
  hr = WriteSonyI2C(&usb, standby_reg, 1);
  win::SleepMs(wait_ms);
  return hr;
}

bool FollowsFamily230bFrame(const FrameRow& row) {
  if (row.open == nullptr || row.trailer.size() != 1) return false;
  const OpenForm& o = *row.open;
  const TrailerForm& t = row.trailer[0].form;
  return o.chip_reg == 0xFFFF && o.source == ChipSource::kRegister && o.head.empty() && o.tail.empty() &&
         o.first_wait_ms == 100 && o.interval_ms == 100 && o.mismatch_pause_ms == 0 && o.limit_ms == 2000 &&
         o.result == OpenResult::kZero && t.length == 4 && !t.decodes && !t.stored && t.preset &&
         t.extra_rows == 0 && row.trailer[0].from_version == 0;
}

}  // namespace ostrel::models::uncooled_b
