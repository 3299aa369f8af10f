// A firmware package body: the harness writes the digest the loader expects, so the
// input reaches the descrambler and the header parser instead of the digest check.
#include <md5.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/accessory/firmware_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(16 + size);
  MD5_CTX md5;
  MD5Init(&md5);
  MD5Update(&md5, data, size);
  MD5Final(file.data(), &md5);
  std::copy(data, data + size, file.begin() + 16);
  ostrel::accessory::FirmwarePackage package;
  if (ostrel::accessory::LoadFirmwarePackageBytes(file, package)) {
    // Every section a valid package names lies inside its body.
    for (const auto& [offset, length] : {std::pair{package.firmware_offset, package.firmware_length},
                                         std::pair{package.fpga_offset, package.fpga_length},
                                         std::pair{package.sensor_offset, package.sensor_length}})
      if (package.Section(offset, length).size() != length) __builtin_trap();
  }
  return 0;
}
