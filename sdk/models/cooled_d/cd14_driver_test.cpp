// The Cd14 camera on its simulated camera, both records: open on the chip id polled
// every 10 ms with the version byte and word, start at every readout index and depth
// with the readout table, window, line length and frame memory, frames with their
// counters, time stamps and statistics flags, exposure, gain with its digital factor,
// speed, depth, region, the still switch, the trigger modes with counted, continuous,
// long single and restarted triggers, the sequencer, the trigger-output delays, the
// global reset, cooler, heater, thermometer, voltage limit and the humidity sensors,
// real time by FPGA version; refused writes answered.
#include "models/cooled_d/cd14.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "models/cooled_d/large_sensor_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cooled_d {
namespace {

using cooled_c::testing::Record;
using cooled_c::testing::Values;
using cooled_c::testing::WriteList;

const Record kRecords[] = {
    {"M138C", 853, "SIM-M138C", true},
    {"M138C_USB2", 854, "SIM-M138C-USB2", false},
};

std::pair<uint32_t, uint32_t> SensorRow(uint16_t reg, uint8_t data) {
  return {0x1000u + (reg >> 8), uint32_t(reg & 0xFF) << 8 | data};
}

class Cd14DriverTest : public testing::LargeSensorSimTest<CCd14, RowCd14> {
 protected:
  const RowCd14& TheRow() const override { return kCd14; }
  double Clock() const override { return 72.0; }
  double FramePeriodCd14Us() const { return double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 72.0; }
  CCd14& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCd14& d = OpenRecord();
    opened_ = cam->trace().Mark();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // Frames of w x h with the 196-byte trailer: consecutive counters a frame period apart.
  void ExpectFrames(CCd14& d, uint32_t w, uint32_t h, uint32_t bytes) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, bytes, buffer_, 196);
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].trailer_length, 196u);
      // Counter, time stamp and the statistics words; the simulated camera's words are
      // 0, so the mean is the answer for a divisor of 0.
      EXPECT_EQ(frames[i].info.flag & 0x3Fu, 0x3Fu);
      EXPECT_EQ(frames[i].info.mean, -1);
      if (i == 0) continue;
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), FramePeriodCd14Us(), 1000.0);
    }
  }
  size_t opened_ = 0;  // the trace after the open
};

TEST_P(Cd14DriverTest, OpensOnItsChipIdWithTheVersionByteAndWord) {
  CCd14& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 521);
  // Its word and 0x20000 for the firmware's feature level 56.
  EXPECT_EQ(d.GetCaps(), 0x300606AFu);
  EXPECT_EQ(d.line_length(), 1820u);
  EXPECT_EQ(d.window_width(), 9552u);
  EXPECT_EQ(d.window_height(), 6336u);
  EXPECT_EQ(d.digital_gain(), 1);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.m_clock_factor, 72.0);
  // The readout rows are the record's resolutions.
  const ::ModelInfo& info = Models().at(GetParam().record)->info;
  ASSERT_EQ(info.preview, kReadoutsCd14.size());
  for (size_t i = 0; i < kReadoutsCd14.size(); ++i) {
    EXPECT_EQ(info.res[i].width, kReadoutsCd14[i].width) << i;
    EXPECT_EQ(info.res[i].height, kReadoutsCd14[i].height) << i;
  }
  // The camera holds no defect table: 0xE700 = 1 after its read, nothing else.
  EXPECT_EQ(Writes(0), (WriteList{{0xE700, 1}}));
  ExpectNoUnknownRequest();
}

