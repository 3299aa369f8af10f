// The 9568 x 6380 cameras' driver on the simulated cameras of all eight records (the four
// models, each on USB 3 and USB 2): open, start at every resolution, frames, region,
// still switch, software trigger, stop.
#include "models/common/cm2814_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "camsim/frame_stream.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::group2 {
namespace {

using camsim::OpKind;
using camsim::Space;

struct Record {
  size_t index;
  const char* profile;
  const Cm2814Row* row;
  uint32_t line8;  // full-resolution 8-bit line length at 100 %
};

// The Reg helpers look at what the simulated camera holds after the driver's writes, so the tests
// compare register contents rather than the driver's own idea of them. Addresses follow the
// record's map, which lets one test body serve both maps.
class Cm2814SimTest : public ostrel::testing::DriverSimTest<Cm2814Driver, Cm2814Row>,
                      public ::testing::WithParamInterface<Record> {
 protected:
  bool MapA() const { return GetParam().row->map == &kMapA; }
  // The width register counts groups of four columns: 1040 columns are stored as 260. Height is
  // stored in plain rows.
  uint32_t Width() const { return MapA() ? Reg(0xA200) * 4 : Reg(0x0800) * 4; }
  uint32_t Height() const { return MapA() ? Reg(0xA400) : Reg(0x0900); }
  uint16_t Gate() const { return GetParam().row->map->gate; }
  // Two frames of w x h: consecutive counters, 33 ms apart by the 104.727 MHz stamp.
  void TwoFrames(Cm2814Driver& d, uint32_t w, uint32_t h, size_t bytes_per_pixel) {
    // Both reads land in the same buffer, since only the frame info is compared, not the pixels.
    // The 84 extra bytes leave room beyond the image.
    std::vector<uint8_t> buffer(size_t(w) * h * bytes_per_pixel + 84);
    PlbFrame frames[2];
    const size_t mark = cam->trace().Mark();
    for (PlbFrame& f : frames) {
      f.data = buffer.data();
      f.pixel_format = bytes_per_pixel == 2 ? 2 : 0;
      // A failed ASSERT leaves only this helper, not the test that called it, so the caller
      // carries on with its next step.
      ASSERT_EQ(d.ReadFrame(f, w, h, nullptr), 1);
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) {
      // The transfer must be the image plus the row's first trailer form and nothing more: 1040 x
      // 512 in two-byte samples is 1,064,960 bytes before the trailer.
      EXPECT_EQ(op.length, size_t(w) * h * bytes_per_pixel + GetParam().row->frame.trailer[0].form.length);
    }
  }
};

TEST_P(Cm2814SimTest, OpensStartsStreamsSwitchesTriggersAndStops) {
  Cm2814Driver& d = Open(GetParam().index, GetParam().profile, *GetParam().row);
  bool chip = false, revision = false;
  for (const camsim::Op& op : cam->trace().Since(0)) {
    if (op.kind == OpKind::kRegisterRead && op.address == (MapA() ? 0xFFFFu : 0xFF00u)) chip = true;
    // Taking the value of chip makes this an order check: a revision request issued before the
    // chip id was read leaves it false.
    if (op.kind == OpKind::kVendorRequest && op.request == 0x10 && op.in) revision = chip;
  }
  EXPECT_TRUE(chip);
  EXPECT_TRUE(revision);
  // Masked with the row's constant, because the base may add variable bits on top of it.
  EXPECT_EQ(d.GetCaps() & GetParam().row->frame.caps, GetParam().row->frame.caps);

  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(*cam, settings);

  struct Index {
    uint8_t index;
    uint32_t width, height;
  };
  // The minimum frame length checked below is the height plus 60 lines, so these three give 3250,
  // 2184 and 766.
  for (const Index& ix : {Index{1, 4784, 3190}, Index{2, 3184, 2124}, Index{3, 1040, 706}}) {
    SCOPED_TRACE(int(ix.index));
    ASSERT_EQ(d.StartCamera(ix.index), S_OK);
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    EXPECT_EQ(Width(), ix.width);
    EXPECT_EQ(Height(), ix.height);
    EXPECT_EQ(d.min_frame(), ix.height + 60);
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Reg(Gate()), 0xFFFFu);
    TwoFrames(d, ix.width, ix.height, 1);
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Reg(Gate()), 0u);
  }

  // Full resolution passes 64 MB in deep samples: a region there, in both depths.
  for (const uint8_t format : {0, 2}) {
    SCOPED_TRACE(int(format));
    d.m_pixel_format = format;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    // Deep samples double the line length at full resolution: 1820 becomes 3640 on USB 3, and
    // 21840 becomes 43680 on USB 2. The bandwidth is set to 100 first so that no scaling enters
    // the comparison.
    EXPECT_EQ(d.line_length(), GetParam().line8 * (format == 0 ? 1 : 2));
    EXPECT_EQ(Reg(0x0200), format == 0 ? 0u : 1u);
    // The region grows outward to the 16 x 4 grid: left 1000 drops to 992, right 2020 rises to
    // 2032 and bottom 1510 to 1512, while top 1000 already fits. That leaves 1040 x 512, and 512 +
    // 60 gives the 572 below.
    const RoiRect roi = d.AlignRoi({1000, 1000, 2020, 1510});
    EXPECT_EQ(roi, (RoiRect{992, 1000, 2032, 1512}));
    d.WriteRoiRegisters(roi);
    EXPECT_EQ(Width(), 1040u);
    EXPECT_EQ(Height(), 512u);
    EXPECT_EQ(d.min_frame(), 572u);
    ASSERT_EQ(d.StartSensor(), S_OK);
    TwoFrames(d, 1040, 512, format == 0 ? 1 : 2);
    EXPECT_EQ(d.StopCamera(), S_OK);
  }
  // Back to 8 bits, because the remaining reads size their buffers at one byte per pixel.
  d.m_pixel_format = 0;

  // Still switch to resolution 3: the gate closes, the mode is rewritten and it reopens.
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  const size_t still = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  std::vector<uint32_t> gate;
  for (const camsim::Op& op : cam->trace().Since(still, OpKind::kRegisterWrite)) {
    if (op.address == Gate() && op.space == Space::kRegister) gate.push_back(op.value);
  }
  // Comparing the whole sequence also catches a gate that is closed twice or reopened early, which
  // the final register value alone would not show.
  EXPECT_EQ(gate, (std::vector<uint32_t>{0, 0xFFFF}));
  EXPECT_EQ(Width(), 1040u);
  TwoFrames(d, 1040, 706, 1);

  // Software trigger with a count of 3: exactly three frames.
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  const size_t before = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  std::vector<uint8_t> buffer(1040 * 706 + 84);
  PlbFrame f;
  f.data = buffer.data();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(d.ReadFrame(f, 1040, 706, nullptr), 1);
  // At the stream's spacing of about 33 ms, half a second would be enough for some fifteen further
  // frames, so a camera that ran on past the count would show up in the next check.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().Since(before, OpKind::kFrame).size(), 3u);
  stream.Stop();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Reg(0x1000), 1u);  // sensor standby
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// The controls only map B offers; map A answers E_NOTIMPL and writes nothing.
TEST_P(Cm2814SimTest, MapBControls) {
  Cm2814Driver& d = Open(GetParam().index, GetParam().profile, *GetParam().row);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  if (MapA()) {
    EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
    EXPECT_EQ(d.SetSequencerMode(1), E_NOTIMPL);
    EXPECT_EQ(d.SetSequencerGain(1, 100), E_NOTIMPL);
    // The mark was taken after StartCamera, so the start's own writes don't count here.
    EXPECT_TRUE(cam->trace().Since(mark, OpKind::kRegisterWrite).empty());
    return;
  }
  EXPECT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Reg(0x1006), 0x7F22u);
  EXPECT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Reg(0x1006), 0x7F00u);
  EXPECT_EQ(d.SetSequencerGain(1, 100), S_OK);
  // The sequencer's gain code for 100 % is 1, where the formula for the single gain, 4095 - 409500
  // / g, gives 0.
  EXPECT_EQ(Reg(0xEC43), 1u);
  EXPECT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  // Low noise at a reduced resolution does nothing.
  d.m_resolution = 2;
  const size_t ln = cam->trace().Mark();
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_TRUE(cam->trace().Since(ln, OpKind::kRegisterWrite).empty());
}

