// The class of the two small sensors on the first board with the I/O block (TB01 720 x
// 540, TB02 800 x 620) on their simulated cameras, both records each (USB 3 and USB 2):
// open on the chip id at 0xFFFF with the version word, start at both depths with frames
// of the whole window and the 100 MHz time stamps, a refused start-up table, exposure,
// gain and the frame-rate bounds, bandwidth and depth, a region, the trigger engine with
// its start pulse, counts, re-arm and continuous run, the sequencer, cooling on the
// thermal model, stop, a chip id that never comes.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_720_io.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor720IoRow* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M139D", "M139D", 257, "SIM-M139D", &kTB01, true},
    {"M139D_USB2", "M139D", 258, "SIM-M139D-USB2", &kTB01, false},
    {"M139F", "M139F", 259, "SIM-M139F", &kTB02, true},
    {"M139F_USB2", "M139F", 260, "SIM-M139F-USB2", &kTB02, false},
};

constexpr uint8_t kDeepFormat = 2;

class Family720IoDriverTest : public cooled_a::testing::SensorWindowSimTest<CTb720Io, Sensor720IoRow>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  const Sensor720IoRow& Row() const { return *GetParam().row; }
  bool Tb01() const { return GetParam().row == &kTB01; }
  camsim::Faults faults_;
  CTb720Io& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  uint32_t Line100() const { return GetParam().usb3 ? Row().line_usb3 : Row().line_usb2; }
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
};

TEST_P(Family720IoDriverTest, OpensOnItsChipIdWithTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  CTb720Io& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0103);
  EXPECT_EQ(d.GetCaps() & 0x30000003u, 0x30000003u);
  // Construction's values until the first bandwidth.
  EXPECT_EQ(d.line_length(), Row().line_initial);
  EXPECT_EQ(d.frame_length_min(), Row().frame_min_initial);
  EXPECT_EQ(d.window_width(), Row().width);
  EXPECT_EQ(d.ring_frames(), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family720IoDriverTest, StartsAtBothDepthsAndStreamsTheWholeWindow) {
  for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    CTb720Io& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    const bool deep = format != 0;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0xA200), Row().width / 4);
    EXPECT_EQ(Reg(0xA400), Row().height);
    EXPECT_EQ(Reg(0xB600), RingOf720Io(Row().width, Row().height, deep, false).frames);
    EXPECT_EQ(Reg(0x5C00), RingOf720Io(Row().width, Row().height, deep, false).packing_word);
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
    EXPECT_EQ(Sensor(0x0200, mark), 0x00u);  // operating
    EXPECT_EQ(Sensor(Row().release, mark), 0x00u);
    EXPECT_EQ(Sensor(Tb01() ? 0x0289 : 0x023C, mark), Tb01() ? 0xB0u : 0x00u);
    EXPECT_EQ(d.line_length(), Line100());
    EXPECT_EQ(d.line_length_base(), Line100());
    EXPECT_EQ(d.frame_length_min(), Row().height + Row().frame_min_extra);
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, Row().width, Row().height, deep ? 2 : 1, buffer_);
    cooled_a::testing::ExpectFramesInSequence(frames, 33000);
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Family720IoDriverTest, ARefusedStartTableEndsTheStartUp) {
  CTb720Io& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0xDA;  // every bulk table: the first one fails
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());  // no window, no run
  EXPECT_NE(Sensor(0x0200, mark), 0x00u);
}

TEST_P(Family720IoDriverTest, ARefusedRunOrReleaseWriteFailsTheStart) {
  // Each request of the start refused in turn: where it was the sensor's run write or
  // the release after it, the start answers the failure (a sensor left in standby
  // streams nothing).
  CTb720Io& d = OpenRecord();
  int run_or_release = 0;
  for (uint32_t k = 0; k < 40; ++k) {
    camsim::Faults faults;
    faults.stall_after = k;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    const HRESULT hr = d.StartCamera(0);
    cam->SetFaults({});
    const bool windowed = !ValuesOf(mark, 0xA200).empty();
    const bool run = Sensor(0x0200, mark) == 0x00;
    const bool released = Sensor(Row().release, mark) == 0x00;
    if (windowed && (!run || !released)) {
      ++run_or_release;
      EXPECT_TRUE(FAILED(hr)) << "request " << k;
    }
  }
  EXPECT_EQ(run_or_release, 2);
}

