/*
 * Sends a list of writes to the camera one by one. Both public overloads run SendAll; only the
 * CCcd one passes a driver pointer, which kAfe writes need, while the other register targets go
 * through the CUsb base.
 */
#include "models/common/ccd_writes.h"

#include "win/clock.h"

namespace ostrel::models::ccd {

namespace {

HRESULT Send(CUsb& cam, CCcd* ccd, const CcdWrite& w) {
  switch (w.target) {
    case CcdTarget::kAfe:
      return ccd != nullptr ? ccd->WriteAfeReg(w.reg, w.value) : E_UNEXPECTED;
    case CcdTarget::kAfePacked:
      return WriteAfeRegPacked(&cam, w.reg, w.value);
    case CcdTarget::kFpga:
      return WriteCcdFpgaReg(&cam, w.reg, uint16_t(w.value));
    case CcdTarget::kPause:
      win::SleepMs(w.value);
      return S_OK;
    case CcdTarget::kReg32:
      return WriteCcdReg32(&cam, w.reg, w.value);
  }
  return E_UNEXPECTED;
}

HRESULT SendAll(CUsb& cam, CCcd* ccd, std::span<const CcdWrite> writes) {
  for (const CcdWrite& w : writes) {
    const HRESULT hr = Send(cam, ccd, w);
    // An unchecked failure is lost here, so S_OK does not prove that every write succeeded.
    if (w.checked && FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT SendCcdWrites(CCcd& cam, std::span<const CcdWrite> writes) {
  return SendAll(cam, &cam, writes);
}

HRESULT SendCcdWrites(CUsb& cam, std::span<const CcdWrite> writes) {
  return SendAll(cam, nullptr, writes);
}

}  // namespace ostrel::models::ccd
