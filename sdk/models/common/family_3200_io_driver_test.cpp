// The 3200 x 2200 class of the boards with the I/O block on its simulated cameras, all
// four rows on both records (USB 3 and USB 2): open, start at both resolutions and
// depths with frames of the full window and the 100 MHz time stamps, bandwidth and
// depth, exposure and gain, a region, the counted trigger, re-arm and continuous run,
// the still switch of each row, cooling on the thermal model, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/family_3200_io.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// Ties one model record to its simulated camera and to what the tests expect of it. The index is
// the place in Models(), so a record inserted before it shifts the number, and the first test then
// fails on the family name or the link flag.
struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  const Sensor3200Row* row;
  bool usb3;
  bool loop_trigger;  // the version word above 0x040A on a later board
};
// GoogleTest finds this by argument lookup and prints the name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// The USB 2 entry of each pair shares the sensor row and family key of its USB 3 twin. What
// differs between them is the record, the simulated model and the link, so expected line lengths
// branch on usb3 and not on the row.
const Record kRecords[] = {
    {"M13EC", "M13EC", 265, "SIM-M13EC", &kTB05, true, false},
    {"M13EC_USB2", "M13EC", 266, "SIM-M13EC-USB2", &kTB05, false, false},
    {"M13EE", "M13EE", 267, "SIM-M13EE", &kTB06, true, false},
    {"M13EE_USB2", "M13EE", 268, "SIM-M13EE-USB2", &kTB06, false, false},
    {"M13E4", "M13E4", 652, "SIM-M13E4", &kTB13, true, true},
    {"M13E4_USB2", "M13E4", 653, "SIM-M13E4-USB2", &kTB13, false, true},
    {"M13E6", "M13E6", 977, "SIM-M13E6", &kTB32, true, false},
    {"M13E6_USB2", "M13E6", 978, "SIM-M13E6-USB2", &kTB32, false, false},
};

constexpr uint8_t kDeepFormat = 2;

// The base fixture brings the simulator, the trace helpers and the driver; the parameter picks
// which record each test opens. Every TEST_P here therefore runs once for each entry of kRecords.
class Family3200IoDriverTest : public cooled_a::testing::SensorWindowSimTest<CTb3200Io, Sensor3200Row>,
                               public ::testing::WithParamInterface<Record> {
 protected:
  CTb3200Io& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  const Sensor3200Row& row() const { return *GetParam().row; }
  // Lets one test open the camera again from scratch. The stream goes first, then the driver, and
  // the camera is unplugged last, so the driver is destroyed while its device is still there.
  void Restart() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
};

