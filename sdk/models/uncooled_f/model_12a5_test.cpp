// Camera 12A5: camera 12A7's class over its own row. The row against 12A7's (the same open,
// clocks, trailer and I/O block under its own ids, tables row by row, the start-up ending
// with the colour processor); the arithmetic of its exposure, gain, region and line length
// against the camera's numbers (both clocks, precise 0 and line length 0, the frame
// stretched at 10 lines), then the driver on its simulated camera over both records: open
// on chip id 0x249B (a wrong one refused) on both sides of FPGA 0x0500 (clock, time-stamp
// divisor, line length, realtime register), start in 8 bits and deep with every table row
// by row and stamped frames, the region counted from the right edge, the trigger switch,
// counts, cancel, continuous and sequencer, a start in trigger mode, no thermometer, and a
// failing start row or a refused bandwidth write answered.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/model_14e5.h"
#include "models/common/cud17_bodies.h"
#include "models/common/sim_test_1920_records.h"
#include "models/uncooled_f/model_12a5.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;
using uncooled_d::Row12A7;

TEST(Model12A5Row, IsCamera12A7sRowUnderItsOwnIdsWrittenRowByRow) {
  const Row12A7& r = RowCPid12A5();
  const Row12A7& a7 = uncooled_d::RowCPid12A7();
  EXPECT_EQ(r.frame.label, "CPid12A5");
  EXPECT_EQ(r.frame.subsystem, 40);
  EXPECT_EQ(r.frame.pids[0], 0x12A5);
  EXPECT_EQ(r.frame.pids[1], 0x12A6);
  EXPECT_EQ(r.frame.chip_id, 0x249B);
  EXPECT_EQ(r.frame.open, a7.frame.open);  // chip id at 0xFFFF, the version's clocks from 0x0500
  EXPECT_EQ(r.frame.trailer.data(), a7.frame.trailer.data());
  EXPECT_EQ(r.frame.io_clock, 49.005);
  EXPECT_EQ(r.frame.caps, 0x30000003u);
  EXPECT_EQ(r.frame.stop_form, a7.frame.stop_form);  // 0x1002 = 0x0001, 10 ms
  EXPECT_EQ(r.writes, uncooled_d::WriteForm1920::kRowByRow);
  EXPECT_TRUE(r.start.empty());  // the shared start: the kept source's failure answered
  // The start-up: 12A7's run rows, then the colour processor, whose result is kept.
  const std::span<const Step> up = StartUpSteps12A5();
  ASSERT_GE(up.size(), 2u);
  EXPECT_EQ(up[up.size() - 2].table.data(), uncooled_d::kRun12A7);
  EXPECT_EQ(up.back().id, uncooled_d::kBodyIsp1920);
  EXPECT_EQ(up.back().fail, OnFail::kKeep);
}

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model12A5Arithmetic, ExposureLinesFrameShutterAndCounts) {
  const struct {
    const char* name;
    uncooled_d::Exposure17Inputs in;
    uint32_t lines, vmax, shutter;
    uint64_t exposure, offset, frame;
  } cases[] = {
      // 50 x 10^7 / (300 x 1328) = 1255 lines; 9986 us x 50 / 1328 = 376 lines.
      {"10 ms at 1328 from FPGA 0x0500", {10000, 1328, 300, 1254, 50.0}, 376, 1255, 879, 499300, 700, 1665312},
      {"10 ms at 1302 below 0x0500", {10000, 1302, 300, 1254, 49.005}, 376, 1254, 878, 489363, 686, 1632708},
      {"lines at the frame - 10: the frame is lines + 10", {33068, 1328, 300, 1254, 50.0}, 1245, 1255, 10,
       1652700, 700, 1665312},
      {"one line fewer: shutter 11", {33067, 1328, 300, 1254, 50.0}, 1244, 1255, 11, 1652650, 700, 1665312},
      {"precise 0: the shortest frame", {10000, 1328, 0, 1254, 50.0}, 376, 1254, 878, 499300, 700, 1665312},
      {"line length 0: one line, the shortest frame", {10000, 0, 300, 1254, 50.0}, 1, 1254, 1253, 499300, 700, 0},
      {"at or below 14 us: one line, no exposure count", {10, 1328, 300, 1254, 50.0}, 1, 1255, 1254, 0, 700,
       1665312},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uncooled_c::Exposure14E5 e = uncooled_d::ExposureOf17(c.in);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shutter);
    EXPECT_EQ(e.expo_ticks, c.exposure);
    EXPECT_EQ(e.offset_ticks, c.offset);
    EXPECT_EQ(e.frame_ticks, c.frame);
  }
  // 0xFFFFFFF5 lines or more: the longest frame the 32-bit registers hold.
  EXPECT_EQ(uncooled_a::CountBackLines(0xFFFFFFF5u, 1255, 10).frame, 0xFFFFFFFFu);
  EXPECT_EQ(uncooled_a::CountBackLines(0xFFFFFFF4u, 1255, 10).frame, 0xFFFFFFFEu);
}

