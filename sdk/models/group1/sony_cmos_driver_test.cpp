// The shared-scheme family-A driver on simulated cameras of its catalogue records:
// open with the chip id, start-up, speed, exposure, gain, region and frames, each
// checked against the registers the camera saw.
#include "models/common/sony_cmos_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/group1_profiles.h"
#include "models/frame/driver_test_support.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

using SonyCmosDriverTest = testing::DriverSimTest<SonyCmosDriver, SonyCmosRow>;

TEST_F(SonyCmosDriverTest, A1StartsStreamsAndStops) {
  SonyCmosDriver& d = Open(0, "SIM-M15D3", kRowA1);
  // The mark is taken after Open, so the checks on the trace below cover only what StartCamera
  // itself wrote.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Standby, sensor mode, the full 3536 x 3536 window, then the sensor start.
  EXPECT_EQ(I2c(0x3014), 4u);
  EXPECT_EQ(I2c(0x3015), 3u);
  // Width is programmed in units of four pixels (3536 / 4 = 884), while 0x0900 takes the height in
  // lines unscaled.
  EXPECT_EQ(Reg(0x0800), 3536u / 4);
  EXPECT_EQ(Reg(0x0900), 3536u);
  EXPECT_EQ(Reg(0x0A00), 4u);
  EXPECT_EQ(Reg(0x0B00), 0x22u);
  // The sensor window is 48 wider than the delivered image: 3536 + 48 = 3584 = 0x0E00, held as low
  // byte 0x00 in 0x303E and high byte 0x0E in 0x303F.
  EXPECT_EQ(I2c(0x303E) | I2c(0x303F) << 8, 3536u + 48);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  const std::vector<camsim::Op> writes = cam->trace().Since(mark, OpKind::kRegisterWrite);
  ASSERT_FALSE(writes.empty());
  // Order matters here, not just presence: 0xEE00 must be the last register write of the whole
  // start-up, so a step appended to StartCamera after it fails this check.
  EXPECT_EQ(writes.back().address, 0xEE00u);
  EXPECT_EQ(d.window_width(), 3536u);
  d.StopCamera();
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(I2c(0x3000), 1u);
}

TEST_F(SonyCmosDriverTest, A1SpeedExposureAndGainReachTheCamera) {
  SonyCmosDriver& d = Open(0, "SIM-M15D3", kRowA1);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeedInternal(2, true), S_OK);
  EXPECT_EQ(Reg(0x0700), 450u);  // USB3, 8 bits
  // Ring of the 3536 x 3536 window.
  EXPECT_EQ(Reg(0xB600), d.ring_depth());
  EXPECT_EQ(d.ring_depth(), RingOf(3536, 3536, false).depth);
  struct Case {
    uint32_t t, frame_length, shutter;
  };
  // The values fit 9 time units per line. 1000 gives 111 lines, which fit the shortest frame of
  // 3536 + 404 = 3940, so the shutter is 3940 - 111 = 3829. 100000 gives 11111 lines, too many for
  // that frame, so it grows to 11111 + 8 = 11119 and the shutter rests at 16. The longest case
  // needs both length registers: 111111119 is 0x069F in 0x0500 and 0x6BCF in 0x0600.
  for (const Case& c : {Case{100000, 11119, 16}, Case{1000, 3940, 3829}, Case{1000000000, 111111119, 16}}) {
    ASSERT_EQ(d.SetExpoTimeInternal(c.t), S_OK);
    EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), c.frame_length) << c.t;
    EXPECT_EQ(I2c(0x3050) | I2c(0x3051) << 8, c.shutter) << c.t;
    EXPECT_EQ(I2c(0x3001), 0u);
  }
  // The record's default conversion gain is high: 200 % x 1.67.
  ASSERT_EQ(d.PlbGetCG(), 1);
  // The expected code 34 belongs to a total of 334 %, so it holds only in high conversion gain;
  // asserting the mode first keeps a changed default from looking like a gain error.
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x3070), 34u);
  EXPECT_EQ(I2c(0x3071), 0u);
}