TEST_P(Family3200IoDriverTest, OpensOnItsChipIdWithTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  CTb3200Io& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  // The loop trigger needs a version above 0x040A: 0x040B has it and 0x0400 does not, though both
  // are later boards. The capability bit 0x40 checked below must follow the same split.
  EXPECT_EQ(version, row().later ? (GetParam().loop_trigger ? 0x040B : 0x0400) : 0x0103);
  if (!row().later) {
    EXPECT_EQ(d.GetCaps() & 0x30000003u, 0x30000003u);
  }
  EXPECT_EQ((d.GetCaps() & 0x40u) != 0, GetParam().loop_trigger);
  const IspStateList isp = d.GetIspState();
  EXPECT_EQ(isp.count, row().isp_state ? 2u : 0u);
  if (row().isp_state) {
    EXPECT_EQ(isp.values[1], 0xFFFEu);
  }
  // Counts from the start of the trace, opening included, so a single request that the simulated
  // camera does not know fails the test.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3200IoDriverTest, StartsAtEveryResolutionAndDepthAndStreamsTheFullWindow) {
  struct Case {
    uint8_t resolution, format;
  };
  for (const Case c : {Case{0, 0}, Case{0, kDeepFormat}, Case{1, 0}, Case{1, kDeepFormat}}) {
    SCOPED_TRACE(::testing::Message() << "resolution " << int(c.resolution) << " format " << int(c.format));
    CTb3200Io& d = OpenRecord();
    stream_ = Stream();
    // Set before StartCamera, because the start picks the depth register, the line length and the
    // packing by it.
    d.m_pixel_format = c.format;
    const bool deep = c.format != 0;
    const uint32_t w = c.resolution == 0 ? 3200 : row().bin_width;
    const uint32_t h = c.resolution == 0 ? 2200 : 1100;
    // The checks that take the mark see only what was written from here on, so values left from
    // opening cannot satisfy them.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.resolution), S_OK);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
    EXPECT_EQ(d.mode(), c.resolution);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x0800), w / 4);
    EXPECT_EQ(Reg(0x0900), h);
    // The mode register is written if the row has one or the board is a later one; on the other
    // rows it must stay untouched, not merely hold 0.
    EXPECT_EQ(ValuesOf(mark, 0x0400).empty(), !row().mode_register && !row().later);
    if (!ValuesOf(mark, 0x0400).empty()) {
      EXPECT_EQ(ValuesOf(mark, 0x0400).back(), c.resolution);
    }
    EXPECT_EQ(Sensor(0x023C, mark), c.resolution == 0 ? 0x00u : 0x11u);
    EXPECT_EQ(Sensor(0x0200, mark), 0x00u);  // out of standby
    EXPECT_EQ(Sensor(0x0710, mark), 0x01u);
    EXPECT_EQ(ValuesOf(mark, 0xEE00).back(), 1u);
    EXPECT_EQ(ValuesOf(mark, 0xEC32), row().later ? Values{} : Values{1});
    // The minimum frame is the window height plus 56 lines: 2200 + 56 and 1100 + 56. A region
    // follows the same rule, as the 600-line one further down shows with 656.
    EXPECT_EQ(d.frame_length_min(), c.resolution == 0 ? 2256u : 1156u);
    // At 100 % bandwidth the line equals its base. Depth doubles it on USB 2 in both modes, while
    // on USB 3 the binned mode goes from 480 to 632.
    const uint32_t base = GetParam().usb3 ? (c.resolution == 0 ? (deep ? 1280u : 640u) : (deep ? 632u : 480u))
                                          : (c.resolution == 0 ? 6580u : 3568u) * (deep ? 2 : 1);
    EXPECT_EQ(d.line_length(), base);
    EXPECT_EQ(Sensor(0x02D8, mark), base & 0xFF);
    if (c.resolution == 0) {
      EXPECT_EQ(Reg(0xB600), deep ? 35u : 71u);
    }
    // The colour rows set up their image processor: Bayer 4, demosaic 2.
    EXPECT_EQ(ValuesOf(mark, 0xF400), row().isp_init ? Values{4} : Values{});
    EXPECT_EQ(ValuesOf(mark, 0xF600), row().isp_init ? Values{2} : Values{});
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_);
    cooled_a::testing::ExpectFramesInSequence(frames, 33000);
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Restart();
  }
}

TEST_P(Family3200IoDriverTest, ExposureGainAndTheFrameRateBounds) {
  CTb3200Io& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  d.m_precise = 100;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // The expectation comes from the function the arithmetic test pins down, fed with the driver's
  // own line length. What is tested here is that the driver passes the right inputs and sends the
  // results to the right registers.
  const Exposure3200 x = ExposureOf3200(1000, {.line_length = d.line_length(), .frame_min = 2256,
                                               .window_height = 2200, .precise = 100, .later = row().later});
  EXPECT_EQ(d.shutter_lines(), x.shutter);
  EXPECT_EQ(d.frame_length(), x.frame);
  EXPECT_EQ(Sensor(0x0440, mark), x.shutter & 0xFF);
  EXPECT_EQ(Sensor(0x02D4, mark), x.frame & 0xFF);
  EXPECT_EQ(Reg(0xEC10), 0xC256u);  // 49750 ticks
  // An empty list means the first board must not be sent this word at all; the later one gets it
  // even when the high part is 0.
  EXPECT_EQ(ValuesOf(mark, 0xEC05), row().later ? Values{0} : Values{});
  EXPECT_EQ(ValuesOf(mark, 0xEC36), row().later ? Values{0x4B40} : Values{});
  // Only USB 3 has a line short enough for the rate to set the frame: 742500000 / (640 x 100) =
  // 11601. On USB 2 the line of 6580 gives 1128, which is below the minimum, so the frame stays at
  // 2256.
  if (GetParam().usb3) {
    EXPECT_EQ(x.frame, 11601u);
    EXPECT_EQ(d.GetMaxFrameRate(), 514u);
  }
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  // Before a frame rate is known the exposure takes the minimum frame length.
  d.m_precise = 0;
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(d.frame_length(), 2256u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Sensor(0x0714, mark), 0xC8u);
  EXPECT_EQ(Sensor(0x0715, mark), 0x00u);
  mark = cam->trace().Mark();
  if (row().own_conversion_gain) {
    ASSERT_EQ(d.SetConversionGain(0), S_OK);
    EXPECT_EQ(Sensor(0x0710, mark), 0x00u);
  } else {
    // A row without its own conversion gain has to refuse the call before anything reaches the
    // camera.
    EXPECT_EQ(d.SetConversionGain(0), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
  }
}

TEST_P(Family3200IoDriverTest, BandwidthDepthAndAFailedRequest) {
  CTb3200Io& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(33, false), S_OK);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 1940u : 19940u);
  // The bandwidth stretches the line but leaves the base as it was, so a later change starts from
  // 640 again and not from 1940.
  EXPECT_EQ(d.line_length_base(), GetParam().usb3 ? 640u : 6580u);
  d.m_pixel_format = kDeepFormat;
  // Both members are put in place without a call, so the depth switch below has to pick them up
  // itself: 1280 x 100 / 50 = 2560 on USB 3 and 13160 x 2 = 26320 on USB 2.
  d.m_bandwidth = 50;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  // 0xB200 has to be raised before the depth changes and lowered once it is done. Other writes to
  // it in between are allowed, as only the first and the last are compared.
  EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
  EXPECT_GE(StreamResets(mark), 1u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 2560u : 26320u);
  EXPECT_EQ(Reg(0xB600), 35u);
  // A refused request is answered, no longer taken for success; the rate is still set
  // for the next start.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(100, false)));
  cam->SetFaults({});
  // The depth is still the deep one, so 100 % gives 1280 or 13160. The new line must be stored
  // although the call itself reported a failure.
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 1280u : 13160u);
}

