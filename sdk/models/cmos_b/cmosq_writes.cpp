#include "models/cmos_b/cmosq_writes.h"

#include "win/clock.h"

namespace ostrel::models::cmos_b {

namespace {

HRESULT SendOneCmosWrite(CCmos& cam, const CmosWrite& w) {
  switch (w.op) {
    case CmosOp::kReg:
      return cam.CmosRegWrite(w.reg, w.value);
    case CmosOp::kPause:
      win::SleepMs(w.value);
      return S_OK;
    case CmosOp::kVendorOut:
      return cam.VenReq({0, uint8_t(w.reg), 0, w.value}, nullptr, 0, nullptr, false);
  }
  return E_UNEXPECTED;
}

}  // namespace

CmosWrites WritesOfWords(std::span<const uint16_t> words) {
  CmosWrites out;
  out.reserve(words.size() / 2);
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    out.push_back(words[i] == 0xFFFF ? Sleep(words[i + 1]) : Reg(words[i], words[i + 1]));
  }
  return out;
}

HRESULT SendCmosWrites(CCmos& cam, std::span<const CmosWrite> writes) {
  for (const CmosWrite& w : writes) {
    const HRESULT hr = SendOneCmosWrite(cam, w);
    if (w.checked && FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace ostrel::models::cmos_b