TEST_P(Cd14DriverTest, AChipIdThatNeverComesFailsTheOpenAfterTwoSecondsOfTenMillisecondPolls) {
  const uint64_t start = win::SteadyNs();
  ostrel::testing::CollectedTrace trace;
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x1200, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(trace.Count("chipid timeout, chipid = 0x1200, id = 0x1291"), 1u);
  const double ms = double(win::SteadyNs() - start) / 1e6;
  EXPECT_GE(ms, 2000.0);
  EXPECT_LT(ms, 2600.0);
  // About 200 reads 10 ms apart (the trace holds each read as two operations), not the
  // twenty of a 100 ms poll.
  const size_t reads = Reads(0, 0xFFFF) / 2;
  EXPECT_GE(reads, 150u);
  EXPECT_LE(reads, 201u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Cd14DriverTest, StartsAtEveryIndexAndDepthWithFrames) {
  struct Case {
    uint8_t index;
    uint16_t extra;  // 0xAA00 / 0xAC00, 0: not written
    uint16_t mode;   // 0xA800
  };
  const Case cases[] = {{0, 0, 0x2E}, {1, 3, 0x15}, {2, 0, 0x1D}, {3, 0, 0x19}, {4, 2, 0x0D}, {5, 2, 0x0B}};
  for (const Case& c : cases) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(format));
      const bool deep = format != 0;
      CCd14& d = Started(c.index, format);
      const ReadoutCd14& r = ReadoutOfCd14(c.index);
      // The wake-up list first (0x0300 = 1, the sensor's rows, 0xBF00), the sensor check,
      // the depth, the readout, 0xBE00 = 14.
      const WriteList all = Writes(opened_);
      // The camera-side processor's defaults (record flag 0x40000), then the wake-up list.
      ASSERT_GE(all.size(), 3u);
      EXPECT_EQ(WriteList(all.begin(), all.begin() + 3), (WriteList{{0xFC00, 1}, {0xF800, 1}, {0x0300, 1}}));
      EXPECT_EQ(SensorValues(opened_, 0x004F), Values{0x08});
      EXPECT_EQ(ValuesOf(0, 0xBF00), Values{0x009E});
      EXPECT_GE(Reads(opened_, 0x8219), 1u);
      EXPECT_TRUE(ValuesOf(opened_, 0xE700).empty()) << "the sensor check read 9";
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{c.index});
      EXPECT_EQ(ValuesOf(0, 0xAA00), c.extra != 0 ? Values{c.extra} : Values{});
      EXPECT_EQ(ValuesOf(0, 0xAC00), c.extra != 0 ? Values{c.extra} : Values{});
      EXPECT_EQ(Reg(0xA200), r.width / 4);
      EXPECT_EQ(Reg(0xA400), r.height);
      EXPECT_EQ(Reg(0xA800), c.mode);
      const uint32_t line = LineLengthCd14(d.m_speed, Usb3(), c.index, deep, d.PlbIsLowNoise(), r.width);
      EXPECT_EQ(Reg(0x8000), line);
      EXPECT_EQ(Reg(0xEC28), 3000u);
      EXPECT_EQ(d.ring_frames(), DdrFramesOfCd14(r.width, r.height, deep, false).frames);
      EXPECT_EQ(Reg(0xE200), d.ring_frames());
      EXPECT_EQ(Reg(0xBE00), 14u);
      // Free run: the sensor out of its long-exposure state, the gate open, the engine off.
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      // The larger readouts stream a region; the 6 x 6 readout its whole frame.
      uint32_t w = r.width, h = r.height;
      if (c.index != 5) {
        d.WriteRoiRegisters(d.AlignRoi({64, 40, 576, 296}));
        w = 512, h = 256;
        EXPECT_EQ(Reg(0xA200), 128u);
        EXPECT_EQ(d.window_height(), 256u);
      }
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectFrames(d, w, h, deep ? 2 : 1);
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}}));
      EXPECT_EQ(SensorValues(mark, 0x0000), Values{0x01});
      ExpectNoUnknownRequest();
      Unplug();
    }
  }
}

