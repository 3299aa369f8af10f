// Camera 1337: its arithmetic against the camera's numbers (frame length from the lines
// read, 2-line minimum, the long-exposure frame and its 28-bit cap, line length 0; gain
// steps with the HDR pair; speed levels by record, resolution, depth and low noise; the
// window rows of both resolutions; the sequencer's window form; the frame-rate bounds),
// then the driver on its simulated camera over both records: open on chip id 0x9701 with
// the EEPROM's temperature offset, start at both resolutions in 8 bits and deep with
// stamped frames, speed, conversion gain, low noise restarting the sensor, region,
// software trigger 3 and the cancel, strobe, sequencer, the thermometer and its failure,
// stop, no unknown request.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_rows.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_d/model_1337.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// The value of register `reg` in a list (the last row that writes it).
uint32_t ValueIn(const HwList& l, uint16_t reg) {
  uint32_t v = 0;
  for (const HwTriple& t : l.triples())
    if (t.reg == reg) v = t.value;
  return v;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1337Arithmetic, FrameLengthShutterAndTicksFromTheLinesRead) {
  const struct {
    const char* name;
    uint32_t t, line, readout;
    uint32_t shs, vmax;
    uint64_t ticks;
  } cases[] = {
      {"10 ms at L 1600 over 1024 lines: F = 1055", 10000, 1600, 1024, 1055 - 313, 1055, 500000},
      {"512 lines: F = 512 + 31 + 2 = 545", 10000, 1600, 512, 545 - 313, 545, 500000},
      {"shorter than 2 lines: 2 lines, the frame at least shutter + 3", 1, 1600, 1024, 1053, 1056, 50},
      {"t 0: 2 lines, no ticks", 0, 1600, 1024, 1053, 1056, 0},
      {"reaching F - 2: shutter 0, frame lines + 2", 100000, 1600, 1024, 0, 3127, 5000000},
      {"the frame stops at 28 bits", 15000000, 2, 1024, 0, 0xFFFFFFF, 750000000},
      {"line length 0: 2 lines, no division", 10000, 0, 1024, 1053, 1056, 500000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExposureResult r = Exposure1337(c.t, c.line, c.readout);
    EXPECT_EQ(r.shutter, c.shs);
    EXPECT_EQ(r.frame_length, c.vmax);
    const HwList& l = r.list;
    ASSERT_EQ(l.triples().size(), 19u);
    EXPECT_EQ(uint32_t(ValueIn(l, 0x0500)) << 16 | ValueIn(l, 0x0600), c.vmax);
    EXPECT_EQ(uint64_t(ValueIn(l, 0xEC05)) << 32 | uint64_t(ValueIn(l, 0xEC06)) << 16 | ValueIn(l, 0xEC10), c.ticks);
    EXPECT_EQ(uint32_t(ValueIn(l, 0xEC30)) << 16 | ValueIn(l, 0xEC31), uint32_t(c.line * c.shs));
    const uint64_t p = uint64_t(c.line) * 1055;
    EXPECT_EQ(uint64_t(ValueIn(l, 0xEC24)) << 32 | uint64_t(ValueIn(l, 0xEC0C)) << 16 | ValueIn(l, 0xEC25), p);
  }
  // The rows in the camera's order: the shutter cleared, frame length, 5 ms, shutter bytes.
  const Pairs rows = PairsOf(Exposure1337(10000, 1600, 1024).list);
  EXPECT_EQ(Pairs(rows.begin(), rows.begin() + 11),
            (Pairs{{0x100B, 0x1E}, {0x100C, 0}, {0x100D, 0}, {0x100E, 0}, {0x0500, 0}, {0x0600, 1055}, {0xFFFF, 5},
                   {0x100B, 742 & 0xFF}, {0x100C, 742 >> 8}, {0x100D, 0}, {0x100E, 0}}));
}

TEST(Model1337Arithmetic, GainStepsSpeedLevelsWindowsAndBounds) {
  const struct {
    uint32_t gain;
    uint8_t cg;
    bool low_noise;
    uint32_t c, k, sequencer;
  } gains[] = {{100, 0, false, 4, 2, 0x0204},   {500, 0, false, 18, 15, 0x0F12}, {50, 1, false, 4, 2, 0x0204},
               {250, 0, true, 8, 8, 0x0808},    {100, 2, false, 0x3E, 4, 0x043E}, {100, 2, true, 4, 2, 0x043E}};
  for (const auto& g : gains) {
    SCOPED_TRACE(::testing::Message() << g.gain << " cg " << int(g.cg) << " ln " << g.low_noise);
    EXPECT_EQ(PairsOf(GainList1337(g.gain, g.cg, g.low_noise)), (Pairs{{0x111F, g.c}, {0x1120, g.k}}));
    EXPECT_EQ(PairsOf(SequencerGainList1337(3, g.gain, g.cg == 2)), (Pairs{{0xEC52, 3}, {0xEC43, g.sequencer}}));
  }
  const struct {
    int16_t level;
    bool usb3, binned, deep, low_noise;
    uint32_t line;
  } speeds[] = {{0, false, false, false, false, 7900}, {0, true, false, false, false, 4740},
                {0, false, false, true, false, 15800}, {1, false, true, false, false, 2370},
                {2, false, false, false, false, 2634}, {3, true, false, false, true, 1896},
                {3, true, false, false, false, 1580},  {5, false, true, false, false, 1580},
                {9, false, false, true, false, 3872},  {-1, false, false, false, false, 1936}};
  for (const auto& s : speeds) {
    SCOPED_TRACE(::testing::Message() << s.level << " " << s.usb3 << s.binned << s.deep << s.low_noise);
    EXPECT_EQ(D2LineLength(uint16_t(s.level), s.usb3, s.binned, s.deep, s.low_noise, false), s.line);
  }
  // The window rows: full resolution, then 640 x 512 reading 1024 lines.
  const D2Window full = D2WindowRows(1280, 1024, 0, 0, false, false);
  EXPECT_EQ(PairsOf(full.list), (Pairs{{0x0B00, 12}, {0x0900, 1024}, {0x0A00, 4}, {0x0800, 320}, {0x1016, 18},
                                       {0x1017, 0x2020}, {0x1018, 32}}));
  EXPECT_EQ(full.readout_lines, 1024u);
  const D2Window half = D2WindowRows(640, 512, 64, 8, true, false);
  EXPECT_EQ(PairsOf(half.list), (Pairs{{0x0B00, 6}, {0x0900, 512}, {0x0A00, 18}, {0x0800, 160}, {0x1016, 34},
                                       {0x1017, 514 << 4}, {0x1018, 32}}));
  EXPECT_EQ(half.readout_lines, 1024u);
  EXPECT_EQ(PairsOf(TriggerSyncList1337(true)), (Pairs{{0x0100, 0}, {0xEC00, 1}}));
  EXPECT_EQ(PairsOf(TriggerSyncList1337(false)), (Pairs{{0x0100, 0xFFFF}, {0xEC00, 0}}));
  // Bounds: 500,000,000 / (1100 x L); the slowest 500,000,000 / (1600 x 0xFFF9) + 1 = 5.
  EXPECT_EQ(MaxPreciseOf(kPreciseNumerator1337, kMinFrame1337, 1600), 284u);
  EXPECT_EQ(MinPreciseOf(kPreciseNumerator1337, kBaseLine1337, kLongestFrame1337), 5u);
  EXPECT_EQ(D2StartupTable(true)[2].reg, 0x1002);
  EXPECT_EQ(D2StartupTable(true)[2].value, 0x000A);
  EXPECT_EQ(D2StartupTable(false)[2].value, 0x000E);
  EXPECT_EQ(RowCPid1337().frame.label, "CPid1337");
  EXPECT_EQ(RowCPid1337().frame.chip_id, 0x9701);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M1337", 534, "SIM-M1337", true}, {"M1337_USB2", 535, "SIM-M1337-USB2", false}};

class Model1337DriverTest : public uncooled_a::testing::UncooledSimTest<CPid1337, Row1337>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CPid1337& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid1337()); }
  // Started with a frame source for the window the registers program; the camera keeps
  // the sensor base's last start step, which answers S_FALSE (a success).
  CPid1337& StartedAt(uint8_t resolution, uint8_t format = 0) {
    CPid1337& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_FALSE);
    return d;
  }
  uint32_t FrameLines() const { return Reg(0x0500) << 16 | Reg(0x0600); }
  uint32_t Shutter() const {
    return Reg(0x100B) | Reg(0x100C) << 8 | Reg(0x100D) << 16 | (Reg(0x100E) & 0x0F) << 24;
  }
  void ExpectExposureOnTheWire(const CPid1337& d, uint32_t t) {
    const ExposureResult r = Exposure1337(t, d.line_length(), d.readout_lines());
    EXPECT_EQ(FrameLines(), r.frame_length);
    EXPECT_EQ(Shutter(), r.shutter);
  }
};

