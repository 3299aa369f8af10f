// The eight-mode camera's driver on its simulated cameras, both records (USB 3 and
// USB 2): open with its tail reads, start in every readout mode, frames of the
// programmed window with the trailer's counter and stamps, stills read twice, depth and
// region changes, the software trigger and its stop, conversion gain, temperature, stop,
// and a chip id that never matches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/common/cm2805_driver.h"
#include "win/clock.h"

namespace ostrel::models::group2 {
namespace {

using camsim::OpKind;
using camsim::Space;
using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};

const Record kRecords[] = {{"M15A4", 70, "SIM-M15A4", true}, {"M15A4_USB2", 71, "SIM-M15A4-USB2", false}};

class Cm2805DriverTest : public testing::DriverSimTest<Cm2805Driver, EightModeRow>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  Cm2805Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, kRowCM2805); }
  void Stream() {
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    stream = std::make_unique<camsim::FrameStream>(*cam, settings);
  }
  void TearDown() override {
    stream.reset();
    DriverSimTest::TearDown();
  }
  Writes WritesOf(size_t mark, Space space = Space::kRegister) const {
    Writes out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == space) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  size_t Reads(size_t mark, uint32_t reg) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterRead)) n += op.address == reg ? 1 : 0;
    return n;
  }
  // The legacy start/stop steps (request 0x01) since `mark`, by their step value.
  std::vector<uint32_t> LegacySteps(size_t mark) const {
    std::vector<uint32_t> steps;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request == 0x01) steps.push_back(op.wire_value);
    }
    return steps;
  }
  // One frame request of width x height at `bytes` per pixel into `buffer`.
  int32_t ReadOne(Cm2805Driver& d, PlbFrame& f, uint32_t width, uint32_t height, uint32_t bytes,
                  std::vector<uint8_t>& buffer) {
    buffer.assign(size_t(width) * height * bytes + 68, 0);
    f.data = buffer.data();
    f.pixel_format = d.m_pixel_format;
    return d.ReadFrame(f, width, height, nullptr);
  }

  std::unique_ptr<camsim::FrameStream> stream;
};

TEST_P(Cm2805DriverTest, OpenReadsChipIdRevisionAndVersion) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  Cm2805Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  size_t revision = 0;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) revision += op.request == 0x10 ? 1 : 0;
  EXPECT_EQ(revision, 1u);
  EXPECT_EQ(d.version(), 0x0400);
  EXPECT_EQ(d.GetCaps() & 0xFFFCFFFFu, 0x30000043u);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Every readout mode in 8 bits, and the FPGA-window modes in a deep format: the sensor
// gets the mode's readout rows, the camera sends the mode's frame, the counter runs on
// and the stamps count 100 ticks per microsecond.
TEST_P(Cm2805DriverTest, StartsInEveryModeAndDepth) {
  struct Case {
    uint8_t mode;
    bool deep;
  };
  const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, false},
                        {5, false}, {6, false}, {7, false}, {6, true},  {7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " deep " << c.deep);
    Cm2805Driver& d = OpenRecord();
    Stream();
    d.m_pixel_format = c.deep ? 2 : 0;  // RAW8 or RAW12
    ASSERT_EQ(d.PlbIsHighDepth(), c.deep);
    ASSERT_GE(d.StartCamera(c.mode), 0);
    const ResolutionEntry& res = Models().at(GetParam().record)->restab[c.mode];
    EXPECT_EQ(Reg(0x0400), c.mode);
    EXPECT_EQ(Reg(0x0200), c.deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x0800), res.width / 4);
    EXPECT_EQ(Reg(0x0900), res.height);
    EXPECT_EQ(I2c(0x3004), kRowCM2805.modes[c.mode].readout[0]);
    EXPECT_EQ(I2c(0x3007), kRowCM2805.modes[c.mode].readout[3]);
    EXPECT_EQ(I2c(0x3033), 0x10u);
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // The speed set-up ran for this window: the record's default speed 2.
    const uint32_t line = EightModeLineLength(kRowCM2805, 2, GetParam().usb3, c.mode, c.deep);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(d.ring_count(), EightModeRingOf(res.width, res.height, c.deep, false).frames);
    // Full frames (up to 46 MB) stream on the USB 3 record; the twin differs only by
    // its line lengths, so it streams the FPGA-window modes and checks the others'
    // registers, which keeps the test's time down under the sanitizers.
    if (!GetParam().usb3 && c.mode < 6) {
      stream.reset();
      driver.reset();
      continue;
    }
    std::vector<uint8_t> buffer;
    PlbFrame first, second;
    ASSERT_EQ(ReadOne(d, first, res.width, res.height, c.deep ? 2 : 1, buffer), 1);
    ASSERT_EQ(ReadOne(d, second, res.width, res.height, c.deep ? 2 : 1, buffer), 1);
    EXPECT_EQ(second.info.seq, first.info.seq + 1);
    EXPECT_EQ(first.info.flag & 3u, 3u);
    EXPECT_NEAR(double(second.info.timestamp - first.info.timestamp), 33000.0, 1000.0);
    for (const camsim::Op& op : cam->trace().Since(0, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(WritesOf(mark, Space::kSonyI2c), (Writes{{0x3033, 0x10}}));
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2805DriverTest, ExposureAndGainReachTheSensorAndTheTimers) {
  Cm2805Driver& d = OpenRecord();
  ASSERT_GE(d.StartCamera(0), 0);
  const uint32_t line = GetParam().usb3 ? 1048 : 11700;
  ASSERT_EQ(d.line_length(), line);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const EightModeExposure e = EightModeExposureOf(kRowCM2805.modes[0], 1000, line, 5616, 50.0);
  EXPECT_EQ(Reg(0x0600), e.vmax);
  EXPECT_EQ(Reg(0xEC10), 50000u);
  EXPECT_EQ(I2c(0x302C) | I2c(0x302D) << 8, e.shs);
  EXPECT_EQ(I2c(0x302B), 0u);  // the hold released
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x300A), 0u);
  EXPECT_EQ(I2c(0x300B), 4u);
  // The sequencer entry: the same timing under 0xEC52, the gain code unsplit.
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  EXPECT_EQ(Reg(0xEC52), 2u);
  EXPECT_EQ(Reg(0xEC48), e.shs);
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  EXPECT_EQ(Reg(0xEC43), 1024u);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Speed levels: the frame memory first, then the line length to the sensor and 0x0700.
TEST_P(Cm2805DriverTest, SpeedWritesRingThenLineLength) {
  Cm2805Driver& d = OpenRecord();
  ASSERT_GE(d.StartCamera(0), 0);
  for (uint16_t speed : {0, 1, 2}) {
    SCOPED_TRACE(speed);
    const size_t mark = cam->trace().Mark();
    (void)d.SetSpeedInternal(speed, true);
    const uint32_t line = EightModeLineLength(kRowCM2805, speed, GetParam().usb3, 0, false);
    EXPECT_EQ(Reg(0x0700), line);
    EXPECT_EQ(I2c(0x3084) | I2c(0x3085) << 8, line);
    const Writes writes = WritesOf(mark);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), (std::pair<uint32_t, uint32_t>{0xB600, 10}));
    EXPECT_EQ(Reg(0x5A00), 5120u);
  }
}

