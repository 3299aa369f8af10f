// The 6064 x 4040 colour camera on its simulated camera, both records: open on the chip
// id at 0xFFFF with the capability word, start in every readout and depth with the
// readout list, window, line period and frame memory, frames paced and stamped (regions
// on the full and 2 x 2 readouts), exposure and gain, low noise re-initialising the
// sensor, depth, the still switch, regions counted from the right edge, the trigger
// engine with a counted and a long single frame, conversion gain, gamma, sharpening and
// denoise, cooler, fan, heater and thermometer, the FPGA without the ring registers;
// refused writes answered.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "models/cooled_d/colour_6064.h"
#include "models/cooled_d/large_sensor_sim_test.h"

namespace ostrel::models::cooled_d {
namespace {

using camsim::OpKind;
using cooled_c::testing::Record;
using cooled_c::testing::Values;
using cooled_c::testing::WriteList;

const Record kRecords[] = {{"M12EC", 831, "SIM-M12EC", true},
                           {"M12EC_USB2", 832, "SIM-M12EC-USB2", false}};

std::pair<uint32_t, uint32_t> SensorRow(uint8_t page, uint8_t address, uint8_t data) {
  return {0x1000u + page, uint32_t(address) << 8 | data};
}

class Colour6064DriverTest : public testing::LargeSensorSimTest<CCooledD11, Colour6064Row> {
 protected:
  const Colour6064Row& TheRow() const override { return kD11; }
  double Clock() const override { return 72.0; }
  // Started as the camera object starts it: pipeline step 1 and the start-up, then the
  // stream.
  CCooledD11& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCooledD11& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint32_t Width(uint8_t i) const { return kD11.width[i]; }
  uint32_t Height(uint8_t i) const { return kD11.height[i]; }
  // Frame length (0x4000 / 0x5000) x line period (0x8000) at 72 ticks a microsecond.
  double FramePeriodUs() const {
    return double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 72.0;
  }
  uint32_t Shutter() const { return Sensor(0x0005) | Sensor(0x0006) << 8; }
  // The register writes since `mark` in order, a single sensor write shown as the window
  // register and value that carry it (as the bursts carry it).
  WriteList WindowWrites(size_t mark) const {
    WriteList out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == camsim::Space::kRegister) out.emplace_back(op.address, op.value);
      if (op.space == camsim::Space::kSensor)
        out.push_back(SensorRow(uint8_t(op.address >> 8), uint8_t(op.address), uint8_t(op.value)));
    }
    return out;
  }
};

TEST_P(Colour6064DriverTest, OpensOnItsChipIdWithItsCapabilities) {
  CCooledD11& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 0x0200);
  // No firmware feature byte of 56 or more, bit 56 of the records' flags clear.
  EXPECT_EQ(d.GetCaps(), 0x3000002Bu);
  EXPECT_EQ(d.line_length(), 1000u);
  EXPECT_EQ(d.window_width(), 6064u);
  EXPECT_EQ(d.window_height(), 4040u);
  ExpectNoUnknownRequest();
}

