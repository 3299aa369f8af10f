// Camera 1293 (6224 x 4168, three readouts, register pairs) against the camera's numbers.
// Without a camera: exposure lines, frame length, shutter line, exposure and shutter ticks
// and the burst time at each readout, with precise 0, line length 0, a line count past 32
// bits and the burst counter as it stands; gain codes and range words with a gain of 0;
// the readout tables (row counts, the camera's own rows, the reduced readouts' and the
// full-readout tables' merge). Then the driver on its simulated camera over both records:
// open on chip id 0x1291 (a wrong one refused), start at every readout in 8-bit and deep
// samples with stamped frames, the readout's window, line length and packing, bandwidth,
// regions, trigger count 3, strobe, the still form, stop; the bandwidth that answers a
// refused write, the video start that always enables the stream, a cancel whose flush
// fails; no unknown request.
#include "models/uncooled_f/model_1293.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/trace_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/uncooled_f/group_f_shared_1293.h"
#include "models/uncooled_f/sensor_6224_test_support.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {
namespace {

using group2::Cm2811Exposure;
using group2::testing::WriteList;
using testing::ExposureWords;
using testing::WordsOf;
using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;

// ---- Exposure ------------------------------------------------------------------------------

TEST(Model1293Exposure, LinesFrameLengthShutterTicksAndBurstTime) {
  const struct {
    const char* name;
    uint8_t index;
    uint32_t time_us;
    group2::Cm2811Timing t;  // line length, minimum frame length, precise, burst counter
    uint32_t lines;
    ExposureWords want;
  } cases[] = {
      // 10,000 x 72 / 1200 = 600 lines; 720,000,000 / (1200 x 100) = 6000; (6000 - 600) / 2.
      {"10 ms at index 0",
       0,
       10000,
       {1200, 4224, 100, 0},
       600,
       {2700, 6000, 720000, 6480000, 5068800}},
      {"the same at index 2: pairs of lines",
       2,
       10000,
       {1200, 4224, 100, 0},
       600,
       {2700, 6000, 720000, 6480000, 5068800}},
      {"the same at index 1: single lines",
       1,
       10000,
       {1200, 4224, 100, 0},
       600,
       {5400, 6000, 720000, 6480000, 5068800}},
      // The burst counter enters as it stands: T = H x (3 x vmax + floor).
      {"burst counter 3",
       0,
       10000,
       {1200, 4224, 100, 3},
       600,
       {2700, 6000, 720000, 6480000, 26668800}},
      // Past vmax - 2 the frame stretches to lines + 2 with the shutter at 1.
      {"longer than the frame at index 0",
       0,
       100000,
       {1200, 4224, 100, 0},
       6000,
       {1, 6002, 7200000, 2400, 5068800}},
      {"longer than the frame at index 1",
       1,
       100000,
       {1200, 4224, 100, 0},
       6000,
       {1, 6001, 7200000, 1200, 5068800}},
      // An odd frame length is made even: 720,000,000 / (1200 x 142) = 4225 -> 4226.
      {"odd frame made even",
       0,
       10000,
       {1200, 4224, 142, 0},
       600,
       {1813, 4226, 720000, 4351200, 5068800}},
      // 4,294,967,295 x 72 lines do not fit 32 bits: 0, the shortest exposure. The shutter
      // line (3,599,999 and 7,199,999) reaches the sensor in its 15 bits.
      {"a line count past 32 bits",
       0,
       0xFFFFFFFF,
       {1, 4224, 100, 0},
       2,
       {3599999 & 0x7FFF, 7200000, 2, 7199998, 4224}},
      {"a line count past 32 bits at index 1",
       1,
       0xFFFFFFFF,
       {1, 4224, 100, 0},
       1,
       {7199999 & 0x7FFF, 7200000, 1, 7199999, 4224}},
      // Zero divisors: the minimum frame length.
      {"precise 0", 0, 10000, {1200, 4224, 0, 0}, 600, {1812, 4224, 720000, 4348800, 5068800}},
      {"line length 0", 0, 10000, {0, 4224, 100, 0}, 2, {2111, 4224, 0, 0, 0}},
      {"line length 0 at index 1", 1, 10000, {0, 4224, 100, 0}, 1, {4223, 4224, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2811Exposure e = ExposureOf1293(c.index, c.time_us, c.t);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(WordsOf(e), c.want);
  }
  // The rows as the camera receives them: the shutter line at sensor 0x18 / 0x19 first.
  EXPECT_EQ(PairsOf(ExposureOf1293(0, 10000, {1200, 4224, 100, 0}).list),
            group2::testing::ExposureRows(0x18, {2700, 6000, 720000, 6480000, 5068800}));
}

TEST(Model1293Gain, CodesAndRangeWordsWithTheGainFloor) {
  const struct {
    uint16_t gain;
    uint8_t cg;
    uint16_t code, a, b;
  } cases[] = {
      {100, 0, 0, 0x2F00, 0x4F00},
      {150, 0, 1365, 0x2F00, 0x4F00},
      {200, 0, 2048, 0x2F00, 0x4F02},
      {1000, 0, 3686, 0x2F10, 0x4F04},
      {1000, 1, 3686, 0x2F11, 0x4F04},
      // A gain of 0 (or below 1x) takes the floor: no division by 0.
      {0, 0, 0, 0x2F00, 0x4F00},
      {0, 1, 0, 0x2F01, 0x4F00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << " % cg " << int(c.cg));
    EXPECT_EQ(PairsOf(group2::Cm2811GainList(c.gain, c.cg)),
              testing::GainRows(c.code, c.a, c.b));
  }
}

// ---- Readout tables ---------------------------------------------------------------------------

HwTriple Row(uint16_t reg, uint16_t value) {
  return {0, reg, value};
}
bool Has(std::span<const HwTriple> t, HwTriple r) {
  return std::find(t.begin(), t.end(), r) != t.end();
}

TEST(Model1293Tables, RowCountsAndTheCamerasOwnRows) {
  const auto shallow = DepthTable1293(false), deep = DepthTable1293(true),
             common = CommonTable1293();
  const auto mode1 = ModeTable1293(1), mode2 = ModeTable1293(2);
  ASSERT_EQ(shallow.size(), 49u);
  ASSERT_EQ(deep.size(), 49u);
  ASSERT_EQ(common.size(), 76u);
  ASSERT_EQ(mode1.size(), 126u);
  ASSERT_EQ(mode2.size(), 126u);
  EXPECT_EQ(std::vector(deep.begin(), deep.begin() + 2),
            (std::vector{Row(0x2000, 0x0000), Row(0x1000, 0x0280)}));
  EXPECT_EQ(std::vector(shallow.begin(), shallow.begin() + 2),
            (std::vector{Row(0x2000, 0x0001), Row(0x1000, 0x0254)}));
  EXPECT_TRUE(Has(deep, Row(0x1005, 0x0F5A)) && Has(shallow, Row(0x1005, 0x0F59)));
  EXPECT_TRUE(Has(deep, Row(0x100A, 0x3001)) && Has(shallow, Row(0x100A, 0x3000)));
  EXPECT_EQ(std::vector(mode1.begin(), mode1.begin() + 3),
            (std::vector{Row(0x2000, 0x0002), Row(0x1000, 0x0105), Row(0x1000, 0x0254)}));
  EXPECT_EQ(std::vector(mode2.begin(), mode2.begin() + 2),
            (std::vector{Row(0x2000, 0x0003), Row(0x1000, 0x0107)}));
  EXPECT_TRUE(std::equal(mode1.begin() + 2, mode1.end(), mode2.begin() + 2));
  for (const HwTriple r : {Row(0x1000, 0x0E18), Row(0x1000, 0x2A04), Row(0x1004, 0x000E),
                           Row(0x1007, 0xCC0A), Row(0x100A, 0x7B00)}) {
    EXPECT_TRUE(Has(mode1, r)) << std::hex << r.reg << " " << r.value;
  }
  EXPECT_TRUE(Has(common, Row(0x1000, 0x2A0A)) && !Has(common, Row(0x1000, 0x2A04)));
  // The reduced readouts carry the 8-bit values of the depth registers.
  EXPECT_TRUE(Has(mode1, Row(0x1005, 0x0F59)) && Has(mode1, Row(0x100A, 0x3000)));
  // Both depths set the same 47 registers of banks 0, 5, 6 and 10.
  for (size_t i = 2; i < 49; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shallow[i].reg, deep[i].reg);
    EXPECT_EQ(shallow[i].value >> 8, deep[i].value >> 8);
    EXPECT_TRUE(shallow[i].reg == 0x1000 || shallow[i].reg == 0x1005 || shallow[i].reg == 0x1006 ||
                shallow[i].reg == 0x100A);
  }
}

// The reduced readouts' table is the 8-bit depth rows and the common rows in bank and
// address order; the full-readout tables of the triple FPGA are the readout-0 rows so.
TEST(Model1293Tables, TheOneTableFormsMergeTheDepthAndCommonRows) {
  const auto key = [](const HwTriple& r) { return std::pair(r.reg, r.value >> 8); };
  const auto merged = [&](bool deep, uint16_t readout_word) {
    const auto d = DepthTable1293(deep);
    std::vector<HwTriple> rows(d.begin() + 1, d.end());
    for (HwTriple r : CommonTable1293()) {
      if (r == Row(0x1000, 0x2A0A)) r.value = readout_word;
      rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end(),
              [&](const HwTriple& a, const HwTriple& b) { return key(a) < key(b); });
    return rows;
  };
  const auto mode1 = ModeTable1293(1);
  EXPECT_EQ(std::vector(mode1.begin() + 2, mode1.end()), merged(false, 0x2A04));
  for (const bool deep : {false, true}) {
    SCOPED_TRACE(deep ? "deep" : "8-bit");
    const auto full = FullResolutionTable1293(deep, false);
    ASSERT_EQ(full.size(), 125u);
    EXPECT_EQ(full[0], Row(0x1000, 0x0100));
    EXPECT_EQ(std::vector(full.begin() + 1, full.end()), merged(deep, 0x2A0A));
  }
  // Low noise: readout word 0x0101 and bank 2's 0xD3 set; deep takes the 8-bit values of
  // bank 6's 0x77 and bank 10's 0x2F-0x32, 0x36, 0x37.
  const auto off = FullResolutionTable1293(true, false), on = FullResolutionTable1293(true, true);
  EXPECT_EQ(on[0], Row(0x1000, 0x0101));
  for (const HwTriple r :
       {Row(0x1002, 0xD301), Row(0x1006, 0x7733), Row(0x100A, 0x2F95), Row(0x100A, 0x3000),
        Row(0x100A, 0x3195), Row(0x100A, 0x3200), Row(0x100A, 0x3695), Row(0x100A, 0x3700)}) {
    EXPECT_TRUE(Has(on, r)) << std::hex << r.reg << " " << r.value;
  }
  for (const HwTriple r :
       {Row(0x1002, 0xD300), Row(0x1006, 0x7711), Row(0x100A, 0x2F8F), Row(0x100A, 0x3001),
        Row(0x100A, 0x368F), Row(0x100A, 0x3701), Row(0x1005, 0x0F5A)}) {
    EXPECT_TRUE(Has(off, r)) << std::hex << r.reg << " " << r.value;
  }
  EXPECT_TRUE(Has(on, Row(0x1005, 0x0F5A)));  // the other depth rows stay deep
  EXPECT_TRUE(Has(FullResolutionTable1293(false, true), Row(0x1002, 0xD301)));
}

TEST(Model1293Tables, NoTableRowWritesWhatTheDriversWriteThemselves) {
  // Bank-0 addresses of the drivers' own writes: standby and readout word, the start
  // rows, the window, the shutter, gain and range words, the triple FPGA's crop.
  const uint8_t own0[] = {0x00, 0x01, 0x03, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x18, 0x19, 0x2F, 0x30,
                          0x31, 0x32, 0x33, 0x42, 0x43, 0x44, 0x45, 0x4F, 0x51, 0xA7, 0xA8, 0xA9};
  const uint8_t own1[] = {0x13, 0xD8, 0xDD, 0xDE, 0xEE};
  for (const auto table :
       {DepthTable1293(false), DepthTable1293(true), CommonTable1293(), ModeTable1293(1)}) {
    for (size_t i = 0; i < table.size(); ++i) {
      const uint8_t address = uint8_t(table[i].value >> 8);
      if (table.data() == ModeTable1293(1).data() && i == 1) continue;  // the readout word itself
      SCOPED_TRACE(::testing::Message() << std::hex << table[i].reg << " " << table[i].value);
      if (table[i].reg == 0x1000) {
        EXPECT_EQ(std::count(std::begin(own0), std::end(own0), address), 0);
      }
      if (table[i].reg == 0x1001) {
        EXPECT_EQ(std::count(std::begin(own1), std::end(own1), address), 0);
      }
    }
  }
}

// ---- The driver on its simulated camera ------------------------------------------------------

const testing::Record6224 kRecords1293[] = {
    {"usb3", 942, "SIM-M1293", true, 1200, 2496, 500, 20},
    {"usb2", 943, "SIM-M1293-USB2", false, 14400, 28800, 6000, 5}};

class Model1293DriverTest : public testing::Sensor6224SimTest<CPid1293, &RowCPid1293> {};

TEST_P(Model1293DriverTest, OpensOnItsChipIdAndRefusesAnother) {
  CPid1293& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(d.revision(), 60u);
  EXPECT_EQ(d.GetCaps(), 0x20005u);  // the capability byte 60 adds 0x20000
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // A chip id that never comes: 0x8007001F and nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid1293(), 0x1290, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// The start-up row by row: the start table, the depth, readout 0's port word and tables,
// the window, then the image processor; the stream starts at StartSensor.
TEST_P(Model1293DriverTest, TheStartUpWritesItsTablesRowByRow) {
  CPid1293& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const WriteList all = Writes(mark);
  const auto first = std::find(all.begin(), all.end(), std::pair<uint32_t, uint32_t>{0x0300, 2});
  ASSERT_NE(first, all.end());
  const WriteList w(first, all.end());
  const WriteList head = {{0x0300, 2},      {0x1000, 0x4200}, {0x1000, 0x4300}, {0x1000, 0x4400},
                          {0x1000, 0x4500}, {0x1001, 0xEE01}, {0x1000, 0x0004}, {0x1000, 0x0310},
                          {0x1000, 0x5108}, {0x1001, 0x1300}, {0x1000, 0x0701}, {0x0200, 0},
                          {0x1000, 0x0100}, {0x2000, 1},      {0x1000, 0x0254}};
  ASSERT_GE(w.size(), head.size() + 48 + 76);
  EXPECT_EQ(WriteList(w.begin(), w.begin() + long(head.size())), head);
  EXPECT_EQ(w[head.size() + 47 + 75],
            (std::pair<uint32_t, uint32_t>{0x100A, 0x7B00}));  // the common table's last
  EXPECT_TRUE(cam->trace().Since(mark, camsim::OpKind::kBulkListBegin).empty());
  // Nothing of the stream before StartSensor.
  for (const auto& [reg, value] : w) EXPECT_NE(reg, 0xEE00u);
}

TEST_P(Model1293DriverTest, StartsAtEveryReadoutInBothDepthsWithStampedFramesOfTheWindow) {
  const testing::Record6224& r = GetParam();
  const ModelRecord& model = *Models().at(r.record);
  ASSERT_EQ(model.info.preview, 3u);
  // Per readout: select, horizontal offset, mode constant, line length at 100 % (8-bit on
  // USB 3; the other columns scale as the frame timing's table), packing word 0x5A00.
  const struct {
    uint16_t select, xo, m;
    uint32_t line[4];  // USB 3 8-bit, deep, USB 2 8-bit, deep
  } readouts[] = {{1, 5, 0x2B, {1200, 2496, 14400, 28800}},
                  {2, 2, 0x17, {906, 1200, 4712, 9424}},
                  {3, 1, 0x17, {454, 780, 2952, 5904}}};
  for (uint8_t index = 0; index < 3; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CPid1293& d = OpenRecord();
      d.m_pixel_format = format;
      stream_ = Stream();
      Start(d, index);
      ASSERT_EQ(d.StartSensor(), S_OK);
      const uint32_t w = model.restab[index].width, h = model.restab[index].height;
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x2000), index == 0 && deep ? 0u : readouts[index].select);
      EXPECT_EQ(Reg(0xA200) * 4, w);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), readouts[index].xo);
      EXPECT_EQ(Reg(0xA800), readouts[index].m);
      EXPECT_EQ(Reg(0x8000), readouts[index].line[(r.usb3 ? 0 : 2) + (deep ? 1 : 0)]);
      EXPECT_EQ(Reg(0x5C00), ((deep ? w * 2 : w) + 1023) / 1024 * h);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ExpectStampedFrames(d, w, h, deep ? 2 : 1);
      stream_.reset();
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(stop), (WriteList{{0x0A00, 0}, {0x1000, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1293DriverTest, FrameRateBoundsBandwidthAndThePreciseFrameRate) {
  ExpectFrameRateBoundsAndBandwidth(OpenRecord());
}

// The bandwidth answers the first write the camera refused and then leaves the frame rate
// (and with it the exposure's frame length) as it was.
TEST_P(Model1293DriverTest, ABandwidthWhoseLineLengthIsRefusedAnswersTheFailure) {
  CPid1293& d = OpenRecord();
  Start(d, 0);
  ASSERT_EQ(d.SetPrecise(GetParam().precise), S_OK);
  const uint32_t line = Reg(0x8000), frame = FrameLength();
  camsim::Faults faults;
  faults.stall_after = 3;  // the three packing writes go through, the line length stalls
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  EXPECT_EQ(Reg(0x8000), line);
  EXPECT_EQ(FrameLength(), frame);
  for (const auto& [reg, value] : Writes(mark)) EXPECT_NE(reg, 0x5000u);
  EXPECT_TRUE(cam->trace().Since(mark, camsim::OpKind::kBulkListBegin).empty());
  // With the camera answering again, the same call goes through.
  EXPECT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x8000), std::min(2 * line, 0xFFFEu));
}

TEST_P(Model1293DriverTest, RegionsAlignToTheReadoutsGridAndProgramTheWindowFromTheRightEdge) {
  CPid1293& d = OpenRecord();
  ExpectAlignedRegions(d);
  // {0, 0, 1024, 768} at index 0: x = 6224 - 1024 = 5200, xo = (5200 + 20) / 4 = 1305.
  Start(d, 0);
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 1024, 768});
  EXPECT_EQ(Reg(0xA200), 256u);
  EXPECT_EQ(Reg(0xA400), 768u);
  EXPECT_EQ(Reg(0xA600), 1305u);
  const WriteList w = Writes(mark);
  // The vertical rows: start 25, height 768 + 40 = 0x328.
  for (const std::pair<uint32_t, uint32_t>& row : {std::pair<uint32_t, uint32_t>{0x1000, 0x0819},
                                                   {0x1000, 0x0900},
                                                   {0x1000, 0x0A28},
                                                   {0x1000, 0x0B03}}) {
    EXPECT_NE(std::find(w.begin(), w.end(), row), w.end()) << std::hex << row.second;
  }
  EXPECT_EQ(d.GetMaxFrameRate(), 720000000u / ((768 + 56) * GetParam().line8));
  stream_ = Stream();
  ASSERT_EQ(d.StartSensor(), S_OK);
  ExpectStampedFrames(d, 1024, 768, 1);
  stream_.reset();
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200) * 4, 6224u);
}

