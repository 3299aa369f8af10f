// Cameras 1598, 1371 and 14D7 on their simulated cameras over the eight records: open on
// chip id 0x249B or 0x174A (the other sensor's id times out with no write), start in
// every pixel format with stamped frames, the image processor started (1371 only through
// the registrations with flag bit 18), bandwidth and the precise bounds, exposure and
// gain, region, depth and format switches, software and external trigger with counts,
// strobe, the sequencer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/fpga_1920_model.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;

// One catalogue registration with what the tests expect of it. The same row serves several
// records, so link, chip id and processor start are stated per record and not taken from the row.
struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Fpga1920Row* row;
  bool usb3;
  uint16_t chip_id;
  bool isp;  // the start ends with IspInit
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// 778 and 779 share a model name and a row and differ here only in the processor start, as do 780
// and 781.
const Record kRecords[] = {{"M1598", 486, "SIM-M1598", &kRow1598, true, 0x249B, true},
                           {"M1598_USB2", 487, "SIM-M1598-USB2", &kRow1598, false, 0x249B, true},
                           {"M1371", 778, "SIM-M1371", &kRow1371, true, 0x249B, false},
                           {"M1371_B", 779, "SIM-M1371", &kRow1371, true, 0x249B, true},
                           {"M1371_USB2", 780, "SIM-M1371-USB2", &kRow1371, false, 0x249B, false},
                           {"M1371_B_USB2", 781, "SIM-M1371-USB2", &kRow1371, false, 0x249B, true},
                           {"M14D7", 782, "SIM-M14D7", &kRow14D7, true, 0x174A, true},
                           {"M14D7_USB2", 783, "SIM-M14D7-USB2", &kRow14D7, false, 0x174A, true}};

class Model1598DriverTest : public uncooled_a::testing::UncooledSimTest<CFpga1920Model, Fpga1920Row>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Fpga1920Row& row() const { return *GetParam().row; }
  // Compares addresses, not contents: the records point at the row objects themselves.
  bool FirstMap() const { return GetParam().row == &kRow1598; }
  CFpga1920Model& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }
  uint32_t FrameLength() const {
    return Reg(row().map.frame_high) << 16 | Reg(row().map.frame_low);
  }
  // The shutter has 12 bits over two sensor registers, so the upper half of 0x029B is masked off.
  // The shift binds tighter than the OR.
  uint32_t Shutter() const { return Sensor(0x029A) | (Sensor(0x029B) & 0x0F) << 8; }
  // The high word is widened before the shift; as a plain int, a value of 0x8000 or more would run
  // into the sign bit.
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
};