TEST_P(Colour6064DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kD11, 0x1200, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Colour6064DriverTest, StartsInEveryReadoutAndDepthWithFramesPacedAndStamped) {
  struct Case {
    uint8_t index, format;
    uint8_t mode_byte, mode_constant;
  };
  const Case cases[] = {{0, 0, 0x29, 0x2F}, {0, 2, 0x29, 0x2F}, {1, 0, 0x39, 0x29},
                        {1, 2, 0x39, 0x29}, {2, 0, 0x2F, 0x1F}, {2, 2, 0x2F, 0x1F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    const bool deep = c.format != 0;
    CCooledD11& d = Started(c.index, c.format);
    EXPECT_EQ(ValuesOf(0, 0xDF00).front(), d.PlbIsLowNoise() ? 1u : 0u);
    EXPECT_EQ(Sensor(0x04E6), 0u);  // the set-up rows
    EXPECT_EQ(Sensor(0x00E9), 0x80u);
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // the image processor: Bayer 4, demosaic 1
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{1});
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x2000), c.index);
    EXPECT_EQ(ValuesOf(0, 0x0300), c.index == 0 ? Values{2} : Values{});
    // The readout list: its mode byte and its end.
    EXPECT_EQ(Sensor(0x0001), c.mode_byte);
    EXPECT_EQ(Sensor(0x079E), 0x08u);
    EXPECT_EQ(Sensor(0x08B7), 0x00u);
    // The whole readout's window and its mode constant.
    EXPECT_EQ(Reg(0xA200), Width(c.index) / 4);
    EXPECT_EQ(Reg(0xA400), Height(c.index));
    EXPECT_EQ(Reg(0xA800), c.mode_constant);
    const uint32_t line = LineLengthOfLarge(*kD11.lines, d.m_speed, Usb3(), c.index, deep, false);
    EXPECT_EQ(Reg(0x8000), line);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0xEC28), deep ? 2000u : 400u);
    // The ring's count is kept and written; the transfer layout follows the window.
    const SecondMapRing ring =
        RingOfSecondMap(Width(c.index), Height(c.index), deep, false, 0x0200);
    EXPECT_EQ(d.ring_frames(), ring.frames);
    EXPECT_EQ(Reg(0xE200), d.m_realtime != 0 ? 0u : ring.frames);
    EXPECT_EQ(Reg(0x5C00), ring.packing.triples()[1].value);
    EXPECT_EQ(Reg(0xBE00), 14u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0xB600), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // The full and 2 x 2 readouts stream a region, the 3 x 3 readout its whole frame.
    uint32_t w = Width(c.index), h = Height(c.index);
    if (c.index != 2) {
      d.WriteRoiRegisters(d.AlignRoi({64, 40, 576, 296}));
      w = 512, h = 256;
      EXPECT_EQ(Reg(0xA200), 128u);
      EXPECT_EQ(d.window_height(), 256u);
    }
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_),
                                              FramePeriodUs());
    // Stop form 7: the gate, the sensor to standby, the cooler off.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(WindowWrites(mark),
              (WriteList{{0x0A00, 0}, {0x1000, 1}, {0x4700, 0}, {0xE000, 0}, {0xF000, 0}}));
    EXPECT_FALSE(d.cooler_on());
    ExpectNoUnknownRequest();
    Unplug();
  }
}

TEST_P(Colour6064DriverTest, ExposureAndGainFollowTheCamerasNumbers) {
  CCooledD11& d = Started(2);  // 2016-wide 3 x 3 readout, 8 bits
  const uint32_t line = d.line_length();
  ASSERT_EQ(line, LineLengthOfLarge(*kD11.lines, d.m_speed, Usb3(), 2, false, false));
  ASSERT_NE(line, 0u);
  const uint32_t clock = d.PlbIsLowNoise() ? 36 : 72;  // the record starts with low noise on
  const uint32_t frame = Height(2) + 56;
  for (const uint32_t time_us : {1000u, 0u, 10000000u, 3600000000u}) {
    SCOPED_TRACE(time_us);
    const uint64_t lines = std::max<uint64_t>(uint64_t(double(time_us) * clock / line + 0.5), 1);
    const bool stretched = lines >= frame - 2;
    const uint32_t f = stretched ? uint32_t(lines) + 2 : frame;
    const uint32_t s = stretched ? 2 : (frame - uint32_t(lines)) / 2;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(time_us), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);  // one pair burst
    ASSERT_EQ(Writes(mark).size(), 15u);
    EXPECT_EQ(Shutter(), s);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), f);
    const uint64_t ticks = uint64_t(time_us) * 72;
    EXPECT_EQ(uint64_t(Reg(0xEC05)) << 32 | uint64_t(Reg(0xEC06)) << 16 | Reg(0xEC10), ticks);
    EXPECT_EQ(Reg(0xEC2A) << 16 | Reg(0xEC2B), line * s);
    EXPECT_EQ(uint64_t(Reg(0xEC24)) << 32 | uint64_t(Reg(0xEC29)) << 16 | Reg(0xEC25),
              766ull * line);
    const uint64_t less = (uint64_t(line) * f - uint64_t(clock) * 300000) & 0xFFFFFFFFFFFFull;
    EXPECT_EQ(uint64_t(Reg(0x4400)) << 32 | uint64_t(Reg(0x4500)) << 16 | Reg(0x4600), less);
  }
  // The frame rate does not enter this camera's frame length: precise 0 writes nothing,
  // another value gives the exposure back unchanged.
  ASSERT_EQ(d.SetExpoTimeInternal(d.PlbGetExpoTime()), S_OK);
  const uint32_t programmed = Reg(0x4000) << 16 | Reg(0x5000);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetPrecise(0), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  (void)d.SetPrecise(50);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), programmed);
  // Frames follow the programmed period.
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, Width(2), Height(2), 1, buffer_),
                                            FramePeriodUs());
  EXPECT_NEAR(FramePeriodUs(), double(frame) * line / 72.0, 1.0);
  // Gain 0x0FFF - 409500 / g into both pairs of page 0 0x3D-0x40; 0 counts as 100 %.
  for (const auto& [gain, code] :
       {std::pair<uint16_t, uint32_t>{100, 0}, {0, 0}, {400, 3072}, {10000, 4055}}) {
    SCOPED_TRACE(gain);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    EXPECT_EQ(
        Writes(mark),
        (WriteList{SensorRow(0, 0x3D, uint8_t(code)), SensorRow(0, 0x3E, uint8_t(code >> 8)),
                   SensorRow(0, 0x3F, uint8_t(code)), SensorRow(0, 0x40, uint8_t(code >> 8))}));
  }
  // The sequencer: gain 0x1000 - 409500 / g; a step of 0 us counts no line.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 400), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC53, 3073}, {0xEC54, 3073}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC43), Values{frame / 2});
  EXPECT_EQ(ValuesOf(mark, 0xEC44), Values{frame});
  // Long, the step's frame two lines past with shutter 3 (the exposure writes 2).
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000000), S_OK);
  const uint32_t long_lines = uint32_t(10000000.0 * clock / line + 0.5);
  EXPECT_EQ(ValuesOf(mark, 0xEC43), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC44), Values{(long_lines + 2) & 0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC45), Values{(long_lines + 2) >> 16});
  ExpectNoUnknownRequest();
}