TEST_P(Cd14DriverTest, ExposureGainAndSpeedFollowTheCamerasNumbers) {
  CCd14& d = Started(0);
  const bool low_noise = d.PlbIsLowNoise();
  const uint32_t line = d.line_length();
  for (const uint32_t t : {0u, 1000u, 10000u, 10000000u}) {
    SCOPED_TRACE(t);
    const ExposureCd14 x = ExposureOfCd14(t, line, 6336, 0, low_noise);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u) << "one bulk pair request";
    EXPECT_EQ(Writes(mark).size(), 21u);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
    EXPECT_EQ(Reg(0x4100) << 16 | Reg(0x4200), t);
    EXPECT_EQ(Reg(0xEC62) << 16 | Reg(0xEC63), x.lines);
    EXPECT_EQ(Reg(0xEC64) << 16 | Reg(0xEC65), x.start);
    EXPECT_EQ(Sensor(0x0016, mark) | Sensor(0x0017, mark) << 8, x.start);
    EXPECT_EQ(uint64_t(Reg(0xEC05)) << 32 | uint64_t(Reg(0xEC06)) << 16 | Reg(0xEC09), uint64_t(t) * 72);
    EXPECT_EQ(uint64_t(Reg(0xEC24)) << 32 | uint64_t(Reg(0xEC29)) << 16 | Reg(0xEC25), 10ull * line);
  }
  // Gain with its digital factor, written before the list.
  struct GainCase {
    uint16_t g;
    uint32_t word, code;
    int32_t factor;
  };
  for (const GainCase& c : {GainCase{100, 0x3E00, 0, 1}, GainCase{6400, 0x3E10, 3968, 2},
                            GainCase{12700, 0x3E20, 3967, 4}}) {
    SCOPED_TRACE(c.g);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(c.g), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x003E), Values{c.word & 0xFF});
    EXPECT_EQ(Writes(mark), (WriteList{SensorRow(0x002E, uint8_t(c.code)), SensorRow(0x002F, uint8_t(c.code >> 8)),
                                       SensorRow(0x0030, uint8_t(c.code)), SensorRow(0x0031, uint8_t(c.code >> 8)),
                                       {0x4300, c.g}}));
    int32_t factor = 0;
    ASSERT_EQ(d.GetDigitalGain(&factor), S_OK);
    EXPECT_EQ(factor, c.factor);
  }
  // Both at once: the gain pairs, then the exposure's, in one list.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoBothInternal(2000, 200), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  const WriteList both = Writes(mark);
  ASSERT_EQ(both.size(), 5u + 21u);
  EXPECT_EQ(both[4], (std::pair<uint32_t, uint32_t>{0x4300, 200}));
  EXPECT_EQ(both[5].first, 0x4000u);
  // Speeds: the line length of the level and 0xEC28 = 3000 after it.
  for (const uint16_t speed : {0, 1, 2}) {
    SCOPED_TRACE(speed);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(speed, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLengthCd14(speed, Usb3(), 0, false, low_noise, 9552)});
    EXPECT_EQ(ValuesOf(mark, 0xEC28), Values{3000});
  }
  ASSERT_EQ(d.SetSpeedInternal(2, true), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 512, 256}));
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  ExpectFrames(d, 512, 256, 1);
  ExpectNoUnknownRequest();
}