TEST_F(SonyCmosDriverTest, A1RegionAlignsAndProgramsTheWindow) {
  SonyCmosDriver& d = Open(0, "SIM-M15D3", kRowA1);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // An all-zero rectangle stands for the full window, both here and in WriteRoiRegisters.
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 3536, 3536}));
  const RoiRect aligned = d.AlignRoi({3436, 100, 3536, 400});
  // The requested width of 100 is raised to 320. The right edge is already at the sensor's limit,
  // so the left edge moves instead: 3536 - 320 = 3216. The height of 300 passes unchanged.
  EXPECT_EQ(aligned, (RoiRect{3216, 100, 3536, 400}));
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(Reg(0x0800), 320u / 4);
  EXPECT_EQ(Reg(0x0900), 300u);
  EXPECT_EQ(I2c(0x303C) | I2c(0x303D) << 8, 3216u);
  EXPECT_EQ(I2c(0x3044) | I2c(0x3045) << 8, 100u);
  // The height carries the same margin of 48 as the width: 300 + 48 = 348. The start positions
  // above are written without an offset.
  EXPECT_EQ(I2c(0x3046) | I2c(0x3047) << 8, 348u);
  // The exposure follows the new window height.
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // 1000 is still 111 lines and fits the shortest frame, now 300 + 404 = 704. A driver that kept
  // the old height would write 3940.
  EXPECT_EQ(Reg(0x0600), 300u + 404);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(d.window_height(), 3536u);
}

TEST_F(SonyCmosDriverTest, BinnedWindowsOfA7AndA9) {
  struct Case {
    size_t record;
    const char* model;
    const SonyCmosRow& row;
    uint32_t a00, b00;
    bool sensor_written;
  };
  const Case cases[] = {{12, "SIM-M15B2", kRowA7, 0, 10, true}, {16, "SIM-M157E", kRowA9, 1, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    SonyCmosDriver& d = Open(c.record, c.model, c.row);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(1), S_OK);
    EXPECT_EQ(Reg(0x0A00), c.a00);
    EXPECT_EQ(Reg(0x0B00), c.b00);
    bool sensor_window = false;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      // Either address sets the flag, so the A9 case passes only if neither register was written
      // during start-up.
      sensor_window |= op.space == Space::kSonyI2c && (op.address == 0x303E || op.address == 0x3042);
    }
    EXPECT_EQ(sensor_window, c.sensor_written);
    driver.reset();
  }
}

