#include "models/common/cooled_sony_driver.h"

#include "models/common/cooler.h"

namespace ostrel {

CooledSonyDriver::CooledSonyDriver(const SonyCmosRow& row, const ModelRecord* model, Implcfg* config,
                                   const std::string& path, Options options)
    : SonyCmosDriver(row, model, config, path), m_options(options) {}

HRESULT CooledSonyDriver::OpenDevice() { return OpenFamilyA(*this, m_row.open, m_version); }

uint32_t CooledSonyDriver::GetCaps() { return SonyCmosDriver::GetCaps() | (m_version >= 1056 ? 0x10u : 0u); }

HRESULT CooledSonyDriver::ReadFpgaVersion(uint16_t* version) {
  *version = m_version;
  return S_OK;
}

HRESULT CooledSonyDriver::GetTemperature(int16_t* temperature) {
  return ReadCoolerTemperature(Port(), m_cooler_on, temperature);
}
HRESULT CooledSonyDriver::SetHeat(int32_t level) { return ostrel::SetHeat(Port(), level); }
HRESULT CooledSonyDriver::SetTecEnable(int32_t on) { return SetTec(Port(), m_cooler_on, on != 0); }
HRESULT CooledSonyDriver::SetTECTarget(int16_t target) { return SetTecTarget(Port(), target); }
HRESULT CooledSonyDriver::SetFanSpeed(int32_t speed) { return SetFan(Port(), m_cooler_on, speed); }

int32_t CooledSonyDriver::GetTecVoltage() {
  const bool legacy = m_options.legacy_cooler_value && legacy_firmware();
  return ReadCoolerValue(Port(), m_cooler_on, legacy ? 0x7200 : cooler_reg::kCoolerValue);
}

HRESULT CooledSonyDriver::SetLedState(uint8_t /*index*/, uint16_t state, uint16_t /*period*/) {
  return SetLight(Port(), state);
}

HRESULT CooledSonyDriver::SetTaillight(int32_t on) {
  if (m_options.taillight_from_1056 && m_version <= 1055) return E_NOTIMPL;
  return SetLight(Port(), on);
}

}  // namespace ostrel