TEST_P(Cd14DriverTest, DepthRegionAndStillSwitch) {
  CCd14& d = Started(0);
  // Deep at index 0: the readout again, the depth, the deep line length.
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x8000), LineLengthCd14(d.m_speed, Usb3(), 0, true, d.PlbIsLowNoise(), 9552));
  // A region at the top left: offsets counted from the right and bottom edges.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 512}));
  EXPECT_EQ(Sensor(0x00A6, mark) | (Sensor(0x00A7, mark) << 8), (9552u - 1024u) / 16u);
  EXPECT_EQ(Sensor(0x0006, mark) | (Sensor(0x0007, mark) << 8), 6336u - 512u + 37u);
  EXPECT_EQ(Reg(0xA200), 256u);
  EXPECT_EQ(Reg(0xA400), 512u);
  EXPECT_EQ(Reg(0x8000), LineLengthCd14(d.m_speed, Usb3(), 0, true, d.PlbIsLowNoise(), 1024));
  // The still switch to the 2 x 2 readout: the gate held, the sensor in standby, the
  // readout and window of index 1, the gain again, the sensor running, the gate open.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  const Values standby = SensorValues(mark, 0x0000);
  ASSERT_GE(standby.size(), 2u);
  EXPECT_EQ(standby.front(), 1u);
  EXPECT_EQ(standby.back(), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xAA00), Values{3});
  EXPECT_EQ(Reg(0xA200), 4776u / 4);
  EXPECT_FALSE(ValuesOf(mark, 0x4300).empty());
  EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
  // Index 3: depth keeps the readout.
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  mark = cam->trace().Mark();
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_EQ(Reg(0x0200), 0u);
  // Low noise rewrites only the full readout's table.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_GE(Requests(mark, 0xDA), 1u) << "the table";
  EXPECT_FALSE(ValuesOf(mark, 0x8000).empty());
  ExpectNoUnknownRequest();
}

TEST_P(Cd14DriverTest, TriggerModesCountsPulsesAndTheLongSingleFrame) {
  CCd14& d = Started(5);
  // Software trigger: the gate held, the engine on the software source.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  // Five frames: the count through the I/O part, the sensor armed, the pulse pair by pair.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 5}, {0xB600, 0}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_EQ(SensorValues(mark, 0x0002), Values{0x10});
  EXPECT_EQ(SensorValues(mark, 0x019E), Values{0x01});
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  // Continuous: 0xEC03 directly, the pulse as one list.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  // One frame of 5 s or less: the ordinary path.
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x019E), Values{0x01});
  EXPECT_TRUE(ValuesOf(mark, 0xB600) == Values{0});
  // Restart: out of trigger mode and back with the stop pulse.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC78), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0xFFFF, 0}));
  // External trigger without the mixed flag: the count and the armed sensor, no pulse.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC30), 0u);
  ASSERT_EQ(d.SetTriggerSourceStored(0), S_OK);
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 5}, {0xB600, 0}}));
  EXPECT_EQ(SensorValues(mark, 0x019E), Values{0x01});
  // With the mixed flag the pulse follows.
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC30), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Video mode: the engine off, the mixed trigger and the sequencer off, the exposure back.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0x4200).empty());
  ExpectNoUnknownRequest();
}

TEST_P(Cd14DriverTest, AnExposureAboveFiveSecondsTakesTheLongSingleFrame) {
  CCd14& d = Started(5, 0, 1);
  // The pipeline's exposure is what the trigger looks at.
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0002), (Values{0x10, 0x11}));
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{1, 1}));
  EXPECT_EQ(SensorValues(mark, 0x019E), Values{0x05});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  ExpectNoUnknownRequest();
}

