// Firmware package files: loading (length, MD5 digest, descrambling) and the header
// text that names the sections. The digest gives integrity against damaged files, not
// authenticity: anyone with the scrambler can write a package that loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::accessory {

struct FirmwarePackage {
  std::vector<uint8_t> body;  // descrambled
  std::vector<std::string> models;
  uint32_t hardware[4] = {};  // lowest major, lowest minor, highest major, highest minor
  uint32_t firmware_version[4] = {};
  uint32_t firmware_offset = 0, firmware_length = 0;
  uint32_t fpga_version[2] = {};
  uint32_t fpga_offset = 0, fpga_length = 0;
  uint8_t mpfspi = 0, gige = 0, iic = 0, spi = 0;
  uint32_t sensor_offset = 0, sensor_length = 0;

  // Section data inside the body; empty for a missing section.
  std::span<const uint8_t> Section(uint32_t offset, uint32_t length) const;
};

// XORs every byte with the scrambler's key; scrambling and descrambling are the same.
size_t descramble_firmware(uint8_t* buffer, size_t length);

// Reads the header text (up to the body's first zero byte) into `package`; true when at
// least two of MODEL, FIRMWARE, FPGA and SENSOR were accepted and no section lies
// outside the body.
bool ParsePackageHeader(FirmwarePackage& package, std::string_view text, size_t body_length);

// A whole package file already in memory.
bool LoadFirmwarePackageBytes(std::span<const uint8_t> file, FirmwarePackage& package);
bool LoadFirmwarePackage(const std::string& path, FirmwarePackage& package);

// True when the package lists "*" or the camera's model name with its first space,
// first "(USB2.0)" and first "(USB3.0)" removed.
bool MatchPackageModel(std::string_view camera_model_name, const FirmwarePackage& package);

// True when no range is set, or `hardware_version` ("major.minor") lies within it.
bool HardwareVersionAccepted(const FirmwarePackage& package, std::string_view hardware_version);

}  // namespace ostrel::accessory
