// CM2913, CM2920 and CM2921 on their simulated cameras, each record (USB 3 and USB 2):
// open with the board byte and version word, start at each resolution and depth with
// frames of the programmed window and the footer's time stamps, bandwidth, a region and
// several regions, pixel depth, software trigger with a count of 3, the trigger-mode
// priming, real-time mode, the cooler and thermometer, stop, and identities that never
// match.
#include "models/group3/cm2913_driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using testing::WriteList;

// One row per test instance: `record` indexes the model table, `model` picks the simulated
// camera's profile, and `usb3` feeds the expected base line length in the bandwidth and depth
// tests.
struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Cm2913Row* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }
// GoogleTest takes this as the suffix of each instance's name, so names must be unique and hold
// only letters, digits and underscores.
std::string NameOf(const ::testing::TestParamInfo<Record>& info) { return info.param.name; }

const Record kRecords[] = {
    {"M155E", 128, "SIM-M155E", &kCM2913, true}, {"M155E_USB2", 129, "SIM-M155E-USB2", &kCM2913, false},
    {"M1531", 142, "SIM-M1531", &kCM2920, true}, {"M1531_USB2", 143, "SIM-M1531-USB2", &kCM2920, false},
    {"M1533", 144, "SIM-M1533", &kCM2921, true}, {"M1533_USB2", 145, "SIM-M1533-USB2", &kCM2921, false},
};

class Cm2913DriverTest : public testing::Group3SimTest<Cm2913Driver, Cm2913Row>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  const Cm2913Model& model() const { return GetParam().row->model; }
  Cm2913Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  // The start as the camera object runs it: pipeline and sensor, the whole window, a
  // frame rate and the stream.
  void Start(Cm2913Driver& d, uint8_t index) {
    // A failing ASSERT in this void helper returns from the helper only; the calling test carries
    // on with a camera that is partly started.
    ASSERT_EQ(d.StartCamera(index), S_OK);
    // The all-zero rectangle stands for the whole window. It goes before the frame rate because
    // the highest rate depends on the number of lines.
    d.WriteRoiRegisters({0, 0, 0, 0});
    ASSERT_EQ(d.SetPrecise(d.PlbGetMaxPrecise()), S_OK);
    ASSERT_EQ(d.StartSensor(), S_OK);
  }
  // Writes of the sensor window register `reg` since `mark` that address sensor low byte `low`.
  std::vector<uint32_t> SensorWrites(size_t mark, uint16_t reg, uint8_t low) const {
    // A written value carries the sensor's low address byte in its upper eight bits and the data
    // in its lower eight: 0x0403 puts 0x03 at low byte 0x04. Matches are kept in write order, so
    // comparing with a one-element vector also proves there was a single write.
    std::vector<uint32_t> out;
    for (uint32_t v : ValuesOf(mark, reg)) {
      if ((v >> 8) == low) out.push_back(v & 0xFF);
    }
    return out;
  }
  bool SensorWritten(size_t mark) const {
    for (const auto& [reg, value] : Writes(mark)) {
      if (reg >= 0x1000 && reg <= 0x10FF) return true;
    }
    return false;
  }
};

