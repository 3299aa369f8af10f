// Family A1 on its simulated cameras, every class on both records (USB 3 and USB 2):
// open, start in 8-bit and deep formats with frames of the programmed window and the
// board's time stamps, speed and depth changes, a region, the counted trigger, cooling
// on the thermal model, stop, and the failures the camera can cause (a chip id that
// never comes, a refused cooler write). The position receiver of the monochrome fourth
// revision has its own cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "camsim/sensor_personality.h"
#include "models/common/family_a1.h"
#include "models/common/sensor_window_sim_test.h"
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
  const A1Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M124D", 151, "SIM-M124D", &kCTecA1Mono, true},
    {"M124D_USB2", 152, "SIM-M124D-USB2", &kCTecA1Mono, false},
    {"M14DF", 153, "SIM-M14DF", &kCTecA1MonoRev4, true},
    {"M14DF_USB2", 154, "SIM-M14DF-USB2", &kCTecA1MonoRev4, false},
    {"M1249", 155, "SIM-M1249", &kCTecA1Color, true},
    {"M1249_USB2", 156, "SIM-M1249-USB2", &kCTecA1Color, false},
    {"M1465", 157, "SIM-M1465", &kCTecA1ColorRev4, true},
    {"M1465_USB2", 158, "SIM-M1465-USB2", &kCTecA1ColorRev4, false},
};

// The board's registers, by role.
struct Map {
  uint16_t chip, width, height, count, vmax_high, vmax_low, line;
  double clock_mhz;
};
constexpr Map kFirstMap{0xFFFF, 0xA200, 0xA400, 0x0A00, 0x4000, 0x5000, 0x8000, 20.0};
constexpr Map kRev4Map{0xFF00, 0x0800, 0x0900, 0x0100, 0x0500, 0x0600, 0x0700, 70.0};

constexpr uint8_t kDeepFormat = 2;  // two bytes per sample

class FamilyA1DriverTest : public testing::SensorWindowSimTest<CTecHoldSensor, A1Row>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  using Base = testing::SensorWindowSimTest<CTecHoldSensor, A1Row>;

  CTecHoldSensor& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  bool Rev4() const { return GetParam().row->board == A1Board::kRev4; }
  const Map& M() const { return Rev4() ? kRev4Map : kFirstMap; }
  void Stream() { stream_ = Base::Stream(); }
  std::vector<PlbFrame> Frames(CTecHoldSensor& d, size_t n, uint32_t w, uint32_t h, uint32_t bytes,
                               uint32_t trailer = 68) {
    return ReadFrames(d, n, w, h, bytes, buffer_, trailer);
  }
  // The frame time the camera holds: frame length x line length at the board's clock.
  double FramePeriodUs() const {
    const double vmax = double(Reg(M().vmax_high) << 16 | Reg(M().vmax_low));
    return vmax * Reg(M().line) / M().clock_mhz;
  }
};

