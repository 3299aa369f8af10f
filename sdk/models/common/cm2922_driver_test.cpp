// CM2922 on its simulated camera: the open that only opens the device; the sensor start
// (format request, legacy step, bridge table, the sensor id, the sensor table, window
// and exposure, streaming on) at both resolutions; the legacy firmware's waits; a
// wrong sensor id failing before any sensor write; speed, exposure and gain; the still
// switch between legacy steps. Then through the exported C API: open, start, frames,
// exposure and gain while streaming, no trigger input, stop, and the wrong sensor id.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/usb/usb_frame_read.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driver_test_support.h"
#include "models/common/cm2922_driver.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;

constexpr size_t kRecord = 146;
constexpr HRESULT kIdTimeout = HRESULT(0x8007001F);

// {register, value} of the writes in `space` since `mark`.
std::vector<std::pair<uint32_t, uint32_t>> WritesIn(camsim::SimCamera& cam, size_t mark, Space space) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
    if (op.space == space) out.emplace_back(op.address, op.value);
  }
  return out;
}
std::vector<std::pair<uint32_t, uint32_t>> Rows(std::span<const uint16_t> words) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (size_t i = 0; i + 1 < words.size(); i += 2) out.emplace_back(words[i], words[i + 1]);
  return out;
}
// The vendor requests of code `request` since `mark`.
std::vector<Op> Requests(camsim::SimCamera& cam, size_t mark, uint8_t request) {
  std::vector<Op> out;
  for (const Op& op : cam.trace().Since(mark)) {
    if (op.kind == OpKind::kVendorRequest && op.request == request) out.push_back(op);
  }
  return out;
}

class Cm2922DriverTest : public ostrel::testing::DriverSimTest<Cm2922Driver, Cm2922Row> {
 protected:
  // Opens the driver on `profile` (kept by the test: the camera refers to it).
  Cm2922Driver& OpenOn(const camsim::Profile& profile) {
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<Cm2922Driver>(kCM2922, Models().at(kRecord), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  const camsim::Profile& Standard() const { return *camsim::FindProfile("SIM-M1564"); }

  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Cm2922DriverTest, TheOpenOnlyOpensTheDevice) {
  Cm2922Driver& d = OpenOn(Standard());
  // The USB base's capabilities: only its two conditional bits may be set.
  EXPECT_EQ(d.GetCaps() & ~0x30000u, 0u);
  // No identity poll, no version read: the sensor is asked at its start.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterRead), 0u);
  EXPECT_TRUE(Requests(*cam, 0, 0x11).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

struct StartCase {
  uint8_t resolution;
  uint32_t width, height;
  uint32_t min_frame;
  uint32_t value_per_line;
};

class Cm2922StartTest : public Cm2922DriverTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Cm2922StartTest, FormatLegacyStepBridgeSensorIdTablesWindowStreaming) {
  const StartCase& c = GetParam();
  Cm2922Driver& d = OpenOn(Standard());
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(c.resolution), S_OK);

  const std::vector<Op> format = Requests(*cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, c.width);
  EXPECT_EQ(format[0].wire_index, c.height);
  const std::vector<Op> legacy = Requests(*cam, mark, 0x01);
  ASSERT_EQ(legacy.size(), 1u);
  EXPECT_EQ(legacy[0].wire_value, 2);
  EXPECT_EQ(legacy[0].wire_index, 15);

  // The bridge: its table, then the window of the output.
  std::vector<std::pair<uint32_t, uint32_t>> bridge = Rows(Cm2922BridgeTable());
  const auto window = Rows(Cm2922BridgeWindow(c.width, c.height));
  bridge.insert(bridge.end(), window.begin(), window.end());
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), bridge);

  // The id read from both registers before the first sensor write.
  std::vector<uint32_t> reads;
  for (const Op& op : cam->trace().Since(mark, OpKind::kRegisterRead)) {
    if (op.space == Space::kSensor) reads.push_back(op.address);
  }
  EXPECT_EQ(reads, (std::vector<uint32_t>{0x3107, 0x3108}));

