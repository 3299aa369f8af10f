// CModel1156, the continuously streaming colour camera on the 0x230A sensor: the
// arithmetic against the camera's numbers (exposure in both modes with line length 0,
// the frame edge and past 32 bits; gain codes with the floor; the still switch's
// exposure scaling; the start-up table's named rows), then the driver on both records'
// simulated cameras: open and a wrong chip id, start at both indexes and depths with
// frames of the mode's geometry, exposure, gain, speed (half the line length to the FPGA
// in the 2 x 2 mode), depth, fan, the still switch both ways, the base's answers for
// trigger, region, black level, conversion gain and temperature, a refused start table,
// stop.
#include "models/uncooled_b/model_1156.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/gain_codes.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_11c2.h"
#include "ostrel.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

Pairs PairsOf(std::span<const ListTriple> rows) {
  Pairs out;
  for (const ListTriple& r : rows) out.emplace_back(r.reg, r.value);
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

// lines = trunc(t x 147.727 / L + 0.5); the shutter counts back from 660 (mode 1) or
// 1320 lines; at or past the frame the shutter is 0 and the frame lines + 1.
TEST(Model1156Arithmetic, ExposureCountsBackFromTheModesFrame) {
  const struct {
    uint32_t t, l;
    uint8_t mode;
    uint32_t lines, shutter, frame;
  } kCases[] = {
      {21934, 5400, 1, 600, 59, 660},                       // 600 lines in the 2 x 2 mode
      {24127, 5400, 1, 660, 0, 661},                        // at the frame
      {40180, 4500, 0, 1319, 0, 1320},                      // the last line inside the full frame
      {40210, 4500, 0, 1320, 0, 1321},                      // at the full frame
      {10000, 4500, 0, 328, 991, 1320},
      {0, 4500, 0, 1, 1318, 1320},                          // no exposure is one line
      {10000, 0, 0, 1, 1318, 1320},                         // line length 0 divides nothing
      {10000, 0, 1, 1, 658, 660},
      {0xFFFFFFFFu, 1, 0, 1, 1318, 1320},                   // past 32 bits: none, then one line
      {1000000000u, 3750, 0, 39393939, 0, 39393940},        // 1000 s stretches the frame
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "t " << c.t << " L " << c.l << " mode " << int(c.mode));
    const ShutterTiming x = Exposure11C2(c.t, kClockE317, c.l, c.mode);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.frame, c.frame);
    const HwList list = ExposureList11C2(x);
    Pairs rows;
    for (const HwTriple& t : list.triples()) rows.emplace_back(t.reg, t.value);
    EXPECT_EQ(rows, (Pairs{{0x1002, 0x0101},
                           {0x1002, 0x2000 | (c.shutter & 0xFF)},
                           {0x1002, 0x2100 | ((c.shutter >> 8) & 0xFF)},
                           {0x1002, 0x2200 | ((c.shutter >> 16) & 1)},
                           {0x4000, c.frame >> 16},
                           {0x5000, c.frame & 0xFFFF},
                           {0x1002, 0x0100}}));
  }
}

TEST(Model1156Arithmetic, GainCodesAndTheStillExposure) {
  // 66.67 x log10(g / 100) in 0.3 dB steps; below 100 % the floor, never a negative code
  // that would land on another sensor address.
  const struct {
    uint16_t gain, code;
  } kGains[] = {{100, 0}, {200, 20}, {400, 40}, {0, 0}, {50, 0}, {99, 0}, {65535, 187}};
  for (const auto& c : kGains) EXPECT_EQ(GainCodeOf(kThirdDbGain, c.gain), c.code) << c.gain;
  // The still switch scales by the square of the bin ratio, in 64 bits and saturated.
  const struct {
    uint32_t t;
    uint8_t from, to;
    uint32_t want;
  } kStill[] = {{20000, 0, 1, 5000},
                {20000, 1, 0, 80000},
                {20000, 0, 0, 20000},
                {3, 0, 1, 0},
                {1500000000u, 1, 0, 0xFFFFFFFFu},  // four times 1500 s does not wrap to 1705 s
                {1000000000u, 1, 0, 4000000000u}};
  for (const auto& c : kStill)
    EXPECT_EQ(StillExposure1156(c.t, c.from, c.to), c.want) << c.t << " " << int(c.from) << "->" << int(c.to);
}