TEST_P(Family3200IoDriverTest, ARegionProgramsTheWindowFromTheBottomInTheFullMode) {
  CTb3200Io& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  const RoiRect aligned = d.AlignRoi({10, 10, 20, 20});
  EXPECT_EQ(aligned, (RoiRect{0, 8, 256, 40}));
  const size_t mark = cam->trace().Mark();
  // The region is 800 x 600, so the width register gets 800 / 4 = 200. The vertical start is
  // counted from the lower edge, which is why the bottom of 700 matters and not the top of 100.
  d.WriteRoiRegisters({16, 100, 816, 700});
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_EQ(Reg(0x0900), 600u);
  EXPECT_EQ(Sensor(0x0320, mark), 0x10u);  // x 16
  EXPECT_EQ(Sensor(0x0322, mark), 0xDCu);  // y = 2200 - 700 = 1500
  EXPECT_EQ(Sensor(0x0323, mark), 0x05u);
  EXPECT_EQ(d.frame_length_min(), 656u);
  EXPECT_GE(StreamResets(mark), 1u);  // the frame memory flushed
  // Reading real frames shows that the sensor window, the camera window and the packing agree on
  // 800 x 600; the register checks above look at each one alone.
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 800, 600, 1, buffer_);
  cooled_a::testing::ExpectFramesInSequence(frames, 33000);
  // All zero: the full frame again, y 0.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0x0800), 800u);
  // The mark is still the one from before the region, so this relies on the last write since the
  // mark being returned; the earlier 0xDC lies in the same span.
  EXPECT_EQ(Sensor(0x0322, mark), 0x00u);
}

TEST_P(Family3200IoDriverTest, CountedTriggerReArmAndContinuousRun) {
  CTb3200Io& d = OpenRecord();
  // Set ahead of the start and of SetTriggerMode, so both see the camera already in trigger mode.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Sensor(0x0430, mark), row().later ? 0x3Bu : 0x33u);
  mark = cam->trace().Mark();
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));  // the first frame fired
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The number of frames goes into 0xEC03 once and is followed by a single pulse on 0xEC0A; there
  // is not one pulse for each frame.
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // A count of 0 asks for no frame: it drops the trigger and sets it again, and the stream is
  // reset so that nothing of the old run is left in it.
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_GE(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  // 0xFFFF means run on. A board with the loop trigger takes it as a count like others, while the
  // rest have no such count and leave the trigger instead.
  if (GetParam().loop_trigger) {
    EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
    EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  } else {
    EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});  // the sensor back to free running
  }
  d.m_trigger_source = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());  // an external source: no pulse
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3200IoDriverTest, TheReArmRunsInVideoModeToo) {
  CTb3200Io& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  // No trigger mode was set in this test, so the re-arm must not depend on it.
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_GE(StreamResets(mark), 1u);
}

