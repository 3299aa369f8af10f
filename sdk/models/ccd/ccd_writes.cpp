/*
 * Replays a write list on the camera, one driver call per entry, with pauses run as entries in the
 * same sequence.
 */
#include "models/ccd/ccd_writes.h"

#include "win/clock.h"

namespace ostrel::models::ccd {

namespace {

HRESULT Send(CCcd& cam, const CcdWrite& w) {
  switch (w.target) {
    case CcdTarget::kAfe:
      return cam.WriteAfeReg(w.reg, w.value);
    case CcdTarget::kAfePacked:
      return WriteAfeRegPacked(&cam, w.reg, w.value);
    case CcdTarget::kFpga:
      return WriteCcdFpgaReg(&cam, w.reg, uint16_t(w.value));
    case CcdTarget::kPause:
      win::SleepMs(w.value);
      return S_OK;
  }
  // Reached for a target outside the enum; the failure code stops the list if the entry is
  // checked.
  return E_UNEXPECTED;
}

}  // namespace

HRESULT SendCcdWrites(CCcd& cam, std::span<const CcdWrite> writes) {
  for (const CcdWrite& w : writes) {
    const HRESULT hr = Send(cam, w);
    if (w.checked && FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace ostrel::models::ccd
