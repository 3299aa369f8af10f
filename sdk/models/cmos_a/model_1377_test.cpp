// The 0x0577 cameras on their simulated cameras: the open that only opens the device; the
// sensor start at every resolution (format request, legacy step, interface-chip programme,
// the sensor's id, PLL, set-up, mode and binning tables, window, line length and exposure,
// streaming on); a wrong or silent sensor failing the start before any sensor write and
// the region change without programming; exposure, gain and speed lists that release the
// grouped-parameter hold after a failed row; the region change; the still switch between
// legacy steps; stop. Then through the exported C API: open, start, frames, exposure and
// gain while streaming, no trigger input, stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/usb/usb_frame_read.h"
#include "camsim/frame_stream.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_pixel_format.h"
#include "models/cmos_a/model_1377.h"
#include "models/frame/driver_test_support.h"
#include "base/log/trace_log.h"
#include "catalogue/trace_capture.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr HRESULT kIdTimeout = HRESULT(0x8007001F);

Pairs WritesIn(camsim::SimCamera& cam, size_t mark, Space space) {
  Pairs out;
  for (const Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
    if (op.space == space) out.emplace_back(op.address, op.value);
  }
  return out;
}
Pairs AsPairs(std::span<const uint16_t> words) {
  Pairs out;
  for (size_t i = 0; i + 1 < words.size(); i += 2) out.emplace_back(words[i], words[i + 1]);
  return out;
}
std::vector<uint32_t> RegistersOf(Pairs::const_iterator from, Pairs::const_iterator to) {
  std::vector<uint32_t> out;
  for (; from != to; ++from) out.push_back(from->first);
  return out;
}
void Append(Pairs& to, const Pairs& more) { to.insert(to.end(), more.begin(), more.end()); }
std::vector<Op> Requests(camsim::SimCamera& cam, size_t mark, uint8_t request) {
  std::vector<Op> out;
  for (const Op& op : cam.trace().Since(mark)) {
    if (op.kind == OpKind::kVendorRequest && op.request == request) out.push_back(op);
  }
  return out;
}
// The legacy steps (request 0x01) since `mark`, in order.
std::vector<uint16_t> LegacySteps(camsim::SimCamera& cam, size_t mark) {
  std::vector<uint16_t> steps;
  for (const Op& op : Requests(cam, mark, 0x01)) steps.push_back(op.wire_value);
  return steps;
}
// The one packet-format request (0x11) since `mark`: {width, height}; {0, 0} unless one.
std::pair<uint16_t, uint16_t> FormatSince(camsim::SimCamera& cam, size_t mark) {
  const std::vector<Op> format = Requests(cam, mark, 0x11);
  if (format.size() != 1) return {0, 0};
  return {format[0].wire_value, format[0].wire_index};
}
size_t FirstRecordOf(const char* key) {
  for (size_t i = 0; i < Models().size(); ++i) {
    const ModelRecord* m = Models().at(i);
    if (m != nullptr && m->cls != nullptr && std::string(m->cls) == key) return i;
  }
  return 0;
}