TEST_P(Colour6064DriverTest, LowNoiseReinitialisesTheSensorAndHalvesTheLineClock) {
  CCooledD11& d = Started(2);
  const bool on = d.PlbIsLowNoise();  // without a pipeline: the record's default
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(on), S_OK);
  const WriteList w = WindowWrites(mark);
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(w[0], (std::pair<uint32_t, uint32_t>{0x0A00, 0}));
  EXPECT_EQ(w[1], (std::pair<uint32_t, uint32_t>{0x1000, 0x0001}));  // standby
  EXPECT_GE(StreamResets(mark), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xDF00),
            (Values{on ? 1u : 0u, on ? 1u : 0u}));  // flag, then the start-up
  EXPECT_EQ(ValuesOf(mark, 0xBE00), Values{14});
  EXPECT_EQ(SensorValues(mark, 0x05E1).size(), 1u);  // the conversion gain again
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_FALSE(SensorValues(mark, 0x003D).empty());  // and the gain
  // With low noise on an exposure counts half as many lines as the 72-tick clock would.
  const uint32_t line = d.line_length();
  ASSERT_EQ(d.SetExpoTimeInternal(line * 4), S_OK);  // 288 lines at 72, 144 at 36
  EXPECT_EQ(Shutter(), (Height(2) + 56 - (on ? 144 : 288)) / 2);
  // A camera that refuses the writes is answered, not reported a success.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetLowNoiseInternal(on)));
  cam->SetFaults({});
  ExpectNoUnknownRequest();
}

TEST_P(Colour6064DriverTest, DepthRewritesOnlyTheFullReadout) {
  CCooledD11& d = Started(0);
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0001), Values{0x29});
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x8000), LineLengthOfLarge(*kD11.lines, d.m_speed, Usb3(), 0, true, false));
  EXPECT_EQ(Reg(0xEC28), 2000u);
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(Reg(0xEC28), 400u);
  ExpectNoUnknownRequest();
}

TEST_P(Colour6064DriverTest, StillSwitchAndRegionsCountedFromTheRightEdge) {
  CCooledD11& d = Started(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_GE(StreamResets(mark), 1u);
  EXPECT_EQ(Reg(0x2000), 1u);
  EXPECT_EQ(Sensor(0x0001, mark), 0x39u);
  EXPECT_EQ(Reg(0xA200), Width(1) / 4);
  EXPECT_EQ(Reg(0xA400), Height(1));
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 640, 200}));
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 640, 200, 1, buffer_),
                                            FramePeriodUs());
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  // The region rule: 16 columns, 4 rows, at least 96 x 32, grown away from the nearer edge.
  struct Case {
    RoiRect in, aligned;
    uint32_t column;  // 0xA600: (width - right) / 4 in the full readout
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 6064, 4040}, 0},
      {{10, 5, 50, 20}, {0, 4, 96, 36}, (6064 - 96) / 4},  // at the left edge: the largest start
      {{17, 3, 200, 97}, {16, 0, 208, 100}, (6064 - 208) / 4},
      {{6000, 4020, 6064, 4040}, {5968, 4008, 6064, 4040}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    const RoiRect r = d.AlignRoi(c.in);
    EXPECT_EQ(r, c.aligned);
    d.WriteRoiRegisters(r);
    EXPECT_EQ(Reg(0xA600), c.column);
    EXPECT_EQ(Reg(0xA200), uint32_t(r.right - r.left) / 4);
    EXPECT_EQ(Sensor(0x0022), (uint32_t(r.top) + 59) & 0xFF);
  }
  // An inverted region or one past the readout is the whole readout.
  for (const RoiRect& bad : {RoiRect{600, 300, 100, 50}, RoiRect{0, 0, 6064 + 64, 256}}) {
    d.WriteRoiRegisters(bad);
    EXPECT_EQ(Reg(0xA200), Width(0) / 4);
    EXPECT_EQ(Reg(0xA400), Height(0));
    EXPECT_EQ(Reg(0xA600), 0u);
  }
  ExpectNoUnknownRequest();
}