TEST_P(Family3200IoDriverTest, StillSwitchOfEachRow) {
  CTb3200Io& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  size_t mark = cam->trace().Mark();
  // Succeeds on all rows, but the work differs: nothing at all, a switch of the image processor
  // with one stream reset, or the sensor programmed anew for the binned size.
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  switch (row().still) {
    case Still3200::kNone:
      EXPECT_TRUE(Writes(mark).empty());
      break;
    case Still3200::kIsp:
      EXPECT_EQ(ValuesOf(mark, 0xF200), Values{0});
      EXPECT_EQ(StreamResets(mark), 1u);
      EXPECT_EQ(d.mode(), 0);
      break;
    case Still3200::kMode: {
      // The sensor re-programmed for the binned still.
      EXPECT_EQ(d.mode(), 1);
      EXPECT_EQ(Sensor(0x023C, mark), 0x11u);
      EXPECT_EQ(ValuesOf(mark, 0x0400).back(), 1u);
      // 1600 / 4, the binned width in units of four pixels.
      EXPECT_EQ(Reg(0x0800), 400u);
      EXPECT_EQ(Reg(0x0900), 1100u);
      EXPECT_EQ(Sensor(0x0200, mark), 0x00u);
      const std::vector<PlbFrame> frames = ReadFrames(d, 1, 1600, 1100, 1, buffer_);
      EXPECT_EQ(frames.size(), 1u);
      break;
    }
  }
  mark = cam->trace().Mark();
  // Going back must undo the switch: the full width returns on the rows that changed mode, and on
  // all rows the mode ends at 0.
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  if (row().still == Still3200::kIsp) {
    EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
  }
  if (row().still == Still3200::kMode) {
    EXPECT_EQ(Reg(0x0800), 800u);
  }
  EXPECT_EQ(d.mode(), 0);
}

TEST_P(Family3200IoDriverTest, CoolerFanHeaterAndThermometerOnTheThermalModel) {
  CTb3200Io& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // Temperatures are in tenths of a degree, so 20.0 reads as 200 and the target of -100 below is
  // -10.0 degrees, written as the 16-bit two's complement 0xFF9C.
  EXPECT_EQ(tenths, 200);
  EXPECT_EQ(ValuesOf(mark, 0x4000), (Values{0, 0}));  // primed: the cooler is off
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x4300), 0xFF9Cu);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_flag() != 0);
  if (!row().later) {
    EXPECT_EQ(ValuesOf(0, 0x4800).back(), row().isp_state ? 16u : 15u);
  }
  EXPECT_TRUE(sim.Personality(*cam)->Thermal().cooler_on);
  EXPECT_TRUE(sim.Personality(*cam)->Thermal().fan_running);
  // Two minutes on the clock let the model come down from 20.0 degrees to below zero. The lower
  // limit checked next keeps it from passing the target.
  win::SleepMs(120000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_LT(tenths, 0);
  EXPECT_GE(tenths, -100);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Stopping the fan has to take the cooler down too, since a cooler with no fan cannot get rid of
  // its heat.
  EXPECT_EQ(d.cooler_flag(), 0);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().fan_running);
  if (row().later) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetHeat(2), S_OK);
    EXPECT_FALSE(ValuesOf(mark, 0x4D00).empty());
  } else {
    EXPECT_EQ(d.SetHeat(2), E_NOTIMPL);
  }
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  // The fan stop above switched the cooler off; it is turned on again so that the stop below has
  // something to act on.
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(Sensor(0x0200, mark), 0x01u);  // standby
  if (row().stop_cools_down) {
    EXPECT_EQ(ValuesOf(mark, 0x4200), Values{0});
    EXPECT_EQ(ValuesOf(mark, 0x4A00), Values{0});
    EXPECT_EQ(ValuesOf(mark, 0x4500), Values{0});
    EXPECT_EQ(d.cooler_flag(), 0);
  } else {
    // Rows that do not cool down on stop must leave the camera registers alone, cooler included.
    // The standby write checked above goes to the sensor and is not counted in this list.
    EXPECT_TRUE(Writes(mark).empty());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3200IoDriverTest, AFailedStartupTableEndsTheStart) {
  CTb3200Io& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0x22;  // every table refused: the start-up table first
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  // A refused table has to end the start at once: neither the stream nor the depth register may be
  // touched after it.
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
}

TEST_P(Family3200IoDriverTest, AChipIdThatNeverComesFailsTheOpen) {
  const uint64_t start = win::SteadyMs();
  // The open keeps asking for the chip id for at least two seconds before it gives up with
  // 0x8007001F, the Windows code for a general device failure. The sensor must not have been
  // written by then.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x1234), HRESULT(0x8007001F));
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_EQ(Writes(0, camsim::Space::kSensor).size(), 0u);
}

// GoogleTest accepts only letters, digits and underscores in these names, so the name field uses
// M13EC_USB2 where the simulated model has dashes.
INSTANTIATE_TEST_SUITE_P(Records, Family3200IoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