TEST_P(Cm2913DriverTest, OpenReadsBoardByteAndVersionWord) {
  Cm2913Driver& d = OpenRecord();
  // The row's identity decides which registers are read while opening: 0xFF00 and 0xFE00 for
  // 0x3E0, 0xFFFF and 0xFEFF for the rest.
  const uint16_t chip = model().identity == 0x3E0 ? 0xFF00 : 0xFFFF;
  const uint16_t version = model().identity == 0x3E0 ? 0xFE00 : 0xFEFF;
  EXPECT_GE(Reads(0, chip), 1u);
  EXPECT_GE(Reads(0, version), 1u);
  EXPECT_EQ(d.version(), 0x0101);
  EXPECT_EQ(d.feature_level(), 0x10);
  // Bits 16 and 17 are masked out, so this check says nothing about them; all other capability
  // bits must match on every record.
  EXPECT_EQ(d.GetCaps() & ~0x30000u, 0x3000086Bu);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2913DriverTest, StartsAtEachResolutionAndDepth) {
  struct Case {
    uint8_t index;
    bool deep;
  };
  // The deep format is tried at full resolution only. Each pass opens its own driver, which is why
  // the stream and driver are dropped at the end of the body.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{0, true}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " deep " << c.deep);
    Cm2913Driver& d = OpenRecord();
    Stream();
    if (c.deep) {
      d.m_pixel_format = 0;
      // Takes the first supported format from 1 to 18, and the assertion after the loop requires
      // it to be a deep one. It is chosen before the start so that the start itself programs the
      // depth.
      for (uint8_t f = 1; f < 19 && d.m_pixel_format == 0; ++f) {
        if (d.IsSupported(f)) d.m_pixel_format = f;
      }
      ASSERT_TRUE(d.PlbIsHighDepth());
    }
    // Index 1 halves both width and height, so its frames hold a quarter of the pixels.
    const uint32_t w = c.index == 0 ? model().width : model().width / 2;
    const uint32_t h = c.index == 0 ? model().height : model().height / 2;
    const size_t mark = cam->trace().Mark();
    Start(d, c.index);
    // The readout mode, the start tables' last rows and the stream start.
    EXPECT_EQ(Reg(0x8000), c.index);
    EXPECT_TRUE(Wrote(mark, 0x1003, c.index == 0 ? 0x0403 : 0x0400));
    EXPECT_TRUE(Wrote(mark, 0x101C, 0xD1CC));
    EXPECT_TRUE(Wrote(mark, 0x1002, 0x0C00));
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_GE(Reads(mark, 0x1815), 1u);
    // The width register counts groups of four pixels, while the height register below counts
    // single lines.
    EXPECT_EQ(Reg(0xA200), w / 4);
    EXPECT_EQ(Reg(0xA400), h);
    EXPECT_EQ(Reg(0x0200), c.deep ? 1u : 0u);
    EXPECT_EQ(Reg(0xB600), d.ddr_count());
    // At full resolution the shortest frame is the window height plus 92 lines; the half-size mode
    // takes a fixed length from the model row instead.
    EXPECT_EQ(d.min_frame(), c.index == 0 ? h + 92 : model().binned_frame);
    EXPECT_EQ(Reg(0xEC00), 0u);
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, w, h, c.deep ? 2 : 1);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
    EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    const size_t stop = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    // The whole list is compared, so an extra write or a changed order fails: the sensor register
    // comes first, then the three others.
    EXPECT_EQ(Writes(stop), (WriteList{{0x1002, 0x0001}, {0x4000, 0}, {0xE000, 0}, {0xF000, 0}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2913DriverTest, BandwidthSetsTheLineLengthAndFrameRateBound) {
  Cm2913Driver& d = OpenRecord();
  Start(d, 0);
  for (uint8_t percent : {uint8_t(100), uint8_t(50), uint8_t(10)}) {
    SCOPED_TRACE(int(percent));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(percent, true), S_OK);
    // The last argument asks for the deep base line and is false here because the format is still
    // 8-bit; the depth test passes true.
    const uint32_t line = Cm2913LineLength(Cm2913BaseLine(model(), GetParam().usb3, false, false), percent);
    EXPECT_EQ(d.line_length(), line);
    // The line length is split over two sensor registers, low byte at 0xD8 and high byte at 0xD9;
    // a length of 65534 (0xFFFE) would give 0xFE and 0xFF.
    EXPECT_EQ(SensorWrites(mark, 0x1002, 0xD8), (std::vector<uint32_t>{line & 0xFF}));
    EXPECT_EQ(SensorWrites(mark, 0x1002, 0xD9), (std::vector<uint32_t>{line >> 8}));
    // The bound falls as frame or line grows, and the division rounds down: 1000 lines at a line
    // length of 1000 would give 742.
    EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / ((model().height + 92) * line));
    // The start set the rate to its maximum, so a lower bandwidth has to pull the stored rate down
    // with the bound.
    EXPECT_LE(d.m_precise, d.GetMaxFrameRate());
    // The exposure is applied again at the new line length.
    EXPECT_FALSE(ValuesOf(mark, 0xEC36).empty());
  }
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
}