TEST_P(FamilyA1DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecHoldSensor& d = OpenRecord();
  EXPECT_GE(Reads(0, M().chip), 1u);
  EXPECT_EQ(Reads(0, Rev4() ? 0xFFFF : 0xFF00), 0u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, Rev4() ? 0x0420 : 0x0102);
  // First board: reload (0x1) above version 0x0101; Rev4: the tail light from 0x0420.
  EXPECT_EQ(d.GetCaps() & 0x11u, Rev4() ? 0x10u : 0x1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA1DriverTest, StartsInBothDepthsAndStreamsTheWindowWithTheBoardsTimeStamps) {
  for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    CTecHoldSensor& d = OpenRecord();
    Stream();
    d.m_pixel_format = format;
    const uint32_t bytes = format == 0 ? 1 : 2;
    ASSERT_EQ(d.PlbIsHighDepth(), bytes == 2);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
    // The start-up tables reached the sensor: first and last configuration rows, the
    // timing, readout, held group and release.
    EXPECT_EQ(Sensor(0x0400), 0x05u);
    EXPECT_EQ(Sensor(0x13F8), 0xFBu);
    EXPECT_EQ(Sensor(0x0421), 0x16u);
    EXPECT_EQ(Sensor(0x0426), 0x93u);
    EXPECT_EQ(Sensor(0x02E3), Rev4() ? 0x08u : 0x0Cu);
    EXPECT_EQ(Sensor(0x023C), Rev4() ? 0x08u : 0x00u);
    EXPECT_EQ(Sensor(0x0798), 0x3Fu);
    EXPECT_EQ(Sensor(0x0710), 1u);  // the records' default conversion gain
    EXPECT_EQ(Reg(0x0200), bytes == 2 ? 1u : 0u);
    EXPECT_EQ(Reg(M().width), 400u);
    EXPECT_EQ(Reg(M().height), 1100u);
    EXPECT_EQ(Reg(M().count), 0xFFFFu);
    EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
    if (Rev4()) {
      EXPECT_EQ(ValuesOf(mark, 0x0400), (std::vector<uint32_t>{0}));
      EXPECT_EQ(ValuesOf(mark, 0x2000), (std::vector<uint32_t>{}));
      EXPECT_EQ(Reg(0xB600), d.ring_depth());
    } else {
      EXPECT_EQ(ValuesOf(mark, 0x2000), (std::vector<uint32_t>{0}));
      const A1LinePacking p = A1LinePackingOf(1600, 1100, bytes == 2);
      EXPECT_EQ(Reg(0x5C00), p.word);
      EXPECT_EQ(Reg(0x5E00), p.rows);
    }
    // The line length of the record's speed (2) at this depth.
    EXPECT_EQ(Reg(M().line),
              uint32_t(A1LineLength(*GetParam().row, 2, GetParam().usb3, bytes == 2)));
    const std::vector<PlbFrame> frames = Frames(d, 3, 1600, 1100, bytes);
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_EQ(frames[i].info.flag & 3u, 3u);
      // Time stamps in microseconds through the board's divisor: one frame time apart
      // (the simulator's clock steps in milliseconds).
      EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), FramePeriodUs(),
                  1000.0);
    }
    EXPECT_EQ(frames[0].trailer_length, 68u);
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(FamilyA1DriverTest, SpeedAndDepthWriteTheirRegistersAndReapplyTheExposure) {
  CTecHoldSensor& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(5)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const int32_t length = A1LineLength(*GetParam().row, level, GetParam().usb3, false);
    EXPECT_EQ(ValuesOf(mark, M().line), (std::vector<uint32_t>{uint32_t(length)}));
    EXPECT_EQ(d.line_length(), length);
    // The exposure follows at the new line length.
    const A1Exposure e = A1ExposureOf(*GetParam().row, d.PlbGetExpoTime(), length, 1100);
    EXPECT_EQ(Reg(M().vmax_low), e.vmax & 0xFFFF);
    EXPECT_EQ(Sensor(0x0440), e.shs & 0xFF);
  }
  // Deep samples: the depth register, the window again and, on the first board, the
  // stream stopped and released around it.
  d.m_pixel_format = kDeepFormat;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
  if (Rev4()) {
    EXPECT_EQ(ValuesOf(mark, 0x0100), (std::vector<uint32_t>{0xFFFF}));
    EXPECT_EQ(Reg(0x5C00), A1FrameMemoryOf(1600, 1100, true, false, false).transfer[1]);
  } else {
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (std::vector<uint32_t>{0, 0xFFFF}));
    EXPECT_EQ(Reg(0x5C00), 0x1006u);
    EXPECT_EQ(StreamResets(mark), 1u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA1DriverTest, RegionIsAlignedAndStreamedAtItsSize) {
  CTecHoldSensor& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  const RoiRect r = d.AlignRoi({101, 50, 300, 90});
  EXPECT_EQ(r, (RoiRect{96, 48, 304, 112}));  // both grids: 8 x 4 and 16 x 16
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(M().width), 208u / 4);
  EXPECT_EQ(Reg(M().height), 64u);
  EXPECT_EQ(Sensor(0x0320), 96u);
  EXPECT_EQ(Sensor(0x0322), 48u);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(d.frame_rows(), 64u);
  std::vector<PlbFrame> frames(2);
  buffer_.assign(208 * 64 + 68, 0);
  for (PlbFrame& f : frames) {
    f.data = buffer_.data();
    f.region_active = 1;
    f.region = {101, 50, 300, 90};
    f.use_effective = 1;
    f.effective = r;
    ASSERT_EQ(d.ReadFrame(f, 1600, 1100, nullptr), 1);
  }
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
}

