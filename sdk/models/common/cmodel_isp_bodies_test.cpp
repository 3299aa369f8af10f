// The CModel cameras' roster rows by label, and their processor bodies on a simulated
// camera: the set-up under the enable rule and its refused writes, the transfer blocks of both block sizes at both
// depths (a rest of zero, a rest, the height past 16 bits), the processor's window words,
// the paced frame-memory flush, which releases the stream after any refusal, and the
// thermometer.
#include "models/common/cmodel_isp_bodies.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/config/implcfg.h"
#include "models/frame/step_list_test_support.h"

namespace ostrel::models::onboard_isp {
namespace {

using ostrel::testing::Join;

TEST(CModelRows, EachClassFindsItsRosterRow) {
  const struct {
    const char* label;
    uint16_t pid, twin, chip;
  } cases[] = {{"CModel1312", 0x1312, 0x1313, 0x294A}, {"CModel1324", 0x1324, 0x1325, 0x294A},
               {"CModel1300", 0x1300, 0x1301, 0x294A}, {"CModel1322", 0x1322, 0x1323, 0x294A},
               {"CModel138E", 0x138E, 0x138F, 0x294A}, {"CModel13AD", 0x13AD, 0x13AE, 0x511A},
               {"CModel1256", 0x1256, 0x1257, 0x1254}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const FrameRow& row = CModelFrameRow(c.label);
    EXPECT_EQ(row.label, c.label);
    EXPECT_EQ(row.subsystem, 35);
    EXPECT_EQ(row.pids[0], c.pid);
    EXPECT_EQ(row.pids[1], c.twin);
    EXPECT_EQ(row.chip_id, c.chip);
    EXPECT_NE(row.open, nullptr);
  }
  EXPECT_THROW((void)CModelFrameRow("CModel9999"), std::out_of_range);
  EXPECT_THROW((void)CModelFrameRow("CModel132"), std::out_of_range);  // no prefix match
}

class CModelBodies : public ostrel::testing::StepListSimTest {
 protected:
  template <class Fn>
  std::string Ran(Fn fn) {
    log.Start();
    fn();
    return log.Render();
  }
  void RefuseAfter(uint32_t answered) {
    camsim::Faults faults;
    faults.stall_after = answered;
    faults.stall_next = 1;
    cam->SetFaults(faults);
  }
};

TEST_F(CModelBodies, TheSetUpFollowsTheEnableRuleAndStopsAtARefusedWrite) {
  const struct {
    int32_t isp;
    bool raw;
    const char* f200;
  } cases[] = {{1, true, "0x0001"}, {-1, false, "0x0000"}, {0, false, "0x0001"}, {0, true, "0x0000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "isp " << c.isp << (c.raw ? " raw" : ""));
    Implcfg config("TestCam", "");
    config.isp = c.isp;
    config.raw = c.raw;
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Ran([&] { hr = IspInitByRule(device->Port(), &config, {2, 8}); }),
              Join({"W reg 0xF200 ", c.f200, "\nW reg 0xFA00 0x0001\nW reg 0xF400 0x0002\nW reg 0xF600 0x0008\n"}));
    EXPECT_EQ(hr, S_OK);
  }
  // The third write refused: the demosaic code is never written and the failure answers.
  RefuseAfter(2);
  HRESULT hr = S_OK;
  const std::string ran = Ran([&] { hr = IspInitByRule(device->Port(), nullptr, {4, 1}); });
  cam->SetFaults({});
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(ran.find("0xF600"), std::string::npos) << ran;
}

TEST_F(CModelBodies, TransferBlocksByBlockSizeAndDepth) {
  const struct {
    TransferBlock block;
    uint32_t w, h;
    bool deep;
    uint16_t a00, low, high;
  } cases[] = {
      // 8176 bytes: 7 whole 1024-byte blocks, rest 63 units of 16; 8 blocks a line.
      {TransferBlock::k1024, 8176, 5616, false, 63 * 256 + 7, uint16_t(8 * 5616), 0},
      // Deep: 16352 bytes, 15 whole blocks and 992 bytes (62 units of 16); 16 blocks a line.
      {TransferBlock::k1024, 8176, 5616, true, 62 * 256 + 15, uint16_t(16 * 5616), (16 * 5616) >> 16},
      // A whole number of blocks leaves no rest: exactly the whole count.
      {TransferBlock::k1024, 4096, 2160, false, 4, 4 * 2160, 0},
      {TransferBlock::k512, 4096, 2160, false, 8, 8 * 2160, 0},
      // 512-byte blocks: 5600 bytes = 10 whole blocks and 60 units of 8.
      {TransferBlock::k512, 5600, 5600, false, 60 * 256 + 10, uint16_t(11 * 5600), (11 * 5600) >> 16},
      // Deep: 11200 bytes = 21 whole blocks and 448 bytes (56 units of 8).
      {TransferBlock::k512, 5600, 5600, true, 56 * 256 + 21, uint16_t(22 * 5600), (22 * 5600) >> 16},
      {TransferBlock::k1024, 0, 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.block) << " " << c.w << " x " << c.h << (c.deep ? " deep" : ""));
    char want[128];
    std::snprintf(want, sizeof want, "W reg 0x5A00 0x%04X\nW reg 0x5C00 0x%04X\nW reg 0x5E00 0x%04X\n", c.a00, c.low,
                  c.high);
    EXPECT_EQ(Ran([&] { WriteTransferBlocks(device->Port(), c.block, c.w, c.h, c.deep); }), want);
  }
  // Refused words do not stop the others.
  RefuseAfter(0);
  const std::string ran = Ran([&] { WriteTransferBlocks(device->Port(), TransferBlock::k1024, 8176, 10, false); });
  cam->SetFaults({});
  EXPECT_NE(ran.find("0x5E00"), std::string::npos) << ran;
}

TEST_F(CModelBodies, TheProcessorWindowWords) {
  EXPECT_EQ(Ran([&] { WriteIspWindow(device->Port(), 8176, 5616, 13, 31); }),
            "W reg 0xA200 0x07FC\nW reg 0xA400 0x15F0\nW reg 0xA600 0x000D\nW reg 0xA800 0x001F\n");
  // Each word keeps its low 16 bits; a width that is not a multiple of 4 is cut.
  EXPECT_EQ(Ran([&] { WriteIspWindow(device->Port(), 0x40007, 0x10002, 0x10003, 0xFFFF4); }),
            "W reg 0xA200 0x0001\nW reg 0xA400 0x0002\nW reg 0xA600 0x0003\nW reg 0xA800 0xFFF4\n");
}

TEST_F(CModelBodies, TheFlushIsPacedAndAlwaysReleasesTheStream) {
  HRESULT hr = E_FAIL;
  EXPECT_EQ(Ran([&] { hr = DdrFlushCModel(*device); }),
            "W reg 0xB200 0x0001\n+1 ms\nrequest 0x2A value 0\n+30 ms\nW reg 0xB200 0x0000\n+1 ms\n");
  EXPECT_EQ(hr, S_OK);
  // The hold, the reset or the release refused: the first refusal answers, and the
  // release is still sent after a refused reset, so the stream is never left held.
  const struct {
    uint32_t refused;
    const char* ran;
  } cases[] = {
      {1, "W reg 0xB200 0x0001\n+1 ms\nrequest 0x2A value 0\nW reg 0xB200 0x0000\n+1 ms\n"},
      {2, "W reg 0xB200 0x0001\n+1 ms\nrequest 0x2A value 0\n+30 ms\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    RefuseAfter(c.refused);
    hr = S_OK;
    const std::string ran = Ran([&] { hr = DdrFlushCModel(*device); });
    cam->SetFaults({});
    EXPECT_TRUE(FAILED(hr)) << ran;
    EXPECT_EQ(ran, c.ran);
  }
  RefuseAfter(0);
  hr = S_OK;
  (void)Ran([&] { hr = DdrFlushCModel(*device); });
  cam->SetFaults({});
  EXPECT_TRUE(FAILED(hr));
}

TEST_F(CModelBodies, TheThermometerInTenthsAndItsFailure) {
  cam->SetTemperatureEighths(-13);  // -1.625 degrees
  int16_t tenths = 0;
  ASSERT_EQ(GetTemperatureCModel(*device, &tenths), S_OK);
  EXPECT_EQ(tenths, -16);
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  tenths = 777;
  EXPECT_EQ(GetTemperatureCModel(*device, &tenths), E_FAIL);
  EXPECT_EQ(tenths, 777);
  cam->SetFaults({});
  EXPECT_EQ(GetTemperatureCModel(*device, nullptr), E_POINTER);
}

}  // namespace
}  // namespace ostrel::models::onboard_isp