TEST_F(SonyCmosDriverTest, FramesThroughThePipelinePart) {
  SonyCmosDriver& d = Open(0, "SIM-M15D3", kRowA1);
  // The stream must exist before StartCamera, whose write to 0x0100 sets it going. Its frames are
  // 64 x 48 whatever window the driver programmed, so ReadFrame is given that size.
  camsim::FrameStream stream(*cam, SmallFrames({64, 48, camsim::PixelEncoding::kRaw8, 8}));
  ASSERT_EQ(d.StartCamera(0), S_OK);  // 0x0100 = 0xFFFF starts the stream
  // One byte per pixel plus the 68-byte trailer: 3072 + 68 = 3140.
  std::vector<uint8_t> buffer(64 * 48 + 68);
  std::vector<uint32_t> sequence;
  for (int i = 0; i < 3; ++i) {
    PlbFrame frame;
    frame.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(frame, 64, 48, nullptr), 1);
    EXPECT_EQ(frame.trailer_length, 68u);
    EXPECT_EQ(frame.info.flag & 0x3, 0x3u);
    sequence.push_back(frame.info.seq);
  }
  d.StopCamera();
  // The driver belongs to the fixture and would otherwise outlive the local stream; `d` must not
  // be used after this.
  driver.reset();
  // Only the steps are compared, so the number of the first frame is left open.
  EXPECT_EQ(sequence[1], sequence[0] + 1);
  EXPECT_EQ(sequence[2], sequence[1] + 1);
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST(SonyCmosLists, BlackLevelByRowDepthAndHdr) {
  struct Case {
    const char* what;
    BlackLevelForm form;
    uint32_t b;
    bool deep, hdr;
    std::vector<HwTriple> list;
  };
  const Case cases[] = {
      {"A1 8-bit", BlackLevelForm::kA1, 70, false, false,
       {{kTargetFpga, 0x1F10, 280}, {kTargetSensor34, 0x30DC, 280 & 0xFF}, {kTargetSensor34, 0x30DD, 1}}},
      {"A1 high depth", BlackLevelForm::kA1, 1984, true, false,
       {{kTargetFpga, 0x1F10, 31}, {kTargetSensor34, 0x30DC, 31}, {kTargetSensor34, 0x30DD, 0}}},
      {"A1 HDR 8-bit", BlackLevelForm::kA1, 70, false, true,
       {{kTargetFpga, 0x1F10, 4}, {kTargetSensor34, 0x30DC, 0}, {kTargetSensor34, 0x30DD, 1}}},
      {"A1 HDR high depth", BlackLevelForm::kA1, 70, true, true,
       {{kTargetFpga, 0x1F10, 512}, {kTargetSensor34, 0x30DC, 128}, {kTargetSensor34, 0x30DD, 0}}},
      {"A7 HDR", BlackLevelForm::kA7, 70, false, true, {{kTargetSensor34, 0x30DC, 0}, {kTargetSensor34, 0x30DD, 0}}},
      {"A8 HDR", BlackLevelForm::kA8, 70, false, true,
       {{kTargetSensor34, 0x30DC, 128}, {kTargetSensor34, 0x30DD, 64}}},
      {"A9 8-bit", BlackLevelForm::kA9, 100, false, false,
       {{kTargetSensor34, 0x30E2, 400 & 0xFF}, {kTargetSensor34, 0x30E3, 1}}},
  };
  // Whole lists are compared, so the order and number of writes count too. The FPGA takes a level
  // in one write, the sensor as low and high byte: at 8 bits 70 * 4 = 280 goes out as 24 and 1,
  // and at high depth 1984 / 64 = 31 as 31 and 0.
  for (const Case& c : cases) EXPECT_EQ(SonyBlackLevelList(c.form, c.b, c.deep, c.hdr).triples(), c.list) << c.what;
}

TEST(SonyCmosLists, A8TemperatureAndHdrKb) {
  EXPECT_EQ(A8TemperatureTenths(0), -450);
  // The scale is linear in tenths of a degree, from -45.0 to 130.0; half of the raw range adds
  // half of the 1750 span: -450 + 875 = 425.
  EXPECT_EQ(A8TemperatureTenths(32768), 425);
  EXPECT_EQ(A8TemperatureTenths(65535), 1300);
  const std::vector<HwTriple> kb = {{kTargetSensor34, 0x304C, 45}, {kTargetFpga, 0x1F0C, 43}, {kTargetFpga, 0x1F0D, 24}};
  EXPECT_EQ(A8HdrKbList(2048, 24).triples(), kb);
  // Index 1 is the FPGA 0x1F0C entry; the smallest ratio tried here still gives 29 there.
  EXPECT_EQ(A8HdrKbList(1, 0).triples()[1].value, 29);
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;

// Position of the first operation after `from` that `match` accepts; npos when none.
template <class Match>
size_t Find(const std::vector<Op>& ops, Match match, size_t from = 0) {
  for (size_t i = from; i < ops.size(); ++i) {
    if (match(ops[i])) return i;
  }
  // npos is the largest size_t and compares greater than every real position, so callers must rule
  // it out before they compare the order of two results.
  return std::string::npos;
}
auto Write(Space space, uint32_t address) {
  // Captured by value, because the predicate outlives the parameters. The space is part of the
  // match: the same address can exist in the FPGA and in the sensor.
  return [=](const Op& op) { return op.kind == OpKind::kRegisterWrite && op.space == space && op.address == address; };
}
// The conversion-gain block: the bulk list whose first row is `first`.
size_t BlockAt(const std::vector<Op>& ops, uint32_t first) {
  // Writing the bound as i + 1 keeps ops[i + 1] in range and also holds for an empty trace, where
  // size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < ops.size(); ++i) {
    if (ops[i].kind == OpKind::kBulkListBegin && ops[i + 1].address == first) return i;
  }
  return std::string::npos;
}