  // The sensor: reset, its table, the window (full resolution only), the exposure at the
  // start-up line length, streaming on.
  const auto sensor = WritesIn(*cam, mark, Space::kRegister);
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{0x0103, 1}};
  const auto table = Rows(Cm2922SensorTable(c.resolution));
  expected.insert(expected.end(), table.begin(), table.end());
  if (c.resolution == 0) {
    const auto w = Rows(Cm2922SensorWindow(c.width, c.height));
    expected.insert(expected.end(), w.begin(), w.end());
  }
  const Cm2922Exposure e = Cm2922ExposureOf(d.line_length(), c.resolution, d.PlbGetExpoTime());
  const auto expo = Rows(e.rows);
  expected.insert(expected.end(), expo.begin(), expo.end());
  expected.push_back({0x3908, 0});
  expected.push_back({0x0100, 1});
  EXPECT_EQ(sensor, expected);
  EXPECT_GE(e.frame, c.min_frame);
  EXPECT_EQ(e.value, e.lines * c.value_per_line);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Cm2922StartTest,
                         ::testing::Values(StartCase{0, 1920, 1080, 1125, 2}, StartCase{1, 960, 540, 600, 4}),
                         [](const auto& info) { return "Resolution" + std::to_string(info.param.resolution); });

TEST_F(Cm2922DriverTest, LegacyFirmwareWaitsBeforeAndAfterTheLegacyStep) {
  for (uint16_t firmware : {uint16_t(0x0100), uint16_t(1)}) {
    SCOPED_TRACE(firmware);
    profile_ = Standard();
    profile_.bcd_device = firmware;
    Cm2922Driver& d = OpenOn(profile_);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const Op format = Requests(*cam, mark, 0x11).at(0);
    const Op legacy = Requests(*cam, mark, 0x01).at(0);
    const std::vector<Op> writes = cam->trace().Since(mark, OpKind::kRegisterWrite);
    ASSERT_FALSE(writes.empty());
    const Op& bridge = writes.front();  // the bridge table's first row
    EXPECT_EQ(bridge.space, Space::kFpga);
    const uint64_t before = (legacy.time_ns - format.time_ns) / 1000000;
    const uint64_t after = (bridge.time_ns - legacy.time_ns) / 1000000;
    if (firmware < 2) {
      EXPECT_GE(before, 20u);  // the start's own wait
      EXPECT_GE(after, 20u);   // the legacy step's
    } else {
      EXPECT_LT(before, 20u);
      EXPECT_LT(after, 20u);
    }
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Cm2922DriverTest, AWrongSensorIdFailsTheStartWithoutASensorWrite) {
  profile_ = Standard();
  answers_.assign(profile_.responders.begin(), profile_.responders.end());
  for (camsim::Responder& r : answers_) {
    if (r.space == Space::kSensor && r.address == 0x3108) r.value = 0x1800;
  }
  profile_.responders = answers_;
  Cm2922Driver& d = OpenOn(profile_);
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::TickCount64();
  EXPECT_EQ(d.StartCamera(0), kIdTimeout);
  EXPECT_GE(win::TickCount64() - start, 2000u);
  EXPECT_TRUE(WritesIn(*cam, mark, Space::kRegister).empty()) << "no reset, no table";
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga).size(), 70u) << "the bridge table came before";
}

// A failed request ends the start where it happened: nothing after it is sent and the
// sensor never streams.
TEST_F(Cm2922DriverTest, AFailedRequestEndsTheStartThere) {
  struct Case {
    const char* name;
    camsim::Faults faults;
    size_t legacy_steps;   // requests 0x01 sent (a stalled one too)
    size_t bridge_writes;  // request 0x51 writes that arrived
    size_t id_reads;
  };
  const Case kCases[] = {
      {"format request", {.stall_request = 0x11}, 0, 0, 0},
      {"legacy step", {.stall_request = 0x01}, 1, 0, 0},
      // The format request, the legacy step and four bridge rows pass; the fifth fails.
      {"fifth bridge row", {.stall_next = 1, .stall_after = 6}, 1, 4, 0},
      // The reset's failure is not checked; the table's first row ends the start.
      {"sensor table", {.stall_request = 0x0B}, 1, 70, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Cm2922Driver& d = OpenOn(Standard());
    const size_t mark = cam->trace().Mark();
    cam->SetFaults(c.faults);
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    EXPECT_EQ(Requests(*cam, mark, 0x01).size(), c.legacy_steps);
    EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga).size(), c.bridge_writes);
    EXPECT_EQ(cam->trace().Since(mark, OpKind::kRegisterRead).size(), c.id_reads);
    const auto sensor = WritesIn(*cam, mark, Space::kRegister);
    EXPECT_EQ(std::count(sensor.begin(), sensor.end(), std::pair<uint32_t, uint32_t>{0x0100, 1}), 0);
    cam->SetFaults({});
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The bridge's packet check: a frame whose last data packet comes up to 32 bytes short
// (the rest following in one more packet) is read whole, at both resolutions.
TEST_F(Cm2922DriverTest, AFrameWhoseLastPacketComesShortIsReadWhole) {
  for (uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(resolution));
    Cm2922Driver& d = OpenOn(Standard());
    ASSERT_EQ(d.StartCamera(resolution), S_OK);
    const Cm2922Geometry g = Cm2922GeometryOf(resolution);
    camsim::FrameStream stream(*cam, SmallFrames({g.width, g.height, camsim::PixelEncoding::kRaw8, 8}));
    camsim::StreamFaults faults;
    faults.early_end = 32;
    stream.SetFaults(faults);
    stream.Start();
    std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
    PlbFrame f;
    f.data = buffer.data();
    f.pixel_format = RAW8;
    ASSERT_EQ(d.ReadFrame(f, g.width, g.height, nullptr), 1);
    EXPECT_EQ(buffer, stream.ExpectedFrame(0, 0, 0));
    EXPECT_EQ(GetFrameReadCounters(d).bad_blocks, 0u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(Cm2922DriverTest, SpeedSetsTheLineLengthAndTheNextExposureCarriesIt) {
  Cm2922Driver& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  EXPECT_EQ(d.line_length(), 4000);
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u) << "nothing written";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), Rows(Cm2922ExposureOf(4000, 1, 10000).rows));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(199), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), (std::vector<std::pair<uint32_t, uint32_t>>{{0x3E08, 3}, {0x3E09, 63}}));
}

