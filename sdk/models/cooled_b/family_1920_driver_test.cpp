// The 1920 x 1200 class on its simulated cameras, both rows on both records: open on the
// chip id with the version word, start at both readout modes and depths with frames,
// bandwidth into the line length and the frame-rate bounds, exposure and gain on the
// sensor and the I/O block, conversion gain, depth, region, still switch, sequencer
// entries, real time, the trigger engine with counted, stopped and re-armed triggers,
// cooler, heater and thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <tuple>
#include <vector>

#include "models/common/family_1920.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_bodies.h"
#include "models/cooled_b/later_board_io_sim_test.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using camsim::Space;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor1920Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M1505", "M1505", 648, "SIM-M1505", &kTB11, true},
    {"M1505_USB2", "M1505", 649, "SIM-M1505-USB2", &kTB11, false},
    {"M1503", "M1503", 650, "SIM-M1503", &kTB12, true},
    {"M1503_USB2", "M1503", 651, "SIM-M1503-USB2", &kTB12, false},
};

class Family1920DriverTest : public testing::LaterBoardIoSimTest<CTb1920, Sensor1920Row>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  CTb1920& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CTb1920& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CTb1920& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    return d;
  }
  // The values sensor register `reg` received since `mark` (single writes and table rows).
  Values SensorValues(size_t mark, uint32_t reg) const {
    Values out;
    for (const auto& [address, value] : Writes(mark, Space::kSonyI2c))
      if (address == reg) out.push_back(value);
    return out;
  }
  // The line length the row gives at `percent` with the record's default conversion gain
  // (on: the records start at 1).
  uint32_t LineAt(uint32_t percent, uint8_t mode, bool deep) const {
    return LineLength1920(LineLengthBase1920({.usb3 = GetParam().usb3, .cg_on = true, .deep = deep, .mode = mode}),
                          percent);
  }
};

TEST_P(Family1920DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTb1920& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0103);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0103);
  const uint32_t caps = GetParam().row->variant.colour ? 0x30000803u : 0x30004803u;
  EXPECT_EQ(d.GetCaps() & caps, caps);
  // Constructed values before any start.
  EXPECT_EQ(d.line_length(), 2108u);
  EXPECT_EQ(d.line_length_base(), 240u);
  EXPECT_EQ(d.window_width(), 1920u);
  EXPECT_EQ(d.window_height(), 1200u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family1920DriverTest, StartsInBothModesAtBothDepthsWithFrames) {
  struct Mode {
    uint8_t index;
    uint32_t width, height;
  };
  for (const Mode& m : {Mode{0, 1920, 1200}, Mode{1, 960, 600}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CTb1920& d = Started(m.index, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      EXPECT_EQ(Reg(0x0A00), 0u);
      EXPECT_EQ(Reg(0x0B00), 0u);
      EXPECT_EQ(Reg(0x0400), m.index);
      EXPECT_EQ(d.line_length(), LineAt(100, m.index, deep));
      EXPECT_EQ(d.ring_frames(), 512000000u / (m.width * m.height * (deep ? 2 : 1) + 4096) - 1);
      EXPECT_EQ(Reg(0xB600), d.ring_frames());
      // Video: the table of the conversion gain on, the trigger register 0, the engine off,
      // frames out continuously, the sensor restarted 30 ms after its hold.
      EXPECT_EQ(SensorValues(0, 0x0103), Values{1});
      EXPECT_EQ(I2c(0x3222), 0u);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(I2c(0x0100), 1u);
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xF600), GetParam().row->variant.colour ? Values{2} : Values{});  // demosaic 2
      EXPECT_EQ(ValuesOf(0, 0xF400), GetParam().row->variant.colour ? Values{4} : Values{});  // Bayer 4
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 128, deep ? 2 : 1, buffer_);
      cooled_a::testing::ExpectFramesInSequence(frames, 33000.0);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(SensorValues(mark, 0x0100), Values{0});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Family1920DriverTest, BandwidthSetsTheLineLengthRingAndFrameRateBounds) {
  CTb1920& d = Started();
  for (const uint8_t percent : {uint8_t(100), uint8_t(10), uint8_t(1)}) {
    SCOPED_TRACE(int(percent));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(percent, false), S_OK);
    EXPECT_EQ(d.line_length(), LineAt(percent, 0, false));
    EXPECT_EQ(ValuesOf(mark, 0xB600), Values{uint32_t(d.ring_frames())});
    EXPECT_EQ(d.GetMaxFrameRate(), cooled_c::PreciseMax1920(d.line_length(), 0));
    EXPECT_EQ(d.GetMinFrameRate(), cooled_c::PreciseMin1920(d.line_length()));
  }
  EXPECT_EQ(d.line_length_base(), GetParam().usb3 ? 3162u : 21080u);
  // A refused ring write is answered; the line length still follows the percentage.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, false)));
  cam->SetFaults({});
  EXPECT_EQ(d.line_length(), LineAt(50, 0, false));
  // A real-time switch writes the ring depth 0, and the ring back when it ends.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_frames());
}