TEST_P(Cm2913DriverTest, RegionStreamsItsWindow) {
  Cm2913Driver& d = OpenRecord();
  Stream();
  Start(d, 0);
  // Rectangles are left, top, right, bottom. Only the left edge moves, from 100 to 96, so the
  // width becomes 304 and the height stays 200.
  const RoiRect r = d.AlignRoi({100, 100, 400, 300});
  EXPECT_EQ(r, (RoiRect{96, 100, 400, 300}));
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(d.window_width(), 304u);
  EXPECT_EQ(d.window_height(), 200u);
  EXPECT_EQ(Reg(0xA200), 76u);
  EXPECT_EQ(Reg(0xA600), 24u);
  EXPECT_EQ(SensorWrites(mark, 0x1003, 0x22), (std::vector<uint32_t>{100}));
  // The sensor gets the region's height plus 8, here 200 + 8, although the delivered frames have
  // 200 lines.
  EXPECT_EQ(SensorWrites(mark, 0x1003, 0x26), (std::vector<uint32_t>{208}));
  EXPECT_EQ(d.min_frame(), 292u);
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 304, 200, 1);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
}

TEST_P(Cm2913DriverTest, SeveralRegionsStreamTheirBoundingWindow) {
  Cm2913Driver& d = OpenRecord();
  Stream();
  Start(d, 0);
  const RoiRect three[] = {{0, 0, 256, 40}, {0, 40, 256, 80}, {0, 80, 256, 120}};
  RoiRect bounding{};
  ASSERT_EQ(d.CheckRoiList(&bounding, three, 3), S_OK);
  EXPECT_EQ(bounding, (RoiRect{0, 0, 256, 120}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiListRegisters(three, 3, bounding);
  EXPECT_TRUE(Wrote(mark, 0x1003, 0x043F));
  EXPECT_TRUE(Wrote(mark, 0x1003, 0x3600 | 48));  // the last region's height + 8
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 120u);
  (void)ReadFrames(d, 2, 256, 120, 1);

  // Nine regions have no registers: refused, and nothing is written.
  std::vector<RoiRect> nine;
  for (int i = 0; i < 9; ++i) nine.push_back({0, 8 * i, 128, 8 * i + 8});
  EXPECT_EQ(d.CheckRoiList(&bounding, nine.data(), 9), E_INVALIDARG);
  mark = cam->trace().Mark();
  // Calls the writer directly, past the refused check, to show that it turns down nine regions by
  // itself.
  d.WriteRoiListRegisters(nine.data(), 9, {0, 0, 128, 72});
  EXPECT_TRUE(Writes(mark).empty());
}

TEST_P(Cm2913DriverTest, DepthSwitchHoldsTheFrameMemory) {
  Cm2913Driver& d = OpenRecord();
  Start(d, 0);
  const size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  // The first write to 0xB200 must be 1 and its final value 0: the hold is set for the switch and
  // released before the call returns.
  EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);
  EXPECT_EQ(Reg(0xB200), 0u);
  EXPECT_EQ(Reg(0x0200), 1u);
  // The line length is compared only where the driver counts format 2 as deep; the register checks
  // above hold on every record.
  if (d.PlbIsHighDepth()) {
    EXPECT_EQ(d.line_length(), Cm2913LineLength(Cm2913BaseLine(model(), GetParam().usb3, false, true), d.m_bandwidth));
  }
}

TEST_P(Cm2913DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2913Driver& d = OpenRecord();
  Stream();
  // Set before the start, so the camera comes up in software trigger mode without a later mode
  // change.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  // Lets any frames caused by the start itself pass before the mark, so they are not counted as
  // triggered ones.
  win::SleepMs(200);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The count is written before the 0, 1, 0 pulse on 0xEC0A.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  (void)ReadFrames(d, 3, 256, 64, 1);
  // Waits beyond the third frame so that a surplus fourth would be counted too.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
}

// A trigger-mode change primes two frames at a short exposure before the real one:
// 50 us, or 10 us in external mode on CM2921.
TEST_P(Cm2913DriverTest, TriggerModeChangePrimesTwoFrames) {
  Cm2913Driver& d = OpenRecord();
  Start(d, 1);
  for (uint8_t mode : {uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(int(mode));
    const size_t mark = cam->trace().Mark();
    d.m_trigger_mode = mode;
    // The new mode comes from `m_trigger_mode`, not from the argument: the last call below passes
    // 2 and still ends in video mode.
    d.SetTriggerMode(0);
    const uint32_t priming = mode == 2 ? model().external_priming_us : 50;
    // The timer runs at 50 counts per microsecond after taking off 8 us, so 50 us gives 2100 and
    // 10 us gives 100. The first value is checked because the real exposure follows the priming
    // one.
    EXPECT_EQ(ValuesOf(mark, 0xEC06).front(), 50 * (priming - 8));
    EXPECT_EQ(ValuesOf(mark, 0xEC03).front(), 2u);
    EXPECT_EQ(Reg(0xEC00), 1u);
    EXPECT_EQ(SensorWrites(mark, 0x1004, 0x30), (std::vector<uint32_t>{0x2B}));
  }
  const size_t mark = cam->trace().Mark();
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0xEC50), 0u);
  EXPECT_EQ(SensorWrites(mark, 0x1004, 0x30), (std::vector<uint32_t>{0x29}));
}

