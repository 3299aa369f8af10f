/*
 * Sends line packing and counted software triggers over USB; packing continues past a refused
 * write, while the trigger stops at its first failure.
 */
#include "models/uncooled_f/group_f_shared_122b.h"

#include "base/usb/vendor_request.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_f {

namespace {
constexpr uint16_t kPulse122B[] = {0, 1, 0};
}  // namespace

HRESULT WriteLinePackingF(CUsb& usb, uint32_t w, uint32_t h, bool deep) {
  HRESULT hr = S_OK;
  const HwList packing = uncooled_d::SetLinePacking(w, h, deep);
  for (const HwTriple& t : packing.triples()) hr = WriteRegister(&usb, t.reg, t.value);
  return hr;
}

HRESULT CountedTriggerF(CUsb& usb, CIoUsb& io, uint16_t count) {
  HRESULT hr = io.SetBurstCount(count);
  // With another source selected, an accepted count returns success here without a pulse.
  if (FAILED(hr) || io.m_trigger_source != kSoftwareSourceF) return hr;
  for (const uint16_t level : kPulse122B) {
    if (FAILED(hr = WriteRegister(&usb, 0xEC0A, level))) return hr;
  }
  return S_OK;
}

}  // namespace ostrel::models::uncooled_f
