// The bridge-register writes on a simulated camera: rows in order as FPGA writes, a wait
// row as a host wait, the first failure ending a table, and the single-write form that
// sends every row and answers the first failure (on a generic CMOS camera: the FPGA takes
// the writes whatever the sensor behind it).
#include "models/cmos_a/fpga_bridge_sensor.h"

#include <gtest/gtest.h>

#include "base/usb/usb_test_support.h"
#include "camsim/model_facts.h"
#include "models/cmos_a/bridge_sensor_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {
namespace {

using testing::FpgaWrites;
using testing::Pairs;

TEST(FpgaBridgeSensor, TheSensorRegisterIsTheHighByteAndItsValueTheLow) {
  EXPECT_EQ(BridgeWord(0x0C, 0x5A), 0x0C5A);
  EXPECT_EQ(BridgeRow(0x1003, 0x2C, 0x3C), (FpgaRow{0x1003, 0x2C3C}));
  HwList list;
  Bridge(list, 0x1000, 0x0B, 0x104);  // only the low byte is the value
  EXPECT_EQ(list.triples().front().value, 0x0B04);
}

struct FpgaBridgeWriteTest : CUsbSimTest {
  std::unique_ptr<CUsb> OpenCamera() {
    cam = &sim.Plug(*camsim::FindProfile("SIM-M15D0"));
    HRESULT hr = E_FAIL;
    auto usb = Open(*cam, hr);
    EXPECT_EQ(hr, S_OK);
    return usb;
  }
  camsim::SimCamera* cam = nullptr;
};

TEST_F(FpgaBridgeWriteTest, RowsGoOutInOrderAndAWaitRowWaits) {
  auto usb = OpenCamera();
  const FpgaRow rows[] = {BridgeRow(0x1002, 0x5C, 0x18), FpgaWait(10), {0x6600, 4}};
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(WriteFpgaRows(*usb, rows), S_OK);
  EXPECT_GE(win::SteadyMs() - start, 10u);
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x1002, 0x5C18}, {0x6600, 4}}));
  EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kUnknown), 0u);
}

TEST_F(FpgaBridgeWriteTest, TheFirstFailureEndsATableButNotTheSingleWrites) {
  auto usb = OpenCamera();
  HwList list;
  list.Fpga(0x1000, 0x0A11).Fpga(0x1000, 0x0B02).Fpga(0x8000, 1900);
  size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(WriteFpgaList(*usb, list)));
  EXPECT_EQ(FpgaWrites(*cam, mark), Pairs{}) << "nothing after the failed first row";
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(WriteFpgaEach(*usb, list)));
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x1000, 0x0B02}, {0x8000, 1900}}));
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = 2});
  EXPECT_TRUE(FAILED(WriteFpgaEach(*usb, list))) << "a failure after a success is answered too";
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x1000, 0x0A11}, {0x1000, 0x0B02}}));
}

}  // namespace
}  // namespace ostrel::models::cmos_a
