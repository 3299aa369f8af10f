// The 5440 x 3648 class of the later board without the I/O block on its simulated
// cameras, both rows on both records (USB 3 and USB 2): open with no version read and
// the version read each time, start at the four readout modes and both depths with
// frames paced by the camera, speed levels, exposure and gain, a region and the depth,
// the frame count, counted and long single frames in trigger mode, the still switch,
// cooling on the thermal model, stop, and the failures the camera can cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/family_a8.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_5440.h"
#include "models/cooled_b/later_board_sim_test.h"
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
  const Sensor5440LaterRow* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M11EE", "M11EE", 995, "SIM-M11EE", &kTB41, true},
    {"M11EE_USB2", "M11EE", 996, "SIM-M11EE-USB2", &kTB41, false},
    {"M1116", "M1116", 999, "SIM-M1116", &kTB43, true},
    {"M1116_USB2", "M1116", 1000, "SIM-M1116-USB2", &kTB43, false},
};

struct Size {
  uint32_t w, h;
};
constexpr Size kModes[] = {{5440, 3648}, {4096, 2160}, {2736, 1824}, {1824, 1216}};

constexpr uint8_t kDeepFormat = 2;

class Family5440LaterDriverTest : public testing::LaterBoardSimTest<CTb5440Later, Sensor5440LaterRow>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  CTb5440Later& OpenRecord() {
    CTb5440Later& d = Open(GetParam().record, GetParam().model, row());
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    return d;
  }
  const Sensor5440LaterRow& row() const { return *GetParam().row; }
  uint32_t Line(uint16_t level, uint8_t mode, bool deep, uint32_t width) const {
    return uint32_t(LineLength5440Later(row(), level, mode, GetParam().usb3, deep, width));
  }
  // The frame time the camera holds: frame length x line length at 48 ticks a microsecond.
  double FramePeriodUs() const { return double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 48.0; }
  // Frames of the window, with no trailer (this board sends none: no counter or camera
  // time stamp is claimed); the camera paces them at its frame time on the virtual clock.
  void ExpectPacedFrames(CTb5440Later& d, uint32_t w, uint32_t h, uint32_t bytes) {
    (void)ReadFrames(d, 1, w, h, bytes, buffer_, 0);
    const uint64_t start = win::SteadyNs();
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, bytes, buffer_, 0);
    const double elapsed_us = double(win::SteadyNs() - start) / 1000.0;
    EXPECT_NEAR(elapsed_us, 2 * FramePeriodUs(), 2000.0 + 0.02 * FramePeriodUs());
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, 0u);
      EXPECT_EQ(f.info.flag & 3u, 0u);
    }
  }
  void Restart() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
};

TEST_P(Family5440LaterDriverTest, OpensOnItsChipIdAndReadsTheVersionEachTime) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  CTb5440Later& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // the open reads no version word
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0102);
  const size_t per_read = Reads(0, 0xFEFF);
  EXPECT_GE(per_read, 1u);
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(Reads(0, 0xFEFF), 2 * per_read);  // read again, not kept
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(d.line_length(), 2320);
  EXPECT_EQ(d.mode0_height(), 3728u);
  EXPECT_EQ(Writes(0, camsim::Space::kSensor).size(), 0u);  // nothing before the start
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family5440LaterDriverTest, StartsAtEveryModeAndDepthWithFramesPacedByTheCamera) {
  for (uint8_t mode = 0; mode < 4; ++mode) {
    for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " format " << int(format));
      const bool deep = format != 0;
      const Size s = kModes[mode];
      CTb5440Later& d = OpenRecord();
      stream_ = Stream();
      d.m_pixel_format = format;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(mode), S_OK);
      EXPECT_EQ(d.mode(), mode);
      EXPECT_EQ(Sensor(0x0545, mark), row().black_level);
      EXPECT_EQ(Sensor(0x0001, mark), 0x11u);
      EXPECT_EQ(Sensor(0x0005, mark), mode == 0 ? (deep ? 0x03u : 0x01u) : Sensor(0x0005, mark));
      EXPECT_EQ(Reg(0xA200), s.w / 4);
      EXPECT_EQ(Reg(0xA400), s.h);
      EXPECT_EQ(Reg(0x2000), mode);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x8000), Line(d.m_speed, mode, deep, s.w));
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());  // the frame count alone releases frames
      if (mode == 0) {
        EXPECT_EQ(d.mode0_height(), 3648u);
      }
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectPacedFrames(d, s.w, s.h, deep ? 2 : 1);
      d.StopCamera();
      EXPECT_EQ(Reg(0x0A00), 0u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Restart();
    }
  }
}

TEST_P(Family5440LaterDriverTest, SpeedLevelsExposureAndGain) {
  CTb5440Later& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(3), uint16_t(4)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Line(level, 0, false, 5440)});
    EXPECT_EQ(d.line_length(), int32_t(Line(level, 0, false, 5440)));
  }
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  if (&row() == &kTB41 && GetParam().usb3) {
    EXPECT_EQ(Reg(0x8000), 2192u);
  }
  if (&row() == &kTB43 && GetParam().usb3) {
    EXPECT_EQ(Reg(0x8000), 6432u);
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const cooled_a::A8Exposure e =
      cooled_a::A8ExposureOf(cooled_a::A8Board::kFirst, 10000, d.line_length(), 0, d.mode0_height());
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), e.frame);
  EXPECT_EQ(Sensor(0x000C, mark) << 8 | Sensor(0x000B, mark), e.shutter);
  if (d.line_length() == 2192) {
    EXPECT_EQ(e.frame, 3728u);
    EXPECT_EQ(e.shutter, 3509u);
  }
  // Gain 200 %: code 1024, low byte then bits 10-8, each its own request.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Sensor(0x0009, mark), 0x00u);
  EXPECT_EQ(Sensor(0x000A, mark), 0x04u);
  EXPECT_EQ(Writes(mark, camsim::Space::kSensor).size(), 2u);
}

