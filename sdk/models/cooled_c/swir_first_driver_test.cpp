// The first-generation short-wave infrared camera on its simulated cameras: both records
// (USB 3 and USB 2) on both boards (the new one from version 0x0300, the old one below):
// open on the chip id at 0xFFFF without an I/O part, start at both resolutions and depths
// without the model-number check, frames with geometry and time stamps, speed levels with
// ring and line length, exposure in the board's lines, gain, regions, the software trigger
// by the gate's count (old) or the trigger block (new), counts and the stop, cooler, fan,
// thermometer, denoise and sharpening; refused writes answered; a line length of 0.
#include "models/cooled_c/swir_first.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/sensor/cio.h"
#include "camsim/profile.h"
#include "camsim/profiles_cooled_c_swir_first.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;
using WriteList = std::vector<std::pair<uint32_t, uint32_t>>;

struct Case {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  bool new_board;
  uint32_t line_level0;      // speed level 0 at 8 bits, full resolution
  uint32_t line_level2_deep;  // speed level 2 in high depth
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"M1332_new", 1019, "SIM-M1332", true, true, 2064, 970},
    {"M1332_USB2_new", 1020, "SIM-M1332-USB2", false, true, 11144, 5572},
    {"M1332_old", 1019, "SIM-M1332", true, false, 938, 656},
    {"M1332_USB2_old", 1020, "SIM-M1332-USB2", false, false, 3880, 3880},
};

constexpr double kSimPeriodUs = 33000.0;  // the simulator's own frame pace
constexpr uint32_t kFullRing = 512000000 / (1280 * 1024 + 4104) - 1;
constexpr uint32_t kDeepRing = 512000000 / (1280 * 1024 * 2 + 4104) - 1;

