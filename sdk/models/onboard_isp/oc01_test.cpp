// The colour 0x273A camera with on-camera processing (Oc01): its arithmetic against the
// camera's numbers (exposure in both modes with a zero line length, line lengths by
// link, mode and depth, regions in both modes, the gain floor), then the driver on both
// records' simulated cameras: open with the version byte and word, start at every
// resolution index and depth with the processor set-up and frames with time stamps and
// sequence numbers, the version range across its bounds, the processor's enable
// decision at each start, a refused processor write, speed, the format change, gain,
// region, temperature, the still switch and stop. The camera has no frame-rate control:
// no precise value reaches its arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/onboard_isp/oc01.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Oc01Arithmetic, ExposureInBothModes) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t mode;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      {"0 us", 0, 736, 0, 1080, {1, 1126, 1125}},
      {"1000 us at 540", 1000, 540, 0, 1080, {92, 1126, 1034}},         // 91.67 + 0.5
      {"past the frame", 100000, 540, 0, 1080, {9167, 9182, 15}},       // 9166.67 + 0.5
      {"mode 1 keeps 586 whatever H", 1000, 420, 1, 32, {118, 586, 468}},  // 117.86 + 0.5
      {"a 40-line window in mode 0", 100, 270, 0, 40, {18, 86, 68}},    // 18.33 + 0.5
      {"line length 0", 100000, 0, 0, 1080, {1, 1126, 1125}},
      {"line length 0, mode 1", 100000, 0, 1, 540, {1, 586, 585}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 0, 1080, {1, 1126, 1125}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOc01(c.t, c.l, c.mode, c.h), c.want);
  }
}

TEST(Oc01Arithmetic, LineLengthsByLinkModeAndDepth) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t want;
  } cases[] = {
      {0, true, 0, false, 540},   {0, true, 1, false, 420},   {1, true, 0, false, 360},  {1, true, 0, true, 720},
      {1, true, 1, true, 660},    {2, true, 0, false, 270},   {2, true, 1, false, 260},  {0, false, 0, false, 6000},
      {0, false, 1, true, 5640},  {1, false, 0, false, 3000}, {1, false, 1, false, 1410}, {2, false, 0, true, 4000},
      {2, false, 1, false, 1000}, {3, true, 0, false, 660},   {3, false, 1, false, 660}, {9, true, 0, true, 1320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.usb3 ? " USB 3" : " USB 2") << " mode " << int(c.mode)
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthOc01(c.level, c.usb3, c.mode, c.deep), c.want);
  }
}

