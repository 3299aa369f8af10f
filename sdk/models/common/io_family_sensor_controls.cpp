/*
 * Selects per-camera sensor controls from a table keyed by member number, builds the register
 * writes that set a black level, and converts raw thermometer readings to 16-bit temperatures. The
 * functions share no mutable state and do no I/O: black level writes come back as a list, and
 * temperatures are computed from words passed in.
 */
#include "models/common/io_family_sensor_controls.h"

#include <array>

#include "base/sensor/sensor_conversions.h"
#include "models/common/io_family_timing.h"

namespace ostrel {

namespace {

using C = CgForm;
using B = BlackForm;
using T = TempForm;

// Position is the key: row n serves Dn, so rows can't be reordered. A dropped row would still
// compile, shifting the later members and leaving the last entry default-initialized.
constexpr std::array<SensorControlForms, 21> kForms = {{
    {C::kSensorBit, B::kSensor30E2, T::kNone, false},              // D1
    {C::kFpga0C00, B::kNone, T::kBoard, true},                     // D2
    {C::kPort1007, B::kNone, T::kOnChip1007, false},               // D3
    {C::kNone, B::kNone, T::kPortOneStep, false},                  // D4
    {C::kNone, B::kNone, T::kPortTwoSteps, false},                 // D5
    {C::kPort1002, B::kPort1002, T::kNone, false},                 // D6
    {C::kPort1007, B::kNone, T::kOnChip1007, false},               // D7
    {C::kPort1007, B::kNone, T::kOnChip1007, false},               // D8
    {C::kPort1007, B::kNone, T::kOnChip1007, false},               // D9
    {C::kNone, B::kPort1007, T::kPortOneStep, false},              // D10
    {C::kSensorBit, B::kSensor30DCShift4, T::kNone, false},        // D11
    {C::kNone, B::kNone, T::kOnChip1002, false},                   // D12
    {C::kNone, B::kGainPort, T::kOnChip1002, false},               // D13
    {C::kNone, B::kNone, T::kPortTwoSteps, false},                 // D14
    {C::kSensorBit, B::kSensor30DCShift4, T::kNone, false},        // D15
    {C::kSensorBitRegain, B::kSensor30DCShift2, T::kNone, false},  // D16
    {C::kSensorBit, B::kGainSensor, T::kNone, false},              // D17
    {C::kSensorBit, B::kNone, T::kNone, false},                    // D18
    {C::kNone, B::kNone, T::kPortTwoSteps, false},                 // D19
    {C::kFpga0C00, B::kNone, T::kCooled, true},                    // D20
    {C::kSensorBitRegain, B::kSensor30DCShift2, T::kCooled, false},// D21
}};

}  // namespace

// Members count from 1; 0 or 22 makes at() throw std::out_of_range.
const SensorControlForms& SensorControlsOf(int d) { return kForms.at(size_t(d - 1)); }

BlackLevelWrites BlackLevelList(BlackForm form, uint16_t b, bool h, uint16_t gain) {
  BlackLevelWrites w;
  HwList& l = w.list;
  const auto v16 = [](uint32_t v) { return uint16_t(v); };  // the shifts and products are 16-bit
  switch (form) {
    case B::kNone: break;
    case B::kSensor30E2: {
      // Nine bits reach the sensor. With h false, b = 100 becomes 400 (0x190), written as 0x90 and
      // then 1.
      const uint16_t v = h ? b : v16(b << 2);
      l.Sensor(0x30E2, v & 0xFF).Sensor(0x30E3, (v >> 8) & 1);
      w.bulk = true;
      break;
    }
    case B::kSensor30DCShift4:
    case B::kSensor30DCShift2: {
      const bool four = form == B::kSensor30DCShift4;
      const uint16_t v = four ? (h ? v16(b >> 4) : b) : (h ? v16(b >> 2) : v16(b << 2));
      l.Sensor(0x30DC, v & 0xFF).Sensor(0x30DD, (v >> 8) & 3);
      break;
    }
    case B::kPort1002: {
      // The upper byte of each word picks the half, the lower carries data: with h false, b = 50
      // gives 300 (0x12C), sent as 0x0A2C and 0x0B01.
      const uint16_t v = h ? v16(b >> 2) : v16(b * 6u);
      l.Fpga(0x1002, 0x0A00 + (v & 0xFF)).Fpga(0x1002, 0x0B00 + ((v >> 8) & 1));
      break;
    }
    case B::kPort1007:
      l.Fpga(0x1007, 0xB400 + (b & 0xFF)).Fpga(0x1007, 0xB500 + ((b >> 8) & 0xFF));
      w.bulk = true;
      break;
    case B::kGainPort:
      // Widening b first keeps the product of two 16-bit values in unsigned 32-bit arithmetic,
      // where it always fits.
      l = ProductBlockPort(uint32_t(b) * gain);
      w.bulk = true;
      break;
    case B::kGainSensor:
      l = ProductBlockSensor(uint32_t(b) * gain);
      w.bulk = true;
      break;
  }
  return w;
}

int16_t BoardTemperature(uint16_t high, uint16_t low, int16_t offset) {
  // Only the low byte of `low` counts: high 3 and low 182 give 950, which with offset 0 is about
  // 18.145 and returns 181, in tenths.
  const uint16_t raw = uint16_t(high * 256u + (low & 0xFF));
  // Single precision as the camera's calibration was made; an offset from a damaged
  // EEPROM can leave the 16-bit range, which saturates instead of wrapping.
  const float celsius = float(raw) * 0.3213f - 287.09f + float(offset);
  return TruncateSaturated<int16_t>(double(celsius * 10.0f));
}

// A raw 100 gives 803.92 - 500, returned as 303; 0 gives -500.
int16_t PortOneStepTemperature(uint16_t raw) { return TruncateSaturated<int16_t>(raw / 0.12439 - 500.0); }

int16_t PortTwoStepsTemperature(uint16_t raw) {
  // The subtraction is done in double, so readings below 52 go negative rather than wrapping: 90
  // returns 291, 0 returns -394.
  return TruncateSaturated<int16_t>((raw - 51.784) * 7.619047619047619);
}

}  // namespace ostrel
