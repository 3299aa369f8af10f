#include "models/common/onboard_isp.h"

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"

namespace ostrel::models::onboard_isp {

uint16_t IspEnableDecision(const Implcfg* config) {
  if (config == nullptr) return IspEnableValue(0, false);
  return IspEnableValue(config->isp, config->raw);
}

HRESULT IspSetupStandard(RegisterPort& port, uint16_t enable, IspCodes codes, bool in_range, DoneWrite done) {
  const HRESULT hr = IspInit(port, enable, codes.bayer, codes.demosaic);
  if (FAILED(hr)) return hr;
  if (done == DoneWrite::kAnswered) return port.WriteRegister(kIspDoneRegister, 1);
  if (in_range) (void)port.WriteRegister(kIspDoneRegister, 1);
  return S_OK;
}

HRESULT IspSetupWritten(RegisterPort& port, uint16_t enable, IspCodes codes, bool in_range) {
  HRESULT hr = IspEn(port, enable != 0);
  if (FAILED(hr)) return hr;
  OSTREL_TRACE("%s = %s", "IspEnGamma", "true");
  if (FAILED(hr = port.WriteRegister(kIspGammaEnableRegister, 1))) return hr;
  if (FAILED(hr = IspSetBayer(port, codes.bayer))) return hr;
  if (FAILED(hr = IspSetDebayer(port, codes.demosaic))) return hr;
  if (!in_range) return S_OK;
  return port.WriteRegister(kIspDoneRegister, 1);
}

}  // namespace ostrel::models::onboard_isp
