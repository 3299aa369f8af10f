// Family A12 on its simulated cameras, every class on both records (USB 3 and USB 2):
// open, start at every readout in 8-bit and deep formats with frames of the programmed
// window (a region in the full mode) and the board's time stamps, speed and depth
// changes, low noise, the trigger's normal, medium and long paths, cooling on the
// thermal model, stop, and the failures the camera can cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "camsim/sensor_personality.h"
#include "models/cooled_a/family_a12.h"
#include "models/cooled_a/family_a8_a12_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using group2::testing::WriteList;

// One simulated camera to test. The USB 3 and USB 2 records of a class share one row, so the link
// speed needs its own flag; the tests feed it to A12LineLength for the expected line length.
struct Record {
  const char* name;
  size_t record;
  const char* model;
  const ThreeReadoutRow* row;
  bool usb3;
};
// googletest finds this by argument-dependent lookup and prints the record's name in failures
// instead of its raw bytes.
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M12E0", 1011, "SIM-M12E0", &kCTecA12Color, true},
    {"M12E0_USB2", 1012, "SIM-M12E0-USB2", &kCTecA12Color, false},
    {"M146B", 1013, "SIM-M146B", &kCTecA12ColorRev4, true},
    {"M146B_USB2", 1014, "SIM-M146B-USB2", &kCTecA12ColorRev4, false},
    {"M12E2", 1015, "SIM-M12E2", &kCTecA12Mono, true},
    {"M12E2_USB2", 1016, "SIM-M12E2-USB2", &kCTecA12Mono, false},
    {"M1469", 1017, "SIM-M1469", &kCTecA12MonoRev4, true},
    {"M1469_USB2", 1018, "SIM-M1469-USB2", &kCTecA12MonoRev4, false},
};

// Addresses of the registers that do the same job at different places on the two board revisions.
// The two maps below fill it by position, so a new field has to go into both at the same index.
struct Map {
  uint16_t width, height, count, frame_high, frame_low, line, mode, hold, timing;
};
constexpr Map kFirstMap{0xA200, 0xA400, 0x0A00, 0x4000, 0x5000, 0x8000, 0x2000, 0xB600, 0x1D00};
constexpr Map kRev4Map{0x0800, 0x0900, 0x0100, 0x0500, 0x0600, 0x0700, 0x0400, 0x1F03, 0x1A00};

struct Size {
  uint32_t w, h;
};
// Frame size of each readout, indexed by the mode number given to StartCamera. Each width divides
// by 4 because the width register counts in fours: 9568 is stored as 2392.
constexpr Size kModes[] = {{9568, 6380}, {4784, 3190}, {3184, 2124}};

constexpr uint8_t kDeepFormat = 2;
// One register read appears in the trace as two requests, so a count of 2 means the register was
// read once.
constexpr size_t kRequestsPerRead = 2;

class FamilyA12DriverTest : public testing::A8A12SimTest<CTecThreeReadout, ThreeReadoutRow>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CTecThreeReadout& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  // The board in the row decides the revision, so the USB 3 and USB 2 records of a class cannot
  // disagree.
  bool Rev4() const { return GetParam().row->board->board == A5Board::kRev4; }
  const Map& M() const { return Rev4() ? kRev4Map : kFirstMap; }
  // Frame period from what the registers hold now: frame lines times line length, at 72 ticks per
  // microsecond. A frame of 7200 lines at a line of 1000 gives 7200 * 1000 / 72 = 100000 us.
  // Because it reads the registers back, a region or speed change made earlier is already
  // included.
  double FramePeriodUs() const {
    const double v = double(Reg(M().frame_high) << 16 | Reg(M().frame_low));
    return v * Reg(M().line) / 72.0;
  }
  // Lets one test open a camera several times. The stream goes first, then the driver, and the
  // camera they use is unplugged last.
  void Restart() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
  // The start step: the start-up, then the stream start (the first revision keeps the
  // base's, which answers 1).
  HRESULT Start(CTecThreeReadout& d, uint8_t mode) {
    const HRESULT hr = d.StartCamera(mode);
    if (FAILED(hr)) return hr;
    // Any success code becomes S_OK, so callers can compare with S_OK although the base answers 1.
    // A failure here loses its own code and comes out as E_FAIL.
    return SUCCEEDED(d.StartSensor()) ? S_OK : E_FAIL;
  }
};

