// Cameras 1286, 148B and 1489: the arithmetic against the camera's numbers (exposure lines,
// frame, shutter and the counts at 74.25 and 74.0371 MHz with the 12- and 14-line margins,
// precise 0 and line length 0, the bursts, gain with the floor, the window of both readouts
// on both FPGA maps, frame slots in words and bytes, line lengths, readout waits and the
// shortest frame, the sensor trigger lists, frame-rate bounds, capability bits), then the
// drivers on their simulated cameras over both records: open on chip id 0x428A (a wrong id
// refused), start at both readouts in 8-bit and deep samples with stamped frames, the FPGA
// version thresholds on both sides, bandwidth answering its first failed write, regions
// (the full readout's y counted from the bottom), trigger modes (an unknown one still
// restarting the stream), a count of 3, the cancel, strobe, the sequencer, realtime, the
// thermometer, stop.
#include "models/uncooled_f/port_sensor_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/sim_test_1519_12da.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Values;

std::vector<uint16_t> Flat(const HwList& list) {
  return cooled_a::HostPairsOf(list);
}

// ---- Arithmetic -------------------------------------------------------------------------------

ExposureInputs1286 Full(uint32_t t, uint32_t h_clocks = 640, uint32_t precise = 100) {
  return {t, h_clocks, precise, 2256, 2200, false, 74.25, 742500000};
}

TEST(Model1286Arithmetic, ExposureLinesFrameShutterAndCounts) {
  ExposureInputs1286 binned{10000, 480, 100, 1156, 1100, true, 74.25, 742500000};
  ExposureInputs1286 binned_long = binned;
  binned_long.time_us = 200005;
  const ExposureInputs1286 later{10000, 640, 100, 2256, 2200, false, 74.0371, 740371000};
  const struct {
    const char* name;
    ExposureInputs1286 in;
    Exposure128A want;  // lines, frame, shutter, exposure, loop, readout, min wait, wait
  } cases[] = {
      // 742,500,000 / (640 x 100) = 11601 lines; 9995 us = 1159.6 lines, rounded.
      {"10 ms at H 640, 10 fps",
       Full(10000),
       {1160, 11601, 10441, 499750, 5000000, 974006, 7326, 474006}},
      {"lines at frame - 12: the frame is lines + 12, shutter 12",
       Full(99893),
       {11589, 11601, 12, 4994400, 5000000, 974006, 7326, 7326}},
      {"one line fewer: shutter 13, the frame kept",
       Full(99884),
       {11588, 11601, 13, 4993950, 5000000, 974006, 7326, 7326}},
      {"binned: 19 lines of wait",
       binned,
       {1546, 15468, 13922, 499750, 5000000, 374949, 6141, 6141}},
      {"binned and stretched: the shutter margin 14",
       binned_long,
       {30938, 30950, 14, 10000000, 5000000, 374949, 6141, 6141}},
      {"the later FPGA's 74.0371 MHz",
       later,
       {1156, 11568, 10412, 499750, 5000000, 976807, 7347, 476807}},
      {"0xFFFFF3 lines or more: the longest frame",
       Full(0xFFFFFFFFu),
       {498283315, 0xFFFFFF, 12, 0xFFFFFFFFu, 5000000, 974006, 7326, 7326}},
      {"USB 2 line length: the shortest frame",
       Full(10000, 6580),
       {113, 2256, 2143, 499750, 5000000, 10014006, 75326, 9514006}},
      {"precise 0: the shortest frame, no loop period",
       Full(1000, 640, 0),
       {115, 2256, 2141, 49750, 0, 974006, 7326, 924006}},
      {"line length 0: one line, the shortest frame, no waits",
       Full(1000, 0),
       {1, 2256, 2255, 49750, 5000000, 0, 0, 0}},
      {"3 us: one line, no exposure count",
       Full(3),
       {1, 11601, 11600, 0, 5000000, 974006, 7326, 973856}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf1286(c.in), c.want);
  }
}