TEST_P(Model1293DriverTest, TriggerCountThreeStrobeAndVideoAgain) {
  ExpectTriggerCountThreeStrobeAndVideoAgain(OpenRecord());
}

// Video start: the flush, the run register and 0xEC00 each only after the one before went
// through, then the stream enable in every case, whose answer is the result.
TEST_P(Model1293DriverTest, AVideoStartWhoseFlushFailsStillEnablesTheStream) {
  CPid1293& d = OpenRecord();
  Start(d, 0);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartSensor(), S_OK);
  // The flush's own 0xB200 = 1, refused at its stream reset; neither 0x0A00 nor 0xEC00.
  EXPECT_EQ(Writes(mark), (WriteList{{0xB200, 1}, {0xEE00, 1}}));
  // In a trigger mode a refused step is the answer and the stream is not enabled.
  faults = {};
  faults.stall_next = 1;
  cam->SetFaults(faults);
  d.m_trigger_mode = 1;
  const size_t trigger = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartSensor()));
  for (const auto& [reg, value] : Writes(trigger)) EXPECT_NE(reg, 0xEE00u);
}

TEST_P(Model1293DriverTest, AStartInTriggerModeArmsTheTriggerAndReloadPulses) {
  ExpectTriggerStartArmsAndReloadPulses(OpenRecord());
}

TEST_P(Model1293DriverTest, TheStillFormSwitchesTheReadoutAndBack) {
  ExpectStillSwitchAndBack(OpenRecord());
}

TEST_P(Model1293DriverTest, ACancelWhoseFlushFailsStillResumesTheStream) {
  ExpectCancelWithARefusedFlushResumes(OpenRecord());
}

TEST_P(Model1293DriverTest, BurstCountZeroIsRefusedWithNothingWritten) {
  ExpectBurstCountZeroRefused(OpenRecord());
}

TEST_P(Model1293DriverTest, TheDepthAtIndex1KeepsTheModeTable) {
  CPid1293& d = OpenRecord();
  Start(d, 1);
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  for (const auto& [reg, value] : Writes(mark)) EXPECT_NE(reg, 0x2000u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 1200u : 9424u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1293DriverTest, ::testing::ValuesIn(kRecords1293),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