class Model1377Test : public ostrel::testing::DriverSimTest<CModel1377, Row0577> {
 protected:
  CModel1377& OpenOn(const camsim::Profile& profile, size_t record = FirstRecordOf("M1377"),
                     const Row0577& row = Row0577Of("CModel1377")) {
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel1377>(row, Models().at(record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  const camsim::Profile& Standard() const { return *camsim::FindProfile("SIM-M1377"); }
  // The standard camera (or `model`'s) answering `id` in its sensor's id registers.
  const camsim::Profile& WithId(uint16_t id, const char* model = "SIM-M1377") {
    profile_ = *camsim::FindProfile(model);
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.space == Space::kSensor && r.address == 0x0016) r.value = id & 0xFF00;
      if (r.space == Space::kSensor && r.address == 0x0017) r.value = uint16_t(id << 8);
    }
    profile_.responders = answers_;
    return profile_;
  }
  // Opens camera `label` ("CModel13A5" ...) on its record and facts row, answering `id`.
  CModel1377& Open13A5(const char* label, uint16_t id = kChipId0577) {
    const std::string key = "M" + std::string(label).substr(6);
    return OpenOn(WithId(id, ("SIM-" + key).c_str()), FirstRecordOf(key.c_str()), Row0577Of(label));
  }
  // Closes the driver and unplugs its camera, for the next camera of a loop.
  void Unplug() {
    driver.reset();
    sim.Unplug(*cam);
  }
  // The next `after` requests are answered, the one after them stalls.
  void StallAfter(uint32_t after) {
    camsim::Faults f;
    f.stall_next = 1;
    f.stall_after = after;
    cam->SetFaults(f);
  }

  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model1377Test, TheOpenOnlyOpensTheDevice) {
  OpenOn(Standard());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterRead), 0u);
  EXPECT_TRUE(Requests(*cam, 0, 0x11).empty());
  EXPECT_TRUE(Requests(*cam, 0, 0x51).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

struct StartCase0577 {
  const char* label;
  uint8_t index;
};

class Model1377StartTest : public Model1377Test, public ::testing::WithParamInterface<StartCase0577> {};

// Every camera on its first record (the USB 3 one where it has two), at each resolution.
TEST_P(Model1377StartTest, FormatLegacyStepBridgeIdTablesWindowTimingStreaming) {
  const auto [label, index] = GetParam();
  const std::string key = "M" + std::string(label).substr(6);
  const Row0577& row = Row0577Of(label);
  CModel1377& d = OpenOn(*camsim::FindProfile("SIM-" + key), FirstRecordOf(key.c_str()), row);
  const bool usb3 = row.variant == Variant0577::kA;
  EXPECT_EQ(d.usb3(), usb3);
  const Size0577 s = row.sizes[index];
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(index), S_OK);
  // The packet format of the resolution, then legacy step 2.
  EXPECT_EQ(FormatSince(*cam, mark), (std::pair<uint16_t, uint16_t>{s.width, s.height}));
  const std::vector<uint16_t> legacy = LegacySteps(*cam, mark);
  ASSERT_FALSE(legacy.empty());
  EXPECT_EQ(legacy[0], 2);
  // The interface chip's programme (0x275A = 3 on a USB 3 record), then the window's
  // eleven interface words.
  Pairs bridge = AsPairs(BridgeTable0577(row.variant, usb3));
  const Window0577 w = WindowOf0577(row, index, s.width, s.height, 0, 0);
  Append(bridge, AsPairs(w.bridge));
  EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga), bridge);
  EXPECT_EQ(Fpga(0x275A), usb3 ? 3u : 9u);
  // Then the sensor: tables, the window, the line length and exposure it leads to, streaming.
  Pairs sensor = AsPairs(PllTable0577());
  Append(sensor, AsPairs(SetupTable0577()));
  Append(sensor, AsPairs(ModeTable0577()));
  Append(sensor, AsPairs(BinningTable0577(row, index)));
  Append(sensor, AsPairs(w.sensor));
  const LineLength0577 l = LineLengthOf0577(row, usb3, d.m_speed, index, s.width);
  Append(sensor, AsPairs(l.rows));
  Append(sensor, AsPairs(ExposureOf0577(row.variant, usb3, d.PlbGetExpoTime(), l.line_length, s.height).rows));
  sensor.emplace_back(0x0100, 1);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), sensor);
  EXPECT_EQ(d.line_length(), l.line_length);
  EXPECT_EQ(d.image_width(), s.width);
  EXPECT_EQ(d.image_height(), s.height);
  // Frames of the resolution's size come whole through the packet check, also when the
  // last data packet comes 32 bytes short (the rest following in one more packet).
  camsim::FrameStream stream(*cam, SmallFrames({s.width, s.height, camsim::PixelEncoding::kRaw8, 8}));
  camsim::StreamFaults faults;
  faults.early_end = 32;
  stream.SetFaults(faults);
  stream.Start();
  std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
  PlbFrame f;
  f.data = buffer.data();
  f.pixel_format = RAW8;
  ASSERT_EQ(d.ReadFrame(f, s.width, s.height, nullptr), 1);
  EXPECT_EQ(buffer, stream.ExpectedFrame(0, 0, 0));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