// 1286's 13 pairs stop after the wait; the later FPGA's 21 go on with loop period, shutter
// line and both strobe counts.
TEST(Model1286Arithmetic, TheExposureBursts) {
  const Exposure128A e{.lines = 1,
                       .frame = 0x012345,
                       .shutter = 0x0A1B2C,
                       .exposure = 0x00051234,
                       .loop = 0x004C4B40,
                       .readout = 0,
                       .min_wait = 0,
                       .wait = 0x00014321};
  const std::vector<uint16_t> head = {0x1002, 0x3401, 0x1004, 0x402C, 0x1004, 0x411B, 0x1004,
                                      0x420A, 0x1002, 0xD445, 0x1002, 0xD523, 0x1002, 0xD601,
                                      0x1002, 0x3400, 0xEC05, 0x0005, 0xEC06, 0x1234, 0xEC26,
                                      250,    0xEC24, 0x0001, 0xEC25, 0x4321};
  EXPECT_EQ(Flat(ExposureList1286(e, false, 7, 8)), head);
  std::vector<uint16_t> all = head;
  all.insert(all.end(), {0xEC35, 0x004C, 0xEC36, 0x4B40, 0xEC30, 0x000A, 0xEC31, 0x1B2C, 0xEC1C,
                         0x0002, 0xEC1D, 0x0003, 0xEC20, 0x0004, 0xEC21, 0x0005});
  EXPECT_EQ(Flat(ExposureList1286(e, true, 0x00020003, 0x00040005)), all);
}

TEST(Model1286Arithmetic, WindowsOfBothReadoutsOnBothMaps) {
  const FpgaMap1286 later{.width = 0x0800, .height = 0x0900, .x = 0x0A00, .y = 0x0B00};
  // Full: the sensor window 16 columns and 8 rows larger at (x, y), the output w / 4 x h at
  // (2, 0x14).
  EXPECT_EQ(
      Flat(WindowList1286({}, false, 3200, 2200, 0, 1100)),
      (std::vector<uint16_t>{0x1003, 0x0403, 0x1003, 0x2000, 0x1003, 0x2100, 0x1003, 0x224C, 0x1003,
                             0x2304, 0x1003, 0x2490, 0x1003, 0x250C, 0x1003, 0x26A0, 0x1003, 0x2708,
                             0xA200, 800,    0xA400, 2200,   0xA600, 2,      0xA800, 0x14}));
  // Binned: the sensor reads its whole array, the FPGA crops at (x / 4 + 2, y + 16).
  EXPECT_EQ(Flat(WindowList1286(later, true, 1584, 1100, 16, 8)),
            (std::vector<uint16_t>{0x1003, 0x0400, 0x1003, 0x0500, 0x0800, 396, 0x0900, 1100,
                                   0x0A00, 6, 0x0B00, 24}));
  EXPECT_EQ(Flat(WindowList1286(later, false, 256, 32, 0, 0)).size(), 26u);
}