TEST_P(Cm2913DriverTest, RealtimeBypassesTheFrameMemory) {
  Cm2913Driver& d = OpenRecord();
  Start(d, 0);
  // Without a nonzero count to begin with, the zero expected in real-time mode would prove
  // nothing.
  ASSERT_NE(d.ddr_count(), 0u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ddr_count());
}

TEST_P(Cm2913DriverTest, CoolerFanAndThermometer) {
  Cm2913Driver& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  // The cooler is switched off while its settings are written, and the enabling 1 comes last.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0xD200, 0}, {0xD000, 0}, {0xA000, 50}, {0x4000, 1}}));
  EXPECT_EQ(d.cooler_mode(), 1);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // The negative target is stored as 16-bit two's complement: 65536 - 100 = 0xFF9C.
  EXPECT_EQ(Reg(0x4600), 0xFF9Cu);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 255);
  // Reading the temperature also writes the result back to the camera, in 0x8800.
  EXPECT_EQ(Reg(0x8800), 255u);
  mark = cam->trace().Mark();
  (void)d.GetTecVoltage();
  EXPECT_GE(Reads(mark, 0x8200), 1u);
  EXPECT_TRUE(Writes(mark).empty());  // no priming while the cooler runs
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Fan speed 0 also turns the cooler off, and does so before the other two registers are cleared.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0xE000, 0}, {0xF000, 0}}));
  EXPECT_EQ(d.cooler_mode(), 0);
  ASSERT_EQ(d.SetOutputSwitch(true), S_OK);
  EXPECT_EQ(Reg(0x7F00), 1u);
}

// The switch-on write failing: its failure is answered and the cooler counts as off.
TEST_P(Cm2913DriverTest, AFailedCoolerSwitchIsAnsweredAndLeavesTheCoolerOff) {
  Cm2913Driver& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 4;  // 0x4000 = 0, 0xD200, 0xD000, 0xA000 go through
  // Exactly one transfer fails, the final 0x4000 = 1.
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  EXPECT_EQ(d.cooler_mode(), 0);
}

TEST_P(Cm2913DriverTest, IdentitiesThatNeverMatchFail) {
  // The sensor's own identity, checked after the sensor is programmed.
  {
    camsim::Profile profile = *camsim::FindProfile(GetParam().model);
    // Works on a copy of the answers, so the shared profile keeps its own. Flipping the lowest bit
    // makes the identity wrong whatever the model's right value is.
    std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
    for (camsim::Responder& r : answers) {
      if (r.address == 0x1815) r.value ^= 1;
    }
    profile.responders = answers;
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<Cm2913Driver>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                            sim.Path(*cam));
    ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->PlbFirstOpen2();
    // 0x8007001F is the HRESULT form of Windows error 31, ERROR_GEN_FAILURE. Opening succeeds and
    // only the start fails, after 0xEE00 has already been set to 1.
    EXPECT_EQ(driver->StartCamera(0), HRESULT(0x8007001F));
    EXPECT_EQ(Reg(0xEE00), 1u);
    driver.reset();
  }
  const uint16_t chip_register = model().identity == 0x3E0 ? 0xFF00 : 0xFFFF;
  const uint16_t wrong = model().identity == 0x3E0 ? 0x992A : 0x992B;
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, wrong, chip_register),
            HRESULT(0x8007001F));
  // A wrong chip word is caught while opening, so unlike the case above no sensor register may
  // have been written.
  EXPECT_FALSE(SensorWritten(0));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2913DriverTest, ::testing::ValuesIn(kRecords), NameOf);

}  // namespace
}  // namespace ostrel::models::group3