TEST_P(Family5440LaterDriverTest, ARegionAndTheDepth) {
  CTb5440Later& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.AlignRoi({10, 3, 100, 20}), (RoiRect{8, 0, 248, 240}));
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 5440, 3648}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({8, 100, 1032, 340});
  EXPECT_EQ(Reg(0xA200), 256u);
  EXPECT_EQ(Reg(0xA400), 240u);
  EXPECT_EQ(Reg(0xA600), 2u + 30u);
  EXPECT_EQ(Reg(0xA800), 41u);
  EXPECT_EQ(Sensor(0x006F, mark), 100u);                       // y
  EXPECT_EQ(Sensor(0x0071, mark), ((3648u - 240u) / 2) & 0xFF);  // centred crop
  EXPECT_EQ(d.mode0_height(), 240u);
  EXPECT_EQ(Reg(0x8000), Line(d.m_speed, 0, false, 1024));     // the line length follows the width
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000),
            cooled_a::A8ExposureOf(cooled_a::A8Board::kFirst, 10000, d.line_length(), 0, 240).frame);
  ExpectPacedFrames(d, 1024, 240, 1);
  d.m_pixel_format = kDeepFormat;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Sensor(0x0005, mark), 0x03u);
  EXPECT_EQ(Sensor(0x0006, mark), 0x30u);
  EXPECT_EQ(Reg(0xA200), 256u);  // the window kept
  EXPECT_EQ(Reg(0xA600), 32u);
  const std::array<uint16_t, 3> t = cooled_a::A8LineTransfer(1024, 240, true);
  EXPECT_EQ(Reg(0x5A00), t[0]);
  EXPECT_EQ(Reg(0x5C00), t[1]);
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  ExpectPacedFrames(d, 1024, 240, 2);
  // Four zeros: the full frame again.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 5440u / 4);
  EXPECT_EQ(d.mode0_height(), 3648u);
}

TEST_P(Family5440LaterDriverTest, FrameCountsAndTheLongSingleFrameInTriggerMode) {
  CTb5440Later& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Reg(0x0A00), 0u);  // no frames until a trigger asks
  ASSERT_EQ(d.SetExpoTime(10000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{0, 1}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(ReadFrames(d, 3, 5440, 3648, 1, buffer_, 0).size(), 3u);

  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(2), E_INVALIDARG);  // one frame only in the long-exposure mode
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_TRUE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{1, 1}));
  EXPECT_EQ(Sensor(0x0000, mark), 0x10u);
  ASSERT_EQ(d.SetExpoTime(10000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_FALSE(d.long_exposure());
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{0}));  // the long-exposure mode left first
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));

  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  // Continuous output: the stop with its reset, then the count path with its own.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0xFFFF}));
  EXPECT_EQ(StreamResets(mark), 2u);
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00).back(), 0xFFFFu);
  EXPECT_EQ(StreamResets(mark), 3u);  // the trigger's two and the mode change's
}

TEST_P(Family5440LaterDriverTest, AStillSwitchesTheModeAndRunsContinuously) {
  CTb5440Later& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 1), S_OK);  // the raw flag changes nothing
  EXPECT_EQ(d.mode(), 1);
  EXPECT_EQ(Reg(0x2000), 1u);
  EXPECT_EQ(Reg(0xA200), 4096u / 4);
  EXPECT_EQ(Reg(0xA400), 2160u);
  EXPECT_EQ(Reg(0x8000), Line(d.m_speed, 1, false, 4096));
  const Values counts = ValuesOf(mark, 0x0A00);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.front(), 0u);
  EXPECT_EQ(counts.back(), 0xFFFFu);  // continuous whatever the trigger mode
  const Values gate = ValuesOf(mark, 0xE800);
  ASSERT_GE(gate.size(), 2u);
  EXPECT_EQ(Values(gate.begin(), gate.begin() + 2), (Values{0, 1}));
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(0xA200), 5440u / 4);
  // An index the record has not: refused, nothing written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(4, 1, 0), E_INVALIDARG);
  EXPECT_EQ(d.mode(), 0);
  EXPECT_TRUE(Writes(mark, camsim::Space::kRegister).empty());
}

TEST_P(Family5440LaterDriverTest, CoolerAndThermometerOnTheThermalModel) {
  ExpectTheCoolerSettlesAndTheStopSwitchesItOff(OpenRecord());
}

TEST_P(Family5440LaterDriverTest, AFailedStartUpWriteEndsTheStartWithItsError) {
  CTb5440Later& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_next = 1;
  faults.stall_after = 5;  // inside the start-up pairs
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());  // no mode table
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());  // no frames released
}

TEST_P(Family5440LaterDriverTest, AChipIdThatNeverComesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x1234, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Writes(0, camsim::Space::kSensor).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Family5440LaterDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