// Below FPGA 0x0700 the frame memory counts 16-bit words (8-bit samples take half a word):
// the same slot count as bytes, different slot sizes.
TEST(Model1286Arithmetic, FrameSlotsInWordsAndBytes) {
  const struct {
    const char* name;
    uint32_t w, h;
    bool deep, words;
    FrameSlots128A want;
    std::vector<uint16_t> rows;
  } cases[] = {
      {"words, 8 bits",
       3200,
       2200,
       false,
       true,
       {3522056, 71},
       {0xB600, 71, 0xB800, 0xBE08, 0xBA00, 0x35, 0xBC00, 0xB438, 0xBE00, 0x0EE7}},
      {"words, deep",
       3200,
       2200,
       true,
       true,
       {7042056, 35},
       {0xB600, 35, 0xB800, 0x7408, 0xBA00, 0x6B, 0xBC00, 0xDD18, 0xBE00, 0x0EB0}},
      {"bytes, 8 bits",
       3200,
       2200,
       false,
       false,
       {7044096, 71},
       {0xB600, 71, 0xB800, 0x7C00, 0xBA00, 0x6B, 0xBC00, 0x6400, 0xBE00, 0x1DCF}},
      {"bytes, deep",
       3200,
       2200,
       true,
       false,
       {14084096, 35},
       {0xB600, 35, 0xB800, 0xE800, 0xBA00, 0xD6, 0xBC00, 0xB800, 0xBE00, 0x1D61}},
      {"words, the smallest window",
       256,
       32,
       false,
       true,
       {6152, 41611},
       {0xB600, 41611, 0xB800, 0x1808, 0xBA00, 0, 0xBC00, 0x1C58, 0xBE00, 0x0F42}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameSlots128A s = FrameSlotsOf1286(c.w, c.h, c.deep, c.words);
    EXPECT_EQ(s, c.want);
    EXPECT_EQ(Flat(FrameSlotList128A(s, false)), c.rows);
  }
}

TEST(Model1286Arithmetic, LineLengthBasesReadoutWaitsAndTheShortestFrame) {
  const struct {
    bool usb3, binned, deep;
    uint32_t base;
    uint16_t wait;
  } cases[] = {{true, false, false, 640, 40},     {true, false, true, 1280, 1000},
               {true, true, false, 480, 40},      {true, true, true, 632, 1000},
               {false, false, false, 6580, 2000}, {false, false, true, 13160, 4000},
               {false, true, false, 3568, 2000},  {false, true, true, 7136, 4000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << c.binned << c.deep);
    EXPECT_EQ(LineLengthBase1286(c.usb3, c.binned, c.deep), c.base);
    EXPECT_EQ(ReadoutWait1286(c.usb3, c.deep), c.wait);
  }
  EXPECT_EQ(MinFrame1286(false, 2200), 2256u);
  EXPECT_EQ(MinFrame1286(false, 32), 88u);
  EXPECT_EQ(MinFrame1286(true, 1100), 1156u);  // binned: whatever the window
  EXPECT_EQ(MinFrame1286(true, 32), 1156u);
}

TEST(Model1286Arithmetic, SensorTriggerListsOfBothGenerations) {
  HwList l = SensorTriggerList1286(true, false);
  ASSERT_EQ(l.triples().size(), 10u);
  EXPECT_EQ(l.triples()[7], (HwTriple{kTargetWait, kTargetWait, 10}));
  EXPECT_EQ(l.triples()[8], (HwTriple{kTargetFpga, 0x1002, 0x0C00}));
  EXPECT_EQ(l.triples()[9], (HwTriple{kTargetFpga, 0xEC00, 1}));
  EXPECT_EQ(l.triples()[4], (HwTriple{kTargetFpga, 0x1004, 0x3033}));
  l = SensorTriggerList1286(false, true);
  ASSERT_EQ(l.triples().size(), 11u);
  EXPECT_EQ(l.triples()[0], (HwTriple{kTargetWait, kTargetWait, 10}));
  EXPECT_EQ(l.triples()[1], (HwTriple{kTargetFpga, 0x1002, 0x0001}));
  EXPECT_EQ(l.triples()[4], (HwTriple{kTargetFpga, 0x1006, 0}));
  EXPECT_EQ(l.triples()[8], (HwTriple{kTargetFpga, 0xEC00, 0}));
  EXPECT_EQ(l.triples()[9], (HwTriple{kTargetWait, kTargetWait, 10}));
  EXPECT_EQ(l.triples()[10], (HwTriple{kTargetFpga, 0x1002, 0x0C00}));
}

TEST(Model1286Arithmetic, FrameRateBounds) {
  const struct {
    const char* name;
    FrameBounds1286 b;
    uint32_t max, min;
  } cases[] = {
      {"1286", {false, 2200, 640, 2256, 640, 742500000, 74.25}, 514, 1},
      {"148B video", {false, 2200, 640, 2256, 640, 740371000, 74.0371}, 512, 1},
      {"148B trigger", {true, 2200, 640, 2256, 640, 740371000, 74.0371}, 502, 0},
      {"148B trigger binned", {true, 1100, 480, 1156, 480, 740371000, 74.0371}, 1285, 0},
      {"line length 0", {false, 2200, 0, 2256, 640, 742500000, 74.25}, 0, 1},
      {"base 0", {false, 2200, 640, 2256, 0, 742500000, 74.25}, 514, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PreciseMax1286(c.b), c.max);
    EXPECT_EQ(PreciseMin1286(c.b), c.min);
  }
}

TEST(Model1286Arithmetic, TheSetUpTableAndCapabilityBitsByVersion) {
  const std::span<const ListTriple> t = SetUpTable1286();
  ASSERT_EQ(t.size(), 152u);
  EXPECT_EQ(t[0].reg, 0x1004);
  EXPECT_EQ(t[0].value, 0x0005);
  EXPECT_EQ(t[1].reg, 0x1017);
  EXPECT_EQ(t[1].value, 0x030F);
  EXPECT_EQ(t[2].value, 0x0555);
  EXPECT_EQ(t[150].value, 0xF600);
  EXPECT_EQ(t[151].reg, 0x1013);
  EXPECT_EQ(t[151].value, 0xF8FB);
  const struct {
    const PortSensorRow* row;
    uint16_t version;
    uint32_t caps;
  } cases[] = {{&RowCPid1286(), 0x0107, 0},          {&RowCPid1286(), 0x0108, 0x1},
               {&RowCPid1286(), 0x01FF, 0x1},        {&RowCPid1286(), 0x0200, 0x30000003},
               {&RowCPid1286(), 0x0700, 0x30000003}, {&RowCPid148B(), 0x0000, 0x30000043},
               {&RowCPid1489(), 0x0100, 0x30000043}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " " << std::hex << c.version);
    EXPECT_EQ(CapsOfVersion(c.row->caps, c.version), c.caps);
  }
}

