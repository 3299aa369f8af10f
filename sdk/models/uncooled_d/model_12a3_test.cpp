// Camera 12A3: its arithmetic against the camera's numbers (exposure counted from t - 14 us
// at 50 MHz with the 10-line shutter margin, precise 0 and line length 0, the black level
// by depth, the line length by link, depth and percent, the ring and its line blocks,
// precise bounds, regions), then the driver on its simulated cameras over both records:
// open on chip id 0x174A, start in 8 bits and deep with stamped frames, bandwidth,
// exposure, gain, black level, region, depth, software and external trigger with counts,
// strobe, sequencer, stop; and the faults the first form had: a refused line length
// reported as success, a cancel that leaves the stream held when a step fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_14e5.h"
#include "models/common/cud17_bodies.h"
#include "models/common/fpga_timed_1920_sim_test.h"
#include "models/uncooled_d/model_12a3.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model12A3Arithmetic, ExposureFrameLengthAndShutter) {
  const struct {
    const char* name;
    uint32_t t, line_length, precise;
    uint32_t lines, vmax, shs;
    uint64_t ticks, frame_ticks;
  } cases[] = {
      {"10 ms at 30 fps, USB 3", 10000, 242, 300, 2063, 6887, 4824, 499300, 303468},
      {"past the frame: lines + 10, shutter 10", 1000000, 242, 300, 206609, 206619, 10, 49999300, 303468},
      {"10 ms at 10 fps, USB 2", 10000, 2852, 100, 175, 1753, 1578, 499300, 3576408},
      {"below the offset: no ticks, one line, not t - 14 wrapped", 3, 242, 300, 1, 6887, 6886, 0, 303468},
      {"at the offset", 14, 242, 300, 1, 6887, 6886, 0, 303468},
      {"precise 0: the vmaxMin frame", 1000, 242, 0, 204, 1254, 1050, 49300, 303468},
      {"line length 0: one line, no division", 10000, 0, 300, 1, 1254, 1253, 499300, 0},
      {"precise 0 and line length 0", 10000, 0, 0, 1, 1254, 1253, 499300, 0},
      {"the ticks stop at 32 bits", 0xFFFFFFFFu, 242, 300, 887389934, 887389944, 10, 0xFFFFFFFFu, 303468},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uncooled_c::Exposure14E5 e =
        ExposureOf17({.time_us = c.t, .line_length = c.line_length, .precise = c.precise, .vmax_min = 1254});
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    const Pairs p = PairsOf(ExposureList17(e, 50.0));
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(uint64_t(p[6][1]) << 16 | p[7][1], std::min<uint64_t>(c.ticks, 0xFFFFFFFFu));
    EXPECT_EQ(uint64_t(p[9][1]) << 16 | p[10][1], c.frame_ticks);
  }
  // The 11 pairs in the camera's order: hold, shutter, frame length, release, engine.
  EXPECT_EQ(PairsOf(ExposureList17(ExposureOf17({.time_us = 10000, .line_length = 242, .precise = 300, .vmax_min = 1254}),
                                   50.0)),
            (Pairs{{0x1002, 0x0C01}, {0x1002, 0x9AD8}, {0x1002, 0x9B02}, {0x4000, 0}, {0x5000, 6887},
                   {0x1002, 0x0C00}, {0xEC05, 7}, {0xEC06, 0x9E64}, {0xEC26, 700}, {0xEC24, 4}, {0xEC25, 0xA16C}}));
}