TEST(Model12A5Arithmetic, GainRegionLineLengthAndBounds) {
  // The gain in tenths of a decibel inside the 0x0C hold; below unity taken as unity.
  const struct {
    uint32_t gain;
    uint16_t low, high;
  } gains[] = {{100, 0x0400, 0x0500}, {200, 0x043C, 0x0500}, {4800, 0x0450, 0x0501}, {0, 0x0400, 0x0500}};
  for (const auto& g : gains) {
    SCOPED_TRACE(g.gain);
    EXPECT_EQ(cooled_a::HostPairsOf(uncooled_a::GainList0404(g.gain, uncooled_c::kHold14E5)),
              (std::vector<uint16_t>{0x1002, 0x0C01, 0x1004, g.low, 0x1004, g.high, 0x1002, 0x0C00}));
  }
  // Regions on 16 x 4 of at least 256 x 32; the window's x counts from the right edge.
  uncooled_a::testing::ExpectRect(uncooled_c::AlignRoi1920({0, 0, 0, 0}), {0, 0, 1920, 1200});
  uncooled_a::testing::ExpectRect(uncooled_c::AlignRoi1920({16, 8, 528, 408}), {16, 8, 528, 408});
  EXPECT_EQ(uncooled_c::WindowOfRegion1920({16, 8, 528, 408}), (std::array<uint32_t, 4>{512, 400, 1392, 8}));
  EXPECT_EQ(uncooled_c::WindowOfRegion1920({}), (std::array<uint32_t, 4>{1920, 1200, 0, 0}));
  // The line length at 100 % by link, version and depth; the readout wait by link and depth.
  const struct {
    bool usb3, deep;
    uint16_t version;
    uint32_t base;
    uint16_t wait;
  } lines[] = {{true, false, 0x04FF, 1302, 20},  {true, false, 0x0500, 1328, 20},  {true, true, 0x0500, 1328, 1000},
               {false, false, 0x04FF, 2790, 2000}, {false, true, 0x04FF, 5580, 4000}, {false, true, 0x0500, 5690, 4000}};
  for (const auto& l : lines) {
    SCOPED_TRACE(::testing::Message() << l.usb3 << l.deep << std::hex << l.version);
    const uncooled_d::Bandwidth12A7 b = uncooled_d::BandwidthOf12A7(1200, l.usb3, l.deep, l.version, 100);
    EXPECT_EQ(b.base, l.base);
    EXPECT_EQ(b.line_length, l.base);
    EXPECT_EQ(b.trigger_period, l.wait);
    EXPECT_EQ(b.vmax_min, 1254u);
  }
  // The line time stays near 26.6 us on both sides of 0x0500.
  EXPECT_NEAR(1302 / 49.005, 1328 / 50.0, 0.01);
  // Bounds: trunc(K x 10^7 / (vmaxMin x L)) and trunc(K x 10^7 / (base x 4085)) + 1.
  EXPECT_EQ(uncooled_d::MaxPrecise12A7(50.0, 1254, 1328), 300u);
  EXPECT_EQ(uncooled_d::MinPrecise12A7(50.0, 1328), 93u);
  EXPECT_EQ(uncooled_d::MaxPrecise12A7(49.005, 1254, 1302), 300u);
  EXPECT_EQ(uncooled_d::MinPrecise12A7(49.005, 1302), 93u);
  EXPECT_EQ(uncooled_d::MaxPrecise12A7(50.0, 1254, 0), 0u);
  EXPECT_EQ(uncooled_d::MinPrecise12A7(50.0, 0), 1u);
}