TEST(Oc01Arithmetic, RegionsWindowsAndTheGainFloor) {
  const struct {
    uint8_t mode;
    RoiRect in, want;
  } cases[] = {
      {0, {8, 8, 100, 40}, {8, 8, 280, 40}},    {0, {0, 0, 0, 0}, {0, 0, 1440, 1080}},
      {0, {1430, 1070, 1440, 1080}, {1168, 1048, 1440, 1080}},
      {1, {3, 3, 101, 101}, {0, 0, 104, 104}},  {1, {10, 10, 20, 20}, {8, 8, 24, 20}},
  };
  for (const auto& c : cases) {
    const RoiRect got = AlignRoiOc01(c.in, c.mode);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  EXPECT_EQ(WindowListOc01(0, 280, 40, 8, 1040).triples().size(), 12u);
  EXPECT_EQ(WindowListOc01(1, 720, 540, 0, 0).triples().size(), 4u);
  EXPECT_TRUE(WindowListOc01(2, 720, 540, 0, 0).triples().empty());
  // Below 100 % the gain is 100 %: no logarithm of 0.
  for (const uint16_t low : {uint16_t(0), uint16_t(50)}) {
    EXPECT_EQ(uncooled_a::GainList0404(low).triples().size(), uncooled_a::GainList0404(100).triples().size());
    EXPECT_EQ(uncooled_a::GainTenthsDb(low), 0u);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Oc01_M11D0", 330, "SIM-M11D0", true}, {"Oc01_M11D0_USB2", 331, "SIM-M11D0-USB2", false}};

class Oc01DriverTest : public cooled_a::testing::SensorWindowSimTest<COc01, RowOc01>,
                       public ::testing::WithParamInterface<Record> {
 protected:
  COc01& OpenRecord(const char* model = nullptr) {
    return Open(GetParam().record, model != nullptr ? model : GetParam().model, kOc01);
  }
  COc01& Started(uint8_t resolution, uint8_t format, const char* model = nullptr) {
    COc01& d = OpenRecord(model);
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == request;
    return n;
  }
  // Requests answered since `mark` before the first write to `reg`.
  size_t RequestsBeforeWrite(size_t mark, uint32_t reg) const {
    size_t requests = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kRegisterWrite && op.address == reg) return requests - 1;  // its own came first
      requests += op.kind == OpKind::kVendorRequest;
    }
    return requests;
  }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Oc01DriverTest, OpensOnItsChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  EXPECT_NE(r.info.flag & 0x40000u, 0u);
  COc01& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  const size_t version_reads = Reads(0, 0xFEFF);
  EXPECT_GE(version_reads, 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0202);
  EXPECT_EQ(Reads(0, 0xFEFF), version_reads);  // answered from the open's copy
  EXPECT_TRUE(d.in_range());
  EXPECT_EQ(d.GetCaps() & 0x20000u, 0x20000u);  // the byte reads 56
  EXPECT_EQ(d.line_length(), 736u);
  EXPECT_EQ(d.window_height(), 1080u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kOc01, 0x273B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(SensorValues(0, 0x0200).empty());  // no sensor write
}

// The version word decides trailer and processor: a read that fails fails the open.
TEST_P(Oc01DriverTest, AFailedVersionReadFailsTheOpen) {
  OpenRecord();
  size_t to_version = 0;
  size_t requests = 0;
  for (const camsim::Op& op : cam->trace().Since(0)) {
    if (op.kind == OpKind::kRegisterRead && op.address == 0xFEFF) {
      to_version = requests - 1;
      break;
    }
    requests += op.kind == OpKind::kVendorRequest;
  }
  ASSERT_GT(to_version, 0u);
  Unplug();
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  camsim::Faults faults;
  faults.stall_after = uint32_t(to_version);
  faults.stall_next = 2;  // a register read is two requests
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<COc01>(kOc01, Models().at(GetParam().record), config.get(), sim.Path(*cam));
  EXPECT_TRUE(FAILED(driver->OpenUSB(nullptr)));
}

TEST_P(Oc01DriverTest, StartsAtEveryIndexAndDepthWithTheProcessorAndStampedFrames) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != RAW8;
      const uint32_t w = resolution == 0 ? 1440 : 720, h = resolution == 0 ? 1080 : 540;
      COc01& d = Started(resolution, format);
      EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby around the tables
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0289), 0xB0u);
      EXPECT_EQ(Sensor(0x0426), 0x02u);
      EXPECT_EQ(Sensor(0x120E), 0x48u);  // the high-depth words at either depth
      EXPECT_EQ(Sensor(0x0369), 0xB0u);
      EXPECT_EQ(Sensor(0x0236), 0xF0u);
      EXPECT_EQ(Sensor(0x020D), resolution == 0 ? 0x00u : 0x11u);
      EXPECT_EQ(Reg(0x2000), resolution);
      EXPECT_EQ(Reg(0xA200), w / 8);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA800), resolution == 0 ? 14u : 12u);
      EXPECT_EQ(Reg(0x8000), LineLengthOc01(d.m_speed, Usb3(), resolution, deep));
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      // The camera's white balance and matrix on; then, after the stream, the processor.
      EXPECT_EQ(Reg(0xFC00), 1u);
      EXPECT_EQ(Reg(0xF800), 1u);
      const auto writes = Writes(0);
      const Values tail = [&] {
        Values v;
        for (size_t i = writes.size() - 5; i < writes.size(); ++i) v.push_back(writes[i].first << 16 | writes[i].second);
        return v;
      }();
      EXPECT_EQ(tail, (Values{0xF2000001, 0xFA000001, 0xF4000004, 0xF6000002, 0xEE000001}));
      EXPECT_EQ(writes[writes.size() - 6], (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const ShutterTiming x = ExposureOc01(10000, d.line_length(), resolution, 1080);
      EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 60);
      ASSERT_EQ(frames.size(), 2u);
      for (const PlbFrame& f : frames) EXPECT_EQ(f.info.flag & 3u, 3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      EXPECT_EQ(frames[0].trailer_length, 60u);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(Sensor(0x0200, mark), 1u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// Below 0x0202 and from 0x1000 the firmware sends the 52-byte trailer without time
// stamp or sequence number and gets no 0xEE00; 0x0FFF is still current.
TEST_P(Oc01DriverTest, TheVersionRangeAcrossItsBounds) {
  if (!Usb3()) GTEST_SKIP() << "the firmware variants are USB 3 cameras";
  const struct {
    const char* model;
    bool in_range;
  } cases[] = {{"SIM-M11D0-V0201", false}, {"SIM-M11D0", true}, {"SIM-M11D0-V0FFF", true}, {"SIM-M11D0-V1000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    COc01& d = Started(0, RAW8, c.model);
    EXPECT_EQ(d.in_range(), c.in_range);
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.in_range ? Values{1} : Values{});
    EXPECT_EQ(Reg(0xF400), 4u);  // one set of codes either way
    EXPECT_EQ(Reg(0xF600), 2u);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 280, 40}));
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 280, 40, 1, buffer_, 60);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, c.in_range ? 60u : 52u);
      EXPECT_EQ(f.info.flag & 3u, c.in_range ? 3u : 0u);
      if (!c.in_range) {
        EXPECT_EQ(f.info.timestamp, 0u);
      }
    }
    Unplug();
  }
}