TEST_P(FamilyA12DriverTest, OpensOnTheChipIdAndTheRevisionsFollowUp) {
  CTecThreeReadout& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  // Splits the trace: requests before the mark belong to the open, those after it to the version
  // query.
  size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  if (Rev4()) {
    // The fourth revision keeps the version word it read at open. The query below is answered from
    // it and adds no request after the mark.
    EXPECT_EQ(Reads(0, 0xFE00), kRequestsPerRead);  // once, at open
    EXPECT_EQ(Reads(mark, 0xFE00), 0u);
    EXPECT_EQ(version, 0x0420);
    EXPECT_TRUE(ValuesOf(0, 0x0400).empty());
    // Masks the two capability bits that swap between the revisions: 0x10 on the fourth, 0x01 on
    // the first.
    EXPECT_EQ(d.GetCaps() & 0x11u, 0x10u);
  } else {
    // The common open of the 0x1291 boards writes the mode register and keeps no
    // version word.
    EXPECT_EQ(ValuesOf(0, 0x0400), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Reads(mark, 0xFEFF), kRequestsPerRead);  // asked at each query
    EXPECT_EQ(version, 0x0300);
    EXPECT_EQ(d.GetCaps() & 0x11u, 0x1u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Three readouts in two depths make six full cycles of open, start, two frames and stop, each on a
// freshly opened camera so that no register value is left from the cycle before.
TEST_P(FamilyA12DriverTest, StartsAtEveryReadoutInBothDepthsAndStreamsWithTheBoardsTimeStamps) {
  for (uint8_t mode = 0; mode < 3; ++mode) {
    for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " format " << int(format));
      CTecThreeReadout& d = OpenRecord();
      stream_ = Stream();
      // Set before the start because no depth call follows: the start-up itself has to derive the
      // depth registers checked below from this field.
      d.m_pixel_format = format;
      const bool deep = format == kDeepFormat;
      // Taken before the start, so the values looked up from this mark come from the start and not
      // from the open.
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(Start(d, mode), S_OK);
      const Size s = kModes[mode];
      EXPECT_EQ(Reg(M().width), s.w / 4);
      EXPECT_EQ(Reg(M().height), s.h);
      EXPECT_EQ(Reg(M().mode), mode);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(M().timing), deep ? 0x2000u : 0x0400u);
      // In free-running mode the frame count register holds 0xFFFF; in trigger mode the same start
      // leaves it at 0, as TriggerPathsByExposure checks.
      EXPECT_EQ(Reg(M().count), 0xFFFFu);
      EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
      // Only the full readout's value depends on depth and low noise: 8-bit sets 0x80 and low
      // noise adds 1, so 8-bit with low noise gives 0x81 and deep without it 0x00. The other two
      // readouts expect one fixed value each.
      const uint32_t full = (deep ? 0x00u : 0x80u) | (d.PlbIsLowNoise() ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0001, mark), mode == 1 ? 0x85u : mode == 2 ? 0x89u : full);
      EXPECT_EQ(Sensor(0x004F, mark), 0x08u);  // the start-up list reached the sensor
      EXPECT_EQ(d.line_length(),
                A12LineLength(GetParam().row->board->board, mode, GetParam().usb3, deep, d.PlbIsLowNoise(), d.m_speed, s.w));
      if (Rev4()) {
        EXPECT_EQ(Reg(0xB600), d.ring_depth());
      } else {
        EXPECT_EQ(Reg(0x5A00), A5LineTransfer(s.w, s.h, deep)[0]);
      }
      // A region in the full mode keeps the frames small.
      Size read = s;
      // A full deep frame would be 9568 * 6380 * 2 = 122087680 bytes; the 1024 x 512 region brings
      // it down to 1048576. The corners are chosen so that AlignRoi leaves the size as it is,
      // which the read size relies on.
      if (mode == 0) {
        d.WriteRoiRegisters(d.AlignRoi({4000, 3000, 5024, 3512}));
        read = {1024, 512};
      }
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, read.w, read.h, deep ? 2 : 1, buffer_, 68);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_EQ(frames[1].info.flag & 3u, 3u);
      // Time stamps are in microseconds. Their distance must match the programmed period within 1
      // ms.
      EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), FramePeriodUs(), 1000.0);
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Restart();
    }
  }
}

