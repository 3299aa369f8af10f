#include "device/accessory/firmware_package.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "device/accessory/firmware_constants.h"
#include "device/accessory/package_writer.h"

namespace ostrel::accessory {
namespace {

using testing::PackageSection;
using testing::WritePackage;

// Written-out key bytes: a change of the table or the constants breaks every package
// already written, so it must show here.
TEST(FirmwareScrambler, KeyBytesArePinned) {
  const struct {
    size_t position;
    uint8_t key;
  } kCases[] = {{0, 0xCE}, {1, 0xED}, {2, 0xEC}, {63, 0xC4}, {64, 0x8E}, {255, 0x44}, {256, 0xCE}, {1000, 0x4C}};
  for (const auto& c : kCases) EXPECT_EQ(firmware::ScrambleKey(c.position), c.key) << c.position;
}

TEST(FirmwareScrambler, DescramblingTwiceRestoresTheBytes) {
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7u + 3u);
  std::vector<uint8_t> work = bytes;
  EXPECT_EQ(descramble_firmware(work.data(), work.size()), work.size());
  EXPECT_NE(work, bytes);
  descramble_firmware(work.data(), work.size());
  EXPECT_EQ(work, bytes);
}

FirmwarePackage Parse(const std::string& header, size_t body_length, bool* valid) {
  FirmwarePackage p;
  *valid = ParsePackageHeader(p, header, body_length);
  return p;
}

TEST(FirmwarePackageHeader, ValidAndInvalidHeaders) {
  const struct {
    const char* header;
    size_t body;
    bool valid;
  } kCases[] = {
      {"MODEL A\nFIRMWARE 1.2.3 0 100", 1124, true},
      {"MODEL A\nFIRMWARE 1.2.3 0 100", 1123, false},            // section one byte past the body
      {"MODEL A\nFIRMWARE: 1.2.3 0 100", 1124, false},           // empty token, five in all
      {"MODEL A\nfirmware\t1.2.3:0:100", 1124, true},            // names ignore case; tab and colon split
      {"MODEL A\nOTHER x", 5000, false},                         // only MODEL counts
      {"MODEL A", 5000, false},                                  // one line
      {"MODEL A\r\nFIRMWARE 1.2.3 0 100\r\n", 5000, false},      // CR stays in the length token
      {"MODEL\nFIRMWARE 1.2.3 0 100", 5000, false},              // MODEL without names ends parsing
      {"FPGA 2.1 0 10\nSENSOR 10 20", 5000, true},
      {"FPGA 2 0 10\nSENSOR 10 20", 5000, false},                // FPGA version needs major.minor
      {"FIRMWARE 1.2.3.4 0 1\nSENSOR 4294967295 1", 5000, false},  // no wrap in the check
      {"FIRMWARE 1.2.3.4 0 1\nSENSOR 4294967296 1", 1u << 30, false},  // beyond 32 bits
      {"MODEL A\nHARDWARE 1.0\nFIRMWARE 1.2.3 0 1", 5000, false},  // HARDWARE needs two versions
      {"MODEL A\nSENSOR  0 1", 5000, false},                     // double space: three tokens
      {"MODEL A\nSENSOR 0 ", 5000, true},                        // empty length reads as 0
  };
  for (const auto& c : kCases) {
    bool valid = false;
    Parse(c.header, c.body, &valid);
    EXPECT_EQ(valid, c.valid) << c.header;
  }
}

TEST(FirmwarePackageHeader, FieldsAndFlags) {
  bool valid = false;
  const FirmwarePackage p = Parse(
      "model CamA CamB\nFIRMWARE 1.2.3 0 100\nFPGA 4.5 100 200\nSENSOR 300 50\nHARDWARE 1.2 3.4\n"
      "MPFSPI 1\nSPI 1\nGIGE 0\nIIC 1x\n",
      2000, &valid);
  ASSERT_TRUE(valid);
  EXPECT_EQ(p.models, (std::vector<std::string>{"CamA", "CamB"}));
  EXPECT_EQ(std::vector<uint32_t>(p.firmware_version, p.firmware_version + 4), (std::vector<uint32_t>{1, 2, 3, 0}));
  EXPECT_EQ(p.firmware_length, 100u);
  EXPECT_EQ(p.fpga_version[0], 4u);
  EXPECT_EQ(p.fpga_version[1], 5u);
  EXPECT_EQ(p.fpga_offset, 100u);
  EXPECT_EQ(p.sensor_offset, 300u);
  EXPECT_EQ(p.sensor_length, 50u);
  EXPECT_EQ(std::vector<uint32_t>(p.hardware, p.hardware + 4), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(p.mpfspi, 1);
  EXPECT_EQ(p.spi, 1);
  EXPECT_EQ(p.gige, 0);
  EXPECT_EQ(p.iic, 0);
}

TEST(FirmwarePackageLoad, GeneratedPackagesAndTheirFaults) {
  const std::string header = "MODEL CamA\nFIRMWARE 1.0.0 0 16\nSENSOR 16 4\n";
  std::vector<uint8_t> firmware(16);
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = uint8_t(0xA0 + i);
  const std::vector<PackageSection> sections{{0, firmware}, {16, {1, 2, 3, 4}}};

  FirmwarePackage p;
  ASSERT_TRUE(LoadFirmwarePackageBytes(WritePackage(header, sections), p));
  const auto fw = p.Section(p.firmware_offset, p.firmware_length);
  EXPECT_EQ(std::vector<uint8_t>(fw.begin(), fw.end()), firmware);
  const auto sensor = p.Section(p.sensor_offset, p.sensor_length);
  EXPECT_EQ(std::vector<uint8_t>(sensor.begin(), sensor.end()), (std::vector<uint8_t>{1, 2, 3, 4}));

  // 1040 bytes in all is too short; 1041 loads.
  EXPECT_FALSE(LoadFirmwarePackageBytes(WritePackage("MODEL A\nSENSOR 0 0", {}, 1024), p));
  EXPECT_TRUE(LoadFirmwarePackageBytes(WritePackage("MODEL A\nSENSOR 0 0", {}, 1025), p));
  // The digest covers the scrambled body, not the plain one.
  EXPECT_FALSE(LoadFirmwarePackageBytes(WritePackage(header, sections, 0, true), p));
  std::vector<uint8_t> damaged = WritePackage(header, sections);
  damaged[1030] ^= 1u;
  EXPECT_FALSE(LoadFirmwarePackageBytes(damaged, p));
  EXPECT_TRUE(p.body.empty());  // a failed load leaves nothing behind
}

TEST(FirmwarePackageLoad, FromFile) {
  const char* tmp = std::getenv("OSTREL_TEST_TMP");
  const std::string dir = tmp != nullptr ? tmp : "/tmp";
  std::system(("mkdir -p '" + dir + "'").c_str());
  const std::string path = dir + "/package.bin";
  const std::vector<uint8_t> file = WritePackage("MODEL A\nSENSOR 0 8", {{0, {9, 9, 9, 9, 9, 9, 9, 9}}});
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  FirmwarePackage p;
  EXPECT_TRUE(LoadFirmwarePackage(path, p));
  EXPECT_EQ(p.sensor_length, 8u);
  EXPECT_FALSE(LoadFirmwarePackage(dir + "/missing.bin", p));
}

TEST(FirmwarePackageModel, NamesMatchAfterTheirMarksAreRemoved) {
  FirmwarePackage p;
  p.models = {"CAM1"};
  const struct {
    const char* camera;
    bool match;
  } kCases[] = {{"CAM1", true},      {"CAM1 (USB3.0)", true}, {"CAM1 (USB2.0)", true},
                {"cam1", false},     {"CAM1X", false},        {"CA M1", true},
                {"CAM1 (USB4.0)", false}};
  for (const auto& c : kCases) EXPECT_EQ(MatchPackageModel(c.camera, p), c.match) << c.camera;
  p.models = {"X", "*"};
  EXPECT_TRUE(MatchPackageModel("anything", p));
}

TEST(FirmwarePackageModel, HardwareRange) {
  FirmwarePackage p;
  EXPECT_TRUE(HardwareVersionAccepted(p, "garbage"));  // no range: never read
  p.hardware[0] = 1, p.hardware[1] = 5, p.hardware[2] = 2, p.hardware[3] = 0;
  const struct {
    const char* version;
    bool accepted;
  } kCases[] = {{"1.5", true}, {"1.4", false}, {"2.0", true}, {"2.1", false}, {"1.10", true}, {"x", false},
                {"1.", false}, {"2.0 rev b", true}};
  for (const auto& c : kCases) EXPECT_EQ(HardwareVersionAccepted(p, c.version), c.accepted) << c.version;
}

}  // namespace
}  // namespace ostrel::accessory