using SonyConversionGainTest = testing::DriverSimTest<SonyCmosDriver, SonyCmosRow>;

TEST_F(SonyConversionGainTest, BlocksThenExposureBlackLevelAndGainInTheRowsOrder) {
  struct Case {
    size_t record;
    const char* model;
    const SonyCmosRow& row;
    uint32_t hdr_first, normal_first;  // first sensor register of each block
    size_t hdr_rows, normal_rows;
    bool exposure_first;
  };
  const Case cases[] = {{0, "SIM-M15D3", kRowA1, 0x3030, 0x301A, 30, 28, false},
                        {12, "SIM-M15B2", kRowA7, 0x301A, 0x301A, 21, 18, true},
                        {14, "SIM-M1558", kRowA8, 0x301A, 0x301A, 16, 15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    SonyCmosDriver& d = Open(c.record, c.model, c.row);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    for (const int32_t mode : {2, 1, 0}) {
      SCOPED_TRACE(mode);
      const bool hdr = mode == 2;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.SetConversionGain(mode), S_OK);
      const std::vector<Op> ops = cam->trace().Since(mark);
      // A7 and A8 start both blocks at 0x301A, so the address alone does not tell the modes apart.
      // For A7 the row count does (22 against 20); for A8 both counts are 17, and the check of
      // 0x0C00 decides.
      const size_t block = BlockAt(ops, hdr ? c.hdr_first : c.normal_first);
      ASSERT_NE(block, std::string::npos);
      // The block's rows, then FPGA 0x0C00 (and the mode register 0x3030 outside HDR).
      EXPECT_EQ(ops[block].value, (hdr ? c.hdr_rows + 1 : c.normal_rows + 2));
      EXPECT_EQ(Reg(0x0C00), hdr ? 2u : 0u);
      // In HDR 0x3030 is not a plain mode register for every row: A1's HDR block itself begins
      // there.
      if (!hdr) {
        EXPECT_EQ(I2c(0x3030), uint32_t(mode));
      }
      const size_t exposure = Find(ops, Write(Space::kRegister, 0x0600));
      const size_t gain = Find(ops, Write(Space::kSonyI2c, 0x3070));
      ASSERT_NE(exposure, std::string::npos);
      ASSERT_NE(gain, std::string::npos);
      EXPECT_EQ(exposure < block, c.exposure_first);
      // Find returns the first match, so this also proves that no gain was written before the
      // block or the exposure.
      EXPECT_GT(gain, std::max(block, exposure));
      // A1 re-applies its black level (FPGA 0x1F10) between the exposure and the gain.
      const size_t black = Find(ops, Write(Space::kRegister, 0x1F10));
      // The other rows may have no write to 0x1F10, which leaves `black` at npos, so the position
      // is judged only for A1.
      if (c.row.black_level == BlackLevelForm::kA1) {
        ASSERT_NE(black, std::string::npos);
        EXPECT_GT(black, exposure);
        EXPECT_LT(black, gain);
      }
    }
    driver.reset();
  }
}

TEST_F(SonyConversionGainTest, A9HasNoConversionGain) {
  SonyCmosDriver& d = Open(16, "SIM-M157E", kRowA9);
  const size_t mark = cam->trace().Mark();
  // 0x80004001 is E_NOTIMPL. The call must be refused before it touches the camera, hence the
  // count of zero writes.
  EXPECT_EQ(d.SetConversionGain(1), HRESULT(0x80004001));
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
}

}  // namespace
}  // namespace ostrel