TEST(Model12A3Arithmetic, GainBlackLevelBandwidthRingAndBounds) {
  // Gain in tenths of a decibel, bit 8 on page 4 0x05; below unity the floor.
  for (const auto& [gain, low, high] : {std::array<uint32_t, 3>{100, 0, 0}, {200, 60, 0}, {4800, 0x50, 1}, {50, 0, 0}}) {
    SCOPED_TRACE(gain);
    EXPECT_EQ(PairsOf(uncooled_a::GainList0404(gain, uncooled_c::kHold14E5)),
              (Pairs{{0x1002, 0x0C01}, {0x1004, 0x0400 | low}, {0x1004, 0x0500 | high}, {0x1002, 0x0C00}}));
  }
  // Black level 16: 64 at 8 bits, 16 deep; bit 8 on 0x59.
  EXPECT_EQ(PairsOf(uncooled_c::BlackLevelList14E5(16, false)),
            (Pairs{{0x1002, 0x0C01}, {0x1004, 0x5840}, {0x1004, 0x5900}, {0x1002, 0x0C00}}));
  EXPECT_EQ(PairsOf(uncooled_c::BlackLevelList14E5(16, true))[1], (std::array<uint32_t, 2>{0x1004, 0x5810}));
  EXPECT_EQ(PairsOf(uncooled_c::BlackLevelList14E5(100, false))[2], (std::array<uint32_t, 2>{0x1004, 0x5901}));
  // Line length by link, depth and percent.
  const struct {
    bool usb3, deep;
    uint8_t percent;
    uint32_t base, line_length;
  } bands[] = {{true, false, 100, 242, 242},    {true, true, 100, 484, 484},     {false, false, 100, 2852, 2852},
               {false, true, 100, 5704, 5704},  {true, false, 93, 242, 260},     {false, true, 1, 5704, 0xFFFE},
               {true, false, 50, 242, 484}};
  for (const auto& b : bands) {
    SCOPED_TRACE(::testing::Message() << b.usb3 << b.deep << int(b.percent));
    const Bandwidth17 got = BandwidthOf17(1200, b.usb3, b.deep, b.percent);
    EXPECT_EQ(got.vmax_min, 1254u);
    EXPECT_EQ(got.base, b.base);
    EXPECT_EQ(got.line_length, b.line_length);
  }
  // Precise bounds: 500,000,000 / (vmaxMin x L) and / (base x 4085) + 1; L 0 gives 0.
  EXPECT_EQ(uncooled_c::MaxPrecise14E5(kFrameNumerator12A3, 1254, 242), 1647u);
  EXPECT_EQ(uncooled_c::MaxPrecise14E5(kFrameNumerator12A3, 1254, 0), 0u);
  EXPECT_EQ(uncooled_c::MinPrecise14E5(kFrameNumerator12A3, 242), 506u);
  // Window words: w + 16, h + 8 on the sensor, w / 4 and the constants 2 and 0x0A.
  EXPECT_EQ(PairsOf(SensorWindowList12A3(1920, 1200, 0, 0)),
            (Pairs{{0x1003, 0x0003}, {0x1003, 0x0100}, {0x1003, 0x0200}, {0x1003, 0x0300}, {0x1003, 0x0400},
                   {0x1003, 0x0590}, {0x1003, 0x0607}, {0x1003, 0x07B8}, {0x1003, 0x0804}, {0xA200, 480},
                   {0xA400, 1200}, {0xA600, 2}, {0xA800, 0x0A}}));
  // The start-up's end: the black level's start value by depth.
  EXPECT_EQ(PairsOf(RunList12A3(false)),
            (Pairs{{0x1004, 0x5804}, {0x1004, 0x5900}, {0x1002, 0x0000}, {0xFFFF, 10}, {0x0A00, 0xFFFF}}));
  EXPECT_EQ(PairsOf(RunList12A3(true))[0], (std::array<uint32_t, 2>{0x1004, 0x5810}));
  // Regions: multiples of 16 and 4, at least 256 x 32; the start counted from the right.
  uncooled_a::testing::ExpectRect(uncooled_c::AlignRoi1920({5, 5, 10, 10}), {0, 4, 256, 36});
  uncooled_a::testing::ExpectRect(uncooled_c::AlignRoi1920({0, 0, 0, 0}), {0, 0, 1920, 1200});
  EXPECT_EQ(uncooled_c::WindowOfRegion1920({100, 0, 1920, 1200}), (std::array<uint32_t, 4>{1820, 1200, 0, 0}));
  EXPECT_EQ(uncooled_c::WindowOfRegion1920({0, 0, 800, 600}), (std::array<uint32_t, 4>{800, 600, 1120, 0}));
  EXPECT_EQ(uncooled_c::WindowOfRegion1920({}), (std::array<uint32_t, 4>{1920, 1200, 0, 0}));
}

// ---- Driver ---------------------------------------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M12A3", 556, "SIM-M12A3", true}, {"M12A3_USB2", 557, "SIM-M12A3-USB2", false}};

class Model12A3DriverTest : public testing::FpgaTimed1920SimTest<CPid12A3, Row12A3>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CPid12A3& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid12A3()); }
  uint32_t FrameLength() const { return Reg(0x4000) << 16 | Reg(0x5000); }
  uint32_t Shutter() const { return Sensor(0x029A) | (Sensor(0x029B) & 0x0F) << 8; }
  uint32_t Base(bool deep) const { return GetParam().usb3 ? (deep ? 484u : 242u) : (deep ? 5704u : 2852u); }
};

