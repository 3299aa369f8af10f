// The generic-CMOS driver (C1, C2) on simulated cameras of its catalogue records: the
// start-up tables in order, exposure, gain, speed, region, temperature, guide pulse
// and 12-bit frames, against the FPGA writes and requests the camera saw.
#include "models/group1/cmos_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "camsim/frame_pattern.h"
#include "camsim/frame_stream.h"
#include "camsim/group1_profiles.h"
#include "models/frame/driver_test_support.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

struct CmosDriverTest : testing::DriverSimTest<CmosDriver, CmosRow> {
  // FPGA writes since `mark` as {register, value} words.
  std::vector<uint16_t> FpgaWrites(size_t mark) {
    std::vector<uint16_t> words;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == Space::kFpga) words.insert(words.end(), {uint16_t(op.address), uint16_t(op.value)});
    }
    return words;
  }
  static bool Contains(const std::vector<uint16_t>& haystack, const std::vector<uint16_t>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
  }
};

TEST_F(CmosDriverTest, C1StartUpSendsItsTablesAndStreams) {
  CmosDriver& d = Open(20, "SIM-M15D0", kRowC1);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const std::vector<uint16_t> writes = FpgaWrites(mark);
  // Standby, the first table (its wait left out of the trace), then the second.
  EXPECT_TRUE(Contains(writes, {0x1002, 0x0001, 0x1002, 0x9210, 0x1002, 0x9302, 0x1002, 0x9410, 0x1002, 0x9502,
                                0x1002, 0x0520}));
  EXPECT_TRUE(Contains(writes, {0x1008, 0x30AF, 0x1008, 0x3110, 0x1002, 0x1500, 0x1002, 0x1F00, 0x1002, 0xA0A4,
                                0x1002, 0xA508, 0x1003, 0x0003}));
  // The window of the full frame and the 10 ms frame length at line length 3400.
  EXPECT_EQ(Fpga(0xA200), 1920u / 4);
  EXPECT_EQ(Fpga(0xA400), 1200u);
  EXPECT_EQ(Fpga(0xA800), 0x0Du);
  EXPECT_EQ(Fpga(0x5000), 1320u);
  EXPECT_EQ(Fpga(0x0A00), 0xFFFFu);
  d.StopCamera();
  EXPECT_EQ(Fpga(0x1002), 0x0001u);
}

TEST_F(CmosDriverTest, C1ExposureGainSpeedAndRegion) {
  CmosDriver& d = Open(20, "SIM-M15D0", kRowC1);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(Fpga(0x8000), 2600u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(FpgaWrites(mark), (std::vector<uint16_t>{0x1002, 0x0C01, 0x1002, 0x9AC0, 0x1002, 0x9B04, 0x4000, 0,
                                                      0x5000, 1320, 0x1002, 0x0C00}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(FpgaWrites(mark), (std::vector<uint16_t>{0x1002, 0x0C01, 0x1004, 0x0400 | 60, 0x1004, 0x0500, 0x1002,
                                                      0x0C00}));
  const RoiRect aligned = d.AlignRoi({100, 100, 200, 200});
  EXPECT_EQ(aligned, (RoiRect{96, 96, 464, 400}));
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(Fpga(0xA200), 368u / 4);
  EXPECT_EQ(Fpga(0xA400), 304u);
  EXPECT_EQ(Fpga(0xB200), 0u);  // the window ends with a DDR flush
  EXPECT_EQ(d.window_height(), 304u);
  EXPECT_EQ(d.SetLedState(0, 2, 0), E_NOTIMPL);
  EXPECT_EQ(d.GetCaps() & 0x10, 0x10u);  // version 0x0101
}

TEST_F(CmosDriverTest, C2TemperatureGuidePulseAndBlackLevel) {
  CmosDriver& d = Open(21, "SIM-M1541", kRowC2);
  EXPECT_EQ(d.GetCaps() & 0x10, 0u);  // version 0x0100
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 335);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.St4PlusGuide(0, 100), S_OK);
  const std::vector<camsim::Op> requests = cam->trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].request, 0x82);
  EXPECT_EQ(requests[0].wire_value, 6);
  EXPECT_EQ(requests[0].wire_index, 20);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);  // 8-bit output: x 16
  EXPECT_EQ(FpgaWrites(mark), (std::vector<uint16_t>{0x1002, 0x0801, 0x1004, 0x54A0, 0x1004, 0x5500, 0x1002,
                                                      0x0800}));
}

TEST_F(CmosDriverTest, TwelveBitFramesComeBackInOrder) {
  CmosDriver& d = Open(21, "SIM-M1541", kRowC2);
  camsim::FrameStream stream(*cam, SmallFrames({16, 8, camsim::PixelEncoding::kRaw16Rotated, 12}));
  ASSERT_EQ(d.StartCamera(0), S_OK);  // 0x0A00 = 0xFFFF starts the stream
  std::vector<uint8_t> buffer(16 * 8 * 2);
  PlbFrame frame;
  frame.data = buffer.data();
  frame.pixel_format = RAW12;
  frame.trailer_length = 99;  // whatever the record held: this family has no trailer
  ASSERT_EQ(d.ReadFrame(frame, 16, 8, nullptr), 1);
  d.StopCamera();
  driver.reset();
  EXPECT_EQ(frame.trailer_length, 0u);
  EXPECT_EQ(frame.info.flag, 0u);
  bool all_match = true;
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      const size_t at = (size_t(y) * 16 + x) * 2;
      const uint16_t got = uint16_t(buffer[at] | buffer[at + 1] << 8);
      const uint16_t want = camsim::PatternSample(x, y, 0, 0, 12);
      bool match = got == want;
      for (uint64_t f = 1; f < 4 && !match; ++f) match = got == camsim::PatternSample(x, y, 0, f, 12);
      all_match &= match;
    }
  }
  EXPECT_TRUE(all_match);
}

}  // namespace
}  // namespace ostrel