TEST_P(FamilyA1DriverTest, CountedTriggerWritesTheGuardedZeroThenTheCount) {
  CTecHoldSensor& d = OpenRecord();
  Stream();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 0}));
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  EXPECT_EQ(Reg(M().count), 0u);  // no continuous run in trigger mode
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, M().count), (std::vector<uint32_t>{0, 3}));
  // Rev4 pulses the stream hold and resets the stream between the two.
  EXPECT_EQ(ValuesOf(mark, 0xB200),
            Rev4() ? (std::vector<uint32_t>{1, 0}) : (std::vector<uint32_t>{}));
  EXPECT_EQ(StreamResets(mark), Rev4() ? 1u : 0u);
  const std::vector<PlbFrame> frames = Frames(d, 1, 1600, 1100, 1);
  EXPECT_EQ(frames[0].info.flag & 3u, 3u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA1DriverTest, CoolerFanHeaterAndTemperatureOnTheThermalModel) {
  CTecHoldSensor& d = OpenRecord();
  camsim::SensorPersonality* thermal = sim.Personality(*cam);
  ASSERT_NE(thermal, nullptr);
  thermal->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  const uint16_t thermometer = Rev4() ? 0x4000 : 0x6000;
  // Primed while the cooler is off.
  EXPECT_EQ(ValuesOf(0, thermometer), (std::vector<uint32_t>{0, 0}));

  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(Rev4() ? 0x4300 : 0x2600), uint32_t(uint16_t(-100)));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  EXPECT_EQ(Reg(Rev4() ? 0x4200 : 0x2700), 1u);
  win::SleepMs(600000);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  EXPECT_EQ(ValuesOf(mark, thermometer), (std::vector<uint32_t>{}));  // no priming while cooling

  if (Rev4()) {
    ASSERT_EQ(d.SetHeat(5), S_OK);  // above 4: as level 1
    EXPECT_EQ(Reg(0x4E00), 350u);
    EXPECT_EQ(Reg(0x4D00), 1u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetHeat(0), S_OK);
    EXPECT_EQ(Writes(mark), (WriteList{{0x4D00, 0}}));
  } else {
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  }
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(Reg(Rev4() ? 0x4200 : 0x2700), 0u);
}

TEST_P(FamilyA1DriverTest, StopsWithTheBoardsShutdown) {
  CTecHoldSensor& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  if (Rev4()) {
    EXPECT_EQ(Writes(mark), (WriteList{{0x0100, 0}}));
    EXPECT_TRUE(d.cooler_on());
  } else {
    // The trigger count stopped, then the fan and with it the cooler.
    EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x2700, 0}, {0xE000, 0}, {0xF000, 0}}));
    EXPECT_FALSE(d.cooler_on());
  }
}

// A camera that refuses the cooler's switch-on write: the failure comes back and the
// cooler flag stays clear, so the next reading primes the thermometer again.
TEST_P(FamilyA1DriverTest, ARefusedCoolerSwitchIsReturnedAndLeavesTheFlagClear) {
  CTecHoldSensor& d = OpenRecord();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  camsim::Faults faults;
  // The switch-off and the start-stage requests go through; the switch-on write fails.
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

TEST_P(FamilyA1DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutASensorWrite) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x234A, M().chip),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, FamilyA1DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           return std::string(info.param.name);
                         });

// ---- The position receiver of the monochrome fourth revision ----

struct FamilyA1GpsTest : testing::SensorWindowSimTest<CTecHoldSensor, A1Row> {};

// The receiver is asked at start: its trailer grows to 132 bytes, the transfer by four
// units, and it holds until the next start.
TEST_F(FamilyA1GpsTest, AReceiverTakesEffectAtTheNextStart) {
  CTecHoldSensor& d = Open(153, "SIM-M14DF-GPS", kCTecA1MonoRev4);
  stream_ = Stream();
  EXPECT_EQ(d.gps(), 0u);  // not asked before the start
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  EXPECT_EQ(d.gps(), 1u);
  EXPECT_EQ(Reg(0x5A00), uint32_t(A1FrameMemoryOf(1600, 1100, false, false, true).transfer[0]));
  EXPECT_EQ(Reg(0x5A00), 56u << 8);
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1600, 1100, 1, buffer_, 132);
  EXPECT_EQ(frames[0].trailer_length, 132u);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
}

TEST_F(FamilyA1GpsTest, WithoutAReceiverTheTrailerStays68Bytes) {
  CTecHoldSensor& d = Open(153, "SIM-M14DF", kCTecA1MonoRev4);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.gps(), 0u);  // 0x9999: none
  EXPECT_EQ(Reg(0x5A00), 52u << 8);
  EXPECT_EQ(d.Trailers()[0].form.length, 68u);
}

TEST_F(FamilyA1GpsTest, LineTimeOfTheMonochromeFourthRevisionOnly) {
  CTecHoldSensor& mono = Open(153, "SIM-M14DF", kCTecA1MonoRev4);
  EXPECT_EQ(mono.GetLineTime(), 28571u);  // the start value 2000
  driver.reset();
  sim.Unplug(*cam);
  CTecHoldSensor& colour = Open(157, "SIM-M1465", kCTecA1ColorRev4);
  EXPECT_EQ(colour.GetLineTime(), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_a
