// The stored camera name and the named device values.
#include "base/sensor/sensor_name_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/sensor/cam.h"
#include "base/sensor/capability.h"
#include "base/sensor/sensor_named_values.h"
#include "base/sensor/sensor_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

TEST(NameRecord, RoundTripsThroughDeviceStorage) {
  testing::FakePort port;
  ASSERT_EQ(WriteName(port, "Left scope"), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(port.eeprom.data()), 18), "$NAMEV1$Left scope");
  EXPECT_TRUE(std::all_of(port.eeprom.begin() + 18, port.eeprom.begin() + 72, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(port.eeprom[72], 0xFF);  // nothing written past the record
  char name[kNameSize];
  std::memset(name, 'x', sizeof(name));
  ASSERT_EQ(ReadName(port, name), S_OK);
  EXPECT_STREQ(name, "Left scope");
}

TEST(NameRecord, LongNamesAreRefusedBeforeAnyTransfer) {
  testing::FakePort port;
  EXPECT_EQ(WriteName(port, std::string(64, 'n').c_str()), E_INVALIDARG);
  EXPECT_TRUE(port.ops.empty());
  ASSERT_EQ(WriteName(port, std::string(63, 'n').c_str()), S_OK);
  char name[kNameSize];
  ASSERT_EQ(ReadName(port, name), S_OK);
  EXPECT_EQ(std::string(name), std::string(63, 'n'));
}

TEST(NameRecord, ReadBackMismatchAndFailuresAreReported) {
  testing::FakePort worn;
  worn.eeprom_write_limit = 40;  // the storage keeps only part of the record
  EXPECT_EQ(WriteName(worn, "a name longer than thirty-two bytes"), E_CRC_MISMATCH);
  testing::FakePort failing;
  failing.fail_at = 1;
  EXPECT_EQ(WriteName(failing, "x"), E_GEN_FAILURE);
}

TEST(NameRecord, ReadAnswersByRecordState) {
  char name[kNameSize] = "unchanged";
  testing::FakePort blank;  // erased storage: wrong magic
  EXPECT_EQ(ReadName(blank, name), E_UNEXPECTED);
  testing::FakePort tiny;
  tiny.eeprom.resize(40);
  EXPECT_EQ(ReadName(tiny, name), E_NOTIMPL);
  testing::FakePort empty;
  std::memcpy(empty.eeprom.data(), kNameMagic, 8);
  std::fill(empty.eeprom.begin() + 8, empty.eeprom.begin() + 72, 0);
  empty.eeprom[20] = 'z';  // beyond the first eight name bytes
  EXPECT_EQ(ReadName(empty, name), S_FALSE);
  EXPECT_STREQ(name, "unchanged");
  testing::FakePort failing;
  failing.fail_at = 0;
  EXPECT_EQ(ReadName(failing, name), E_GEN_FAILURE);
  // A foreign record filling all 64 name bytes still reads as terminated text.
  testing::FakePort full;
  std::memcpy(full.eeprom.data(), kNameMagic, 8);
  std::fill(full.eeprom.begin() + 8, full.eeprom.begin() + 72, 'q');
  ASSERT_EQ(ReadName(full, name), S_OK);
  EXPECT_EQ(std::string(name), std::string(63, 'q'));
}

struct NamedValues : ::testing::Test {
  win::VirtualClockScope clock;
  testing::FakePort port;
  NamedValueDevice device{0x0547, 0x1234, kCapOemId};
  char out[kNamedValueOutSize];
  NamedValues() { std::memset(out, 0x7F, sizeof(out)); }
};

TEST_F(NamedValues, IdsRevisionAndUnknownKeys) {
  uint16_t id = 0;
  ASSERT_EQ(UsbReadNamedValue(port, device, "pid", &id), S_OK);
  EXPECT_EQ(id, 0x1234);
  ASSERT_EQ(UsbReadNamedValue(port, device, "vid", &id), S_OK);
  EXPECT_EQ(id, 0x0547);
  EXPECT_EQ(UsbReadNamedValue(port, device, "revision", nullptr), 0x0100);
  EXPECT_EQ(UsbReadNamedValue(port, device, "colour", out), E_NOTIMPL);
  EXPECT_EQ(UsbWriteNamedValue(port, "colour", "red"), E_NOTIMPL);
}

TEST_F(NamedValues, NameIsReadableAndWritable) {
  ASSERT_EQ(UsbWriteNamedValue(port, "name", "North pier"), S_OK);
  ASSERT_EQ(UsbReadNamedValue(port, device, "name", out), S_OK);
  EXPECT_STREQ(out, "North pier");
}

TEST_F(NamedValues, OemIdNeedsItsCapabilityAndARealValue) {
  port.regs[0xF700] = 0x00AB;
  port.regs[0xF500] = 0xCDEF;
  uint32_t id = 0;
  ASSERT_EQ(UsbReadNamedValue(port, device, "oemid", &id), S_OK);
  EXPECT_EQ(id, 0x00ABCDEFu);
  port.regs[0xF700] = 0x9999;
  port.regs[0xF500] = 0x9999;
  EXPECT_EQ(UsbReadNamedValue(port, device, "oemid", &id), E_NOTIMPL);
  device.caps = 0;
  EXPECT_EQ(UsbReadNamedValue(port, device, "oemid", &id), E_NOTIMPL);
}

TEST_F(NamedValues, McuVersionText) {
  port.regs[0xFD00] = 0x0203;  // 3.2
  port.regs[0xFB00] = 0x1801;  // .1, 2024
  port.regs[0xF900] = 0x1F0C;  // 12, 31
  ASSERT_EQ(UsbReadNamedValue(port, device, "mcuversion", out), S_OK);
  EXPECT_STREQ(out, "3.2.1.20241231");
  EXPECT_EQ(port.Writes().front(), (std::pair<uint16_t, uint32_t>{0x4F00, 1}));
  port.regs[0xFD00] = port.regs[0xFB00] = port.regs[0xF900] = 0xFFFF;
  ASSERT_EQ(UsbReadNamedValue(port, device, "mcuversion", out), S_OK);
  EXPECT_STREQ(out, "255.255.255.2255255255");  // the longest text: 22 bytes
  port.regs[0xFD00] = port.regs[0xFB00] = port.regs[0xF900] = 0x9999;
  EXPECT_EQ(UsbReadNamedValue(port, device, "mcuversion", out), E_NOTIMPL);
}

TEST_F(NamedValues, VersionTextsAreAlwaysTerminated) {
  port.in_replies[0x1E] = std::vector<uint8_t>(20, 'F');  // the device offers more than 16
  ASSERT_EQ(UsbReadNamedValue(port, device, "fwversion", out), S_OK);
  EXPECT_EQ(std::string(out), std::string(16, 'F'));
  port.in_replies[0x1F] = {'1', '.', '2'};
  ASSERT_EQ(UsbReadNamedValue(port, device, "hwversion", out), S_OK);
  EXPECT_STREQ(out, "1.2");
  port.in_replies[0x1F] = {};
  EXPECT_EQ(UsbReadNamedValue(port, device, "hwversion", out), E_FAIL);
}

}  // namespace
}  // namespace ostrel
