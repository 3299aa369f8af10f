// An FPGA programming image played against the simulated bridge with every action.
// The harness writes the length and the CRC the image needs, so the input reaches the
// directory, the key blocks, the component table and the frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/accessory/fpga_spi_player.h"
#include "device/accessory/sim_spi_bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t controls = data[0];
  std::vector<uint8_t> image(data + 1, data + size);
  if (image.size() >= 59 && (controls & 0x80u)) {
    const uint32_t n = uint32_t(image.size());
    for (int k = 0; k < 4; ++k) image[25 + size_t(k)] = uint8_t(n >> (8 * k));
    const uint16_t crc = ostrel::accessory::spi::Crc16Kermit({image.data(), n - 2});
    image[n - 2] = uint8_t(crc);
    image[n - 1] = uint8_t(crc >> 8);
  }
  ostrel::accessory::testing::SimSpiBridge bridge;
  bridge.security[7] = uint8_t(controls & 0x06u);
  bridge.security[1] = uint8_t(controls & 0x08u ? 0x4 : 0);
  int error = 0;
  const HRESULT hr = ostrel::accessory::ProgramFpgaSpi(bridge, int(controls & 0x07u) + 1, image, nullptr, nullptr, &error);
  if (hr == S_OK && error != 0) __builtin_trap();
  return 0;
}