TEST_P(Cd14DriverTest, SequencerDelaysAndGlobalReset) {
  CCd14& d = Started(5, 0, 1);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(2, 10000), S_OK);
  const ExposureCd14 x = ExposureOfCd14(10000, d.line_length(), d.window_height(), 5, d.PlbIsLowNoise());
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{2});
  EXPECT_EQ(Reg(0xEC74) << 16 | Reg(0xEC75), 10000u);
  EXPECT_EQ(Reg(0xEC41) << 16 | Reg(0xEC42), 720000u);
  EXPECT_EQ(Reg(0xEC43), x.start);
  EXPECT_EQ(Reg(0xEC45) << 16 | Reg(0xEC44), x.frame);
  EXPECT_EQ(Reg(0xEC7D) << 16 | Reg(0xEC7E), x.lines);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(3, 200), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 3}, {0xEC76, 200}, {0xEC53, 2049}, {0xEC54, 2049}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0x4300).empty()) << "the ordinary exposure and gain again";
  // The four delays in ticks of 72 a microsecond; one that does not fit writes nothing.
  struct Delay {
    HRESULT (CCd14::*set)(uint32_t);
    uint16_t high, low;
  };
  for (const Delay& c : {Delay{&CCd14::SetExposurePreDelay, 0xEC70, 0xEC71},
                         Delay{&CCd14::SetExposurePostDelay, 0xEC72, 0xEC73},
                         Delay{&CCd14::SetLinePreDelay, 0xEC79, 0xEC7A},
                         Delay{&CCd14::SetLinePostDelay, 0xEC7B, 0xEC7C}}) {
    SCOPED_TRACE(c.high);
    mark = cam->trace().Mark();
    ASSERT_EQ((d.*c.set)(1000), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{c.high, 1}, {c.low, 6464}}));
    mark = cam->trace().Mark();
    EXPECT_EQ((d.*c.set)(60000000), E_INVALIDARG);
    EXPECT_TRUE(Writes(mark).empty());
  }
  ExpectNoUnknownRequest();
}

// The global reset before any frames-per-trigger count can only fail: it answers so
// before writing its register.
TEST_P(Cd14DriverTest, GlobalResetWithoutACountWritesNothing) {
  CCd14& d = Started(5, 0, 1);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetGlobalReset(1), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetGlobalReset(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{1});
  EXPECT_FALSE(ValuesOf(mark, 0x4200).empty()) << "the exposure again";
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  ASSERT_EQ(d.SetGlobalReset(0), S_OK);
  EXPECT_EQ(Reg(0xEC69), 0u);
}

TEST_P(Cd14DriverTest, CoolerHeaterThermometerAndHumiditySensors) {
  CCd14& d = Started(5);
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  EXPECT_EQ(Writes(mark), (WriteList{{0x8800, 0}, {0x8800, 0}})) << "primed while the cooler is off";
  ASSERT_EQ(d.SetTECTarget(-150), S_OK);
  EXPECT_EQ(Reg(0x4800), 0xFF6Au);
  // On: the switch off, the start stage, the switch on; 0xA000, the voltage limit, untouched.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4700, 0}, {0xB100, 0}, {0xD000, 0}, {0x4700, 1}}));
  EXPECT_TRUE(d.cooler_flag());
  win::SleepMs(600000);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -150, 5);
  EXPECT_TRUE(Writes(mark).empty()) << "no priming while the cooler runs";
  EXPECT_GT(d.GetTecVoltage(), 0);
  int16_t target = 0;
  ASSERT_EQ(d.GetTECTarget(&target), S_OK);
  EXPECT_EQ(target, -150);
  // The voltage limit with the cooler running: off, the limit twice, on again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecVoltage(40), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4700, 0}, {0xA000, 40}, {0xA000, 40}, {0x4700, 1}}));
  EXPECT_TRUE(d.cooler_flag());
  // Heater: 0 off without a power value; 5 takes level 1's power.
  for (const auto& [level, power] : {std::pair<int32_t, uint32_t>{1, 350}, {2, 250}, {3, 150}, {4, 0}, {5, 350}}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetHeat(level), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x2A00, power}, {0x2500, 1}})) << level;
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x2500, 0}}));
  // Off: the switch, then 0xF000.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4700, 0}, {0xF000, 0}}));
  EXPECT_FALSE(d.cooler_flag());
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  // No fan control: nothing written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetFanSpeed(0), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());
  // The limit with the cooler off: only the limit twice.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecVoltage(30), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xA000, 30}, {0xA000, 30}}));
  // The humidity sensors: temperature in tenths below, humidity above.
  int32_t ht = 0;
  ASSERT_EQ(d.GetChamberHT(&ht), S_OK);
  EXPECT_EQ(ht, int32_t(41u << 16 | 0xFFCCu));
  ASSERT_EQ(d.GetEnvHT(&ht), S_OK);
  EXPECT_EQ(ht, int32_t(55u << 16 | 235u));
  {
    ostrel::testing::CollectedTrace trace;
    Refuse(1, 64);  // the humidity word, retries included
    ht = 7;
    EXPECT_TRUE(FAILED(d.GetEnvHT(&ht)));
    EXPECT_EQ(ht, 7);
    cam->SetFaults({});
    EXPECT_EQ(trace.Count("GetHT: 0xdd02"), 1u);
  }
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  ExpectNoUnknownRequest();
}