TEST_P(Model12A3DriverTest, OpensOnItsChipIdOnly) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M12A3"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid12A3& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps12A3, kCaps12A3);
  EXPECT_EQ(d.GetCaps() & 0x40, 0u);  // no continuous-trigger register
  EXPECT_EQ(d.line_length(), 1302u);
  EXPECT_EQ(d.vmax_min(), 1254u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0210);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid12A3(), 0x249B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model12A3DriverTest, StartsInBothDepthsWithStampedFramesAndStops) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format == 2;
    CPid12A3& d = Started(OpenRecord(), 0, format);
    EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then run
    EXPECT_EQ(Sensor(0x0292), 0x10u);
    EXPECT_EQ(Sensor(0x0295), 0x02u);
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0214), deep ? 0x01u : 0x00u);
    EXPECT_EQ(Sensor(0x0831), 0x10u);  // the set-up's last fixed row
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{0});
    EXPECT_EQ(Sensor(0x02A5), 0x08u);
    EXPECT_EQ(SensorValues(0, 0x0458), (Values{deep ? 0x10u : 0x04u}));
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0xA200), 480u);
    EXPECT_EQ(Reg(0xA400), 1200u);
    EXPECT_EQ(Reg(0xA600), 2u);
    EXPECT_EQ(Reg(0xA800), 0x0Au);
    // The ring and its line blocks for the full window.
    EXPECT_EQ(d.ring_count(), deep ? 110u : 220u);
    EXPECT_EQ(Reg(0xB600), d.ring_count());
    EXPECT_EQ(Reg(0xB800), deep ? 0x6000u : 0x3800u);
    EXPECT_EQ(Reg(0x5C00), deep ? 0x3003u : 0x3801u);
    EXPECT_EQ(Reg(0x5E00), deep ? 4800u : 2400u);
    // A video start writes only 0xEE00 = 1.
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEE00, 1}}));
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.line_length(), Base(deep));
    EXPECT_EQ(Reg(0x8000), Base(deep));
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const uncooled_c::Exposure14E5 e = ExposureOf17(
        {.time_us = 10000, .line_length = d.line_length(), .precise = d.m_precise, .vmax_min = d.vmax_min()});
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Shutter(), e.shs & 0xFFF);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1920, 1200, deep ? 2 : 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
    // The simulated camera's 33 ms period, read at 103.33 ticks a microsecond (a divisor
    // of 100 would give 34,099 us).
    EXPECT_EQ(frames[1].info.timestamp - frames[0].info.timestamp, 33000u);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model12A3DriverTest, BandwidthExposureGainBlackLevelRegionAndDepth) {
  CPid12A3& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), 2 * Base(false));
  EXPECT_EQ(d.GetMaxFrameRate(), uncooled_c::MaxPrecise14E5(kFrameNumerator12A3, 1254, d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), uncooled_c::MinPrecise14E5(kFrameNumerator12A3, Base(false)));
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(42), S_OK);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 28u * 50);
  EXPECT_EQ(Reg(0xEC26), 700u);
  EXPECT_EQ(Engine(0xEC24, 0xEC25), uint64_t(d.line_length()) * 1254);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(3), S_OK);  // below the offset: no ticks, not wrapped
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{60});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(16), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0458), Values{64});
  EXPECT_EQ(Requests(mark, 0xDA), 0u);  // pair by pair
  // A refused exposure list and a refused line-length write are answered.
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  faults = {};
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(80, true)));
  cam->SetFaults({});
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  // Regions: the horizontal start from the right edge; all zero the whole sensor.
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 800, 600}));
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 1120u);
  EXPECT_EQ(Sensor(0x0305) | Sensor(0x0306) << 8, 816u);
  EXPECT_EQ(Reg(0xA200), 200u);
  EXPECT_EQ(d.vmax_min(), 654u);
  EXPECT_EQ(d.ring_count(), 1056u);
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(d.window_width(), 1920u);
  EXPECT_EQ(d.vmax_min(), 1254u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  // Depth: the 16 pairs in standby while the stream is held, then the deep line length.
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));
  EXPECT_EQ(SensorValues(mark, 0x0458), Values{0x10});
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(RequestsWith(mark, 0x01, 0), 0u);  // no legacy hold around it
  EXPECT_EQ(d.line_length(), Base(true));
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1200, 2, buffer_, 68).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(16), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0458), Values{16});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model12A3DriverTest, TriggerCountsStrobeAndTheSequencer) {
  ExpectTriggerCountsStrobeAndTheSequencer(
      Started(OpenRecord(), 0),
      {.strobe_delay_ticks = 5000, .sequencer_mode = 2, .sequencer_ticks = 19986u * 50});
}

// In a trigger mode the depth switch alone: no short frame fired again, no flush after
// the switch's hold.
TEST_P(Model12A3DriverTest, ADepthSwitchInTriggerModeFiresNoShortFrame) {
  CPid12A3& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  const size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0xEC01).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
}

// A start in a trigger mode fires one 100 us frame with the software source first, then
// restores exposure, gain and the remembered source and flushes before 0xEE00.
TEST_P(Model12A3DriverTest, AStartInTriggerModeFiresOneShortFrameFirst) {
  CPid12A3& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC06).front(), 86u * 50);  // the 100 us exposure first
  EXPECT_EQ(ValuesOf(0, 0xB200), (Values{1, 0}));
  EXPECT_EQ(Reg(0xEE00), 1u);
  // A refused trigger sync ends the start before anything else.
  Unplug();
  CPid12A3& again = OpenRecord();
  again.m_trigger_mode = 1;
  Stream();
  ASSERT_EQ(again.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(again.StartSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC01).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

// A cancel whose trigger sync is refused answers that failure and still releases the
// stream; a refused set-up ends the start-up before the window and the run rows.
TEST_P(Model12A3DriverTest, AFailedCancelStillReleasesTheStream) {
  CPid12A3& d = Started(OpenRecord(), 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(RequestsWith(mark, 0x01, 0), 1u);
  EXPECT_EQ(RequestsWith(mark, 0x01, 3), 1u);
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());  // ended before the flush
  const size_t start = cam->trace().Mark();
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(start, 0x0200), Values{0});
  EXPECT_TRUE(ValuesOf(start, 0xA200).empty());
  EXPECT_TRUE(ValuesOf(start, 0x0A00).empty());
  EXPECT_TRUE(SensorValues(start, 0x0458).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model12A3DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