TEST_P(FamilyA12DriverTest, SpeedWritesTheLineLengthAndTheExposureFollows) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Highest speed level of each revision; the loop includes it.
  const uint16_t top = Rev4() ? 9 : 2;
  for (uint16_t level = 0; level <= top; ++level) {
    SCOPED_TRACE(level);
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const uint32_t l = A12LineLength(GetParam().row->board->board, 0, GetParam().usb3, false, d.PlbIsLowNoise(), level, 9568);
    EXPECT_EQ(d.line_length(), l);
    // Register and law agree, also where the fourth revision's slow USB 2 levels
    // saturate.
    EXPECT_EQ(Reg(M().line), l);
    // The frame length is worked out again from the line just programmed and the unchanged
    // exposure time. The mono map of the revision is used for the colour records too, and only the
    // low 16 bits are compared.
    const A12Exposure e = A12ExposureOf(A5MapOf(Rev4() ? kCTecA5MonoRev4 : kCTecA5Mono), d.PlbGetExpoTime(), l,
                                        6380, 0, d.PlbIsLowNoise());
    EXPECT_EQ(Reg(M().frame_low), e.frame & 0xFFFF);
  }
}

TEST_P(FamilyA12DriverTest, DepthRewritesTheModeAndKeepsTheWindowOfTheRevision) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(Start(d, 0), S_OK);
  // The region goes into the driver's fields as well as into the registers. The fourth revision
  // restores it from the fields after a depth change; with the registers alone it would have
  // nothing to restore.
  d.m_roi_left = 1600, d.m_roi_top = 800, d.m_roi_right = 2624, d.m_roi_bottom = 1312;
  d.WriteRoiRegisters({1600, 800, 2624, 1312});
  d.m_pixel_format = kDeepFormat;
  // Taken after the region is written, so the sensor value checked below comes from the depth
  // change.
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Sensor(0x00CC, mark), 0x8Au);  // the deep full table
  // The first revision keeps the full frame of its mode set-up; the fourth restores
  // the camera object's region.
  EXPECT_EQ(Reg(M().width), Rev4() ? 1024u / 4 : 9568u / 4);
  // The region is 1312 - 800 = 512 rows high, against the 6380 rows of the full readout.
  EXPECT_EQ(d.window_height(), Rev4() ? 512u : 6380u);
  EXPECT_EQ(Reg(M().timing), 0x2000u);
}