// ---- Driver ---------------------------------------------------------------------------------------

using Record12A5 = uncooled_d::testing::Record1920<Row12A7>;

const Record12A5 kRecords12A5[] = {{"M12A5", 924, "SIM-M12A5", &RowCPid12A5(), true},
                                   {"M12A5_USB2", 925, "SIM-M12A5-USB2", &RowCPid12A5(), false}};

using Model12A5DriverTest = uncooled_d::testing::FpgaTimed1920RecordTest<CPid12A5, Row12A7>;

TEST_P(Model12A5DriverTest, OpensOnItsChipIdOnly) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M12A5"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid12A5& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 0u);  // no capability byte
  EXPECT_EQ(d.GetCaps() & 0x30000003u, 0x30000003u);
  EXPECT_EQ(d.line_length(), 1302u);
  EXPECT_EQ(d.vmax_min(), 1254u);
  int16_t tenths = 77;
  EXPECT_EQ(d.GetTemperature(&tenths), HRESULT(0x80004001));  // no thermometer
  EXPECT_EQ(tenths, 77);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid12A5(), 0x249C, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// FPGA 0x04FF against 0x0500 and 0x0501: the tick factor and the time-stamp divisor, the
// line length at 100 % (the line time near 26.6 us on both), the ring, the realtime register
// (0xB000 up to and at 0x0500, the ring count above).
TEST_P(Model12A5DriverTest, TheVersionSwitchesClocksLineLengthRingAndRealtime) {
  for (const uint16_t version : {uint16_t(0x04FF), uint16_t(0x0500), uint16_t(0x0501)}) {
    SCOPED_TRACE(::testing::Message() << std::hex << version);
    const bool late = version >= 0x0500;
    CPid12A5& d = Started(OpenAt(version), 0, 0);
    EXPECT_EQ(d.m_clock_factor, late ? 50.0 : 49.005);
    const FrameReadPlan plan = d.FrameRead();
    ASSERT_NE(plan.trailer, nullptr);
    EXPECT_EQ(plan.trailer->length, 68u);
    EXPECT_EQ(plan.trailer->divisor, late ? 100.0 : 102.094);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    const uint32_t base = GetParam().usb3 ? (late ? 1328u : 1302u) : (late ? 2845u : 2790u);
    EXPECT_EQ(Reg(0x8000), LineLengthFor(base, 100));
    EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 20u : 2000u);
    EXPECT_EQ(ValuesOf(0, 0xB600).empty(), !late);  // no ring below 0x0500
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    ASSERT_EQ(d.SetRealtime(0), S_OK);
    if (version <= 0x0500) {
      EXPECT_EQ(ValuesOf(mark, 0xB000), (Values{1, 0}));
    } else {
      EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{0, d.ring_count()}));
    }
    ASSERT_EQ(d.SetPrecise(300), S_OK);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), late ? 499300u : 489363u);
    EXPECT_EQ(Reg(0xEC26), late ? 700u : 686u);
    Unplug();
  }
}

TEST_P(Model12A5DriverTest, StartsRowByRowInBothDepthsWithTheProcessorAndStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format == 2;
    CPid12A5& d = Started(OpenRecord(), 0, format);
    EXPECT_EQ(Requests(0, 0xDA), 1u);  // every table row by row; the frame ring its one burst
    EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then run
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0205), 0x20u);  // the set-up's first row
    EXPECT_EQ(Sensor(0x0831), 0x10u);  // and its last
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{0});
    EXPECT_EQ(Sensor(0x02A5), 0x08u);  // the mode table's last
    EXPECT_EQ(SensorValues(0, 0x0458), Values{0x10});
    EXPECT_EQ(Reg(0xA200), 480u);
    EXPECT_EQ(Reg(0xA400), 1200u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // Bayer 4, demosaic 1
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{1});
    EXPECT_EQ(Reg(0xEE00), 1u);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);  // the exposure in one request
    const uncooled_c::Exposure14E5 e = uncooled_d::ExposureOf17(
        {.time_us = 10000, .line_length = d.line_length(), .precise = d.m_precise, .vmax_min = d.vmax_min(),
         .io_clock = 50.0});
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Shutter(), e.shs);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), d.line_length() * 1254u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0404), Values{200});
    ExpectStampedFramesAndTheStop(d, 3, deep);
  }
}

