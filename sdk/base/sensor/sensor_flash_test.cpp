// Flash command dispatcher and the USB base's block operations.
#include "base/sensor/sensor_flash.h"

#include <gtest/gtest.h>

#include "base/sensor/sensor_test_support.h"

namespace ostrel {
namespace {

// A flash of two zones: zone 1 holds 0x40000 bytes in 1024-byte blocks.
struct FakeFlash {
  bool busy = false;
  std::vector<std::string> calls;
  uint32_t FlashZoneSize(uint8_t zone) { return zone == 1 ? 0x40000 : 0; }
  bool FlashBusy() { return busy; }
  int32_t FlashBlockOf(uint8_t zone, uint32_t address) { return zone == 1 ? int32_t(address / 1024) : -1; }
  int32_t FlashBlockRead(int32_t block, void*, uint32_t length) {
    calls.push_back("read " + std::to_string(block) + " " + std::to_string(length));
    return int32_t(length);
  }
  HRESULT FlashBlockWrite(int32_t block, const void*, uint32_t length) {
    calls.push_back("write " + std::to_string(block) + " " + std::to_string(length));
    return S_OK;
  }
  HRESULT FlashBlockErase(int32_t block, uint32_t length) {
    calls.push_back("erase " + std::to_string(block) + " " + std::to_string(length));
    return S_OK;
  }
};

constexpr uint32_t Zone1(uint32_t op) { return (1u << 24) | op; }

TEST(RwcFlash, AnswersSizesStateAndPending) {
  FakeFlash flash;
  EXPECT_EQ(RwcFlashDispatch(flash, Zone1(0), 0, 0, nullptr), 0x40000);
  EXPECT_EQ(RwcFlashDispatch(flash, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(RwcFlashDispatch(flash, Zone1(1), 0, 0, nullptr), 0x10000);
  EXPECT_EQ(RwcFlashDispatch(flash, Zone1(2), 0, 0, nullptr), 1024);
  EXPECT_EQ(RwcFlashDispatch(flash, Zone1(3), 0, 0, nullptr), S_OK);
  flash.busy = true;
  EXPECT_EQ(RwcFlashDispatch(flash, Zone1(3), 0, 0, nullptr), E_PENDING);
  EXPECT_EQ(RwcFlashDispatch(flash, Zone1(84), 0, 0, nullptr), 3000);
  EXPECT_EQ(RwcFlashDispatch(flash, Zone1(7), 0, 0, nullptr), E_INVALIDARG);
}

TEST(RwcFlash, PagesAndErasesAreCheckedAgainstTheZone) {
  FakeFlash flash;
  uint8_t page[1024] = {};
  struct Case {
    uint32_t command, address, length;
    bool buffer;
    int32_t expected;
  };
  const Case cases[] = {
      {Zone1(4), 2048, 1024, true, 1024},
      {Zone1(5), 0x3FC00, 1024, true, S_OK},
      {Zone1(4), 100, 1024, true, E_INVALIDARG},        // not on a page
      {Zone1(4), 2048, 2048, true, E_INVALIDARG},       // more than a page
      {Zone1(4), 2048, 512, true, E_INVALIDARG},        // part of a page
      {Zone1(4), 2048, 1024, false, E_INVALIDARG},      // no buffer
      {Zone1(5), 0x40000, 1024, true, E_INVALIDARG},    // past the zone
      {Zone1(5), 0xFFFFFC00, 1024, true, E_INVALIDARG}, // wraps 32 bits
      {(2u << 24) | 4, 0, 1024, true, E_INVALIDARG},    // empty zone
      {Zone1(6), 0x20000, 0x20000, false, S_OK},
      {Zone1(6), 0x30000, 0x20000, false, E_INVALIDARG},
      {Zone1(6), 0x1000, 0x10000, false, E_INVALIDARG},
      {Zone1(6), 0x10000, 0x1000, false, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RwcFlashDispatch(flash, c.command, c.address, c.length, c.buffer ? page : nullptr), c.expected)
        << std::hex << c.command << " " << c.address << " " << c.length;
  }
  EXPECT_EQ(flash.calls, (std::vector<std::string>{"read 2 1024", "write 255 1024", "erase 128 131072"}));
}

TEST(UsbFlash, BlockWriteAndEraseRegisters) {
  testing::FakePort port;
  const uint8_t data[4] = {1, 2, 3, 4};
  ASSERT_EQ(UsbFlashBlockWrite(port, 0x12345, data, 4), S_OK);
  ASSERT_EQ(port.ops.size(), 4u);
  EXPECT_EQ(port.Writes(), (std::vector<std::pair<uint16_t, uint32_t>>{{0x3300, 0x2345}, {0x3500, 1}, {0x2100, 1}}));
  EXPECT_EQ(port.ops[2].request, 0xD9);
  EXPECT_EQ(port.ops[2].reg, 0x3700);
  EXPECT_EQ(port.ops[2].data, (std::vector<uint8_t>{1, 2, 3, 4}));
  testing::FakePort failing;
  failing.fail_at = 2;
  EXPECT_EQ(UsbFlashBlockWrite(failing, 1, data, 4), E_GEN_FAILURE);
  EXPECT_EQ(failing.Count("w"), 2u);  // no commit after a failed transfer

  port.ops.clear();
  ASSERT_EQ(UsbFlashBlockErase(port, 0x10002, 0x30000), S_OK);
  EXPECT_EQ(port.ops.back().words,
            (std::vector<uint16_t>{0x2500, 2, 0x2700, 1, 0x2900, 0, 0x2C00, 3, 0x2300, 1}));
  port.regs[0x2E00] = 1;
  EXPECT_TRUE(UsbFlashBusy(port));
  port.regs[0x2E00] = 0;
  EXPECT_FALSE(UsbFlashBusy(port));
}

}  // namespace
}  // namespace ostrel