TEST_P(Family720IoDriverTest, ARefusedStreamEnableIsAnswered) {
  CTb720Io& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::Faults faults;
  faults.stall_next = 1;  // the enable, the first request of a video start
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartSensor()));
  cam->SetFaults({});
  EXPECT_EQ(StreamResets(mark), 1u);  // the flush still ran
}

TEST_P(Family720IoDriverTest, ALongTriggeredExposureKeepsItsTicks) {
  // No long form of its own: the I/O block times a triggered minute in 32-bit ticks, and
  // one past 85.9 s saturates rather than wrapping to a short one.
  CTb720Io& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.SetTriggerMode(0);
  ASSERT_EQ(d.SetExpoTimeInternal(60000000), S_OK);
  const uint32_t minute = (60000000 - Row().offset_us) * 50;
  EXPECT_EQ(Reg(0xEC05), minute >> 16);
  EXPECT_EQ(Reg(0xEC06), minute & 0xFFFF);
  ASSERT_EQ(d.SetExpoTimeInternal(300000000), S_OK);
  EXPECT_EQ(Reg(0xEC05), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC06), 0xFFFFu);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
}

TEST_P(Family720IoDriverTest, ExposureGainAndTheFrameRateBounds) {
  CTb720Io& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 300;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const Exposure720Io x = ExposureOf720Io(Row(), 1000, {.line_length = Line100(),
                                                        .frame_min = Row().height + Row().frame_min_extra,
                                                        .window_height = Row().height, .precise = 300});
  EXPECT_EQ(Sensor(Row().shutter, mark), x.shutter & 0xFF);
  EXPECT_EQ(Sensor(uint16_t(Row().shutter + 1), mark), (x.shutter >> 8) & 0xFF);
  EXPECT_EQ(Sensor(Row().frame_length, mark), x.frame & 0xFF);
  EXPECT_EQ(Sensor(Row().hold, mark), 0x00u);  // released after the update
  EXPECT_EQ(Reg(0xEC06), (1000 - Row().offset_us) * 50);
  EXPECT_EQ(Reg(0xEC26), Row().offset_us * 50);
  if (Tb01() && GetParam().usb3) {
    EXPECT_EQ(x.frame, 1681u);
    EXPECT_EQ(x.shutter, 1631u);
  }
  EXPECT_EQ(d.GetMaxFrameRate(), kFrameClock720Io / (d.frame_length_min() * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Sensor(Row().gain, mark), 60u);
  EXPECT_EQ(Sensor(uint16_t(Row().gain + 1), mark), 0u);
  // A frame rate outside the bounds is held to them and re-applies the exposure.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetPrecise(100000), S_OK);
  EXPECT_EQ(d.m_precise, d.GetMaxFrameRate());
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
}

TEST_P(Family720IoDriverTest, BandwidthDepthAndAFailedRequest) {
  CTb720Io& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
  EXPECT_EQ(d.line_length(), LineLength720Io(Row(), 50, GetParam().usb3));
  EXPECT_EQ(Sensor(Row().line_length), d.line_length() & 0xFF);
  EXPECT_EQ(Sensor(uint16_t(Row().line_length + 1)), d.line_length() >> 8);
  d.m_pixel_format = kDeepFormat;
  d.m_bandwidth = 50;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0xB600), RingOf720Io(Row().width, Row().height, true, false).frames);
  EXPECT_EQ(d.ring_frames(), RingOf720Io(Row().width, Row().height, true, false).frames);
  // A refused request is answered, not taken for success.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(100, false)));
  cam->SetFaults({});
  // Real time sets the ring count 0; off again, the ring's frames return.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_frames());
}

