// Writes a camera's register description from parameters, with the register
// contents its text and integer features need. Simulated cards and producers serve
// these; tests build small variations. Never built from captured files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pcisim {

// One feature element: tag, name, register and the element's other children as XML.
struct FeatureElement {
  std::string tag{};
  std::string name{};
  uint32_t address = 0;
  uint32_t length = 4;
  std::string children{};  // e.g. "<Max>100</Max>"
  std::string endianess = "LittleEndian";
};

struct CameraDescription {
  std::string model = "SimPCIe-C64";
  std::string cls = "SIMPCIE64";
  std::string fpga_version = "010212345678";
  std::string hardware_version = "HW1.0";
  std::string device_id = "SIM000001";
  std::string production_date = "20260101";
  uint32_t sensor_width = 64;
  uint32_t sensor_height = 48;
  std::vector<std::string> pixel_formats{"Mono8", "Mono12"};
  std::vector<std::string> binning{};        // entry names of "Binning" ("1x1", "2x2", ...)
  std::vector<std::string> binning_modes{};  // of "BinningMode"
  std::vector<std::string> conversion_gains{};  // of "ConversionGain" ("LCG", "HCG", "HDR")
  bool standard_features = true;  // exposure, gain, ROI, frame rate, trigger, ...
  std::vector<FeatureElement> extra{};  // appended after the standard ones
};

struct WrittenDescription {
  std::string xml;
  // Initial register contents (address -> bytes), little-endian integers.
  std::map<uint32_t, std::vector<uint8_t>> registers;
  // Register address of each written feature.
  std::map<std::string, uint32_t> addresses;
  uint32_t AddressOf(const std::string& name) const;
};

WrittenDescription WriteDescription(const CameraDescription& camera);

// The element text of one feature (the writer's own form), for hand-made fixtures.
std::string ElementXml(const FeatureElement& f);

}  // namespace pcisim