// ---- Driver
// ---------------------------------------------------------------------------------------

struct Record1286 {
  const char* name;
  size_t record;
  const char* model;
  const PortSensorRow* row;
  bool usb3;
};
void PrintTo(const Record1286& r, std::ostream* out) {
  *out << r.name;
}

const Record1286 kRecords1286[] = {
    {"M1286", 930, "SIM-M1286", &RowCPid1286(), true},
    {"M1286_USB2", 931, "SIM-M1286-USB2", &RowCPid1286(), false},
    {"M148B", 932, "SIM-M148B", &RowCPid148B(), true},
    {"M148B_USB2", 933, "SIM-M148B-USB2", &RowCPid148B(), false},
    {"M1489", 936, "SIM-M1489", &RowCPid1489(), true},
    {"M1489_USB2", 937, "SIM-M1489-USB2", &RowCPid1489(), false},
};

class Model1286DriverTest : public uncooled_e::testing::SimTest1519<CPortSensorModel, PortSensorRow>,
                            public ::testing::WithParamInterface<Record1286> {
 protected:
  bool Later() const { return GetParam().row->fpga == PortFpga::kTriples; }
  bool Is1489() const { return GetParam().row == &RowCPid1489(); }
  CPortSensorModel& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CPortSensorModel& StartedIn(uint8_t format = 0, uint8_t trigger = 0, uint8_t resolution = 0) {
    CPortSensorModel& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  CPortSensorModel& AtVersion(uint16_t version) {
    CPortSensorModel& d = OpenWithVersion(GetParam().record, GetParam().model, *GetParam().row, version,
                                  Later() ? 0xFE00 : 0xFEFF);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    stream_ = Stream();
    EXPECT_EQ(d.StartCamera(0), S_OK);
    return d;
  }
  // The stream halts (legacy step 0 or pause 1) and restarts (3 or 0) since `mark`, as
  // 1 for a halt and 0 for a restart.
  Values Halts(size_t mark) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request == 0x01 && op.wire_index == 15) out.push_back(op.wire_value == 0 ? 1 : 0);
      if (op.request == 0x89) out.push_back(op.wire_value);
    }
    return out;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const {
    return uint64_t(Reg(high)) << 16 | Reg(low);
  }
  uint32_t SensorWord(uint16_t low, int bytes) const {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | Sensor(uint16_t(low + i));
    return v;
  }
  uint16_t WindowWidthReg() const { return GetParam().row->map.width; }
  uint16_t WindowHeightReg() const { return GetParam().row->map.height; }
};

TEST_P(Model1286DriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().row->frame.label.substr(4)).insert(0, "M"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPortSensorModel& d = OpenRecord();
  const uint16_t chip_reg = Later() ? 0xFF00 : 0xFFFF;
  EXPECT_GE(Reads(0, chip_reg), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, Later() ? 0xFE00 : 0xFEFF), 1u);
  // The revision byte 60 adds the base's 0x20000.
  EXPECT_EQ(d.GetCaps(), Later() ? 0x30020043u : 0x30020003u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.line_length(), 640u);
  EXPECT_EQ(d.min_frame(), 2256u);
  EXPECT_EQ(d.shutter_line(), 12u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x428B, chip_reg),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// Both readouts in 8-bit and deep samples: the set-up, the readout's line length under the