class SwirFirstDriverTest : public cooled_a::testing::SensorWindowSimTest<CCooledC28, SwirRow>,
                            public ::testing::WithParamInterface<Case> {
 protected:
  const Case& C() const { return GetParam(); }

  // The record on its board's camera, opened as the camera object opens it.
  CCooledC28& OpenBoard() {
    if (C().new_board) return Open(C().record, C().model, kC28);
    cam = &sim.Plug(camsim::SwirFirstOldBoardProfiles()[C().usb3 ? 0 : 1]);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CCooledC28>(kC28, Models().at(C().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  CCooledC28& Started(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    CCooledC28& d = OpenBoard();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    (void)d.StartSensor();  // the base's: nothing to start
    return d;
  }
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  uint32_t SensorValue24(uint16_t low, size_t mark = 0) const {
    return Sensor(low, mark) | Sensor(low + 1, mark) << 8 | Sensor(low + 2, mark) << 16;
  }
  static camsim::Faults Refused(uint8_t request) {
    camsim::Faults f;
    f.stall_request = request;
    return f;
  }
  static camsim::Faults RefusedNext(uint32_t after = 0) {
    camsim::Faults f;
    f.stall_after = after;
    f.stall_next = 1;
    return f;
  }
};

TEST_P(SwirFirstDriverTest, OpensOnItsChipIdAtFfffWithoutAnIoPart) {
  EXPECT_EQ((Models().at(C().record)->info.flag & kFlagUsb3) != 0, C().usb3);
  CCooledC28& d = OpenBoard();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.NewBoard(), C().new_board);
  EXPECT_EQ(dynamic_cast<CIo*>(static_cast<Cam*>(&d)), nullptr);
  EXPECT_EQ(d.GetCaps() & 0x128u, 0x128u);
  EXPECT_EQ(d.GetCaps() & 0x10000000u, 0u);  // no sequencer
  EXPECT_EQ(d.HasOverClock(), 0);
  EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirFirstDriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  if (!C().new_board) GTEST_SKIP() << "one camera per record suffices";
  EXPECT_EQ(OpenWithChipId(C().record, C().model, kC28, 0x990B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(SwirFirstDriverTest, StartsAtBothResolutionsAndDepthsWithFramesStamped) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      const bool deep = format != 0, binned = resolution == 1;
      const uint32_t w = binned ? 640 : 1280, h = binned ? 512 : 1024;
      CCooledC28& d = Started(resolution, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0206), 0x80u);  // the start-up table's first row
      EXPECT_EQ(Sensor(0x19C2), 0x46u);  // and its last
      EXPECT_EQ(Sensor(0x0426), 0x93u);  // the closing table
      EXPECT_EQ(Sensor(0x0400), deep ? 0x25u : 0x45u);
      EXPECT_EQ(Sensor(0x193C), C().new_board ? 0xC0u : 0xF0u);
      EXPECT_EQ(Sensor(0x0304), binned ? 0x00u : 0x03u);
      EXPECT_EQ(Reg(0x8000), binned ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xEE00), 1u);
      // No model number is asked of this camera.
      EXPECT_EQ(Reads(0, 0x1816), 0u);
      EXPECT_EQ(d.line_length(), SwirFirstLineLength(d.m_speed, C().new_board, C().usb3, deep, binned));
      EXPECT_EQ(Reg(0xAA00), d.line_length());
      if (C().new_board) {
        EXPECT_EQ(Sensor(0x02D8) | Sensor(0x02D9) << 8, d.line_length());
        EXPECT_EQ(Reg(0xEC00), 0u);  // free running
        EXPECT_EQ(Sensor(0x0600), 0u);
      } else {
        EXPECT_EQ(Reg(kSwirFirstGate), 0xFFFFu);
      }
      EXPECT_EQ(Reg(0xB600), d.ring_frames());
      EXPECT_EQ(d.ring_frames(), 512000000 / (w * h * (deep ? 2 : 1) + 4104) - 1);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_), kSimPeriodUs);
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(ValuesOf(mark, kSwirFirstGate), Values{0});
      EXPECT_EQ(ValuesOf(mark, 0x4000), Values{0});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(SwirFirstDriverTest, ExposureInTheBoardsLinesAndGain) {
  CCooledC28& d = Started();
  // The examples at the lines each board counts: 1000 us at 938 on the old board, 10 ms
  // at 2064 on the new one.
  d.StoreLineLength(C().new_board ? 2064 : 938);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(C().new_board ? 10000 : 1000), S_OK);
  EXPECT_EQ(SensorValue24(0x0440, mark), C().new_board ? 711u : 1017u);
  EXPECT_EQ(Sensor(0x0234), 0u);  // the hold released
  EXPECT_EQ(ValuesOf(mark, 0x7E00), Values{C().new_board ? 0u : 1u});
  if (C().new_board) {
    EXPECT_EQ(SensorValue24(0x02D4, mark), 1070u);
    EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), 499600u);
    EXPECT_EQ(Reg(0xEC26), 400u);
    EXPECT_EQ(Reg(0xEC24) << 16 | Reg(0xEC25), 1487191u);
    EXPECT_TRUE(ValuesOf(mark, 0xEC35).empty());  // no frame period
    EXPECT_TRUE(ValuesOf(mark, 0xAC00).empty());
  } else {
    EXPECT_EQ(Reg(0xAE00) << 16 | Reg(0xAC00), 1070u);
    EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
    EXPECT_EQ(Sensor(0x02D4, mark), 0xFFFFu);
  }
  // Longer than the frame: stretched to lines + 15, shutter 15, not fitting.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  const SwirFirstExposure e = SwirFirstExposureOf(2000000, d.line_length(), 1024, false, C().new_board);
  EXPECT_FALSE(e.fits);
  EXPECT_EQ(SensorValue24(0x0440, mark), 15u);
  EXPECT_EQ(C().new_board ? SensorValue24(0x02D4, mark) : (Reg(0xAE00) << 16 | Reg(0xAC00)), e.lines + 15);
  EXPECT_EQ(ValuesOf(mark, 0x7E00), Values{0});
  // A line length of 0 counts no lines on the new board (never a division by it).
  d.StoreLineLength(0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  if (C().new_board) {
    EXPECT_EQ(SensorValue24(0x0440, mark), 15u);
  }
  // Gain in 0.1 dB through the sensor window; gain below 100 % takes the floor of 1x
  // (code 0), never a log of 0.
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Sensor(0x0714), 200u);
  EXPECT_EQ(Sensor(0x0715), 0u);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);
  EXPECT_EQ(Sensor(0x0714), 0u);
  EXPECT_EQ(Sensor(0x0715), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirFirstDriverTest, SpeedLevelsRingAndDepth) {
  CCooledC28& d = Started();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(d.line_length(), C().line_level0);
  EXPECT_EQ(Reg(0xAA00), C().line_level0);
  // The old board takes the line length in 0xAA00 alone; the new one in the sensor too.
  if (C().new_board) {
    EXPECT_EQ(Sensor(0x02D8, mark) | Sensor(0x02D9, mark) << 8, C().line_level0);
  } else {
    EXPECT_EQ(Sensor(0x02D8, mark), 0xFFFFu);
  }
  EXPECT_EQ(Reg(0xB600), kFullRing);
  EXPECT_EQ(Reg(0xB800), (1280u * 1024 + 4104) & 0xFFF8);
  // Speed 5 behaves as 2.
  ASSERT_EQ(d.SetSpeed(5, true), S_OK);
  const uint32_t level2 = d.line_length();
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  EXPECT_EQ(d.line_length(), level2);
  // The depth while the frame memory is held: the wide conversion, 0x0200 as asked, the
  // ring and line length again.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(Reg(0xB200), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Sensor(0x0400, mark), 0x25u);
  EXPECT_EQ(Sensor(0x07C0, mark), 0xFFFFu);  // five rows of the set, not the black level
  EXPECT_EQ(d.line_length(), C().line_level2_deep);
  EXPECT_EQ(Reg(0xB600), kDeepRing);
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
  EXPECT_EQ(Sensor(0x0400, mark), 0x45u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirFirstDriverTest, RegionsAndTheFullFrame) {
  CCooledC28& d = Started();
  EXPECT_EQ(d.AlignRoi({0, 0, 200, 10}), (RoiRect{0, 0, 200, 32}));
  d.WriteRoiRegisters(d.AlignRoi({64, 32, 320, 160}));
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 128u);
  EXPECT_EQ(Reg(0xA600), 16u + 24);
  EXPECT_EQ(Reg(0xA800), 22u);
  EXPECT_EQ(Sensor(0x0322), 32u);
  EXPECT_EQ(Sensor(0x0326), 128u + 8);
  EXPECT_EQ(d.window_height(), 128u);
  EXPECT_EQ(d.ring_frames(), 512000000 / (256 * 128 + 4104) - 1);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 256, 128, 1, buffer_), kSimPeriodUs);
  // All zero, and a region that leaves the frame: the full frame.
  for (const RoiRect& r : {RoiRect{}, RoiRect{900, 0, 100, 64}}) {
    d.WriteRoiRegisters({64, 32, 320, 160});
    d.WriteRoiRegisters(r);
    EXPECT_EQ(Reg(0xA200), 1280u / 4);
    EXPECT_EQ(Reg(0xA400), 1024u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  // The binned resolution: the camera's window alone.
  CCooledC28& b = Started(1);
  const size_t mark = cam->trace().Mark();
  b.WriteRoiRegisters({});
  EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xA200, 160}));
  EXPECT_EQ(Reg(0xA400), 512u);
  EXPECT_EQ(Reg(0xA600), 14u);
  EXPECT_EQ(Reg(0xA800), 18u);
  EXPECT_EQ(Sensor(0x0322, mark), 0xFFFFu);
  EXPECT_EQ(b.AlignRoi({}), (RoiRect{0, 0, 640, 512}));
}