TEST_P(Family1920DriverTest, ExposureAndGainReachTheSensorAndTheIoBlock) {
  CTb1920& d = Started();
  const uint32_t min_rows = 2556;  // mode 0 with the records' default conversion gain 1
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  Exposure1920 e = Exposure1920Of(10000, d.line_length(), d.m_precise, min_rows);
  EXPECT_EQ(e.frame, min_rows);
  EXPECT_EQ(I2c(0x320C) << 8 | I2c(0x320D), e.line / 2);
  EXPECT_EQ(I2c(0x322E) << 8 | I2c(0x322F), e.frame);
  EXPECT_EQ(I2c(0x320E) << 8 | I2c(0x320F), e.vts);
  EXPECT_EQ((I2c(0x3E00) << 12 | I2c(0x3E01) << 4 | I2c(0x3E02) >> 4), e.rows / 2u);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 270000u);
  EXPECT_EQ(uint64_t(Reg(0x0700)) << 32 | Reg(0x0500) << 16 | Reg(0x0600), e.frame_ticks);
  // 300 s: the line stretches past the 16-bit frame and the live tick pair saturates.
  ASSERT_EQ(d.SetExpoTimeInternal(300000000), S_OK);
  e = Exposure1920Of(300000000, d.line_length(), d.m_precise, min_rows);
  EXPECT_GT(e.line, d.line_length());
  EXPECT_LE(e.vts, 0xFFFFu);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 0xFFFFFFFFu);
  // In a trigger mode the sensor's stream is held before the table.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0100), (Values{0, 1}));
  d.m_trigger_mode = 0;
  // The gain as single sensor writes: the fixed pair, the analogue set, the codes.
  struct Gain {
    uint16_t percent;
    uint32_t analogue, coarse, fine;
  };
  for (const Gain& g : {Gain{100, 0x33, 0x03, 0x40}, Gain{949, 0x33, 0x03, 0x55}, Gain{950, 0x43, 0x03, 0x55},
                        Gain{1900, 0x55, 0x03, 0x6D}, Gain{5000, 0x55, 0x07, 0x7B}}) {
    SCOPED_TRACE(g.percent);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(g.percent), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x3633), Values{g.analogue});
    EXPECT_EQ(I2c(0x3E08), g.coarse);
    EXPECT_EQ(I2c(0x3E09), g.fine);
    EXPECT_EQ(I2c(0x363E), 0x02u);
    EXPECT_EQ(I2c(0x3301), 0x20u);
    // One request per register: no bulk list.
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kBulkListBegin), 0u);
  }
}