std::vector<StartCase0577> StartCases0577() {
  std::vector<StartCase0577> cases;
  for (const Row0577& row : Rows0577()) {
    for (uint8_t i = 0; i < row.resolutions; ++i) cases.push_back({row.label.data(), i});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cameras, Model1377StartTest, ::testing::ValuesIn(StartCases0577()),
                         [](const ::testing::TestParamInfo<StartCase0577>& info) {
                           return std::string(info.param.label).substr(6) + "_Resolution" +
                                  std::to_string(info.param.index);
                         });

// The trace lines written while it lives, at the normal and error levels and `flags`.
struct TraceLines0577 : TraceCapture {
  explicit TraceLines0577(uint32_t flags) { g_private_flag = kFlagLevelNormal | kFlagLevelError | flags; }
};

TEST_F(Model1377Test, AWrongSensorIdEndsTheStartAfterTwoSecondsWithoutASensorWrite) {
  win::VirtualClockScope clock;
  CModel1377& d = OpenOn(WithId(0x0578));
  TraceLines0577 lines(0);
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::TickCount64();
  EXPECT_EQ(d.StartCamera(0), kIdTimeout);
  EXPECT_GE(win::TickCount64() - start, 2000u);
  EXPECT_TRUE(WritesIn(*cam, mark, Space::kRegister).empty());
  // Both id registers read at each attempt, one attempt per 100 ms; a mismatch line for
  // each attempt but the last, which writes the time-out line.
  const size_t reads = cam->trace().CountSince(mark, OpKind::kRegisterRead);
  EXPECT_EQ(reads % 2, 0u);
  EXPECT_GE(reads, 2u * 20);
  EXPECT_LE(reads, 2u * 21);
  EXPECT_EQ(lines.Count("InitSensor: chipid mismatch, chipid = 0x0578, id = 0x0577"), reads / 2 - 1);
  EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = 0x0578, id = 0x0577"), 1u);
}

// The slow-device flag ends the start's wait after one attempt whatever the sensor
// answers; the region change's wait still needs the sensor's id.
TEST_F(Model1377Test, TheSlowDeviceFlagEndsOnlyTheStartsWait) {
  win::VirtualClockScope clock;
  CModel1377& d = OpenOn(WithId(0x1234));
  TraceLines0577 lines(kFlagSlowDevice);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterRead), 2u);
  EXPECT_EQ(lines.Count("chipid"), 0u);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({0, 0, 320, 32}), kIdTimeout);
  EXPECT_TRUE(WritesIn(*cam, mark, Space::kRegister).empty());
  EXPECT_EQ(lines.Count("chipid"), 0u) << "the region change waits without a line";
}

TEST_F(Model1377Test, ARegionChangeReprogramsTheSensorForTheRegion) {
  CModel1377& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect r = d.AlignRoi({100, 101, 300, 201});
  ASSERT_EQ(r, (RoiRect{96, 100, 416, 202}));
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi(r), S_OK);
  EXPECT_EQ(LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(FormatSince(*cam, mark), (std::pair<uint16_t, uint16_t>{320, 102}));
  EXPECT_EQ(d.image_width(), 320);
  EXPECT_EQ(d.image_height(), 102);
  // The window at the region's offset; the gain written again; streaming on last.
  const Pairs sensor = WritesIn(*cam, mark, Space::kRegister);
  const Pairs window = AsPairs(WindowOf0577(d.row(), 0, 320, 102, 96, 100).sensor);
  EXPECT_NE(std::search(sensor.begin(), sensor.end(), window.begin(), window.end()), sensor.end());
  ASSERT_GE(sensor.size(), 5u);
  EXPECT_EQ(RegistersOf(sensor.end() - 5, sensor.end()),
            (std::vector<uint32_t>{0x0104, 0x0204, 0x0205, 0x0104, 0x0100}));
  EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x0100, 1}));
  // The line length of the region's width (below 4600 the full readout's minimum).
  EXPECT_EQ(d.line_length(), LineLengthOf0577(d.row(), true, d.m_speed, 0, 320).line_length);
}

TEST_F(Model1377Test, AnAllZeroRegionWritesTheWholeResolution) {
  CModel1377& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const size_t mark = cam->trace().Mark();
  (void)d.ApplyRoi({0, 0, 0, 0});
  EXPECT_EQ(FormatSince(*cam, mark), (std::pair<uint16_t, uint16_t>{1832, 1374}));
}

// Nothing reaches the sensor, and the stream the region change held runs on (legacy step 3).
TEST_F(Model1377Test, ARegionChangeWhoseSensorNeverAnswersWritesNothingAfterTheWait) {
  win::VirtualClockScope clock;
  CModel1377& d = OpenOn(WithId(0x0578));
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({0, 0, 320, 32}), kIdTimeout);
  EXPECT_TRUE(WritesIn(*cam, mark, Space::kRegister).empty());
  EXPECT_EQ(LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
}

