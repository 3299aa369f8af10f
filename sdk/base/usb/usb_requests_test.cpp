#include "base/usb/usb_requests.h"

#include <gtest/gtest.h>

#include "base/usb/usb_test_support.h"

namespace ostrel {
namespace {

class UsbRequestsTest : public CUsbSimTest {
 protected:
  std::unique_ptr<CUsb> OpenModel(const char* model) {
    cam = sim.Plug(model);
    HRESULT hr = E_FAIL;
    auto usb = Open(*cam, hr);
    EXPECT_EQ(hr, S_OK);
    mark = cam->trace().Mark();
    return usb;
  }
  std::vector<camsim::Op> Requests() { return cam->trace().Since(mark, camsim::OpKind::kVendorRequest); }

  camsim::SimCamera* cam = nullptr;
  size_t mark = 0;
};

TEST_F(UsbRequestsTest, StreamRequestsTakeTheLegacyFormOnOldFirmware) {
  struct Case {
    const char* model;
    bool legacy;
  };
  for (const Case c : {Case{"SIMCMOS", false}, Case{"SIMLEGACY", true}}) {
    auto usb = OpenModel(c.model);
    EXPECT_EQ(StreamReset(*usb), S_OK);
    EXPECT_EQ(SendModeRequest(*usb, 0x5A, 7), S_OK);
    EXPECT_EQ(usb->Pause(1), c.legacy ? S_FALSE : S_OK);  // the slot, for the order of requests
    const auto ops = Requests();
    ASSERT_EQ(ops.size(), c.legacy ? 2u : 3u) << c.model;
    EXPECT_EQ(ops[0].request, 0x2A);
    EXPECT_EQ(ops[0].in, c.legacy);
    EXPECT_EQ(ops[0].length, c.legacy ? 1u : 0u);
    EXPECT_EQ(ops[1].request, 0x2F);
    EXPECT_EQ(ops[1].wire_value, 7);
    EXPECT_EQ(ops[1].in, c.legacy);
    if (!c.legacy) {
      EXPECT_EQ(ops[2].request, 0x89);
      EXPECT_EQ(ops[2].wire_value, 1);
      EXPECT_EQ(ops[2].wire_index, 1);
    }
  }
}

TEST_F(UsbRequestsTest, DeviceFlagIsTrueOnlyForANonZeroByte) {
  struct Case {
    const char* model;
    bool flag;
  };
  for (const Case c : {Case{"SIMCMOS", true}, Case{"SIMLEGACY", false}}) {
    auto usb = OpenModel(c.model);
    uint8_t byte = 0xEE;
    EXPECT_EQ(QueryDeviceFlag(*usb, &byte), c.flag) << c.model;
    EXPECT_EQ(byte, c.flag ? 1 : 0);
    const auto ops = Requests();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].request, 0x2E);
    EXPECT_TRUE(ops[0].in);
  }
  // A failing request is no flag.
  auto usb = OpenModel("SIMCMOS");
  camsim::Faults faults;
  faults.stall_request = 0x2E;
  cam->SetFaults(faults);
  EXPECT_FALSE(QueryDeviceFlag(*usb));
}

// Counts the driver's register part of a region write.
class RoiCountingUsb final : public CUsb {
 public:
  using CUsb::CUsb;
  void WriteRoiRegisters(const RoiRect& rect) override {
    ++writes;
    last = rect;
  }
  int writes = 0;
  RoiRect last;
};

TEST_F(UsbRequestsTest, RoiSizeUpdateSkipsAnUnchangedC2630Region) {
  struct Case {
    uint8_t c2630;
    uint32_t width, height;
    int writes;
  };
  const Case cases[] = {{1, 64, 32, 0}, {1, 64, 30, 1}, {1, 60, 32, 1}, {0, 64, 32, 1}};
  for (const Case& c : cases) {
    RoiCountingUsb usb(&resolution, uint8_t(1), &record, nullptr, "1-5101", 4, c.c2630);
    usb.SetRoi({8, 4, 72, 36});
    usb.m_roi_changed = 1;
    EXPECT_EQ(UpdateRoiSize(usb, c.width, c.height), S_OK);
    EXPECT_EQ(usb.writes, c.writes) << int(c.c2630) << " " << c.width << "x" << c.height;
    EXPECT_EQ(usb.m_roi_changed.load(), 0) << "the sensor has the region, written or not";
    if (c.writes > 0) {
      EXPECT_EQ(usb.last, (RoiRect{8, 4, 72, 36}));
    }
  }
}

}  // namespace
}  // namespace ostrel
