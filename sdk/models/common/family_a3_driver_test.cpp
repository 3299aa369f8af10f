// Family A3 on its simulated cameras, every class on both records (USB 3 and USB 2):
// open, start at both resolutions in 8-bit and deep formats with frames of the
// programmed window and the 100.41 MHz time stamps, speed and depth changes, a region,
// the counted trigger, the flush, cooling on the thermal model, stop, and the failures
// the camera can cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "camsim/sensor_personality.h"
#include "models/common/family_a1.h"
#include "models/common/family_a3.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/family_a_timing.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using group2::testing::WriteList;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const A3Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M1245", 163, "SIM-M1245", &kCTecA3Mono, true},
    {"M1245_USB2", 164, "SIM-M1245-USB2", &kCTecA3Mono, false},
    {"M1241", 165, "SIM-M1241", &kCTecA3Color, true},
    {"M1241_USB2", 166, "SIM-M1241-USB2", &kCTecA3Color, false},
    {"M1441", 167, "SIM-M1441", &kCTecA3ColorRev4, true},
    {"M1441_USB2", 168, "SIM-M1441-USB2", &kCTecA3ColorRev4, false},
};

constexpr uint8_t kDeepFormat = 2;  // two bytes per sample
constexpr uint32_t kSize[2][2] = {{3200, 2200}, {1600, 1100}};

// The board's registers, by role.
struct Map {
  uint16_t chip, width, height, count, frame_high, frame_low, line, resolution;
  double clock_mhz;
};
constexpr Map kFirstMap{0xFFFF, 0xA200, 0xA400, 0x0A00, 0x4000, 0x5000, 0x8000, 0x2000, 20.0};
constexpr Map kRev4Map{0xFF00, 0x0800, 0x0900, 0x0100, 0x0500, 0x0600, 0x0700, 0x0400, 50.0};

class FamilyA3DriverTest : public testing::SensorWindowSimTest<CTecHoldSensor, A3Row>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  using Base = testing::SensorWindowSimTest<CTecHoldSensor, A3Row>;

  CTecHoldSensor& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  bool Rev4() const { return GetParam().row->board == A3Board::kRev4; }
  bool Colour() const { return GetParam().row->colour_board; }
  const Map& M() const { return Rev4() ? kRev4Map : kFirstMap; }
  double FramePeriodUs() const {
    const double frame = double(Reg(M().frame_high) << 16 | Reg(M().frame_low));
    return frame * Reg(M().line) / M().clock_mhz;
  }
};

TEST_P(FamilyA3DriverTest, OpensOnTheChipIdAndReadsTheVersionWhereTheBoardKeepsIt) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecHoldSensor& d = OpenRecord();
  EXPECT_GE(Reads(0, M().chip), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF) != 0, Colour());  // the monochrome board reads no version at open
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, Rev4() ? 0x0420 : Colour() ? 0x0400 : 0x0300);
  // The tail light from version 0x0420 on the fourth revision only; no reload bit.
  EXPECT_EQ(d.GetCaps() & 0x11u, Rev4() ? 0x10u : 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The fourth revision's tail light needs FPGA version 0x0420: below it the capability
// bit is clear and switching the light answers E_NOTIMPL with nothing written.
TEST_P(FamilyA3DriverTest, TheTailLightNeedsVersion0x0420) {
  for (const uint16_t version : {uint16_t(0x041F), uint16_t(0x0420)}) {
    SCOPED_TRACE(version);
    CTecHoldSensor& d = OpenWithVersion(GetParam().record, GetParam().model, *GetParam().row, version);
    const bool light = Rev4() && version >= 0x0420;
    EXPECT_EQ(d.GetCaps() & 0x10u, light ? 0x10u : 0u);
    const size_t mark = cam->trace().Mark();
    const HRESULT hr = d.SetTaillight(1);
    EXPECT_EQ(SUCCEEDED(hr), light);
    EXPECT_EQ(ValuesOf(mark, 0x2000), light ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
    driver.reset();
    sim.Unplug(*cam);  // before its answers go
  }
}

TEST_P(FamilyA3DriverTest, StartsAtBothResolutionsAndDepthsAndStreamsTheFrame) {
  for (uint8_t index = 0; index < 2; ++index) {
    for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      CTecHoldSensor& d = OpenRecord();
      stream_ = Stream();
      d.m_pixel_format = format;
      const bool deep = format != 0;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(index), S_OK);
      ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
      const uint32_t w = kSize[index][0], h = kSize[index][1];
      EXPECT_EQ(Sensor(0x0400, mark),
                index == 1 && !Colour() ? 0x0Du : 0x05u);  // the mono binned mode
      EXPECT_EQ(Sensor(0x0644, mark), 0x01u);
      EXPECT_EQ(Sensor(0x023C, mark), index == 0 ? 0x00u : Colour() ? 0x11u : 0x02u);
      EXPECT_EQ(Sensor(0x0798, mark), 0x3Fu);
      EXPECT_EQ(Sensor(0x020C, mark), Colour() && !Rev4() ? 0x00u : 0xFFFFu);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(M().width), w / 4);
      EXPECT_EQ(Reg(M().height), h);
      EXPECT_EQ(ValuesOf(mark, M().resolution), (std::vector<uint32_t>{index}));
      EXPECT_EQ(Reg(M().count), 0xFFFFu);
      EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
      EXPECT_EQ(Reg(M().line),
                A3LineLength(*GetParam().row, 2, index, GetParam().usb3, deep, d.version()));
      if (Rev4()) {
        EXPECT_EQ(Reg(0xB600), d.ring_depth());
        EXPECT_EQ(d.ring_depth(), RingOf(w, h, deep).depth);
      } else {
        const A3Packing p = A3PackingOf(w, h, deep, Colour());
        EXPECT_EQ(Reg(0x5C00), p.regs[1]);
        EXPECT_EQ(Reg(0x5E00), p.regs[2]);
      }
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_);
      for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
        EXPECT_EQ(frames[i].info.flag & 3u, 3u);
        // Time stamps at 100.41 MHz: one frame time apart (the simulator steps in ms).
        EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp),
                    FramePeriodUs(), 1000.0);
      }
      d.StopCamera();
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
    }
  }
}