// The single frame: the normal path up to the revision's medium threshold, the medium
// path above it, the long path above 5 s.
TEST_P(FamilyA12DriverTest, TriggerPathsByExposure) {
  CTecThreeReadout& d = OpenRecord();
  // Set before the start, so the start-up already leaves the frame count at 0 and no frame runs
  // until SoftwareTrigger.
  d.m_trigger_mode = 1;
  ASSERT_EQ(Start(d, 0), S_OK);
  EXPECT_EQ(Reg(M().count), 0u);
  // Up to 150 ms (the fourth revision: 200 ms) a counted frame, then the medium path.
  const uint32_t medium = Rev4() ? 200000 : 150000;
  struct Case {
    uint32_t exposure;
    std::vector<uint32_t> counts;
    uint32_t sensor_019e;
  };
  // Each threshold is tested on both sides, and the threshold itself still belongs to the shorter
  // path: 5000000 us is medium, 5000001 us is long. The normal path writes the count once as 0
  // then 1, the other two do so twice. Since medium and long write the same counts, sensor
  // register 0x019E tells them apart.
  const Case cases[] = {{medium, {0, 1}, 0x01},
                        {medium + 1, {0, 1, 0, 1}, 0x01},
                        {5000000, {0, 1, 0, 1}, 0x01},
                        {5000001, {0, 1, 0, 1}, 0x05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exposure);
    ASSERT_EQ(d.SetExpoTime(c.exposure), S_OK);
    // Taken after the exposure is set, so only the trigger's own writes are compared.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    EXPECT_EQ(ValuesOf(mark, M().count), c.counts);
    EXPECT_EQ(Sensor(0x019E, mark), c.sensor_019e);
    EXPECT_EQ(StreamResets(mark), 1u);  // the frame memory flushed
  }
  // The long path leaves the frame hold armed.
  EXPECT_EQ(Reg(M().hold), 1u);
  // This relies on the long case being the last in the loop: the hold is still 1 here, and a short
  // exposure has to clear it. It also shows that the normal path passes a count of 3 on in one
  // write.
  ASSERT_EQ(d.SetExpoTime(1000), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(Reg(M().hold), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Six seconds lies above the 5 s limit, so this runs the long path through to a delivered frame,
// where the test above looks only at register writes. The smallest readout keeps the frame small.
TEST_P(FamilyA12DriverTest, ASixSecondFrameArrives) {
  CTecThreeReadout& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  ASSERT_EQ(Start(d, 2), S_OK);
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  const std::vector<PlbFrame> frames = ReadFrames(d, 1, 3184, 2124, 1, buffer_, 68);
  EXPECT_EQ(frames[0].info.flag & 3u, 3u);
}

TEST_P(FamilyA12DriverTest, LowNoiseRewritesTheFullModeOnly) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
  // Outside the full readout the switch is accepted with S_OK but sends no register write.
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
  // The expected values follow what the driver reports after the switch, so the check also holds
  // for a class that keeps low noise off.
  EXPECT_EQ(Sensor(0x0001, mark), d.PlbIsLowNoise() ? 0x81u : 0x80u);
  EXPECT_EQ(Reg(Rev4() ? 0x0B00 : 0xA800), d.PlbIsLowNoise() ? 0x2Du : 0x2Fu);
}

// A low-noise switch the camera refuses is answered, not reported as done.
TEST_P(FamilyA12DriverTest, ARefusedLowNoiseSwitchIsAnswered) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::Faults faults;
  // More than one request is stalled, so the requests that follow the first also meet the fault.
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetLowNoiseInternal(1)));
  cam->SetFaults({});
  // The same call must work once the fault is gone: a refused switch may not leave the driver
  // stuck.
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
}