// The sensor's start-up table: 104 rows, the hold first, page 3's nine settings, page 4's
// 86 rows from 0x03C8 ... to 0xD9A1, 0xECF0, page 2's seven rows and 20 ms; then the run
// list with black level 0.
TEST(Model1156Arithmetic, StartUpTableAndRunRows) {
  const std::span<const ListTriple> t = StartTable11C2();
  ASSERT_EQ(t.size(), 104u);
  EXPECT_EQ(PairsOf(t.subspan(0, 14)), (Pairs{{0x1002, 0x0101},
                                              {0x1003, 0x1D0A},
                                              {0x1003, 0x230F},
                                              {0x1003, 0x4787},
                                              {0x1003, 0xE19E},
                                              {0x1003, 0xE201},
                                              {0x1003, 0xE505},
                                              {0x1003, 0xE605},
                                              {0x1003, 0xE73A},
                                              {0x1003, 0xE83A},
                                              {0x1004, 0x03C8},
                                              {0x1004, 0x0754},
                                              {0x1004, 0x1316},
                                              {0x1004, 0x15F6}}));
  EXPECT_EQ(PairsOf(t.subspan(94)), (Pairs{{0x1004, 0xD9A1},
                                           {0x1004, 0xECF0},
                                           {0x1002, 0x5C2C},
                                           {0x1002, 0x5D00},
                                           {0x1002, 0x5E2C},
                                           {0x1002, 0x5F00},
                                           {0x1002, 0x6354},
                                           {0x1002, 0x0900},
                                           {0x1002, 0x0100},
                                           {0xFFFF, 20}}));
  size_t page4 = 0;
  for (const ListTriple& r : t) page4 += r.reg == 0x1004;
  EXPECT_EQ(page4, 86u);
  EXPECT_EQ(PairsOf(RunRows1156()),
            (Pairs{{0x1002, 0x0100}, {0x1002, 0x0E00}, {0x1002, 0x0A00}, {0x1002, 0x0B00}, {0x1002, 0x0000}, {0xFFFF, 25}}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::CountRecord<Row1156>;

const Record kRecords[] = {
    {"M1156", 955, "SIM-M1156", &kCModel1156, true},
    {"M1156_USB2", 956, "SIM-M1156-USB2", &kCModel1156, false},
};

class Model1156DriverTest : public testing::FrameCountSimTest<CModel1156, Row1156> {
 protected:
  CModel1156& StartedAt(uint8_t index, uint8_t format) {
    CModel1156& d = OpenRecord();
    SendFrames(index, format != 0);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  uint32_t ExpectedLine(uint16_t level, uint8_t mode, bool deep) const {
    return LineLength11C2(kLinesE317, level, GetParam().usb3, mode, deep);
  }
  static uint32_t Width(uint8_t index) { return index == 1 ? 960 : 1920; }
  static uint32_t Height(uint8_t index) { return index == 1 ? 600 : 1200; }
  // From the next stream start on, the camera sends frames of the mode's geometry at the
  // depth's sample size (it has no window registers to tell it).
  void SendFrames(uint8_t index, bool deep) {
    stream_.reset();  // the old source unbinds before the new one binds
    stream_ = std::make_unique<camsim::FrameStream>(
        *cam, SmallFrames({Width(index), Height(index),
                           deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8, uint8_t(deep ? 12 : 8)}));
  }
  void ExpectFrames(CModel1156& d, uint8_t index, bool deep) {
    EXPECT_EQ(ReadFrames(d, 2, Width(index), Height(index), deep ? 2 : 1, buffer_, 4).size(), 2u);
  }
};

TEST_P(Model1156DriverTest, OpensOnItsChipIdAndNothingElse) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_STREQ(r.family, "M1156");
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel1156& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(d.line_length(), kInitialLine1156);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  // E317's neighbour board id is refused, nothing written.
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1156, 0x230B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

TEST_P(Model1156DriverTest, StartsAtBothIndexesAndDepthsWithFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CModel1156& d = StartedAt(index, format);
      EXPECT_EQ(d.mode(), index);
      EXPECT_EQ(SensorValues(0, 0x0203), Values{1});  // standby first
      EXPECT_EQ(Sensor(0x031D), 0x0Au);                // the table
      EXPECT_EQ(Sensor(0x04EC), 0xF0u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(SensorValues(0, 0x0244), Values{0x61});  // the format rows
      EXPECT_EQ(SensorValues(0, 0x0247), Values{0x38});
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(Sensor(0x0205), index == 1 ? 0x10u : 0x11u);
      EXPECT_EQ(Sensor(0x0206), index == 1 ? 0x22u : 0x00u);
      const uint32_t line = ExpectedLine(d.m_speed, index, deep);
      EXPECT_EQ(d.line_length(), line);
      EXPECT_EQ(Reg(0x8000), index == 1 ? line >> 1 : line);
      EXPECT_EQ(SensorValues(0, 0x020A), Values{0});  // black level 0 in the run list
      EXPECT_EQ(SensorValues(0, 0x0200), Values{0});  // out of standby
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));  // then it streams continuously
      EXPECT_EQ(ValuesOf(0, 0x0C00), Values{d.m_fan_speed != 0 ? 1u : 0u});
      EXPECT_TRUE(ValuesOf(0, 0xA200).empty());  // no window
      ExpectFrames(d, index, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
      EXPECT_EQ(SensorValues(mark, 0x0203), Values{1});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1156DriverTest, ExposureGainSpeedDepthAndFan) {
  CModel1156& d = StartedAt(1, 0);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t l1 = ExpectedLine(0, 1, false);
  EXPECT_EQ(d.line_length(), l1);
  size_t mark = cam->trace().Mark();
  // 600 lines in the 2 x 2 mode at the line length the exposure divides by (the whole
  // one, not the half the FPGA got).
  const uint32_t t600 = uint32_t(600 * double(l1) / kClockE317);
  ASSERT_EQ(d.SetExpoTimeInternal(t600), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0220), Values{59});
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{660});
  EXPECT_EQ(SensorValues(mark, 0x0201), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);  // past the frame: shutter 0, lines + 1
  const ShutterTiming past = Exposure11C2(2000000, kClockE317, l1, 1);
  EXPECT_EQ(SensorValues(mark, 0x0220), Values{0});
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), past.lines + 1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0214), (Values{0x14, 0x00}));  // one write each, no hold
  EXPECT_TRUE(SensorValues(mark, 0x0201).empty());
  // Speeds in both modes: the FPGA gets half the stored value in the 2 x 2 mode.
  for (const uint8_t index : {uint8_t(1), uint8_t(0)}) {
    if (index == 0) {
      ASSERT_EQ(d.StartCamera(0), S_OK);
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
      mark = cam->trace().Mark();
      ASSERT_EQ(d.SetSpeed(level, true), S_OK);
      const uint32_t line = ExpectedLine(level, index, false);
      EXPECT_EQ(d.line_length(), line);
      EXPECT_EQ(ValuesOf(mark, 0x8000), Values{index == 1 ? line >> 1 : line}) << level;
    }
  }
  if (!GetParam().usb3) {
    EXPECT_EQ(ExpectedLine(0, 1, false), 7750u);
  }
  // The depth: the sample path, then the speed of the deep column.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d.m_speed, 0, true)});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), (Values{1, 0}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// No trigger input, no region, no black level, conversion gain or thermometer: the sensor
