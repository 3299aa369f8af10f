// The 3200 x 2200 class of the later board without the I/O block on its simulated
// cameras, both rows on both records (USB 3 and USB 2): open with the version read each
// time, start at both resolutions and depths with frames paced by the camera, speed
// levels, exposure and gain, a region, the frame count in trigger mode, the still switch
// across modes, cooling on the thermal model, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_3200.h"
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
  const Sensor3200LaterRow* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M1247", "M1247", 975, "SIM-M1247", &kTB31, true},
    {"M1247_USB2", "M1247", 976, "SIM-M1247-USB2", &kTB31, false},
    {"M1243", "M1243", 979, "SIM-M1243", &kTB33, true},
    {"M1243_USB2", "M1243", 980, "SIM-M1243-USB2", &kTB33, false},
};

constexpr uint8_t kDeepFormat = 2;

class Family3200LaterDriverTest : public testing::LaterBoardSimTest<CTb3200Later, Sensor3200LaterRow>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  CTb3200Later& OpenRecord() {
    CTb3200Later& d = Open(GetParam().record, GetParam().model, row());
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    return d;
  }
  const Sensor3200LaterRow& row() const { return *GetParam().row; }
  uint32_t Line(uint16_t level, uint8_t mode, bool deep) const {
    return LineLength3200Later(row(), level, mode, GetParam().usb3, deep);
  }
};

TEST_P(Family3200LaterDriverTest, OpensOnItsChipIdAndReadsTheVersionEachTime) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  CTb3200Later& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // nothing read at the open
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0102);
  const size_t per_read = Reads(0, 0xFEFF);
  EXPECT_GE(per_read, 1u);
  version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0102);
  EXPECT_EQ(Reads(0, 0xFEFF), 2 * per_read);  // read again, not kept
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  EXPECT_EQ(d.SetBandwidth(50, false), E_NOTIMPL);
  EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family3200LaterDriverTest, StartsAtEveryResolutionAndDepthWithFramesPacedByTheCamera) {
  struct Case {
    uint8_t resolution, format;
  };
  for (const Case c : {Case{0, 0}, Case{0, kDeepFormat}, Case{1, 0}, Case{1, kDeepFormat}}) {
    SCOPED_TRACE(::testing::Message() << "resolution " << int(c.resolution) << " format " << int(c.format));
    const bool deep = c.format != 0;
    const uint32_t w = c.resolution == 0 ? 3200 : 1600, h = c.resolution == 0 ? 2200 : 1100;
    CTb3200Later& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.resolution), S_OK);
    EXPECT_EQ(d.mode(), c.resolution);
    EXPECT_EQ(Sensor(0x0430, mark), 0x21u);
    EXPECT_EQ(Sensor(0x023C, mark), c.resolution == 0 ? 0x00u : row().binned_readout);
    EXPECT_EQ(Reg(0xA200), w / 4);
    EXPECT_EQ(Reg(0xA400), h);
    EXPECT_EQ(Reg(0x2000), c.resolution);
    EXPECT_EQ(Reg(0x8000), Line(d.m_speed, c.resolution, deep));
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_);
    cooled_a::testing::ExpectFramesInSequence(frames, double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 20.0);
    d.StopCamera();
    EXPECT_EQ(Reg(0x0A00), 0u);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(Family3200LaterDriverTest, SpeedLevelsExposureGainAndConversionGain) {
  CTb3200Later& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(3)}) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Line(level, 0, false)});
    EXPECT_EQ(ValuesOf(mark, 0x5000).size(), 1u);  // the exposure again
  }
  ASSERT_EQ(d.SetSpeedInternal(3, true), S_OK);  // 2000 ticks a line
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(Reg(0x5000), 2256u);
  EXPECT_EQ(Reg(0xEC06), 19900u);
  EXPECT_EQ(Sensor(0x0440, mark), 0xC6u);  // SHS 2246
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Sensor(0x0714, mark), 0xC8u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Sensor(0x0710, mark), 0x00u);
}

TEST_P(Family3200LaterDriverTest, ARegionAndTheDepth) {
  CTb3200Later& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.AlignRoi({3, 5, 10, 9}), (RoiRect{0, 4, 64, 68}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({16, 100, 816, 700});
  EXPECT_EQ(Reg(0xA200), 200u);
  EXPECT_EQ(Reg(0xA400), 600u);
  EXPECT_EQ(Sensor(0x0322, mark), 100u);  // y from the top on this board
  EXPECT_EQ(Reg(0x5C00), 0x2401u);
  EXPECT_EQ(Reg(0x5E00), 1200u);
  EXPECT_EQ(d.frame_height(), 600u);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 800, 600, 1, buffer_);
  cooled_a::testing::ExpectFramesInSequence(frames, double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 20.0);
  d.m_pixel_format = kDeepFormat;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(Reg(0xA200), 200u);  // the window kept
  EXPECT_EQ(Reg(0x5C00), 0x0803u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
}

TEST_P(Family3200LaterDriverTest, FrameCountInTriggerMode) {
  CTb3200Later& d = OpenRecord();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());  // no frames until a trigger asks
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(StreamResets(mark), 1u);
  // A refused stop is answered before any count is written.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(1)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty() || ValuesOf(mark, 0x0A00) == Values{0});
}

TEST_P(Family3200LaterDriverTest, AStillAcrossModes) {
  CTb3200Later& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const uint32_t e = d.PlbGetExpoTime();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(d.mode(), 0);
  EXPECT_EQ(Reg(0xA200), 800u);
  EXPECT_EQ(Sensor(0x023C, mark), 0x00u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  // The monochrome camera keeps the light per pixel: four times the exposure in the
  // full frame; the colour camera keeps the exposure.
  const uint32_t ticks = Reg(0xEC05) << 16 | Reg(0xEC06);
  const uint32_t kept = ValuesOf(mark, 0xEC06).empty() ? 0 : ValuesOf(mark, 0xEC06).back();
  EXPECT_EQ(kept, ticks & 0xFFFF);
  EXPECT_EQ(ticks, 20 * ((row().still_scales_exposure ? 4 * e : e) - 5));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  EXPECT_EQ(d.mode(), 1);
  EXPECT_EQ(Reg(0xA200), 400u);
  // Entering the binned mode divides the exposure in force by 4 on the monochrome camera.
  EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), 20 * ((row().still_scales_exposure ? e / 4 : e) - 5));
}

TEST_P(Family3200LaterDriverTest, CoolerAndThermometerOnTheThermalModel) {
  ExpectTheCoolerSettlesAndTheStopSwitchesItOff(OpenRecord());
}

TEST_P(Family3200LaterDriverTest, AChipIdThatNeverComesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x1234), HRESULT(0x8007001F));
  EXPECT_EQ(Writes(0, camsim::Space::kSensor).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Family3200LaterDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
