// The driver's conversion gain, black level, temperature, low noise and cooling.
#include "base/sensor/sensor_temperature.h"
#include "models/common/cooler.h"
#include "models/common/io_family_driver.h"
#include "models/common/io_family_sensor_controls.h"
#include "win/clock.h"

namespace ostrel {

namespace {

bool Cooled(int member) { return SensorControlsOf(member).temperature == TempForm::kCooled; }

}  // namespace

HRESULT IoFamilyDriver::SetConversionGain(int32_t gain) {
  const bool on = gain != 0;  // only the FPGA form passes the HDR setting on
  switch (SensorControlsOf(Member()).cg) {
    case CgForm::kNone: return CSonyCmos::SetConversionGain(gain);
    case CgForm::kSensorBit: return WriteSonyI2C(this, 0x3030, on ? 1 : 0);
    case CgForm::kSensorBitRegain:
      (void)WriteSonyI2C(this, 0x3030, on ? 1 : 0);
      return CallExpoProcGain();
    case CgForm::kFpga0C00:
      (void)WriteRegister(this, 0x0C00, uint16_t(gain));
      return CallExpoProcGain();
    case CgForm::kPort1007: return WriteRegister(this, 0x1007, on ? 0x1001 : 0x1000);
    case CgForm::kPort1002: return WriteRegister(this, 0x1002, on ? 0x0911 : 0x0901);
  }
  return E_NOTIMPL;
}

HRESULT IoFamilyDriver::SetBlackLevel(int32_t level) {
  const BlackForm form = SensorControlsOf(Member()).black;
  if (form == BlackForm::kNone) return CSonyCmos::SetBlackLevel(level);
  const BlackLevelWrites w =
      BlackLevelList(form, uint16_t(level), PlbIsHighDepth(), m_last_gain.load(std::memory_order_relaxed));
  if (w.bulk) return Send(w.list);
  HRESULT hr = S_OK;  // one write each; the last one's result is answered
  for (const HwTriple& t : w.list.triples()) {
    hr = t.target == kTargetFpga ? WriteRegister(this, t.reg, t.value) : WriteSonyI2C(this, t.reg, t.value);
  }
  return hr;
}

HRESULT IoFamilyDriver::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  uint16_t raw = 0;
  switch (SensorControlsOf(Member()).temperature) {
    case TempForm::kNone: return CSonyCmos::GetTemperature(temperature);
    case TempForm::kBoard: return ReadD2BoardTemperature(Port(), m_temperature_offset, temperature);
    case TempForm::kOnChip1007: return ReadSensorTemperature(Port(), temperature, kOnChipTemperature1007);
    case TempForm::kOnChip1002: return ReadSensorTemperature(Port(), temperature, kOnChipTemperature1002);
    case TempForm::kPortOneStep: {
      HRESULT hr = WriteRegister(this, 0x1007, 0x9601);
      if (SUCCEEDED(hr)) hr = ReadRegister(this, 0x1454, &raw);
      if (FAILED(hr)) return hr;
      *temperature = PortOneStepTemperature(raw);
      return S_OK;
    }
    case TempForm::kPortTwoSteps: {
      HRESULT hr = WriteRegister(this, 0x1007, 0x9601);
      if (SUCCEEDED(hr)) hr = WriteRegister(this, 0x1007, 0x9600);
      if (SUCCEEDED(hr)) hr = ReadRegister(this, 0x1294, &raw);
      if (FAILED(hr)) return hr;
      *temperature = PortTwoStepsTemperature(raw);
      return S_OK;
    }
    case TempForm::kCooled: return ReadCoolerTemperature(Port(), m_cooler_on, temperature);
  }
  return E_NOTIMPL;
}

HRESULT IoFamilyDriver::SetLowNoiseInternal(int32_t on) {
  if (!SensorControlsOf(Member()).low_noise) return CSonyCmos::SetLowNoiseInternal(on);
  // The pipeline's low-noise flag is already set; the start-up body reads it. The gate
  // stays closed until the body (D2) or the window writer (D20) opens it again.
  (void)WriteRegister(this, 0x0100, 0);
  win::SleepMs(10);
  const HRESULT hr = RunSteps(m_row.startup);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  const RoiRect r = FullWhenEmpty({m_roi_left.load(), m_roi_top.load(), m_roi_right.load(), m_roi_bottom.load()});
  WriteSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), r.left, r.top);
  (void)ConfigDdrFrames(m_window_width.load(std::memory_order_relaxed), m_window_height.load(std::memory_order_relaxed));
  (void)SetSpeed(m_speed, true);
  // The start-up body's failure is answered (the flag stays set for the next start).
  return hr;
}

HRESULT IoFamilyDriver::SetHeat(int32_t level) {
  if (!Cooled(Member())) return CSonyCmos::SetHeat(level);
  if (level == 0) {
    (void)WriteRegister(this, cooler_reg::kHeaterEnable, 0);
    return S_OK;
  }
  return ostrel::SetHeat(Port(), level);
}

HRESULT IoFamilyDriver::SetTecEnable(int32_t on) {
  if (!Cooled(Member())) return CSonyCmos::SetTecEnable(on);
  return SetTec(Port(), m_cooler_on, on != 0);
}

HRESULT IoFamilyDriver::SetTECTarget(int16_t target) {
  if (!Cooled(Member())) return CSonyCmos::SetTECTarget(target);
  if (Member() == 21) win::SleepMs(20);  // D21's cooler stage settles twice as long
  return SetTecTarget(Port(), target);
}

HRESULT IoFamilyDriver::SetFanSpeed(int32_t speed) {
  if (!Cooled(Member())) return CSonyCmos::SetFanSpeed(speed);
  return SetFan(Port(), m_cooler_on, speed);
}

// A failed read is returned: a dead sensor must not show a plausible value.
HRESULT ReadD2BoardTemperature(RegisterPort& port, int16_t offset, int16_t* out) {
  if (out == nullptr) return E_POINTER;
  uint16_t high = 0, low = 0;
  HRESULT hr = port.ReadRegister(0x1389, &high);
  if (SUCCEEDED(hr)) hr = port.ReadRegister(0x1388, &low);
  if (FAILED(hr)) return hr;
  *out = BoardTemperature(high, low, offset);
  return S_OK;
}

}  // namespace ostrel
