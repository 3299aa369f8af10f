// Camera 14F9: its arithmetic against the camera's numbers (exposure lines at 72 MHz, the
// 6-line margin with the shutter at 8 or 6, precise 0 and line length 0, the 32-bit frame,
// gain codes, the line length by link, resolution and depth, window, crop and readout
// rows, the region grid and its x from the right edge, the start tables), then the driver
// on its simulated camera over both records: open on chip id 0x676C (a wrong one refused),
// start at both resolutions in 8-bit and deep samples with stamped frames of the
// programmed size, bandwidth, region, the still switch, software trigger with a count of 3,
// strobe, the sequencer, conversion gain, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_d/model_14f9.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

TEST(Model14f9Arithmetic, ExposureLinesFrameAndShutter) {
  const struct {
    const char* name;
    ExposureInputs14f9 in;
    uint32_t long_shutter;
    Exposure14f9 want;
  } cases[] = {
      {"10 ms at L 1000: 720 lines", {10000, 1000, 100, 2250}, 8, {720, 7200, 6480, 720000}},
      {"0 us: 0 lines counted as 1", {0, 1000, 100, 2250}, 8, {1, 7200, 7199, 0}},
      {"the shortest frame from the bound", {1000, 1000, 1000, 2250}, 8, {72, 2250, 2178, 72000}},
      {"past the frame: lines + 6, shutter 8", {200000, 1000, 100, 2250}, 8, {14400, 14406, 8, 14400000}},
      {"a sequencer step past the frame: shutter 6", {200000, 1000, 100, 2250}, 6, {14400, 14406, 6, 14400000}},
      {"at the margin: lines + 6", {99917, 1000, 100, 2250}, 8, {7194, 7200, 8, 7194024}},
      {"one line below the margin", {99903, 1000, 100, 2250}, 8, {7193, 7200, 7, 7193016}},
      {"precise 0: the shortest frame", {10000, 1000, 0, 2250}, 8, {720, 2250, 1530, 720000}},
      {"line length 0: one line, the shortest frame", {10000, 0, 100, 2250}, 8, {1, 2250, 2249, 720000}},
      {"lines past 32 bits count as 0, so 1", {0xFFFFFFFFu, 2, 100, 2250}, 8,
       {1, 3600000, 3599999, uint64_t(0xFFFFFFFFu) * 72}},
      {"the frame stops at 32 bits", {0xFFFFFFFAu, 72, 100, 2250}, 8,
       {0xFFFFFFFAu, 0xFFFFFFFFu, 8, uint64_t(0xFFFFFFFAu) * 72}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf14f9(c.in, c.long_shutter), c.want);
  }
  // The 14 rows: the shutter inside the sensor hold, the FPGA frame, ticks, L x shs, L x
  // the shortest frame.
  const HwList l = ExposureList14f9({.lines = 720, .frame = 0x12345, .shutter = 0x0A0B0C, .ticks = 0x1FFFFFFFFull}, 1000,
                                    3940);
  ASSERT_EQ(l.triples().size(), 14u);
  EXPECT_EQ(PairsOf(l), (Pairs{{0x3001, 1},
                               {0x3050, 0x0C},
                               {0x3051, 0x0B},
                               {0x3052, 0x0A},
                               {0x3001, 0},
                               {0x0500, 0x0001},
                               {0x0600, 0x2345},
                               {0xEC06, 0xFFFF},
                               {0xEC10, 0xFFFF},
                               {0xEC30, (1000u * 0x0A0B0C) >> 16},
                               {0xEC31, (1000u * 0x0A0B0C) & 0xFFFF},
                               {0xEC24, 0},
                               {0xEC0C, 3940000u >> 16},
                               {0xEC25, 3940000u & 0xFFFF}}));
  EXPECT_EQ(l.triples()[1].target, kTargetSensor34);
  EXPECT_EQ(l.triples()[5].target, kTargetFpga);
  // A sequencer step's eight registers.
  EXPECT_EQ(PairsOf(SequencerExposureList14f9(2, {.lines = 1, .frame = 0x10002, .shutter = 6, .ticks = 0x30004}, 1000)),
            (Pairs{{0xEC52, 2}, {0xEC44, 3}, {0xEC46, 4}, {0xEC48, 6}, {0xEC49, 1}, {0xEC4A, 2}, {0xEC40, 0}, {0xEC41, 6000}}));
}