// base's answers, and nothing reaches the camera.
TEST_P(Model1156DriverTest, WhatItLacksAnswersTheBasesWay) {
  CModel1156& d = StartedAt(0, 0);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  d.m_trigger_mode = 0;
  const RoiRect aligned = d.AlignRoi({3, 5, 100, 20});
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(d.SetBlackLevel(10), E_NOTIMPL);
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);  // still streaming
}

// Into the still readout the exposure registers get the exposure in force times
// (old + 1)^2 / (new + 1)^2 at the new readout's line length, the pipeline's exposure
// unchanged; back without the flag the pipeline's exposure comes again through the
// speed. Each switch re-runs the sensor's start-up rows and restarts the stream.
TEST_P(Model1156DriverTest, StillSwitchKeepsTheBrightness) {
  CModel1156& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  ASSERT_EQ(d.SetExpoTime(20000), S_OK);
  ASSERT_EQ(d.PlbGetExpoTime(), 20000u);
  const struct {
    uint8_t to, still;
    uint32_t written;  // the exposure the registers get
  } kSteps[] = {{1, 1, 5000}, {0, 0, 20000}, {1, 1, 5000}, {0, 1, 80000}, {0, 0, 20000}};
  for (const auto& c : kSteps) {
    SCOPED_TRACE(::testing::Message() << "to " << int(c.to) << " still " << int(c.still));
    SendFrames(c.to, false);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(c.to, c.still, 0), S_OK);
    EXPECT_EQ(d.mode(), c.to);
    EXPECT_EQ(d.PlbGetExpoTime(), 20000u);
    EXPECT_EQ(SensorValues(mark, 0x0203), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{c.to});
    const uint32_t line = ExpectedLine(0, c.to, false);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{c.to == 1 ? line >> 1 : line});
    const ShutterTiming x = Exposure11C2(c.written, kClockE317, line, c.to);
    EXPECT_EQ(SensorValues(mark, 0x0220).back(), x.shutter & 0xFF);
    EXPECT_EQ(ValuesOf(mark, 0x5000).back(), x.frame);
    EXPECT_EQ(SensorValues(mark, 0x0214).size(), 1u);  // the gain again
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
    EXPECT_EQ(SensorValues(mark, 0x0200), Values{0});
    ExpectFrames(d, c.to, false);
  }
  // With the USB 3 line lengths a quarter of 20 ms is 137 lines in the 2 x 2 mode.
  if (GetParam().usb3) {
    EXPECT_EQ(Exposure11C2(5000, kClockE317, ExpectedLine(0, 1, false), 1).lines, 137u);
  }
  // A refused stream restart answers the switch.
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SwitchStill(1, 1, 0)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1156DriverTest, ARefusedStartTableFailsTheStart) { ExpectARefusedStartTableFailsTheStart(); }

INSTANTIATE_TEST_SUITE_P(Records, Model1156DriverTest, ::testing::ValuesIn(kRecords),
                         testing::CountRecordName<Row1156>);

// ---- Through the exported C API -----------------------------------------------------------

// No trigger input and no trigger flag: the software mode is the camera object's
// emulation, and the external mode is refused (the trigger modes of every record are
// checked through the exported API by models_export_flow_test).
TEST(Model1156Records, CarryNoTriggerFlag) {
  for (const Record& r : kRecords) EXPECT_EQ(Models().at(r.record)->info.flag & 0x180000, 0u) << r.model;
}

}  // namespace
}  // namespace ostrel::models::uncooled_b