TEST_P(Model1337DriverTest, OpensOnItsChipIdAndTakesTheEepromsTemperatureOffset) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1337"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid1337& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);  // the revision byte
  EXPECT_EQ(Reads(0, 0xFE00), 2u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0103);
  EXPECT_EQ(d.temperature_offset(), -3);
  EXPECT_EQ(d.GetCaps() & 0xFFFF00FFu, kCaps1337 & 0xFFFF00FFu);
  EXPECT_EQ(d.GetMinFrameRate(), 5u);
  EXPECT_EQ(d.line_length(), 1600u);
  EXPECT_EQ(d.readout_lines(), 1024u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid1337(), 0x541A, 0xFF00), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1337DriverTest, StartsAtBothResolutionsAndDepthsWithStampedFrames) {
  const struct {
    uint32_t w, h;
  } sizes[] = {{1280, 1024}, {640, 512}};
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      CPid1337& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{resolution});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Reg(0x1002), 0x000Eu);  // the ordinary start-up table
      EXPECT_EQ(Reg(0x11C2), 0x0Fu);
      EXPECT_EQ(Reg(0x0D00), resolution);
      EXPECT_EQ(Reg(0x11D4), 0x39u);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);  // the stream gate open
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Reg(0x0800), sizes[resolution].w / 4);
      EXPECT_EQ(Reg(0x0900), sizes[resolution].h);
      EXPECT_EQ(d.readout_lines(), 1024u);
      EXPECT_EQ(Reg(0x0700), d.line_length());
      EXPECT_EQ(d.line_length(), D2LineLength(d.m_speed, GetParam().usb3, resolution != 0, deep, false, false));
      const uint64_t bytes = uint64_t(sizes[resolution].w) * sizes[resolution].h * (deep ? 2 : 1) + 4096;
      EXPECT_EQ(Reg(0xB600), 512000000u / bytes - 1);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      EXPECT_EQ(FrameLines(), 1055u);
      const std::vector<PlbFrame> frames =
          ReadFrames(d, 2, sizes[resolution].w, sizes[resolution].h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t stop = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x0100, 0}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1337DriverTest, SpeedConversionGainLowNoiseAndRegion) {
  CPid1337& d = StartedAt(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0700), Values{GetParam().usb3 ? 2370u : 3950u});
  EXPECT_FALSE(ValuesOf(mark, 0x0500).empty());  // exposure and gain again
  EXPECT_FALSE(ValuesOf(mark, 0x111F).empty());
  EXPECT_EQ(d.GetMaxFrameRate(), 500000000u / (1100 * d.line_length()));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{1});
  EXPECT_FALSE(ValuesOf(mark, 0x111F).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(500), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x111F), Values{18});
  EXPECT_EQ(ValuesOf(mark, 0x1120), Values{15});
  // Low noise: the stream gate shut, the whole start again with the low-noise table.
  mark = cam->trace().Mark();
  d.m_device_open = 1;
  ASSERT_EQ(d.SetLowNoise(true), S_OK);  // the pipeline's flag first, then the restart
  EXPECT_TRUE(d.PlbIsLowNoise());
  EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0x0100, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x1002), Values{0x000A});
  EXPECT_EQ(ValuesOf(mark, 0x0F00), Values{1});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(ReadFrames(d, 1, 1280, 1024, 1, buffer_, 68).size(), 1u);
  // A region: aligned to 16 x 4, at least 128 x 32; the window rows and ring follow.
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 5, 20, 6}), {0, 4, 128, 36});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({64, 8, 576, 520});
  EXPECT_EQ(Reg(0x0800), 128u);
  EXPECT_EQ(Reg(0x0900), 512u);
  EXPECT_EQ(Reg(0x0A00), 64u / 4 + 4);
  EXPECT_EQ(d.readout_lines(), 512u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (512 * 512 + 4096) - 1);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(FrameLines(), 545u);
  EXPECT_EQ(ReadFrames(d, 1, 512, 512, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 320u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1337DriverTest, TriggerCountsTheCancelStrobeAndSequencer) {
  CPid1337& d = StartedAt(0);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // the stream stopped and restarted
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, 1280, 1024, 1, buffer_, 68).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  // A failing step of the cancel still restarts the stream, and its failure is answered.
  camsim::Faults faults;
  faults.stall_next = 8;
  mark = cam->trace().Mark();
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  std::vector<uint32_t> legacy;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
    if (op.request == 0x01) legacy.push_back(op.wire_value);
  EXPECT_EQ(legacy.back(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  // Strobe: the I/O part's bodies at 50 ticks a microsecond.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D), 5000u);
  // The sequencer's window form: step 1, 20 ms over 1024 lines at L 1600.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 500), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  const uint32_t lines = uint32_t(20000 * 50.0 / d.line_length() + 0.5);
  EXPECT_EQ(Reg(0xEC4A), 1024u + 30);
  EXPECT_EQ(Reg(0xEC48), 1024u + 30 - lines);
  EXPECT_EQ(Reg(0xEC44) << 16 | Reg(0xEC46), 1000000u);
  EXPECT_EQ(Reg(0xEC43), 0x0F12u);
  // Video again: free running, mixed and sequencer off, exposure and gain again.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0x0500).empty());
  EXPECT_EQ(ReadFrames(d, 1, 1280, 1024, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in a trigger mode ends with the sensor triggered (the stream gate shut) and
// the stored source, then the frame memory flushed.
TEST_P(Model1337DriverTest, AStartInTriggerModeArmsTheTrigger) {
  CPid1337& d = OpenRecord();
  d.m_trigger_mode = 1;
  d.m_trigger_source = 5;
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(0, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{5});
  EXPECT_GE(StreamResets(0), 1u);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 1280, 1024, 1, buffer_, 68).size(), 1u);
}

// The thermometer: (raw x 0.3213 - 287.09 + offset) tenths; a failed read is answered
// and leaves the caller's value, never a temperature near -287 degrees.
TEST_P(Model1337DriverTest, TheThermometerAnswersItsFailures) {
  CPid1337& d = StartedAt(0);
  cam->SetTemperatureEighths(200);
  int16_t tenths = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(Reads(mark, 0x1389), 2u);
  EXPECT_EQ(Reads(mark, 0x1388), 2u);
  EXPECT_NEAR(tenths, 250, 5);
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(BoardTemperature(0, 0, -3), -2900);  // what a failed read counted as 0 would show
}

INSTANTIATE_TEST_SUITE_P(Records, Model1337DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
