// Drives CUsb's open, register reads and storage reads against a simulated camera in
// hostile-reply mode seeded from the input: random lengths, random bytes, stalls.
// Nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/usb/cusb.h"
#include "base/usb/usb_backend_select.h"
#include "base/usb/vendor_request.h"
#include "camsim/simulator.h"
#include "win/virtual_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  win::VirtualClockScope clock;
  camsim::Simulator sim;
  const camsim::Profile& profile = camsim::Profiles()[data[0] % camsim::Profiles().size()];
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  camsim::Faults faults;
  faults.hostile = true;
  std::memcpy(&faults.hostile_seed, data + 1, 4);
  cam.SetFaults(faults);
  {
    int resolution = 0;
    ostrel::CUsb usb(&resolution, sim.Path(cam));
    usb.bOpenUSB(true, (data[0] & 0x80) != 0);
    uint16_t value = 0;
    uint32_t word = 0;
    for (size_t i = 5; i + 1 < size && i < 64; i += 2) {
      const uint16_t reg = uint16_t(data[i] | data[i + 1] << 8);
      ostrel::ReadRegister(&usb, reg, &value);
      ostrel::bReadFPGA(&usb, reg, &value);
      ostrel::ReadCcdReg32(&usb, reg, &word);
    }
    uint8_t buffer[5000];
    uint32_t eeprom = 0;
    usb.GetEepromSize(eeprom);
    usb.ReadEEPROM(uint32_t(data[1]) << 8, buffer, sizeof buffer);
    usb.ReadDefect(sizeof buffer, buffer);
    usb.ReadBoardTemperature();
  }
  ostrel::SetUsbBackendForTesting(nullptr);
  return 0;
}