TEST_P(SwirFirstDriverTest, SoftwareTriggerCountsAndStop) {
  CCooledC28& d = Started();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  if (C().new_board) {
    EXPECT_EQ(Reg(0xEC00), 1u);
    EXPECT_EQ(Sensor(0x0600), 1u);
    EXPECT_EQ(Sensor(0x0430), 0x13u);
    EXPECT_EQ(Reg(0xEC01), 5u);
    EXPECT_EQ(ValuesOf(mark, 0xEC03), (Values{2, 1}));  // two settling triggers, then one a trigger
    EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    EXPECT_TRUE(ValuesOf(mark, kSwirFirstGate).empty());
  } else {
    EXPECT_EQ(ValuesOf(mark, kSwirFirstGate), Values{0});
    EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  }
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  if (C().new_board) {
    EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  } else {
    EXPECT_EQ(Writes(mark), (WriteList{{kSwirFirstGate, 0}, {kSwirFirstGate, 3}}));
  }
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 1280, 1024, 1, buffer_), kSimPeriodUs);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  if (C().new_board) {
    EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  } else {
    EXPECT_EQ(ValuesOf(mark, kSwirFirstGate), Values{0});
  }
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  // Back to video: the sensor free running.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  if (C().new_board) {
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Sensor(0x0600), 0u);
    EXPECT_EQ(Sensor(0x0430), 0x11u);
  } else {
    EXPECT_EQ(ValuesOf(mark, kSwirFirstGate), Values{0xFFFF});
  }
  // The continuous count on the new board: the sensor back to free running, the trigger
  // block off last.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  if (C().new_board) {
    const WriteList w = Writes(mark);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0xEC00, 0}));
    EXPECT_EQ(Sensor(0x020C), 0u);
  } else {
    EXPECT_EQ(Writes(mark), (WriteList{{kSwirFirstGate, 0xFFFF}}));
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  // A start in trigger mode leaves the frames to the triggers; the long single frame (the
  // frame stretched past 2 s) is waited for without a time-out.
  CCooledC28& t = Started(0, 0, 1);
  EXPECT_NE(Reg(kSwirFirstGate), 0xFFFFu);
  ASSERT_EQ(t.SetExpoTimeInternal(2000000), S_OK);
  ASSERT_EQ(t.SoftwareTrigger(1), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(t, 1, 1280, 1024, 1, buffer_), kSimPeriodUs);
  EXPECT_EQ(t.FrameRead().wait_ms, kWaitForever);
}