// The USB 2 line length is twelve times the USB 3 one: 12 x 1820 = 21840.
INSTANTIATE_TEST_SUITE_P(Records, Cm2814SimTest,
                         ::testing::Values(Record{88, "SIM-M1542", &kCm2814, 1820},
                                           Record{89, "SIM-M1542-USB2", &kCm2814, 21840},
                                           Record{90, "SIM-M154E", &kCm2815, 1820},
                                           Record{91, "SIM-M154E-USB2", &kCm2815, 21840},
                                           Record{92, "SIM-M1544", &kCm2816, 1820},
                                           Record{93, "SIM-M1544-USB2", &kCm2816, 21840},
                                           Record{94, "SIM-M1550", &kCm2817, 1820},
                                           Record{95, "SIM-M1550-USB2", &kCm2817, 21840}));

class Cm2814FaultTest : public ostrel::testing::DriverSimTest<Cm2814Driver, Cm2814Row> {};

TEST_F(Cm2814FaultTest, ChipIdThatNeverMatchesFailsTheOpen) {
  struct Case {
    size_t record;
    const char* profile;
    const Cm2814Row* row;
    uint32_t chip_register;
  };
  // One record per map is enough here, since the two cases differ in the register that holds the
  // chip id.
  for (const Case& c : {Case{88, "SIM-M1542", &kCm2814, 0xFFFF}, Case{90, "SIM-M154E", &kCm2815, 0xFF00}}) {
    SCOPED_TRACE(c.profile);
    // The constant answer 0x1292 is one off the expected 0x1291, so repeated reads can't turn it
    // into a match.
    const camsim::Responder wrong[] = {{Space::kRegister, c.chip_register, camsim::ResponderKind::kConstant, 0x1292}};
    camsim::Profile profile = *camsim::FindProfile(c.profile);
    profile.responders = wrong;
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<Cm2814Driver>(*c.row, Models().at(c.record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), E_GEN_FAILURE);
    // A mismatch has to end the open before the first register write, so that an unknown chip is
    // left as it was.
    EXPECT_TRUE(cam->trace().Since(0, OpKind::kRegisterWrite).empty());
    // The driver holds a raw pointer to config, which the next pass replaces, so it has to be
    // destroyed first.
    driver.reset();
  }
}

}  // namespace
}  // namespace ostrel::models::group2