TEST_P(FamilyA3DriverTest, SpeedAndDepthWriteTheirRegistersAndReapplyTheExposure) {
  CTecHoldSensor& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const uint32_t length =
        A3LineLength(*GetParam().row, level, 0, GetParam().usb3, false, d.version());
    EXPECT_EQ(ValuesOf(mark, M().line), (std::vector<uint32_t>{length}));
    const A3Exposure e = A3ExposureOf(*GetParam().row, d.PlbGetExpoTime(), length, 0, 2200);
    EXPECT_EQ(Reg(M().frame_low), e.frame & 0xFFFF);
    EXPECT_EQ(Sensor(0x0440), e.shutter & 0xFF);
  }
  d.m_pixel_format = kDeepFormat;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(M().count), 0xFFFFu);
  // Video mode again: the first boards stop it first, and the colour first board restarts
  // it as a counted trigger (its guarded zero before the count).
  const std::vector<uint32_t> counts = Rev4()     ? std::vector<uint32_t>{0xFFFF}
                                       : Colour() ? std::vector<uint32_t>{0, 0, 0xFFFF}
                                                  : std::vector<uint32_t>{0, 0xFFFF};
  EXPECT_EQ(ValuesOf(mark, M().count), counts);
  // The first boards stop, reset and rewrite the window; the fourth revision only speeds.
  EXPECT_EQ(StreamResets(mark), Rev4() ? 0u : 1u);
  EXPECT_EQ(ValuesOf(mark, M().width).size(), Rev4() ? 0u : 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA3DriverTest, RegionIsAlignedAndStreamedAtItsSize) {
  CTecHoldSensor& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  const RoiRect r = d.AlignRoi({101, 50, 300, 90});
  EXPECT_EQ(r, (RoiRect{96, 48, 304, 112}));  // both grids, grown to 64 rows
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(M().width), 208u / 4);
  EXPECT_EQ(Reg(M().height), 64u);
  EXPECT_EQ(Sensor(0x0320), 96u);
  EXPECT_EQ(d.frame_rows(), 64u);
  std::vector<PlbFrame> frames(2);
  buffer_.assign(208 * 64 + 68, 0);
  for (PlbFrame& f : frames) {
    f.data = buffer_.data();
    f.region_active = 1;
    f.region = {101, 50, 300, 90};
    f.use_effective = 1;
    f.effective = r;
    ASSERT_EQ(d.ReadFrame(f, 3200, 2200, nullptr), 1);
  }
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
}