TEST_P(Family720IoDriverTest, ARegionProgramsTheCropFromItsEdge) {
  CTb720Io& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  const RoiRect aligned = d.AlignRoi({5, 5, 100, 20});
  EXPECT_EQ(aligned, (RoiRect{0, 4, 256, 36}));
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(aligned);
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 32u);
  const uint16_t base = Row().window_base;
  if (Tb01()) {  // y from the bottom: 540 - 36 = 504
    EXPECT_EQ(Sensor(base, mark), 0u);
    EXPECT_EQ(Sensor(uint16_t(base + 2), mark), 504u & 0xFF);
    EXPECT_EQ(Sensor(uint16_t(base + 3), mark), 504u >> 8);
  } else {  // x from the right: 800 - 256 = 544
    EXPECT_EQ(Sensor(base, mark), 544u & 0xFF);
    EXPECT_EQ(Sensor(uint16_t(base + 1), mark), 544u >> 8);
    EXPECT_EQ(Sensor(uint16_t(base + 2), mark), 4u);
  }
  EXPECT_EQ(d.frame_length_min(), 32 + Row().frame_min_extra);
  EXPECT_GE(StreamResets(mark), 1u);  // the frame memory flushed
  std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 32, 1, buffer_);
  cooled_a::testing::ExpectFramesInSequence(frames, 33000);
  // A region outside the frame takes the whole frame.
  d.WriteRoiRegisters({0, 0, int32_t(Row().width) + 16, 64});
  EXPECT_EQ(Reg(0xA200), Row().width / 4);
  EXPECT_EQ(Reg(0xA400), Row().height);
}

TEST_P(Family720IoDriverTest, TriggerEngineStartPulseCountsAndContinuousRun) {
  CTb720Io& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Sensor(Tb01() ? 0x02AE : 0x0430, mark), Tb01() ? 1u : 0x63u);
  // The start fires one software trigger at 100 us, then the real exposure returns.
  d.m_trigger_source = 2;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  const Values exposures = ValuesOf(mark, 0xEC06);
  ASSERT_GE(exposures.size(), 1u);
  EXPECT_EQ(exposures.front(), (100 - Row().offset_us) * 50);
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, 2}));  // software source, then the remembered one
  d.m_trigger_source = 5;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  // An external source pulses only when the trigger is mixed.
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // External trigger mode writes the mixed flag; video mode clears it and the sequencer.
  d.m_trigger_mode = 2;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC29), 1u);
  d.m_trigger_mode = 0;
  d.m_mixed_trigger = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0xEC29), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  // The free run is the sensor's rows (its bulk request tried again once), the release
  // and the enable: the release or the enable refused is answered.
  for (const uint32_t k : {1u, 2u}) {
    faults_ = {};
    faults_.stall_after = k;
    faults_.stall_next = 1;
    cam->SetFaults(faults_);
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0xFFFF))) << "request " << k;
    cam->SetFaults({});
  }
  // A count refused by the camera is answered, without a pulse.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  d.m_trigger_source = 5;
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(4)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family720IoDriverTest, SequencerStepsInTheIoBlock) {
  CTb720Io& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(1, 1000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC41), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC42), Values{985 * 50});  // 15 us off on both models
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC52), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC40), Values{61});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
}

TEST_P(Family720IoDriverTest, CoolerFanAndThermometerOnTheThermalModel) {
  CTb720Io& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x4600), 0xFF9Cu);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(d.cooler_flag(), 1);
  EXPECT_EQ(ValuesOf(mark, 0xD200), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xA000), Values{50});
  EXPECT_EQ(ValuesOf(mark, 0x4200), (Values{0, 1}));
  EXPECT_TRUE(sim.Personality(*cam)->Thermal().cooler_on);
  EXPECT_TRUE(sim.Personality(*cam)->Thermal().fan_running);
  win::SleepMs(120000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_LT(tenths, 0);
  EXPECT_GE(tenths, -100);
  mark = cam->trace().Mark();
  EXPECT_GE(d.GetTecVoltage(), 0);
  EXPECT_GE(Reads(mark, 0x8200), 1u);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().fan_running);
  EXPECT_EQ(d.SetHeat(2), E_NOTIMPL);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  // The stop puts the sensor in standby and switches the cooler and the fan off.
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(Sensor(0x0200, mark), 0x01u);
  EXPECT_EQ(ValuesOf(mark, 0x4200), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xE000), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xF000), Values{0});
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family720IoDriverTest, AChipIdThatNeverComesFailsTheOpen) {
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1234, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_EQ(Writes(0, camsim::Space::kSensor).size(), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Family720IoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