TEST_P(Model1598DriverTest, OpensOnItsChipIdOnly) {
  const ModelRecord& r = *Models().at(GetParam().record);
  // Dropping the first six characters of the row's label and putting an M in front must give the
  // record's family key, which ties the catalogue entry to its row.
  EXPECT_EQ(r.family, std::string(row().frame.label).substr(6).insert(0, "M"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  // The processor is expected when the record carries the flag or when the row does not depend on
  // it. This checks the table's isp column against the catalogue.
  EXPECT_EQ((r.info.flag & kRecordIspFlag) != 0 || row().isp != IspStart::kOnRecordFlag, GetParam().isp);
  CFpga1920Model& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(d.GetCaps() & row().frame.caps, row().frame.caps);
  // These are the values right after opening, alike for all three rows; 14D7 gets its own, shorter
  // line length once the bandwidth is set.
  EXPECT_EQ(d.line_length(), 1302u);
  EXPECT_EQ(d.vmax_min(), 1254u);
  EXPECT_EQ(d.m_clock_factor, row().frame.io_clock);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, GetParam().chip_id == 0x174A ? 0x0210 : 0x0105);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // The other sensor's chip id is simulated here. Opening must fail with 0x8007001F, the HRESULT
  // form of the Win32 general failure code 31, before anything is written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), GetParam().chip_id == 0x174A ? 0x249B : 0x174A,
                           0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1598DriverTest, StartsInEveryFormatWithStampedFramesAndStops) {
  // RGB888 (format 8) is tried on 1598 alone; 0 is 8-bit and 2 is deep.
  const std::vector<uint8_t> formats = FirstMap() ? std::vector<uint8_t>{0, 2, 8} : std::vector<uint8_t>{0, 2};
  for (const uint8_t format : formats) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format == 2;
    CFpga1920Model& d = Started(OpenRecord(), 0, format);
    EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then run
    EXPECT_EQ(Sensor(0x0292), 0x10u);
    EXPECT_EQ(Reg(row().map.stream), 0xFFFFu);
    EXPECT_EQ(Reg(row().map.mode), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // The FPGA takes the width in units of four pixels: 1920 / 4 = 480.
    EXPECT_EQ(Reg(row().map.window[0]), 480u);
    EXPECT_EQ(Reg(row().map.window[1]), 1200u);
    EXPECT_EQ(Reg(row().map.window[3]), row().window_constants[1]);
    // 14D7 writes depth word 2 at the start, then the depth itself after the run rows.
    const Values depth = ValuesOf(0, 0x0200);
    if (GetParam().row == &kRow14D7) {
      EXPECT_EQ(depth, (Values{2, deep ? 1u : 0u}));
    } else {
      EXPECT_EQ(depth, Values{deep ? 1u : 0u});
    }
    // Register 0x1F01 tells RGB888 from raw output and is looked at in the first register map
    // only.
    if (FirstMap()) {
      EXPECT_EQ(ValuesOf(0, 0x1F01), Values{format == 8 ? 1u : 0u});
    }
    // The processor: 0xF400 = 4 (the Bayer code) and the demosaic code.
    EXPECT_EQ(ValuesOf(0, 0xF400).empty(), !GetParam().isp);
    if (GetParam().isp) {
      EXPECT_EQ(Reg(0xF600), row().isp_demosaic);
    }
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    // The expected figures come from the functions that the arithmetic test pins to literal
    // numbers. What is checked here is that the driver feeds them the right link, depth and height
    // and writes the result.
    const Bandwidth1920 b = BandwidthOf(row(), 1200, GetParam().usb3, deep, false, 100);
    EXPECT_EQ(d.line_length(), b.line_length);
    EXPECT_EQ(Reg(row().map.line_length), b.line_length);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    // Computed from d.m_precise, the rate the driver holds, and not from the 100 asked for.
    const Exposure14E5 e = ExposureOf(row(), 10000, d.line_length(), d.m_precise, d.vmax_min());
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Shutter(), e.shs & 0xFFF);
    // The simulated sensor sends raw samples; RGB888 is the processor's, checked above.
    if (format == 8) {
      // Each pass opens the camera anew, so this early exit has to unplug it just as the normal
      // end does.
      Unplug();
      continue;
    }
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1920, 1200, deep ? 2 : 1, buffer_, 68);
    // An assertion, since frames[1] is read next.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1598DriverTest, BandwidthExposureGainRegionAndRealtime) {
  CFpga1920Model& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), BandwidthOf(row(), 1200, GetParam().usb3, false, false, 50).line_length);
  if (GetParam().row == &kRow1371) {
    EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 20u : 2000u);
  }
  EXPECT_EQ(d.GetMaxFrameRate(), MaxPrecise14E5(row().timing.numerator, 1254, d.line_length()));
  // The upper bound follows the current line length and so drops at 50 % bandwidth; the lower
  // bound is taken from the base length, which the percentage leaves alone.
  EXPECT_EQ(d.GetMinFrameRate(), MinPreciseOf(row(), d.line_length_base()));
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(42), S_OK);
  EXPECT_EQ(Shutter(), ExposureOf(row(), 42, d.line_length(), d.m_precise, d.vmax_min()).shs);
  const bool first = FirstMap();
  // 42 - 14 = 28 us in I/O clocks, and the cast cuts the fraction: 1039 where the clock is 37.125
  // MHz.
  EXPECT_EQ(Engine(first ? 0xEC06 : 0xEC05, first ? 0xEC10 : 0xEC06), uint64_t(28 * row().frame.io_clock));
  // The whole exposure list must travel in a single 0xDA request.
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(3), S_OK);  // below the offset: no ticks, not wrapped
  EXPECT_EQ(Engine(first ? 0xEC06 : 0xEC05, first ? 0xEC10 : 0xEC06), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{60});
  // A refused exposure list and a refused line-length write are answered.
  camsim::Faults faults;
  // Stalling 0xDA refuses register lists; 0x0B, further down, refuses the single write of the line
  // length. The faults are reset in between so that one is active at a time.
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  faults = {};
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(80, true)));
  cam->SetFaults({});
  // Puts the full bandwidth back after the refused call, since the depth switch below is compared
  // at 100 %.
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  // Regions: the horizontal start from the right edge; all zero the whole sensor.
  uncooled_a::testing::ExpectRect(d.AlignRoi({5, 5, 10, 10}), {0, 4, 256, 36});
  d.WriteRoiRegisters({100, 0, 1920, 1200});
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 0u);
  // The width is 1820 and the sensor gets 16 columns more.
  EXPECT_EQ(Sensor(0x0305) | Sensor(0x0306) << 8, 1836u);
  EXPECT_EQ(Reg(row().map.window[0]), 455u);
  d.WriteRoiRegisters({0, 0, 800, 600});
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 1120u);
  // The shortest frame is the height plus 54 lines: 600 + 54 = 654, as 1200 gives 1254.
  EXPECT_EQ(d.vmax_min(), 654u);
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(d.window_width(), 1920u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  // Depth (1371, 14D7) or format (1598) while the stream is held.
  mark = cam->trace().Mark();
  // The format field is set before either call; 1598 then switches by pixel format and the other
  // two by depth.
  d.m_pixel_format = 2;
  if (first) {
    d.SetPixelFormat(2);
  } else {
    d.SetHighBitDepth(true);
  }
  // The stream is held with 1 and released with 0, with one reset in the same switch. The line
  // length must follow as well, because deep samples can need a longer line.
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(d.line_length(), BandwidthOf(row(), 1200, GetParam().usb3, true, false, 100).line_length);
  if (GetParam().row == &kRow14D7) {
    EXPECT_EQ(SensorValues(mark, 0x0458), Values{0x10});
  }
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1200, 2, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1598DriverTest, TriggerCountsStrobeAndTheSequencer) {
  CFpga1920Model& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  // The strobe delay is converted without the 14 us offset that exposures lose: 5000 ticks at 50
  // MHz.
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(100 * row().frame.io_clock));
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
  EXPECT_FALSE(Writes(mark).empty());
  for (const auto& [reg, value] : Writes(mark)) EXPECT_EQ(reg & 0xFF00, 0xEC00u);
  // The new mode goes into the field first, and the argument of SetTriggerMode is the mode being
  // left: 0 here, on the way from video to software trigger.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x0213), Values{FirstMap() ? 0x1Du : 1u});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // The trigger register is pulsed, 0 then 1 then 0, after the count has gone to 0xEC03.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Requests(mark, 0xDA), FirstMap() ? 1u : 0u);  // 1598 pulses in one list
  EXPECT_EQ(ReadFrames(d, 3, 1920, 1200, 1, buffer_, 68).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  // 0xFFFF means continuous: the engine is set back to free running. The cancel that follows
  // writes 0 and then 1, leaving trigger operation and entering it again.
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // The sequencer in the row's registers.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  const auto& step = row().io.step_exposure.regs;
  // 20000 - 14 = 19986 us, which is 999300 ticks at 50 MHz. The register pair comes from the row
  // because it is not the same in both maps.
  EXPECT_EQ(Engine(step[0], step[1]), uint64_t(19986 * row().frame.io_clock));
  // The sequencer's gain code is one above the live one: 200 % is 60 in the sensor and 61 here.
  EXPECT_EQ(Reg(row().io.step_gain), 61u);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 3), S_OK);
  EXPECT_EQ(Engine(step[0], step[1]), 0u);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1200, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// 1598's camera-side sharpening (0x2A00 and 0x2B00) and denoise (29 weights in one list,
