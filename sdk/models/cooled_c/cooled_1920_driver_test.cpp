// The cooled 1920 x 1200 pair on its simulated cameras, all four records: open on the
// chip id with the firmware byte, each camera's capability word, start in both readouts
// and depths with frames, the line length by link, gain and depth with the frame-rate
// bounds, the gain's analogue sets and codes, the colour camera's rounded line stretch,
// the group frame's still switch and stop, the trigger engine, the cooler on the fixed
// registers with its settled target; refused writes answered. The sensor's shared
// bodies are tested at length with the group-B cameras that share them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/cooled_c/cooled_1920.h"
#include "models/common/group_c_sim_test.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::Record;
using testing::Values;
using testing::WriteList;

const Record kRecords[] = {
    {"M14F7", 498, "SIM-M14F7", true},
    {"M14F7_USB2", 499, "SIM-M14F7-USB2", false},
    {"M14F5", 500, "SIM-M14F5", true},
    {"M14F5_USB2", 501, "SIM-M14F5-USB2", false},
};

class Cooled1920DriverTest : public testing::GroupCSimTest<CCooledC04, Cooled1920Row> {
 protected:
  bool Colour() const { return GetParam().record >= 500; }
  const Cooled1920Row& TheRow() const override { return Colour() ? kC05 : kC04; }
  double Clock() const override { return 27.0; }
  // Started as the camera object starts it (the bandwidth of its second step).
  CCooledC04& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0,
                      uint8_t cg = 1) {
    CCooledC04& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    (void)d.SetCG(cg);
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.SetBandwidth(100, true), S_OK);
    return d;
  }
  Values SensorValues(size_t mark, uint32_t reg) const {
    Values out;
    for (const auto& [address, value] : Writes(mark, Space::kSonyI2c))
      if (address == reg) out.push_back(value);
    return out;
  }
};

TEST_P(Cooled1920DriverTest, OpensOnItsChipIdWithTheFirmwareByteAndItsCapabilities) {
  EXPECT_EQ(std::string(Models().at(GetParam().record)->family),
            std::string(GetParam().name).substr(0, 5));
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC04& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  size_t feature = 0;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest))
    feature += op.request == 0x10;
  EXPECT_EQ(feature, 1u);
  EXPECT_EQ(d.version(), 0x0103);
  // The monochrome camera adds the HDR bit 0x4000 to the common word.
  EXPECT_EQ(d.GetCaps() & 0x3000FFFFu, Colour() ? 0x30000803u : 0x30004803u);
  EXPECT_EQ(d.line_length(), 2108u);
  EXPECT_EQ(d.line_length_base(), 240u);
  EXPECT_EQ(d.window_width(), 1920u);
  EXPECT_EQ(d.window_height(), 1200u);
  EXPECT_EQ(d.SetLowNoiseInternal(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled1920DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x2111),
            HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Cooled1920DriverTest, StartsInBothReadoutsAtBothDepthsWithFrames) {
  struct Mode {
    uint8_t index;
    uint32_t width, height;
  };
  for (const Mode& m : {Mode{0, 1920, 1200}, Mode{1, 960, 600}}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(m.index) << " format " << int(format));
      const bool deep = format != 0;
      CCooledC04& d = Started(m.index, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x0800), m.width / 4);
      EXPECT_EQ(Reg(0x0900), m.height);
      EXPECT_EQ(Reg(0x0400), m.index);
      EXPECT_EQ(I2c(0x3222), 0u);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0x0100), 0xFFFFu);
      EXPECT_EQ(I2c(0x0100), 1u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      // The colour camera's image processor after the stream enable.
      const WriteList w = Writes(0);
      size_t enable = 0, bayer = 0;
      for (size_t i = 0; i < w.size(); ++i) {
        if (w[i].first == 0xEE00) enable = i;
        if (w[i].first == 0xF400) bayer = i;
      }
      EXPECT_EQ(bayer != 0, Colour());
      if (Colour()) {
        EXPECT_GT(bayer, enable);
      }
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 256, 128, deep ? 2 : 1, buffer_),
                                                33000.0);
      // The stop holds the sensor's stream and writes nothing else.
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(SensorValues(mark, 0x0100), Values{0});
      EXPECT_TRUE(Writes(mark).empty());
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Cooled1920DriverTest, LineLengthsAndFrameRateBounds) {
  struct Case {
    uint8_t cg, format, index;
    uint32_t usb3, usb2;
  };
  // USB 3: 3162 with the conversion gain on, 3011 deep in the full readout, else 2108;
  // USB 2: 21080, 42160 deep.
  for (const Case& c :
       {Case{0, 0, 0, 2108, 21080}, Case{0, 2, 0, 3011, 42160}, Case{1, 0, 0, 3162, 21080},
        Case{2, 2, 1, 3162, 42160}, Case{0, 2, 1, 2108, 42160}}) {
    SCOPED_TRACE(::testing::Message()
                 << "cg " << int(c.cg) << " format " << int(c.format) << " index " << int(c.index));
    CCooledC04& d = Started(c.index, c.format, 0, c.cg);
    EXPECT_EQ(d.line_length_base(), Usb3() ? c.usb3 : c.usb2);
    EXPECT_EQ(d.line_length(), (d.line_length_base() + 1) & ~1u);  // raised to even
    Unplug();
  }
  CCooledC04& d = Started(0, 0, 0, 0);
  if (Usb3()) {
    ASSERT_EQ(d.line_length(), 2108u);
    EXPECT_EQ(d.GetMinFrameRate(), 23u);
    EXPECT_EQ(d.GetMaxFrameRate(), 1192u);
  }
  // Half the bandwidth doubles the line length; the ring follows the window.
  ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
  EXPECT_EQ(d.line_length(), 2 * d.line_length_base());
  EXPECT_EQ(Reg(0xB600), d.ring_frames());
}