TEST_P(Family1920DriverTest, ConversionGainDepthRegionAndStill) {
  CTb1920& d = Started();
  // The conversion gain reloads the sensor table, the window and the exposure, then the
  // camera's word: TB11 0, 1 or 2, TB12 on or off.
  for (const auto& [gain, mono, colour] : {std::tuple<int32_t, uint32_t, uint32_t>{0, 0, 0}, {1, 1, 1}, {2, 2, 1}}) {
    SCOPED_TRACE(gain);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetConversionGain(gain), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{GetParam().row->variant.colour ? colour : mono});
    EXPECT_EQ(SensorValues(mark, 0x0103), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0x0800), Values{1920 / 4});
    EXPECT_EQ(StreamResets(mark), 1u);  // the flush first
    EXPECT_FALSE(SensorValues(mark, 0x320C).empty());  // the exposure again
  }
  // Deep samples: frames held, the table again, the ring doubled, frames out again.
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0103), Values{1});
  EXPECT_EQ(Reg(0xB800), (1920u * 1200 * 2 + 4096) & 0xFFF8);
  EXPECT_EQ(d.line_length(), LineAt(100, 0, true));
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // The region rule and the camera's crop; the sensor keeps its full frame.
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 1920, 1200}));
  EXPECT_EQ(d.AlignRoi({0, 0, 16, 16}), (RoiRect{0, 0, 256, 32}));
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 10, 110, 20}));  // {96, 8, 352, 40}
  EXPECT_EQ(Reg(0x0800), 64u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(Reg(0x0A00), 96u / 4);
  EXPECT_EQ(Reg(0x0B00), 8u);
  EXPECT_EQ(d.ring_frames(), 512000000u / (256 * 32 + 4096) - 1);
  EXPECT_TRUE(SensorValues(mark, 0x0103).empty());
  // The still switch re-programs the sensor for the still's mode with the frames held.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0103), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{1});
  EXPECT_EQ(Reg(0x0800), 960u / 4);
  EXPECT_EQ(Reg(0x0900), 600u);
  EXPECT_EQ(d.line_length(), LineAt(100, 1, false));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family1920DriverTest, SequencerEntriesTakeTheirOwnFewestRows) {
  CTb1920& d = Started();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 10000), S_OK);
  const Exposure1920 e = Exposure1920Of(10000, d.line_length(), d.m_precise, 1255);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{2});
  EXPECT_EQ(Reg(0xEC63), 1255u);  // the live exposure takes 2556 with the gain on
  EXPECT_EQ(Reg(0xEC67), 1259u);
  EXPECT_EQ(Reg(0xEC62), e.line / 2);
  EXPECT_EQ(Reg(0xEC66), e.rows / 2u);
  EXPECT_EQ(uint64_t(Reg(0xEC44)) << 32 | Reg(0xEC45) << 16 | Reg(0xEC46), 270000u);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kBulkListBegin), 0u);  // pairs one at a time
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(3, 5000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{3});
  EXPECT_EQ(Reg(0xEC42), 0x07u);
  EXPECT_EQ(Reg(0xEC43), 0x7Bu);
}

TEST_P(Family1920DriverTest, TriggerEngineCountsStopsAndRearms) {
  CTb1920& d = Started(0, 0, 1);
  // Started in a trigger mode: the frames held, the trigger table, the engine on with
  // the software source; a software trigger releases a frame.
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(I2c(0x3222), 2u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 256, 128, 1, buffer_).size(), 1u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(SensorValues(mark, 0x0100), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // An external source fires nothing itself.
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), Values{});
  d.m_trigger_source = 5;
  // A count of 0 is refused by the I/O block.
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  // Stopped and re-armed: the sensor restarted in video, then the engine on again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF, 0, 0}));
  EXPECT_EQ(Reg(0x0100), 0u);
  // A refused write anywhere in the count's run (count, hold, restart, pulse) is answered.
  for (const uint32_t after : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(after);
    camsim::Faults faults;
    faults.stall_after = after;
    faults.stall_next = 64;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
    cam->SetFaults({});
  }
  // Continuous frames: the sensor restarted with the engine off.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  // External trigger mode: the engine on by the restart, the mixed flag.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(I2c(0x3222), 2u);
  EXPECT_EQ(Reg(0xEC29), 1u);
  d.m_mixed_trigger = 0;
  // Video mode: the engine off, frames out, the sequencer off and the exposure again.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(I2c(0x3222), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family1920DriverTest, CoolerHeaterAndThermometer) { ExpectTheBoardsCooling(OpenRecord()); }

INSTANTIATE_TEST_SUITE_P(Records, Family1920DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