// hold and its binning flag, the output window, frames of the readout's size stamped by the
// trailer clock, exposure and gain, stop.
TEST_P(Model1286DriverTest, StartsAtBothReadoutsInBothDepthsWithStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != 0, binned = index == 1;
      const uint32_t w = binned ? 1584 : 3200, h = binned ? 1100 : 2200;
      CPortSensorModel& d = StartedIn(format, 0, index);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Sensor(0x0400), 0x05u);  // the set-up's first row
      EXPECT_EQ(Sensor(0x13F8), 0xFBu);  // and its last
      EXPECT_EQ(Sensor(0x0425), 0x16u);  // the port extra's last
      EXPECT_EQ(Sensor(0x0404), 0x01u);  // the readout set-up
      EXPECT_EQ(Sensor(0x0645), 0x01u);
      EXPECT_EQ(Sensor(0x0710), 0x01u);  // and its last
      EXPECT_EQ(Sensor(0x023C), binned ? 0x11u : 0x00u);
      EXPECT_EQ(SensorWord(0x02E2, 2), binned ? 0x0A0Eu : 0x080Cu);
      EXPECT_EQ(ValuesOf(0, GetParam().row->map.binning), Values{binned ? 1u : 0u});
      EXPECT_EQ(Reg(WindowWidthReg()), w / 4);
      EXPECT_EQ(Reg(WindowHeightReg()), h);
      EXPECT_EQ(Sensor(0x020C), 0x00u);  // master start
      EXPECT_EQ(ValuesOf(0, 0xEC32).empty(), !Later());
      EXPECT_EQ(d.StartSensor(), S_OK);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.min_frame(), binned ? 1156u : 2256u);
      EXPECT_EQ(SensorWord(0x02D8, 2), LineLengthBase1286(GetParam().usb3, binned, deep));
      if (!Later()) {
        EXPECT_EQ(Reg(0xEC28), ReadoutWait1286(GetParam().usb3, deep));
      }
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      EXPECT_EQ(Requests(mark, Later() ? 0x22 : 0xDA), 1u);  // one request
      const Exposure128A e =
          ExposureOf1286({10000, d.line_length(), d.m_precise, d.min_frame(), h, binned,
                          GetParam().row->pixel_mhz, GetParam().row->numerator});
      EXPECT_EQ(SensorWord(0x02D4, 3), e.frame);
      EXPECT_EQ(SensorWord(0x0440, 3), e.shutter);
      EXPECT_EQ(Engine(0xEC05, 0xEC06), 499750u);
      EXPECT_EQ(Engine(0xEC24, 0xEC25), e.wait);
      EXPECT_EQ(Reg(0xEC26), 250u);
      const size_t gain = cam->trace().Mark();
      ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
      EXPECT_EQ(SensorValues(gain, 0x0714), Values{60});
      ExpectFrames(d, 3, w, h, format);
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(SensorValues(stop, 0x0200), Values{1});  // standby
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// Below 0x0206: no frame slots, realtime at 0xB000, no flush after a window. From 0x0206 to
// 0x06FF: slots in 16-bit words, no binning flag. From 0x0700: slots in bytes, the flag.
TEST_P(Model1286DriverTest, FpgaVersionThresholdsOnBothSides) {
  if (Later()) GTEST_SKIP() << "the later FPGA has no version thresholds";
  const struct {
    uint16_t version;
    bool slots, words, flag;
  } cases[] = {{0x0205, false, false, false},
               {0x0206, true, true, false},
               {0x06FF, true, true, false},
               {0x0700, true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version);
    CPortSensorModel& d = AtVersion(c.version);
    EXPECT_EQ(d.FrameSlots(), c.slots);
    EXPECT_EQ(ValuesOf(0, 0xB600).empty(), !c.slots);
    EXPECT_EQ(ValuesOf(0, 0x2000).empty(), !c.flag);
    if (c.slots) {
      EXPECT_EQ(Reg(0xB600), 71u);
      EXPECT_EQ(Reg(0xB800), c.words ? 0xBE08u : 0x7C00u);
    }
    size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters({});
    EXPECT_EQ(Requests(mark, 0x2A) != 0, c.slots);  // the flush's stream reset
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetRealtime(1), S_OK);
    EXPECT_EQ(ValuesOf(mark, c.slots ? 0xB600 : 0xB000), Values{c.slots ? 0u : 1u});
    ASSERT_EQ(d.SetRealtime(0), S_OK);
    if (c.slots) {
      EXPECT_EQ(Reg(0xB600), 71u);
    }
    ASSERT_EQ(d.StartSensor(), S_OK);
    // The trailer's tick count divided by 103.846 below 0x0700, by 100 from it: this camera's
    // clock runs at 100 MHz, so 33 ms read as 31,778 us below the threshold.
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 3200, 2200, 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[1].info.timestamp - frames[0].info.timestamp,
              c.version < 0x0700 ? 31778u : 33000u);
    Unplug();
  }
}

// A refused write is answered and the frame rate is not set again.
TEST_P(Model1286DriverTest, BandwidthAnswersItsFirstFailedWrite) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  ASSERT_EQ(d.SetBandwidth(33, true), S_OK);
  EXPECT_EQ(SensorWord(0x02D8, 2), GetParam().usb3 ? 1940u : 19940u);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = Later() ? 0x22 : 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // no exposure from the frame rate
  // The depth switch under the stream hold: the line length follows at the kept level.
  d.m_pixel_format = 2;
  const size_t deep = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(deep, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(deep, 0x0200), Values{1});
  EXPECT_EQ(Requests(deep, 0x2A), 1u);  // the stream reset
  EXPECT_FALSE(ValuesOf(deep, 0xEC05).empty());
  ASSERT_EQ(d.StartSensor(), S_OK);
  ExpectFrames(d, 2, 3200, 2200, 2);
}

