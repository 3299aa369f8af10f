#include "base/sensor_bases/csony.h"

#include "base/sensor/sensor_cooler.h"

namespace ostrel {

HRESULT CSonyCmos::SetFanSpeed(int32_t speed) { return SonyCmosSetFanSpeed(Port(), m_cooler_mode, speed); }
int32_t CSonyCmos::GetTecVoltage() { return SonyCmosGetTecVoltage(Port(), m_cooler_mode); }

HRESULT CSonyCcd::SetTecEnable(int32_t on) { return SonyCcdSetTecEnable(Port(), on); }
HRESULT CSonyCcd::SetTECTarget(int16_t target) { return SonyCcdSetTECTarget(Port(), target); }
HRESULT CSonyCcd::SetFanSpeed(int32_t speed) { return SonyCcdSetFanSpeed(Port(), speed); }
int32_t CSonyCcd::GetTecVoltage() { return SonyCcdGetTecVoltage(Port()); }
HRESULT CSonyCcd::ReadFpgaVersion(uint16_t* version) { return SonyCcdReadFpgaVersion(Port(), version); }

}  // namespace ostrel