TEST(Model14f9Arithmetic, GainLineLengthWindowAndRegion) {
  // 0.3 dB codes: 200 % -> 20; 5000 % -> 113; below 100 % as 100 %.
  for (const auto& [gain, code] : {std::pair{100u, 0u}, {200u, 20u}, {5000u, 113u}, {50u, 0u}, {0u, 0u}}) {
    SCOPED_TRACE(gain);
    EXPECT_EQ(GainCodeOf(kThirdDbGain, gain), code);
  }
  EXPECT_EQ(PairsOf(GainList14f9(5000)), (Pairs{{0x3001, 1}, {0x3070, 113}, {0x3071, 0}, {0x3001, 0}}));
  const struct {
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t base;
  } bases[] = {{true, 0, false, 680},   {true, 0, true, 1360},   {true, 1, false, 286},  {true, 1, true, 350},
               {false, 0, false, 6800}, {false, 0, true, 13600}, {false, 1, false, 2860}, {false, 1, true, 5720}};
  for (const auto& c : bases) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << " resolution " << int(c.resolution)
                                      << (c.deep ? " deep" : " 8-bit"));
    EXPECT_EQ(LineLengthBase14f9(c.usb3, c.resolution, c.deep), c.base);
  }
  EXPECT_EQ(LineLengthFor(6800, 100), 6800u);
  EXPECT_EQ(MinFrame14f9(0, 3536), 3940u);
  EXPECT_EQ(MinFrame14f9(0, 1000), 1404u);
  EXPECT_EQ(MinFrame14f9(1, 1760), 3940u);
  // Full frame: the sensor window (x, w + 48, y, h + 48) and the FPGA start (4, 0x18).
  EXPECT_EQ(PairsOf(Window14f9(0, 3536, 3536, 0, 0)),
            (Pairs{{0x303C, 0}, {0x303D, 0}, {0x303E, 0x00}, {0x303F, 0x0E}, {0x3044, 0}, {0x3045, 0}, {0x3046, 0x00},
                   {0x3047, 0x0E}, {0x0800, 884}, {0x0900, 3536}, {0x0A00, 4}, {0x0B00, 0x18}}));
  EXPECT_EQ(PairsOf(Window14f9(1, 320, 372, 100, 50)), (Pairs{{0x0800, 80}, {0x0900, 372}, {0x0A00, 26}, {0x0B00, 62}}));
  EXPECT_EQ(PairsOf(ReadoutMode14f9(0)), (Pairs{{0x3040, 3}, {0x3018, 4}, {0x301B, 0}, {0x3022, 1}, {0x3023, 1},
                                                 {0x30A4, 0xAA}, {0x30A6, 0x0F}, {0x355A, 0x10}}));
  EXPECT_EQ(PairsOf(ReadoutMode14f9(1)), (Pairs{{0x3018, 0}, {0x301B, 1}, {0x3022, 0}, {0x3023, 1}, {0x3040, 3},
                                                 {0x30A4, 0xAA}, {0x30A6, 0x0F}, {0x355A, 0}}));
  // The region grid: a 100 x 100 corner grows to 320 x 372; x from the right at full frame.
  const RoiRect corner = AlignRegion({0, 0, 100, 100}, kRoiGrid14f9, 3536, 3536);
  EXPECT_EQ(corner.right - corner.left, 320);
  EXPECT_EQ(corner.bottom - corner.top, 372);
  EXPECT_EQ(RegionX14f9(0, {100, 0, 1000, 500}), 2536u);
  EXPECT_EQ(RegionX14f9(0, {0, 0, 3536, 3536}), 0u);
  EXPECT_EQ(RegionX14f9(1, {100, 0, 1000, 500}), 100u);
}

TEST(Model14f9Arithmetic, StartTables) {
  EXPECT_EQ(PairsOf(HwList().Append(StartTableA14f9())), (Pairs{{0x3014, 2}, {0x3015, 3}, {0xFFFF, 10}}));
  const std::span<const HwTriple> b = StartTableB14f9();
  ASSERT_EQ(b.size(), 133u);
  EXPECT_EQ(PairsOf(HwList().Append(b.first(5))),
            (Pairs{{0x3028, 0x64}, {0x3029, 0x0F}, {0x302A, 0x00}, {0x302C, 0x74}, {0x302D, 0x02}}));
  EXPECT_EQ(PairsOf(HwList().Append(b.last(3))), (Pairs{{0x479C, 0x04}, {0x47A0, 0x22}, {0x4E3C, 0x07}}));
  // Every row goes to the sensor; none touches a register the driver writes itself.
  for (const HwTriple& t : b) {
    EXPECT_EQ(t.target, kTargetSensor34);
    for (const uint16_t used : {0x3000, 0x3001, 0x3030, 0x3050, 0x3051, 0x3052, 0x3070, 0x3071, 0x303C, 0x3040, 0x3044,
                                0x3046}) {
      EXPECT_NE(t.reg, used);
    }
  }
  EXPECT_EQ(PairsOf(HwList().Append(StartTableC14f9())),
            (Pairs{{0x3000, 1}, {0x3020, 1}, {0x30DC, 3}, {0x30DD, 0x40}, {0x3030, 0}, {0x3000, 0}, {0xFFFF, 20}}));
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords14f9[] = {{"M14F9", 524, "SIM-M14F9", true}, {"M14F9_USB2", 525, "SIM-M14F9-USB2", false}};
constexpr uint32_t kSide14f9[] = {3536, 1760};

class Model14f9DriverTest : public uncooled_a::testing::UncooledSimTest<CPid14F9, Row14f9>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CPid14F9& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid14F9()); }
  CPid14F9& StartedAt(uint8_t resolution, uint8_t format = 0) {
    CPid14F9& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // The direct sensor registers (bulk triples to 0x0134 and single I2C writes).
  Values DirectValues(size_t mark, uint16_t reg) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == camsim::Space::kSonyI2c && op.address == reg) out.push_back(op.value);
    }
    return out;
  }
  uint32_t Direct(uint16_t reg) const {
    const Values v = DirectValues(0, reg);
    return v.empty() ? 0xFFFF : v.back();
  }
  void ExpectFrames(CPid14F9& d, size_t n, uint32_t w, uint32_t h, uint8_t format) {
    const std::vector<PlbFrame> frames = ReadFrames(d, n, w, h, format == 0 ? 1 : 2, buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < n; ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
    }
  }
};