// The full readout's rows run upwards: its y offset counts from the bottom; the binned
// readout's crop counts from the top.
TEST_P(Model1286DriverTest, RegionsOfBothReadouts) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.WriteRoiRegisters({0, 0, 3200, 2200});
  EXPECT_EQ(SensorWord(0x0322, 2), 0u);
  d.WriteRoiRegisters({0, 0, 3200, 1100});
  EXPECT_EQ(SensorWord(0x0322, 2), 1100u);
  EXPECT_EQ(d.min_frame(), 1156u);
  ExpectFrames(d, 2, 3200, 1100, 0);
  const RoiRect a = d.AlignRoi({16, 0, 1600, 1100});
  uncooled_a::testing::ExpectRect(a, {16, 0, 1600, 1100});
  d.WriteRoiRegisters(a);
  EXPECT_EQ(SensorWord(0x0320, 2), 16u);
  EXPECT_EQ(SensorWord(0x0324, 2), 1600u);
  EXPECT_EQ(Reg(WindowWidthReg()), 396u);
  ExpectFrames(d, 2, 1584, 1100, 0);
  d.WriteRoiRegisters(d.AlignRoi({3190, 0, 3200, 10}));
  EXPECT_EQ(SensorWord(0x0320, 2), 2944u);
  EXPECT_EQ(Reg(WindowHeightReg()), 32u);
  EXPECT_EQ(d.min_frame(), 88u);
  ExpectFrames(d, 2, 256, 32, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(WindowWidthReg()), 800u);
  EXPECT_EQ(d.min_frame(), 2256u);
  Unplug();
  CPortSensorModel& b = StartedIn(0, 0, 1);
  ASSERT_EQ(b.StartSensor(), S_OK);
  b.WriteRoiRegisters(b.AlignRoi({100, 100, 300, 300}));
  EXPECT_EQ(Reg(GetParam().row->map.x), 96u / 4 + 2);
  EXPECT_EQ(Reg(GetParam().row->map.y), 100u + 16);
  EXPECT_EQ(b.min_frame(), 1156u);
  ExpectFrames(b, 2, 256, 200, 0);
}

TEST_P(Model1286DriverTest, TriggerModesCountsStrobeAndSequencer) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.StartSensor(), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Halts(mark), (Values{1, 0}));
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{1});  // the sensor's trigger register
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  mark = ExpectCountOfThree(d);
  EXPECT_EQ(Requests(mark, 0x22), Later() ? 1u : 0u);  // the pulse as triples, else one by one
  ExpectFrames(d, 3, 3200, 2200, 0);
  // The cancel: off and on again, the flush, under the stream halt.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Halts(mark), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  // Continuous: 1286 has no loop trigger and leaves the sensor's trigger mode; the later
  // FPGA writes the count 0xFFFF and pulses.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  if (Later()) {
    EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
    EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  } else {
    EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
  }
  // A count of 0 to the I/O part is refused and writes nothing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), HRESULT(0x80070057));
  EXPECT_TRUE(Writes(mark).empty());
  // Strobe in a trigger mode: as asked.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  // The sequencer: a step's exposure and gain code + 1.
  mark = ExpectSequencerStepOne(d);
  if (Later()) {
    EXPECT_EQ(Engine(0xEC44, 0xEC46), 499750u);
    EXPECT_EQ(Reg(0xEC43), 61u);
  } else {
    EXPECT_EQ(Engine(0xEC41, 0xEC42), 499750u);
    EXPECT_EQ(Reg(0xEC40), 61u);
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the ordinary exposure again
  // External trigger with the mixed flag from software trigger: the sensor stays in its
  // trigger mode; then video: the sensor's trigger off, flags off, exposure again, frames.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  EXPECT_EQ(Halts(mark), (Values{1, 0}));
  d.m_trigger_mode = 0;
  d.m_mixed_trigger = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(Halts(mark), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  ExpectFrames(d, 2, 3200, 2200, 0);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A mode the camera does not know changes nothing, and the stream is started again (the
// later FPGA used to leave it paused).
TEST_P(Model1286DriverTest, AnUnknownTriggerModeStillRestartsTheStream) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.m_trigger_mode = 3;
  const size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Halts(mark), (Values{1, 0}));
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  ExpectFrames(d, 2, 3200, 2200, 0);
}

// A cancel whose flush fails still starts the stream again and answers the failure.
TEST_P(Model1286DriverTest, AFailedCancelStillResumesTheStream) {
  CPortSensorModel& d = StartedIn(0, 1);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(Halts(mark), (Values{1, 0}));
}

// In a trigger mode the stream start primes one short software-triggered frame, then
// restores exposure, gain and the kept source; a count of 3 brings three frames.
TEST_P(Model1286DriverTest, AStartInTriggerModePrimesTheSensor) {
  CPortSensorModel& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  d.m_trigger_source = 2;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, 2}));
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC06).front(), 4750u);  // 100 us: (100 - 5) x 50 ticks
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  d.m_trigger_source = 5;
  ASSERT_EQ(d.CIoUsb::SetTriggerSource(5), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  ExpectFrames(d, 3, 3200, 2200, 0);
}