TEST_P(Colour6064DriverTest, TriggerEngineCountedAndLongSingleFrames) {
  CCooledD11& d = Started(2, 0, 1);
  EXPECT_EQ(Reg(0x0A00), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  const WriteList running = {SensorRow(0, 0x00, 0x04), SensorRow(0, 0xC5, 0), SensorRow(0, 0xC6, 0),
                             SensorRow(0, 0xCA, 0x01)};
  WriteList counted = running;
  counted.insert(
      counted.end(),
      {{0xEC03, 3}, {0xB600, 0}, {0x1000, 0x0200}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}});
  EXPECT_EQ(WindowWrites(mark), counted);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, Width(2), Height(2), 1, buffer_),
                                            FramePeriodUs());
  // Exactly 5 s takes the ordinary path, a microsecond more the long one.
  ASSERT_EQ(d.SetExpoTime(5000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC62).empty());
  ReadFrames(d, 1, Width(2), Height(2), 1, buffer_);
  ASSERT_EQ(d.SetExpoTime(5000001), S_OK);
  mark = cam->trace().Mark();
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  WriteList long_frame = running;
  long_frame.insert(
      long_frame.end(),
      {{0x1000, 0x0200}, {0xEC62, 1},      {0x0A00, 0},      {0x0A00, 1},      {0x0A00, 0},
       {0x1000, 0x0201}, {0xB600, 1},      {0xB200, 1},      {0xB200, 0},      {0x0A00, 1},
       {0xEC03, 1},      {0xEC0A, 0},      {0xEC0A, 1},      {0xEC0A, 0},      {0xEC62, 0},
       {0x1000, 0xCA00}, {0x1000, 0xC503}, {0x1000, 0xC601}, {0x1000, 0x0006}, {0xB600, 1}});
  EXPECT_EQ(WindowWrites(mark), long_frame);
  EXPECT_EQ(StreamResets(mark), 1u);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 1, Width(2), Height(2), 1, buffer_),
                                            FramePeriodUs());
  // Not before its programmed frame (the simulator paces lines at 72 MHz also with low
  // noise on, where the camera's own line clock halves).
  EXPECT_GE(double(win::SteadyMs() - before), FramePeriodUs() / 1000.0 - 1.0);
  EXPECT_GT(Reg(0x4000) << 16 | Reg(0x5000),
            Height(2) + 56u);  // the frame stretched past the exposure
  // Stop: the free run, then armed again on an empty memory with the sensor side held by
  // bLegacyInit 0 and 3.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  // An external source without the mixed flag: no software pulse.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  ExpectModeSwitchesReloadAndContinuousRun(d,
                                           {.gate = 0x0A00, .mixed = 0xEC30, .frame_low = 0x5000});
}

TEST_P(Colour6064DriverTest, ConversionGainGammaSharpeningAndDenoise) {
  CCooledD11& d = Started(2);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(WindowWrites(mark),
            (WriteList{SensorRow(5, 0xE1, 1), SensorRow(5, 0xA6, 0x2A), SensorRow(5, 0xA8, 0x29),
                       SensorRow(5, 0xE1, 0), SensorRow(5, 0xA6, 0x29), SensorRow(5, 0xA8, 0x27)}));
  std::vector<uint16_t> curve(65536, 7);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.IspSetGamma(curve.data(), 10), S_OK);
  EXPECT_EQ(Requests(mark, 0xD9), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.IspSetGamma(curve.data(), 16), S_OK);
  EXPECT_EQ(Requests(mark, 0xD9), 64u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(30), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xBC00, 10}, {0xBD00, 10}}));
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(5), S_OK);
  const WriteList w = Writes(mark);
  ASSERT_EQ(w.size(), 29u);
  EXPECT_EQ(w.front().first, 0x3000u);
  EXPECT_EQ(w[22].first, 0xC600u);
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0xC500, 5}));
  // No black level on this camera.
  EXPECT_EQ(d.SetBlackLevel(3), E_NOTIMPL);
  ExpectNoUnknownRequest();
}