// the control word last); the others have neither.
TEST_P(Model1598DriverTest, SharpeningAndDenoiseOn1598Only) {
  CFpga1920Model& d = Started(OpenRecord(), 0);
  size_t mark = cam->trace().Mark();
  if (!FirstMap()) {
    EXPECT_EQ(d.SetSharpen(10), E_NOTIMPL);
    EXPECT_EQ(d.SetDenoise(0), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
    return;
  }
  ASSERT_EQ(d.SetSharpen(300), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x2A00, 300}, {0x2B00, 300}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  const group2::testing::WriteList w = Writes(mark);
  // 22 weights, then 6 more from index 22, then the control word at index 28. It is an assertion
  // because those indexes are read below.
  ASSERT_EQ(w.size(), 29u);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  std::vector<uint32_t> regs;
  for (const auto& [reg, value] : w) regs.push_back(reg);
  // The order is part of the check: 0x8000 is the lowest address but must come last, after the
  // weights.
  EXPECT_EQ(regs, (Values{0x8100, 0x8200, 0x8300, 0x8400, 0x8500, 0x8600, 0x8700, 0x8800, 0x8900, 0x8A00,
                          0x8B00, 0x8C00, 0x8D00, 0x8E00, 0x8F00, 0x9000, 0x9100, 0x9200, 0x9300, 0x9400,
                          0x9500, 0x9600, 0x9700, 0x9800, 0x9900, 0x9A00, 0x9B00, 0x9C00, 0x8000}));
  // Level 0: only the first weight of each table, 15, and the control word 8.
  EXPECT_EQ(w[0].second, 15u);
  EXPECT_EQ(w[1].second, 0u);
  EXPECT_EQ(w[22].second, 15u);
  EXPECT_EQ(w[23].second, 0u);
  EXPECT_EQ(w[28].second, 8u);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, Model1598DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