TEST_P(Cm2805DriverTest, DeepFormatHalvesTheRing) {
  Cm2805Driver& d = OpenRecord();
  ASSERT_GE(d.StartCamera(0), 0);
  EXPECT_EQ(Reg(0xB600), 10u);
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0xB600), 4u);
  EXPECT_EQ(d.ring_count(), 4);
  EXPECT_EQ(Reg(0x0700), EightModeLineLength(kRowCM2805, 2, GetParam().usb3, 0, true));
  // Real-time mode bypasses the ring, and leaving it restores the count.
  EXPECT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  EXPECT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 4u);
}

TEST_P(Cm2805DriverTest, RegionChangesTheFrameAndIsMirrored) {
  Cm2805Driver& d = OpenRecord();
  Stream();
  ASSERT_GE(d.StartCamera(0), 0);
  const RoiRect aligned = d.AlignRoi({1000, 500, 1500, 800});
  EXPECT_EQ(aligned.left, 992);
  EXPECT_EQ(aligned.right, 1504);
  d.WriteRoiRegisters(aligned);
  const uint32_t w = uint32_t(aligned.right - aligned.left), h = uint32_t(aligned.bottom - aligned.top);
  EXPECT_EQ(Reg(0x0800), w / 4);
  EXPECT_EQ(Reg(0x0900), h);
  // The offset counts from the right edge: A = 8176 - 1504 + 96.
  EXPECT_EQ(I2c(0x3036) | I2c(0x3037) << 8, 8176u - 1504 + 96);
  EXPECT_EQ(d.ring_count(), EightModeRingOf(w, h, false, false).frames);
  std::vector<uint8_t> buffer;
  PlbFrame f;
  ASSERT_EQ(ReadOne(d, f, w, h, 1, buffer), 1);
  const auto frames = cam->trace().Since(0, OpKind::kFrame);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().length, size_t(w) * h + 68);
}

// A still at another mode re-runs the start-up there and rescales the exposure; a still
// request reads two frames into one buffer and answers the second.
TEST_P(Cm2805DriverTest, StillSwitchAndTwoReads) {
  Cm2805Driver& d = OpenRecord();
  Stream();
  ASSERT_GE(d.StartCamera(6), 0);
  const size_t mark = cam->trace().Mark();
  ASSERT_GE(d.SwitchStill(7, 1, 0), 0);
  EXPECT_EQ(d.mode(), 7);
  EXPECT_EQ(Reg(0x0400), 7u);
  EXPECT_EQ(Reg(0x0800), 1360u / 4);
  EXPECT_EQ(Reg(0xEE00), 1u);
  EXPECT_EQ(WritesOf(mark, Space::kSonyI2c).front(), (std::pair<uint32_t, uint32_t>{0x3000, 0x13}));
  std::vector<uint8_t> buffer;
  PlbFrame still;
  still.still = 1;
  const size_t before = cam->trace().Mark();
  ASSERT_EQ(ReadOne(d, still, 1360, 720, 1, buffer), 1);
  const auto frames = cam->trace().Since(before, OpKind::kFrame);
  ASSERT_EQ(frames.size(), 2u);
  PlbFrame next;
  ASSERT_EQ(ReadOne(d, next, 1360, 720, 1, buffer), 1);
  EXPECT_EQ(next.info.seq, still.info.seq + 1);  // the still answered the second frame
  ASSERT_GE(d.SwitchStill(6, 0, 0), 0);
  EXPECT_EQ(Reg(0x0400), 6u);
}