TEST_P(Colour6064DriverTest, CoolerFanHeaterThermometerAndRealTime) {
  CCooledD11& d = Started(2);
  // The cooler on 0x4700 through the mode byte, the fan kept running by 0xB100 at 450,
  // 300, 150, 0 and 150 above, the heater on 0x2500 / 0x2A00.
  ExpectTheCooling(
      d,
      {.thermometer = 0x8800,
       .target = 0x4800,
       .switch_on = {{0x4700, 0}, {0xB100, 0}, {0xD000, 0}, {0xA000, 0x30}, {0x4700, 1}},
       .fan_control = 0xB100,
       .fan_level = 0x2B00,
       .fan_levels = {450, 300, 150, 0, 150},
       .fan_stop = {{0x4700, 0}, {0xE000, 0}, {0xF000, 0}},
       .heater_level = 0x2A00,
       .heater_enable = 0x2500,
       .ring = 0xE200},
      RingOfSecondMap(Width(2), Height(2), false, false, 0x0200).frames);
  // The cooler drive read back from 0x8300.
  const size_t mark = cam->trace().Mark();
  (void)d.GetTecVoltage();
  EXPECT_GE(Reads(mark, 0x8300), 1u);
}

TEST_P(Colour6064DriverTest, AnFpgaWithoutTheRingRegistersStreamsWithTheEarlyRealTimeFlag) {
  CCooledD11& d = OpenWithVersion(GetParam().record, GetParam().model, kD11, 0x0105);
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  for (const uint16_t reg : {0xE200, 0xE300, 0xE400, 0xE500, 0xE600})
    EXPECT_TRUE(ValuesOf(0, reg).empty()) << reg;
  EXPECT_FALSE(ValuesOf(0, 0x5C00).empty());
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, Width(2), Height(2), 1, buffer_),
                                            FramePeriodUs());
  // Real time switched either way sets the early flag (the camera's rule).
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xB000, 1}, {0xB000, 1}}));
  ExpectNoUnknownRequest();
}

TEST_P(Colour6064DriverTest, RefusedWritesAreAnswered) {
  CCooledD11& d = Started(2);
  camsim::Faults pairs;
  pairs.stall_request = 0xDA;
  ExpectRefusalsAnswered(
      d,
      {{"exposure", pairs, [](CCooledD11& c) { return c.SetExpoTimeInternal(1000); }},
       {"gain", pairs, [](CCooledD11& c) { return c.SetExpoGainInternal(200); }},
       {"sequencer step", pairs, [](CCooledD11& c) { return c.SetSequencerExpoTime(1, 1000); }},
       {"sequencer gain", pairs, [](CCooledD11& c) { return c.SetSequencerGain(1, 200); }},
       {"sharpening", pairs, [](CCooledD11& c) { return c.SetSharpen(30); }},
       {"trigger: the sensor running", pairs, [](CCooledD11& c) { return c.SoftwareTrigger(3); }},
       {"sequencer switch", RefusedNext(), [](CCooledD11& c) { return c.SetSequencerMode(1); }},
       {"speed: the line period", RefusedNext(4),
        [](CCooledD11& c) { return c.SetSpeedInternal(1, true); }},
       {"conversion gain", RefusedNext(), [](CCooledD11& c) { return c.SetConversionGain(1); }},
       {"low noise", RefusedNext(), [](CCooledD11& c) { return c.SetLowNoiseInternal(1); }},
       {"stream start: the flush", RefusedNext(1), [](CCooledD11& c) { return c.StartSensor(); }},
       {"trigger stop", RefusedNext(1), [](CCooledD11& c) { return c.SoftwareTrigger(0); }},
       {"trigger count", RefusedNext(1), [](CCooledD11& c) { return c.SoftwareTrigger(3); }},
       {"free run: the flush", RefusedNext(2),
        [](CCooledD11& c) { return c.SoftwareTrigger(0xFFFF); }},
       {"reload", RefusedNext(), [](CCooledD11& c) { return c.ReloadSensor(); }},
       {"cooler target", RefusedNext(), [](CCooledD11& c) { return c.SetTECTarget(-50); }},
       {"fan level", RefusedNext(1), [](CCooledD11& c) { return c.SetFanSpeed(2); }},
       {"real time", RefusedNext(), [](CCooledD11& c) { return c.SetRealtime(1); }}});
  // The long single frame ends at its first refused write.
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  d.m_trigger_mode = 1;
  Refuse(3);
  size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(1)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  // A refused set-up row ends the start-up before the image processor and 0xBE00.
  mark = cam->trace().Mark();
  Refuse(2);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xF400).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xBE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Colour6064DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_d