TEST_P(FamilyA12DriverTest, ConversionGainBlackLevelRealtimeAndFlush) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Gains 1 and 2 share one sensor value. Ending on 0 checks that the way back from them restores
  // the other value.
  for (const int32_t cg : {1, 2, 0}) {
    ASSERT_EQ(d.SetConversionGain(cg), S_OK);
    EXPECT_EQ(Sensor(0x067F), cg != 0 ? 0x00u : 0x22u) << cg;
  }
  ASSERT_EQ(d.SetBlackLevel(1), S_OK);
  EXPECT_EQ(Sensor(0x0040), 0x80u);
  EXPECT_EQ(Sensor(0x0041), 0x01u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  if (Rev4()) {
    // The fourth revision has no separate realtime switch: realtime writes a ring depth of 0, and
    // leaving it writes the normal depth back.
    EXPECT_EQ(ValuesOf(mark, 0xB600), (std::vector<uint32_t>{0, d.ring_depth()}));
  } else {
    EXPECT_EQ(ValuesOf(mark, 0xB000), (std::vector<uint32_t>{1, 0}));
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(StreamResets(mark), 1u);
  // The flush raises the hold and lowers it again, with exactly one stream reset in the whole
  // call.
  EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
  if (Rev4()) {
    ASSERT_EQ(d.SetTaillight(1), S_OK);
    EXPECT_EQ(Reg(0x2000), 1u);
  } else {
    EXPECT_EQ(d.SetTaillight(1), E_NOTIMPL);
  }
}

TEST_P(FamilyA12DriverTest, CoolerFanHeaterAndTemperatureOnTheThermalModel) {
  CTecThreeReadout& d = OpenRecord();
  camsim::SensorPersonality* thermal = sim.Personality(*cam);
  ASSERT_NE(thermal, nullptr);
  int16_t tenths = 0;
  thermal->SetSensorTemperature(-20.0);  // the register reads 0xFF38
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -200);
  thermal->SetSensorTemperature(20.0);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  const uint16_t thermometer = Rev4() ? 0x4000 : 0x8800;
  EXPECT_EQ(ValuesOf(0, thermometer), (std::vector<uint32_t>{0, 0, 0, 0}));
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // Targets are in tenths of a degree, so -100 is -10.0 degrees. The register holds it as 16-bit
  // two's complement, 0xFF9C.
  EXPECT_EQ(Reg(Rev4() ? 0x4300 : 0x4800), uint32_t(uint16_t(-100)));
  size_t mark = cam->trace().Mark();
  uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  if (Rev4()) {
    // The group-3 pacing: 10 ms after the fan and after the stage.
    EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 0x30}, {0x4200, 1}}));
    EXPECT_GE(win::SteadyMs() - before, 20u);
  } else {
    EXPECT_EQ(Reg(0x4700), 1u);
  }
  // Ten minutes on the win clock let the thermal model settle; the reading must then be within
  // half a degree of the target.
  win::SleepMs(600000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  struct Level {
    int32_t level;
    uint32_t value;
  };
  // Only level 4 differs between the rows. Level 5 expects the same value as level 1.
  const uint32_t level4 = GetParam().row->heater_level4;
  for (const Level l : {Level{1, 350}, Level{2, 250}, Level{3, 150}, Level{4, level4}, Level{5, 350}}) {
    SCOPED_TRACE(l.level);
    ASSERT_EQ(d.SetHeat(l.level), S_OK);
    EXPECT_EQ(Reg(Rev4() ? 0x4E00 : 0x2700), l.value);
    EXPECT_EQ(Reg(Rev4() ? 0x4D00 : 0x2500), 1u);
  }
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Reg(Rev4() ? 0x4D00 : 0x2500), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Fan speed 0 also switches the cooler off, in the flag and in the registers.
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Writes(mark), Rev4() ? (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}})
                                 : (WriteList{{0x4700, 0}, {0xE000, 0}, {0xF000, 0}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused switch-on write is answered and leaves the cooler flag clear.
TEST_P(FamilyA12DriverTest, ARefusedCoolerSwitchIsAnsweredAndLeavesTheFlagClear) {
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(OpenRecord(), Rev4() ? 0x4000 : 0x8800);
}

TEST_P(FamilyA12DriverTest, TheCoolerDriveIsReadPrimedWhileTheCoolerIsOff) {
  ExpectTheCoolerDriveReadPrimedWhileOff(OpenRecord());
}

TEST_P(FamilyA12DriverTest, ATemperatureThatCannotBeReadLeavesTheValue) {
  ExpectAnUnreadableTemperatureLeavesTheValue(OpenRecord());
}

TEST_P(FamilyA12DriverTest, StopsWithTheRevisionsShutdown) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The cooler is switched on first because the revisions differ in what a stop does to it.
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Sensor(0x0000, mark), 0x01u);  // standby
  if (Rev4()) {
    // The fourth revision's stop begins with a frame count of 0 and leaves the cooler running.
    EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0x0100, 0}));
    EXPECT_TRUE(d.cooler_on());
  } else {
    // The first revision clears the frame count, then sends the same three cooler-off writes as
    // SetFanSpeed(0).
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x4700, 0}, {0xE000, 0}, {0xF000, 0}}));
    EXPECT_FALSE(d.cooler_on());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA12DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutAWrite) {
  // 0x8007001F is the HRESULT form of the Win32 error ERROR_GEN_FAILURE (31).
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1290, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  // The version register is not read either, so the chip id check comes before everything else the
  // open does with the board.
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
}

TEST_P(FamilyA12DriverTest, AFailedFlushIsAnsweredAndReleasesTheStream) {
  ExpectAFailedFlushReleasesTheStream(OpenRecord(), 0xB200, 1, 0);
}

// googletest accepts only letters, digits and underscores in these test names, and each must be
// unique, so a new record's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Records, FamilyA12DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_a