TEST_P(Cm2805DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2805Driver& d = OpenRecord();
  Stream();
  // The I/O part starts on the software line: no source set before the start.
  d.m_trigger_mode = 1;
  ASSERT_GE(d.StartCamera(7), 0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0x0100), 0u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  std::vector<uint8_t> buffer;
  for (int i = 0; i < 3; ++i) {
    PlbFrame f;
    ASSERT_EQ(ReadOne(d, f, 1360, 720, 1, buffer), 1) << i;
  }
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  // The stop: held by legacy step 0, released by step 3, the stored count back.
  const size_t stop = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(LegacySteps(stop), (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC03), 3u);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_P(Cm2805DriverTest, ContinuousTriggerPulsesOnlyForSoftwareOrMixed) {
  Cm2805Driver& d = OpenRecord();
  d.m_trigger_source = 2;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(WritesOf(mark), (Writes{{0xEC03, 0xFFFF}}));
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(WritesOf(mark), (Writes{{0xEC03, 0xFFFF}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
}

// A failing middle step of the trigger stop (the frame-memory flush's stream reset)
// must not leave the stream held by legacy step 0: step 3 still goes out, and the
// failure is the answer.
TEST_P(Cm2805DriverTest, AFailedTriggerStopStillResumesTheStream) {
  Cm2805Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_GE(d.StartCamera(7), 0);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  EXPECT_EQ(LegacySteps(mark), (std::vector<uint32_t>{0, 3}));
  // The failure came before 0x0100 = 0xFFFF: nothing after the flush was written.
  EXPECT_EQ(WritesOf(mark), (Writes{{0xEC00, 0}, {0xB200, 1}}));
}

TEST_P(Cm2805DriverTest, TriggerModeSwitchIsBracketedByLegacySteps) {
  Cm2805Driver& d = OpenRecord();
  ASSERT_GE(d.StartCamera(7), 0);
  struct Case {
    uint8_t mode;
    uint8_t mixed;
    uint32_t ec00, ec29, gate;
  } cases[] = {{1, 0, 1, 0, 0}, {2, 1, 1, 1, 0}, {2, 0, 1, 0, 0}, {0, 0, 0, 0, 0xFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " mixed " << int(c.mixed));
    d.m_trigger_mode = c.mode;
    d.m_mixed_trigger = c.mixed;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(LegacySteps(mark), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(Reg(0xEC00), c.ec00);
    EXPECT_EQ(Reg(0xEC29), c.ec29);
    EXPECT_EQ(Reg(0x0100), c.gate);
  }
  EXPECT_EQ(Reg(0xEC01), 5u);  // software trigger mode chose the software source
}

TEST_P(Cm2805DriverTest, ConversionGainOnlyInTheModesWithASwitch) {
  Cm2805Driver& d = OpenRecord();
  ASSERT_GE(d.StartCamera(0), 0);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(1), S_FALSE);
  EXPECT_TRUE(WritesOf(mark, Space::kSonyI2c).empty());
  ASSERT_GE(d.StartCamera(1), 0);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetConversionGain(2), S_OK);
  EXPECT_EQ(WritesOf(mark, Space::kSonyI2c), (Writes{{0x3092, 1}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(WritesOf(mark, Space::kSonyI2c), (Writes{{0x3042, 40}}));
}

TEST_P(Cm2805DriverTest, TemperatureFromTheBoardThermometer) {
  Cm2805Driver& d = OpenRecord();
  cam->SetTemperatureEighths(8 * 25 + 4);  // 25.5 degrees
  int16_t t = 0;
  ASSERT_EQ(d.GetTemperature(&t), S_OK);
  EXPECT_EQ(t, 255);
  camsim::Faults faults;
  faults.stall_request = 0x28;
  cam->SetFaults(faults);
  t = 0x1234;
  EXPECT_EQ(d.GetTemperature(&t), E_FAIL);
  EXPECT_EQ(t, 0x1234);
}

TEST_P(Cm2805DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  constexpr camsim::Responder kWrong[] = {{Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x492B}};
  camsim::Profile profile = *camsim::FindProfile(GetParam().model);
  profile.responders = kWrong;
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<Cm2805Driver>(kRowCM2805, Models().at(GetParam().record), config.get(), sim.Path(*cam));
  EXPECT_EQ(driver->OpenUSB(nullptr), int32_t(0x8007001Fu));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(WritesOf(0, Space::kSonyI2c).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2805DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::group2