TEST_P(Cooled1920DriverTest, GainSetsAndTheColourCamerasRoundedStretch) {
  CCooledC04& d = Started(0, 0, 0, 0);
  struct Gain {
    uint16_t percent;
    uint32_t analogue, coarse, fine;
  };
  for (const Gain& g : {Gain{949, 0x33, 0x03, 0x55}, Gain{950, 0x43, 0x03, 0x55},
                        Gain{1900, 0x55, 0x03, 0x6D}, Gain{2620, 0x55, 0x07, 0x40}}) {
    SCOPED_TRACE(g.percent);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(g.percent), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x3633), Values{g.analogue});
    EXPECT_EQ(I2c(0x3E08), g.coarse);
    EXPECT_EQ(I2c(0x3E09), g.fine);
  }
  // In the binned readout with the gain off (636 fewest rows) at 99 % (line length
  // 2130) the offset is 426624.54: 426625 us stretches the line by one period on the
  // monochrome camera (to the even 2132) and not at all on the colour one, which rounds
  // the offset up. The sequencer entry takes the same form.
  if (!Usb3()) return;
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  ASSERT_EQ(d.SetBandwidth(99, false), S_OK);
  ASSERT_EQ(d.line_length(), 2130u);
  ASSERT_EQ(d.SetExpoTimeInternal(426625), S_OK);
  EXPECT_EQ(I2c(0x320C) << 8 | I2c(0x320D), Colour() ? 1065u : 1066u);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 426625), S_OK);
  EXPECT_EQ(Reg(0xEC62), Colour() ? 1065u : 1066u);
}

TEST_P(Cooled1920DriverTest, ConversionGainStillSwitchAndTriggerEngine) {
  CCooledC04& d = Started();
  for (const auto& [gain, mono, colour] :
       {std::tuple<int32_t, uint32_t, uint32_t>{0, 0, 0}, {1, 1, 1}, {2, 2, 1}}) {
    SCOPED_TRACE(gain);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetCG(uint8_t(gain)), S_OK);
    ASSERT_EQ(d.PlbGetCG(), gain);
    EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{Colour() ? colour : mono});
    EXPECT_EQ(SensorValues(mark, 0x0103), Values{1});
  }
  // The still switch by the group frame's form: frames held, the table, the stream held,
  // the readout's whole window, the flush, frames out.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0103), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0100).front(), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{1});
  EXPECT_EQ(Reg(0x0800), 960u / 4);
  EXPECT_EQ(Reg(0x0900), 600u);
  EXPECT_GE(StreamResets(mark), 1u);
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0x0800), 1920u / 4);
  // Software trigger mode: the trigger input, the engine on, the software source.
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_EQ(I2c(0x3222), 2u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0x0100), 0u);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 128}));
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 2, 256, 128, 1, buffer_).size(), 2u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // Stop and re-arm, then video again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(I2c(0x3222), 0u);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cooled1920DriverTest, CoolerFanHeaterThermometerAndRealTime) {
  CCooledC04& d = OpenRecord();
  // This cooler stage settles 40 ms before its target.
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SetTECTarget(-50), S_OK);
  EXPECT_GE(win::SteadyMs() - before, 40u);
  ExpectTheFixedCooler(d);
}

TEST_P(Cooled1920DriverTest, RefusedWritesAreAnswered) {
  CCooledC04& d = Started();
  ExpectRefusalsAnswered(
      d,
      {
          {"start-up: the depth", RefusedNext(), [](CCooledC04& c) { return c.InitSensor(); }},
          {"bandwidth: the ring", RefusedBulk(),
           [](CCooledC04& c) { return c.SetBandwidth(100, true); }},
          {"exposure", RefusedBulk(), [](CCooledC04& c) { return c.SetExpoTimeInternal(1000); }},
          {"gain", RefusedNext(), [](CCooledC04& c) { return c.SetExpoGainInternal(200); }},
          {"sensor table", RefusedBulk(), [](CCooledC04& c) { return c.WriteModeTable1920(); }},
          {"trigger stop: the hold", RefusedNext(),
           [](CCooledC04& c) { return c.SoftwareTrigger(0); }},
          {"sequencer switch", RefusedNext(), [](CCooledC04& c) { return c.SetSequencerMode(1); }},
      });
}

INSTANTIATE_TEST_SUITE_P(Records, Cooled1920DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c