// A refused start-stage write is answered and the cooler is never switched on; a
// refused switch-on leaves the flag clear; a refused limit write is answered.
TEST_P(Cd14DriverTest, RefusedCoolerWritesAreAnswered) {
  CCd14& d = Started(5);
  Refuse(1, 64);  // 0xB100, retries included
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xD000).empty());
  EXPECT_EQ(ValuesOf(mark, 0x4700), Values{0});
  EXPECT_FALSE(d.cooler_flag());
  Refuse(3, 64);  // the switch-on
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  cam->SetFaults({});
  EXPECT_FALSE(d.cooler_flag());
  Refuse(0, 64);
  EXPECT_TRUE(FAILED(d.SetTecVoltage(30)));
  cam->SetFaults({});
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  Refuse(3, 64);  // the switch back on after the limit
  EXPECT_TRUE(FAILED(d.SetTecVoltage(30)));
  cam->SetFaults({});
  EXPECT_FALSE(d.cooler_flag());
}

TEST_P(Cd14DriverTest, ImageControlsAndRealTime) {
  CCd14& d = Started(5);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4900, 5}, SensorRow(0x0040, 0x80), SensorRow(0x0041, 5),
                                     SensorRow(0x0042, 0x80), SensorRow(0x0043, 5)}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(30), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xBC00, 10}, {0xBD00, 10}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(5), S_OK);
  const WriteList denoise = Writes(mark);
  ASSERT_EQ(denoise.size(), 29u);
  EXPECT_EQ(denoise.front().first, 0x3000u);
  EXPECT_EQ(denoise.back(), (std::pair<uint32_t, uint32_t>{0xC500, 5}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x067F), (Values{0x00, 0x22}));
  ASSERT_EQ(d.SetHwPercent(300), S_OK);
  EXPECT_EQ(Reg(0xE100), 300u & 0xFF);
  // Digital gain: 1, 2, 4, 8 only.
  for (const auto& [factor, word] : {std::pair<int32_t, uint32_t>{8, 0x3E30}, {2, 0x3E10}}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetDigitalGain(factor), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x003E), Values{word & 0xFF});
  }
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetDigitalGain(3), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  int32_t factor = 0;
  ASSERT_EQ(d.GetDigitalGain(&factor), S_OK);
  EXPECT_EQ(factor, 2);
  // Real time from FPGA 521: the ring's count, 0 in real time.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xE200), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xE200), d.ring_frames());
  EXPECT_NE(d.ring_frames(), 0);
  // No defect table held: 0xE700 = 1 after its read.
  mark = cam->trace().Mark();
  d.OnRawDefect(nullptr, 0);
  EXPECT_EQ(ValuesOf(mark, 0xE700), Values{1});
  ExpectNoUnknownRequest();
}

TEST_P(Cd14DriverTest, BelowFpga521OnlyThePackingAndTheEarlyRealTimeFlag) {
  CCd14& d = OpenWithVersion(GetParam().record, GetParam().model, TheRow(), 520);
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(5), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_FALSE(ValuesOf(0, 0x5C00).empty());
  EXPECT_TRUE(ValuesOf(0, 0xE200).empty());
  // As the camera has it: 0xB000 = 1 whatever the mode.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xB000, 1}, {0xB000, 1}}));
  ExpectFrames(d, 1592, 1056, 1);
}

INSTANTIATE_TEST_SUITE_P(Records, Cd14DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_d