// A failed row in the middle of a grouped list still releases the hold, and the failure
// is answered.
TEST_F(Model1377Test, AFailedRowStillReleasesTheGroupedParameterHold) {
  CModel1377& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  struct Case {
    const char* name;
    std::function<HRESULT()> run;
  };
  const Case cases[] = {{"exposure", [&] { return d.SetExpoTimeInternal(10000); }},
                        {"gain", [&] { return d.SetExpoGainInternal(200); }},
                        {"speed", [&] { return d.SetSpeedInternal(1, true); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t mark = cam->trace().Mark();
    StallAfter(1);  // the hold goes through, the row after it fails
    EXPECT_TRUE(FAILED(c.run()));
    EXPECT_EQ(Reg(0x0104), 0u);
    // The hold, then (the failed row never arrives) the release.
    EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), (Pairs{{0x0104, 1}, {0x0104, 0}}));
  }
}

TEST_F(Model1377Test, ExposureGainAndSpeedWriteTheirLists) {
  CModel1377& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(d.line_length(), 9 * (3664 + 160));
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), AsPairs(LineLengthOf0577(d.row(), true, 0, 0, 3664).rows));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister),
            AsPairs(ExposureOf0577(Variant0577::kA, true, 1000000, d.line_length(), 2748).rows));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(150), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), AsPairs(GainOf0577(150).rows));
  EXPECT_EQ(Reg(0x0205), 341u & 0xFF);
  EXPECT_EQ(Reg(0x0204), 341u >> 8);
}

TEST_F(Model1377Test, TheUsb2RecordTakesItsOwnClockAndInterfaceValue) {
  CModel1377& d = OpenOn(*camsim::FindProfile("SIM-M1377-USB2"), FirstRecordOf("M1377") + 1);
  ASSERT_FALSE(d.usb3());
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(Fpga(0x275A), 9u);
  EXPECT_EQ(d.line_length(), LineLengthOf0577(d.row(), false, d.m_speed, 0, 3664).line_length);
  const Pairs sensor = WritesIn(*cam, mark, Space::kRegister);
  const Pairs exposure =
      AsPairs(ExposureOf0577(Variant0577::kA, false, d.PlbGetExpoTime(), d.line_length(), 2748).rows);
  EXPECT_NE(std::search(sensor.begin(), sensor.end(), exposure.begin(), exposure.end()), sensor.end());
}

TEST_F(Model1377Test, TheStillSwitchRestartsTheSensorBetweenLegacySteps) {
  CModel1377& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(FormatSince(*cam, mark).first, 1832);
  // The gain follows the start-up.
  const Pairs sensor = WritesIn(*cam, mark, Space::kRegister);
  ASSERT_GE(sensor.size(), 4u);
  EXPECT_EQ(RegistersOf(sensor.end() - 4, sensor.end()), (std::vector<uint32_t>{0x0104, 0x0204, 0x0205, 0x0104}));
}

// ---- The 8 to 12 MP cameras (13A5, 13A6, 137E, 137F) -----------------------------------

constexpr const char* kLabels13A5[] = {"CModel13A5", "CModel13A6", "CModel137E", "CModel137F"};

TEST_F(Model1377Test, The8To12MpCamerasEndTheStartOnAWrongSensorIdWithoutASensorWrite) {
  win::VirtualClockScope clock;
  for (const char* label : kLabels13A5) {
    SCOPED_TRACE(label);
    CModel1377& d = Open13A5(label, 0x0578);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StartCamera(0), kIdTimeout);
    EXPECT_TRUE(WritesIn(*cam, mark, Space::kRegister).empty());
    Unplug();
  }
}

// A region change whose sensor never answers logs the time-out and lets the stream go
// again (streaming on, legacy step 3) instead of leaving it stopped without a word; the
// older cameras' change ends at the wait (above).
TEST_F(Model1377Test, The8To12MpCamerasReleaseTheStreamWhenTheRegionChangesSensorNeverAnswers) {
  win::VirtualClockScope clock;
  CModel1377& d = Open13A5("CModel13A5", 0x0578);
  TraceLines0577 lines(kFlagSlowDevice);  // the start passes the wait, the region change does not
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({0, 0, 320, 32}), kIdTimeout);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), (Pairs{{0x0100, 1}}));
  EXPECT_EQ(LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(lines.Count("ApplyRoi: chipid timeout, chipid = 0x0578, id = 0x0577"), 1u);
  EXPECT_EQ(lines.Count("chipid mismatch"), 0u);
}