TEST_P(Model1286DriverTest, TheThermometer) {
  CPortSensorModel& d = StartedIn();
  const size_t mark = cam->trace().Mark();
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, 1234);
  EXPECT_GE(Reads(mark, Later() ? 0x128A : 0x3E8A), 1u);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
}

// A failed start-up write ends the start-up with its result; the rows after it are not sent.
TEST_P(Model1286DriverTest, AFailedSetUpEndsTheStartUp) {
  CPortSensorModel& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = Later() ? 0x22 : 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, WindowWidthReg()).empty());
  EXPECT_TRUE(ValuesOf(0, 0x0200).empty());
}

// Gain in tenths of a decibel at sensor 0x14 / 0x15 of port 0x1007 under the hold, one
// request; below 100 % (0 included) the floor: code 0.
TEST_P(Model1286DriverTest, GainCodesWithTheFloor) {
  CPortSensorModel& d = StartedIn();
  const struct {
    uint16_t gain;
    uint32_t low, high;
  } cases[] = {{100, 0, 0}, {200, 60, 0}, {1000, 200, 0}, {6300, 0x67, 1}, {99, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(c.gain), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0714), Values{c.low});
    EXPECT_EQ(SensorValues(mark, 0x0715), Values{c.high});
    EXPECT_EQ(SensorValues(mark, 0x0234), (Values{1, 0}));  // hold, release
    EXPECT_EQ(Requests(mark, Later() ? 0x22 : 0xDA), 1u);
  }
}

// Regions of both readouts as aligned and written: the sensor window's x and y (full
// readout: y from the bottom) or the FPGA's crop (binned: x / 4 + 2, y + 16), the output.
TEST_P(Model1286DriverTest, RegionTableOfBothReadouts) {
  const struct {
    uint8_t index;
    RoiRect in, aligned;
    uint32_t x, y;  // the sensor window's (index 0) or the crop registers' (index 1)
  } cases[] = {
      {0, {0, 0, 0, 0}, {0, 0, 3200, 2200}, 0, 0},
      {0, {16, 0, 3200, 2200}, {16, 0, 3200, 2200}, 16, 0},
      {0, {5, 3, 37, 61}, {0, 0, 256, 64}, 0, 2136},
      {0, {100, 1090, 1000, 1099}, {96, 1088, 1008, 1120}, 96, 1080},
      {1, {0, 0, 0, 0}, {0, 0, 1584, 1100}, 2, 16},
      {1, {100, 100, 300, 300}, {96, 100, 352, 300}, 26, 116},
      {1, {1580, 1090, 1584, 1100}, {1328, 1068, 1584, 1100}, 334, 1084},
  };
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    CPortSensorModel& d = StartedIn(0, 0, index);
    for (const auto& c : cases) {
      if (c.index != index) continue;
      SCOPED_TRACE(::testing::Message() << int(index) << ": " << c.in.left << "," << c.in.top);
      const RoiRect a = d.AlignRoi(c.in);
      uncooled_a::testing::ExpectRect(a, c.aligned);
      d.WriteRoiRegisters(a);
      if (index == 0) {
        EXPECT_EQ(SensorWord(0x0320, 2), c.x);
        EXPECT_EQ(SensorWord(0x0322, 2), c.y);
      } else {
        EXPECT_EQ(Reg(GetParam().row->map.x), c.x);
        EXPECT_EQ(Reg(GetParam().row->map.y), c.y);
      }
      EXPECT_EQ(Reg(WindowWidthReg()), uint32_t(c.aligned.right - c.aligned.left) / 4);
      EXPECT_EQ(Reg(WindowHeightReg()), uint32_t(c.aligned.bottom - c.aligned.top));
    }
    Unplug();
  }
}

// A precise value of 0 (before the first frame-rate set) takes the shortest frame and no
// loop period; nothing divides by it.
TEST_P(Model1286DriverTest, APreciseOfZeroTakesTheShortestFrame) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 0;
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(SensorWord(0x02D4, 3), d.min_frame());
  if (Later()) {
    EXPECT_EQ(Engine(0xEC35, 0xEC36), 0u);
  }
  EXPECT_GT(d.GetMaxFrameRate(), 0u);
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
}