// The family's cooler board: each call with what the camera receives, in order.
TEST_P(SwirFirstDriverTest, CoolerFanTargetThermometerAndDrive) {
  CCooledC28& d = OpenBoard();
  struct Step {
    const char* name;
    HRESULT (*call)(CCooledC28&);
    WriteList writes;
    bool cooler_on;
  };
  const Step steps[] = {
      {"cooler on", [](CCooledC28& c) { return c.SetTecEnable(1); },
       {{0x4000, 0}, {0xD200, 0}, {0xD000, 0}, {0xA000, 50}, {0x4000, 1}}, true},
      {"target -15.0", [](CCooledC28& c) { return c.SetTECTarget(-150); }, {{0x4600, 0xFF6A}}, true},
      {"fan running", [](CCooledC28& c) { return c.SetFanSpeed(1); }, {{0xD200, 0}}, true},
      {"fan off takes the cooler", [](CCooledC28& c) { return c.SetFanSpeed(0); },
       {{0x4000, 0}, {0xE000, 0}, {0xF000, 0}}, false},
      {"cooler off", [](CCooledC28& c) { return c.SetTecEnable(0); }, {{0x4000, 0}, {0xF000, 0}}, false},
      // 20.0 degC read from the sensor and written back to the camera twice.
      {"thermometer", [](CCooledC28& c) { int16_t t = 0; return c.GetTemperature(&t) == S_OK && t == 200 ? S_OK : E_FAIL; },
       {{0x8800, 200}, {0x8800, 200}}, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(s.call(d), S_OK);
    EXPECT_EQ(Writes(mark), s.writes);
    EXPECT_EQ(d.cooler_on(), s.cooler_on);
  }
  const size_t mark = cam->trace().Mark();
  (void)d.GetTecVoltage();
  EXPECT_GE(Reads(mark, 0x8200), 1u);
  // A refused step of the start table is answered and the cooler stays off (the shared
  // bodies' other failures are the family's driver test's).
  cam->SetFaults(RefusedNext(2));
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  cam->SetFaults({});
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirFirstDriverTest, DenoiseSharpeningAndAntiShutter) {
  CCooledC28& d = Started();
  // Strength 0: the 29 weights in one bulk, R[0] = S[0] = 15, the coefficient's 8 last.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  const WriteList weights = Writes(mark);
  ASSERT_EQ(weights.size(), 29u);
  EXPECT_EQ(weights.front(), (std::pair<uint32_t, uint32_t>{0x6000, 15}));
  EXPECT_EQ(weights.back(), (std::pair<uint32_t, uint32_t>{0xF800, 8}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(300), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x7800, 100}, {0x4200, 100}}));
  // The anti-shutter switch sends the exposure again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetAntiShutter(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x7E00).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirFirstDriverTest, RefusedWritesAreAnswered) {
  CCooledC28& d = Started();
  struct Refusal {
    const char* name;
    camsim::Faults faults;
    HRESULT (*call)(CCooledC28&);
  };
  std::vector<Refusal> cases = {
      {"start-up", Refused(0x0B), [](CCooledC28& c) { return c.InitSensor(); }},
      {"exposure", Refused(0xDA), [](CCooledC28& c) { return c.SetExpoTimeInternal(1000); }},
      {"gain", Refused(0xDA), [](CCooledC28& c) { return c.SetExpoGainInternal(200); }},
      {"denoise", Refused(0xDA), [](CCooledC28& c) { return c.SetDenoise(3); }},
      {"trigger count", RefusedNext(), [](CCooledC28& c) { return c.SoftwareTrigger(3); }},
      {"continuous", RefusedNext(), [](CCooledC28& c) { return c.SoftwareTrigger(0xFFFF); }},
      {"trigger stop", RefusedNext(), [](CCooledC28& c) { return c.SoftwareTrigger(0); }},
      {"target", RefusedNext(), [](CCooledC28& c) { return c.SetTECTarget(-100); }},
      {"window flush", Refused(0x2A), [](CCooledC28& c) { return c.SetWindow(256, 128, 0, 0); }},
  };
  // The new board's line length goes to the sensor as a bulk, whose failure is answered;
  // the old board's 0xAA00 is not looked at.
  if (C().new_board) cases.push_back({"speed", Refused(0xDA), [](CCooledC28& c) { return c.SetSpeedInternal(1, true); }});
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    cam->SetFaults(c.faults);
    EXPECT_TRUE(FAILED(c.call(d)));
    cam->SetFaults({});
  }
  if (!C().new_board) {
    cam->SetFaults(Refused(0x0B));
    EXPECT_EQ(d.SetSpeedInternal(1, true), S_OK);
    cam->SetFaults({});
  }
}

INSTANTIATE_TEST_SUITE_P(Records, SwirFirstDriverTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c