TEST_P(FamilyA3DriverTest, CountedTriggerWritesTheGuardedZeroThenTheCount) {
  CTecHoldSensor& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 0}));
  // The colour boards pulse the stream hold before the settling reset.
  EXPECT_EQ(StreamResets(mark), size_t(Colour() ? 2 : 1) + (Rev4() ? 1 : 0));
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  EXPECT_EQ(Reg(M().count), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xB200),
            Rev4() ? (std::vector<uint32_t>{1, 0}) : (std::vector<uint32_t>{}));
  const std::vector<PlbFrame> frames = ReadFrames(d, 3, 3200, 2200, 1, buffer_);
  EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The flush pulses the stream hold around a stream reset. On the colour boards a failed
// reset is answered and the stream released all the same; the colour first board has
// nothing to flush before FPGA version 0x400.
TEST_P(FamilyA3DriverTest, TheFlushAnswersAFailureAndStillReleasesTheStream) {
  CTecHoldSensor& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  if (!Colour()) return;
  camsim::Faults faults;
  faults.stall_after = 1;  // the hold goes through, the stream reset fails
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.DdrFlush()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
  if (Rev4()) return;
  driver.reset();
  sim.Unplug(*cam);
  CTecHoldSensor& old = OpenWithVersion(GetParam().record, GetParam().model, *GetParam().row, 0x03FF);
  mark = cam->trace().Mark();
  EXPECT_EQ(old.DdrFlush(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite) +
                cam->trace().CountSince(mark, OpKind::kVendorRequest),
            0u);
  driver.reset();
  sim.Unplug(*cam);  // before its answers go
}

TEST_P(FamilyA3DriverTest, CoolerFanHeaterAndTemperatureOnTheThermalModel) {
  CTecHoldSensor& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  const uint16_t thermometer = Rev4() ? 0x4000 : 0x6000;
  EXPECT_EQ(ValuesOf(0, thermometer),
            (std::vector<uint32_t>{0, 0}));  // primed while the cooler is off
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(Rev4() ? 0x4300 : 0x2600), uint32_t(uint16_t(-100)));
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_EQ(Reg(Rev4() ? 0x4200 : 0x2700), 1u);
  // The start stage: the colour first board's cooler value 0x35, the others' 0x30.
  EXPECT_EQ(ValuesOf(mark, Rev4() ? 0x4800 : 0xA000),
            (std::vector<uint32_t>{Colour() && !Rev4() ? 0x35u : 0x30u}));
  win::SleepMs(600000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);

  if (Colour()) {
    const uint16_t level = Rev4() ? 0x4E00 : 0x4700, on = Rev4() ? 0x4D00 : 0x4500,
                   off = Rev4() ? 0x4D00 : 0x2500;
    ASSERT_EQ(d.SetHeat(5), S_OK);  // above 4: as level 1
    EXPECT_EQ(Reg(level), 350u);
    EXPECT_EQ(Reg(on), 1u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetHeat(0), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{off, 0}}));
  } else {
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  }
  // The lights: the fourth revision's register, state 2 not supported and nothing written.
  mark = cam->trace().Mark();
  if (Rev4()) {
    EXPECT_EQ(d.SetLedState(0, 2, 0), E_NOTIMPL);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
    ASSERT_EQ(d.SetTaillight(1), S_OK);
    EXPECT_EQ(Reg(0x2000), 1u);
  }
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Reg(Rev4() ? 0x4200 : 0x2700), 0u);
}

TEST_P(FamilyA3DriverTest, StopsWithTheBoardsShutdown) {
  CTecHoldSensor& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  if (Rev4()) {
    EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}}));
    EXPECT_TRUE(d.cooler_on());
  } else {
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x2700, 0}, {0xE000, 0}, {0xF000, 0}}));
    EXPECT_FALSE(d.cooler_on());
  }
}

// A camera that refuses the cooler's switch-on write: the failure comes back and the
// flag stays clear, so the next reading primes the thermometer again.
TEST_P(FamilyA3DriverTest, ARefusedCoolerSwitchIsReturnedAndLeavesTheFlagClear) {
  CTecHoldSensor& d = OpenRecord();
  camsim::Faults faults;
  // The switch-off and the start-stage requests go through; the switch-on fails.
  faults.stall_after = uint32_t(Rev4() ? 2 : 4);
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  EXPECT_FALSE(d.cooler_on());
  cam->SetFaults({});
  const size_t mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(ValuesOf(mark, Rev4() ? 0x4000 : 0x6000), (std::vector<uint32_t>{0, 0}));
}

TEST_P(FamilyA3DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutAWrite) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x428B, M().chip),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA3DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ostrel::models::cooled_a