// The later FPGA's strobe slots keep the request and count it against the frame timing;
// the exposure burst repeats both counts (they used to be written directly and then lost
// to the burst's zero members at the next exposure).
TEST_P(Model1286DriverTest, TheStrobeSurvivesTheNextExposure) {
  CPortSensorModel& d = StartedIn();
  ASSERT_EQ(d.StartSensor(), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  d.m_strobe_mode = true;
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 5000u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  if (!Later()) {
    // 1286's 13-pair burst leaves the I/O part's strobe registers alone.
    EXPECT_TRUE(ValuesOf(mark, 0xEC21).empty());
    EXPECT_EQ(Engine(0xEC20, 0xEC21), 5000u);
    return;
  }
  EXPECT_EQ(ValuesOf(mark, 0xEC21), Values{5000});
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 5000u);
  // A delay of a frame period or more stops 1 us short of the frame in video mode.
  ASSERT_EQ(d.SetStrobeDelayTime(1000000), S_OK);
  const uint32_t period = uint32_t(double(d.frame_length() * d.line_length()) / 74.0371);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(period - 1) * 50);
  // Pre-delay 0: the whole time from the frame start to the exposure start, kept across
  // exposures too.
  d.m_strobe_mode = false;
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(30000), S_OK);
  const uint32_t start = uint32_t(double((d.shutter_line() + 4) * d.line_length()) / 74.0371);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(start - 100) * 50);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(300), S_OK);
  EXPECT_EQ(Requests(mark, 0x22), 1u);
}

// With the mixed trigger the continuous count pulses even when the source is not the
// software one; without it, only on the software source.
TEST_P(Model1286DriverTest, AContinuousCountPulsesWithTheMixedTrigger) {
  if (!Later())
    GTEST_SKIP() << "1286 has no loop trigger: a continuous count leaves the trigger mode";
  CPortSensorModel& d = StartedIn(0, 2);
  d.m_trigger_source = 1;
  ASSERT_EQ(d.CIoUsb::SetTriggerSource(1), S_OK);
  d.m_mixed_trigger = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
}

// 148B's video mode resumes the stream before it re-applies exposure and leaves the sensor's
// trigger mode; 1489 re-applies first and resumes last. 1489's cancel sets a count of 1.
TEST_P(Model1286DriverTest, TheOrderOfVideoModeAndTheCancel) {
  if (!Later()) GTEST_SKIP() << "1286's video mode resumes last (the trigger-mode test shows it)";
  CPortSensorModel& d = StartedIn(0, 1);
  ASSERT_EQ(d.StartSensor(), S_OK);
  d.m_trigger_mode = 0;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  // The order of the resume (pause 0) against the first and the last triple list.
  size_t resume = 0, first_list = 0, last_list = 0, index = 0;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
    ++index;
    if (op.request == 0x89 && op.wire_value == 0) resume = index;
    if (op.request == 0x22 && first_list == 0) first_list = index;
    if (op.request == 0x22) last_list = index;
  }
  EXPECT_EQ(Halts(mark), (Values{1, 0}));
  if (Is1489()) {
    EXPECT_GT(resume, last_list);
    EXPECT_EQ(ValuesOf(mark, 0xEC06).front(), 4750u);  // 100 us first
  } else {
    EXPECT_LT(resume, first_list);
  }
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  ExpectFrames(d, 2, 3200, 2200, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Halts(mark), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Is1489() ? Values{1} : Values{});
}

// 1489 ends its start-up with its processor's set-up, takes stills with the processor off
// and answers its processor state; the others leave the still alone and have no state.
TEST_P(Model1286DriverTest, TheStillFormAndTheProcessorState) {
  CPortSensorModel& d = StartedIn();
  EXPECT_EQ(ValuesOf(0, 0xF400).empty(), !Is1489());  // the processor's Bayer code
  EXPECT_EQ(ValuesOf(0, 0xEE00).empty(), GetParam().row == &RowCPid1286() || Is1489());
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(Reg(0xEE00), 1u);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(Requests(mark, 0x2A) != 0, Is1489());
  EXPECT_EQ(Writes(mark).empty(), !Is1489());
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Writes(mark).empty(), !Is1489());
  if (Is1489()) {
    const IspStateList state = d.GetIspState();
    ASSERT_EQ(state.count, 2u);
    EXPECT_EQ(state.values[0], 0x0000);
    EXPECT_EQ(state.values[1], 0xFFFE);
  }
  ExpectFrames(d, 2, 3200, 2200, 0);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1286DriverTest, ::testing::ValuesIn(kRecords1286),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