// "isp" is read at each start: -1 writes the processor off and the rest of its set-up
// still; 0 follows the raw option; 1 is on even raw.
TEST_P(Oc01DriverTest, TheProcessorEnableIsDecidedAtEachStart) {
  COc01& d = OpenRecord();
  stream_ = Stream();
  const struct {
    int32_t isp;
    bool raw;
    uint32_t enable;
  } cases[] = {{-1, false, 0}, {0, true, 0}, {1, true, 1}, {0, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "isp " << c.isp << (c.raw ? ", raw" : ""));
    config->isp = c.isp;
    config->raw = c.raw;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xF200), Values{c.enable});
    EXPECT_EQ(ValuesOf(mark, 0xFA00), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0xF400), Values{4});
    EXPECT_EQ(ValuesOf(mark, 0xF600), Values{2});
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
    d.StopCamera();
  }
}

// A refused processor write ends the start with its failure, and 0xEE00 is never written.
TEST_P(Oc01DriverTest, ARefusedProcessorWriteFailsTheStart) {
  COc01& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t before = RequestsBeforeWrite(mark, 0xF400);
  d.StopCamera();
  camsim::Faults faults;
  faults.stall_after = uint32_t(before);
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0xF600).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

TEST_P(Oc01DriverTest, SpeedFormatGainRegionAndTemperature) {
  COc01& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Usb3() ? 360u : 3000u});
  // A format change writes the camera's sample depth and the speed, no sensor word but
  // the exposure the pipeline base applies again after the speed.
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "to RAW12" : "to RAW8");
    d.m_pixel_format = deep ? RAW12 : RAW8;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    const auto writes = Writes(mark);
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0], (std::pair<uint32_t, uint32_t>{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(writes[1], (std::pair<uint32_t, uint32_t>{0x8000, LineLengthOc01(1, Usb3(), 0, deep)}));
    EXPECT_EQ(writes[2].first, 0x4000u);
    EXPECT_EQ(writes[3].first, 0x5000u);
    for (const auto& [reg, value] : Writes(mark, camsim::Space::kSensor))
      EXPECT_TRUE(reg == 0x0208 || (reg >= 0x028D && reg <= 0x028F)) << std::hex << reg;
  }
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);
  EXPECT_EQ(Sensor(0x0404), 0x53u);
  EXPECT_EQ(Sensor(0x0405), 0x01u);
  // {8, 8, 100, 40} becomes 280 wide, its rows counted from the bottom.
  const RoiRect r = d.AlignRoi({8, 8, 100, 40});
  EXPECT_EQ(r.right, 280);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Sensor(0x0510, mark), 8u);
  EXPECT_EQ(Sensor(0x0512, mark), (1080u - 40) & 0xFF);
  EXPECT_EQ(Sensor(0x0513, mark), (1080u - 40) >> 8);
  EXPECT_EQ(Reg(0xA200), 272u / 8);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.window_height(), 32u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed again
  int16_t tenths = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(Reads(mark, 0x121E), 2u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The still switch stores the index and changes the mode with the stream stopped; the
// exposure stays as it was (only the window's speed write applies it again, unscaled)
// and the processor is not written.
TEST_P(Oc01DriverTest, StillSwitchChangesTheModeOnly) {
  COc01& d = Started(1, RAW8);
  d.m_expo_min = 10000;  // no pipeline object: the exposure range's lower bound is e
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(d.mode(), 0);
  EXPECT_EQ(Sensor(0x020D, mark), 0x00u);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(Reg(0xA200), 1440u / 8);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));
  const ShutterTiming unscaled = ExposureOc01(10000, d.line_length(), 0, 1080);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), unscaled.frame);
  EXPECT_TRUE(ValuesOf(mark, 0xF200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  EXPECT_EQ(d.mode(), 1);
  EXPECT_EQ(Sensor(0x020D, mark), 0x11u);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Oc01DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