TEST_F(Cm2922DriverTest, TheStillSwitchRestartsTheSensorBetweenLegacySteps) {
  Cm2922Driver& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  std::vector<uint16_t> steps;
  for (const Op& op : Requests(*cam, mark, 0x01)) steps.push_back(op.wire_value);
  EXPECT_EQ(steps, (std::vector<uint16_t>{4, 2, 3}));
  const std::vector<Op> format = Requests(*cam, mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, 960);
}

// ---- Through the exported C API ----

class Cm2922CameraTest : public DriverCameraFixture {
 protected:
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
  std::vector<uint8_t> image_ = std::vector<uint8_t>(size_t(1920) * 1080 * 4);
};

void IgnoreEvent(unsigned, void*) {}

TEST_F(Cm2922CameraTest, OpensStreamsAndStops) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIM-M1564"));
  camsim::FrameStream stream(cam);  // whole frames once the sensor streams
  const ModelRecord& record = *Models().at(kRecord);
  const std::optional<std::string> id = EnumeratedId(record);
  ASSERT_TRUE(id.has_value());
  HOstrel h = Ostrel_Open(id->c_str());
  ASSERT_NE(h, nullptr);
  std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
  // No trigger input: the external trigger is refused, the camera stays in video mode.
  EXPECT_EQ(Ostrel_put_Option(h, 11, 2), HRESULT(0x80004001));
  int32_t mode = -1;
  ASSERT_EQ(Ostrel_get_Option(h, 11, &mode), S_OK);
  EXPECT_EQ(mode, 0);
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  FrameInfo info{};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.width, 1920u);
    EXPECT_EQ(info.height, 1080u);
  }
  (void)Ostrel_put_AutoExpoEnable(h, 0);
  size_t mark = cam.trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoTime(h, 10000), S_OK);
  EXPECT_EQ(WritesIn(cam, mark, Space::kRegister).back(), (std::pair<uint32_t, uint32_t>{0x3E02, 0}));
  mark = cam.trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoAGain(h, 800), S_OK);
  EXPECT_EQ(WritesIn(cam, mark, Space::kRegister), (std::vector<std::pair<uint32_t, uint32_t>>{{0x3E08, 31}, {0x3E09, 32}}));
  ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info), S_OK);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  closer.reset();
  EXPECT_GE(stream.FramesSent(), 4u);
  EXPECT_EQ(cam.trace().CountSince(0, OpKind::kUnknown), 0u);
  sim.Unplug(cam);
}

TEST_F(Cm2922CameraTest, AWrongSensorIdFailsTheStart) {
  profile_ = *camsim::FindProfile("SIM-M1564");
  answers_.assign(profile_.responders.begin(), profile_.responders.end());
  ASSERT_EQ(answers_[0].address, 0x3107u);
  answers_[0].value = 0x3400;
  profile_.responders = answers_;
  camsim::SimCamera& cam = sim.Plug(profile_);
  const std::optional<std::string> id = EnumeratedId(*Models().at(kRecord));
  ASSERT_TRUE(id.has_value());
  HOstrel h = Ostrel_Open(id->c_str());
  ASSERT_NE(h, nullptr) << "the open checks no id";
  std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
  const size_t mark = cam.trace().Mark();
  EXPECT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), kIdTimeout);
  EXPECT_TRUE(WritesIn(cam, mark, Space::kRegister).empty());
  closer.reset();
  sim.Unplug(cam);
}

}  // namespace
}  // namespace ostrel::models::group3