// The still switch answers its first failure (a sensor gone silent fails the restart's
// start-up), still lets the stream go, and pushes no gain onto the unstarted sensor; the
// older cameras answer only the closing legacy step.
TEST_F(Model1377Test, The8To12MpCamerasStillSwitchAnswersItsFirstFailure) {
  win::VirtualClockScope clock;
  const std::pair<const char*, HRESULT> cases[] = {{"CModel13A5", kIdTimeout}, {"CModel1397", S_OK}};
  for (const auto& [label, want] : cases) {
    SCOPED_TRACE(label);
    CModel1377& d = label == std::string("CModel1397")
                        ? OpenOn(WithId(0x0578, "SIM-M1397"), FirstRecordOf("M1397"), Row0577Of(label))
                        : Open13A5(label, 0x0578);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SwitchStill(1, 1, 0), want);
    EXPECT_EQ(d.m_resolution, 1);
    EXPECT_EQ(LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
    const Pairs sensor = WritesIn(*cam, mark, Space::kRegister);
    const bool gain = std::any_of(sensor.begin(), sensor.end(), [](const auto& p) { return p.first == 0x0205; });
    if (FAILED(want)) {
      EXPECT_FALSE(gain);
    }
    Unplug();
  }
}

TEST_F(Model1377Test, The8To12MpCamerasStillSwitchStartsTheSensorAtTheNewResolution) {
  CModel1377& d = Open13A5("CModel13A5");
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(FormatSince(*cam, mark), (std::pair<uint16_t, uint16_t>{800, 600}));
  EXPECT_EQ(d.image_width(), 800);
  // The 4 x 4 readout's window further in on the array, and 10W + 680 at speed 0.
  EXPECT_EQ(Reg(0x0344) << 8 | Reg(0x0345), 424u);
  EXPECT_EQ(Reg(0x0346) << 8 | Reg(0x0347), 318u);
  EXPECT_EQ(Reg(0x0901), 0x42u);
  EXPECT_EQ(Reg(0x0387), 0x03u);
}

// 137F's image size is first set by the start's window; the others start at full size.
TEST_F(Model1377Test, The12MpCameraTakesItsImageSizeFromTheStart) {
  for (const char* label : kLabels13A5) {
    SCOPED_TRACE(label);
    CModel1377& d = Open13A5(label);
    const bool preset = d.row().window_preset;
    EXPECT_EQ(preset, label != std::string("CModel137F"));
    EXPECT_EQ(d.image_width(), preset ? d.row().sizes[0].width : 0);
    EXPECT_EQ(d.image_height(), preset ? d.row().sizes[0].height : 0);
    ASSERT_EQ(d.StartCamera(2), S_OK);
    EXPECT_EQ(d.image_width(), d.row().sizes[2].width);
    EXPECT_EQ(d.image_height(), d.row().sizes[2].height);
    Unplug();
  }
}

TEST_F(Model1377Test, The8To12MpCamerasRegionChangeReadsTheRegionOut) {
  CModel1377& d = Open13A5("CModel13A5");
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const RoiRect r = d.AlignRoi({0, 0, 100, 10});
  ASSERT_EQ(r, (RoiRect{0, 0, 320, 32}));
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi(r), S_OK);
  EXPECT_EQ(LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(FormatSince(*cam, mark), (std::pair<uint16_t, uint16_t>{320, 32}));
  EXPECT_EQ(d.line_length(), LineLengthOf0577(d.row(), false, d.m_speed, 1, 320).line_length);
  const Pairs sensor = WritesIn(*cam, mark, Space::kRegister);
  const Pairs window = AsPairs(WindowOf0577(d.row(), 1, 320, 32, 0, 0).sensor);
  EXPECT_NE(std::search(sensor.begin(), sensor.end(), window.begin(), window.end()), sensor.end());
  EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x0100, 1}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_F(Model1377Test, StopWritesNothing) {
  CModel1377& d = OpenOn(Standard());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