TEST_P(Model14f9DriverTest, OpensOnItsChipIdWithTheFirmwareByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M14F9"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid14F9& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Requests(0, 0x10), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps14f9, kCaps14f9);
  EXPECT_EQ(d.line_length(), 1000u);
  EXPECT_EQ(d.vmax_min(), 2250u);
  EXPECT_EQ(d.m_clock_factor, 72.0);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid14F9(), 0x304B), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model14f9DriverTest, StartsAtBothResolutionsAndDepthsWithStampedFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      CPid14F9& d = StartedAt(resolution, format);
      const uint32_t side = kSide14f9[resolution];
      EXPECT_EQ(Direct(0x3015), 3u);     // table A
      EXPECT_EQ(Direct(0x4E3C), 7u);     // table B's last row
      EXPECT_EQ(Direct(0x30DD), 0x40u);  // table C
      EXPECT_EQ(Direct(0x3000), 0u);     // operating
      EXPECT_EQ(Direct(0x355A), resolution == 0 ? 0x10u : 0u);
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // Bayer 4, demosaic 2
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
      EXPECT_EQ(Reg(0x0400), resolution);
      EXPECT_EQ(Reg(0x0200), format != 0 ? 1u : 0u);
      EXPECT_EQ(Reg(0x0800), side / 4);
      EXPECT_EQ(Reg(0x0900), side);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);  // free running
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(d.vmax_min(), 3940u);  // 3536 + 404 at full frame, 3940 binned
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(Reg(0x0700), LineLengthFor(LineLengthBase14f9(GetParam().usb3, resolution, format != 0), 100));
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      // USB 2 at full frame: the precise value is held to the frame-rate bound.
      const Exposure14f9 e = ExposureOf14f9({10000, d.line_length(), d.m_precise, d.vmax_min()}, 8);
      EXPECT_EQ(Engine(0x0500, 0x0600), e.frame);
      EXPECT_EQ(Direct(0x3050) | Direct(0x3051) << 8 | Direct(0x3052) << 16, e.shutter);
      EXPECT_EQ(Engine(0xEC06, 0xEC10), 720000u);
      const uint64_t n = uint64_t(side) * side * (format != 0 ? 2 : 1);
      EXPECT_EQ(Reg(0xB600), 512000000u / (n + 4096) - 1);
      ExpectFrames(d, 3, side, side, format);
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Direct(0x3000), 1u);  // standby
      EXPECT_TRUE(ValuesOf(stop, 0x0100).empty());
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model14f9DriverTest, RegionStillSwitchTriggerStrobeAndSequencer) {
  CPid14F9& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // A region counted from the right edge at full frame.
  d.WriteRoiRegisters(d.AlignRoi({100, 0, 1000, 500}));
  EXPECT_EQ(Direct(0x303C) | Direct(0x303D) << 8, 3536u - 1008);
  EXPECT_EQ(Reg(0x0800), (1008u - 96) / 4);
  EXPECT_EQ(Reg(0x0900), 500u);
  EXPECT_EQ(d.vmax_min(), 904u);
  ExpectFrames(d, 2, 912, 500, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 884u);
  // The still switch to the binned resolution: standby, mode and window, operating again.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(DirectValues(mark, 0x3000), (Values{1, 0}));
  EXPECT_EQ(Reg(0x0400), 1u);
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 1760, 1760});
  ExpectFrames(d, 2, 1760, 1760, 0);
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  // Strobe at 72 ticks a microsecond (the I/O part's registers from the request alone).
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 7200u);
  ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 72000u);
  // Software trigger: the frame source stopped, the flush, the trigger on; a count of 3.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  ExpectFrames(d, 3, 3536, 3536, 0);
  // Continuous: free running again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  // The sequencer: a step's registers one by one, the gain code without offset.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 720000u);
  EXPECT_EQ(Reg(0xEC43), 20u);
  EXPECT_EQ(Requests(mark, 0x22), 0u);  // no list
  // Video again: the sequencer and the mixed flag off, the exposure again.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0x0500).empty());
  ExpectFrames(d, 2, 3536, 3536, 0);
  // Conversion gain on the sensor.
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Direct(0x3030), 1u);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused line length is answered and leaves the frame rate alone.
TEST_P(Model14f9DriverTest, ARefusedLineLengthIsAnswered) {
  CPid14F9& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  camsim::Faults faults;
  faults.stall_next = 1;
  faults.stall_after = 3;  // past the ring's list and its two packing words
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0500).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model14f9DriverTest, ::testing::ValuesIn(kRecords14f9),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