// {16, 8, 528, 408} writes 512 x 400 at x = 1392, y = 8; all zero the whole frame at 0, 0.
TEST_P(Model12A5DriverTest, ARegionCountsFromTheRightEdge) {
  CPid12A5& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 528, 408}));
  EXPECT_EQ(Sensor(0x0301) | (Sensor(0x0302) & 0x1F) << 8, 1392u);
  EXPECT_EQ(Sensor(0x0303) | (Sensor(0x0304) & 0x0F) << 8, 8u);
  EXPECT_EQ(Reg(0xA200), 128u);
  EXPECT_EQ(Reg(0xA400), 400u);
  EXPECT_EQ(d.vmax_min(), 454u);
  EXPECT_EQ(ReadFrames(d, 1, 512, 400, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Sensor(0x0301) | (Sensor(0x0302) & 0x1F) << 8, 0u);
  EXPECT_EQ(Sensor(0x0303), 0u);
  EXPECT_EQ(Reg(0xA200), 480u);
  EXPECT_EQ(d.vmax_min(), 1254u);
}

// The trigger switch under the legacy stop with the seven sensor rows one by one, a count
// of 3, continuous leaving the trigger mode, the cancel, the strobe, the sequencer from
// t - 14 us, video again; an unknown mode still starts the stream again.
TEST_P(Model12A5DriverTest, TriggerModesCountsCancelContinuousAndTheSequencer) {
  CPid12A5& d = Started(OpenRecord(), 0);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  EXPECT_EQ(SensorValues(mark, 0x0213), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  ExpectACountOfThree(d, 0xDA, 0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0213), Values{0});
  mark = ExpectTheCancel(d);
  EXPECT_EQ(SensorValues(mark, 0x0213), (Values{0, 1}));
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  mark = cam->trace().Mark();
  ExpectTheSequencerStep(d, 1, 0xEC41, 0xEC42, 0xEC40, 999300);  // (20,000 - 14) x 50
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  ExpectVideoAgain(d);
  ExpectAFrameAndNoUnknownRequest(d);
  d.m_trigger_mode = 3;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  const std::vector<uint32_t> legacy = [&] {
    std::vector<uint32_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request == 0x01 && op.wire_index == 15) out.push_back(op.wire_value);
    }
    return out;
  }();
  EXPECT_EQ(legacy, (std::vector<uint32_t>{0, 3}));
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
}

// A start in a trigger mode: the sensor's trigger, the software source, the 100 us frame,
// the pulse row by row, exposure and gain, the kept source, the flush, 0xEE00.
TEST_P(Model12A5DriverTest, AStartInTriggerModeFiresOneShortFrameFirst) {
  CPid12A5& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC06).front(), 4300u);  // the 100 us exposure first: 86 x 50
  EXPECT_EQ(Reg(0xEE00), 1u);
}

// A refused start-table row ends the start-up; a refused processor write is the start-up's
// answer after the run rows went out.
TEST_P(Model12A5DriverTest, AFailingStartRowOrProcessorIsTheStartUpsAnswer) {
  CPid12A5& d = Started(OpenRecord(), 0);
  size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 6 + 10;  // standby, four clock rows, the depth word, ten table rows
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(SensorValues(mark, 0x0831).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  mark = cam->trace().Mark();
  // Standby, four clock rows, the depth word, 34 table rows, five mode rows, 13 window rows,
  // the ring and the two packing writes, four run rows; the processor's first write fails.
  const size_t before_isp = 6 + 34 + 5 + 13 + 3 + 4;
  faults.stall_after = uint32_t(before_isp);
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
}

// A refused line-length write is answered and the frame rate is not set again.
TEST_P(Model12A5DriverTest, BandwidthAnswersItsFirstFailedWrite) {
  CPid12A5& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model12A5DriverTest, ::testing::ValuesIn(kRecords12A5),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
