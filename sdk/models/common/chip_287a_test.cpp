// The 0x287A cameras: their arithmetic against the cameras' numbers (exposure on both
// sides of the frame with a zero line length, line lengths by record and depth, gain
// codes, regions, window and depth words), then the driver on every record's simulated
// camera: open on the chip id, start at both depths with frames, exposure, gain, speed,
// depth switch, region, temperature, the trigger members' counted trigger and black
// level, stop, and a start whose window or stream write is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/chip_287a.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

std::vector<uint16_t> Pairs(const HwList& l) {
  std::vector<uint16_t> out;
  for (const HwTriple& t : l.triples()) out.insert(out.end(), {t.reg, t.value});
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip287aArithmetic, ExposureAgainstTheFrame) {
  const struct {
    const char* name;
    uint32_t t, l, h;
    ShutterTiming want;
  } cases[] = {
      {"1 us at 246", 1, 246, 540, {1, 586, 585}},
      {"0 us", 0, 246, 540, {1, 586, 585}},
      {"600 lines", 600 * 246 / 74 + 1, 246, 540, {600, 615, 15}},
      {"10 ms at 396", 10000, 396, 540, {1869, 1884, 15}},
      {"a 32-line window", 100, 246, 32, {30, 78, 48}},
      {"line length 0", 10000, 0, 540, {1, 586, 585}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure287a(c.t, c.l, c.h), c.want);
  }
}

TEST(Chip287aArithmetic, LineLengthsByLevelLinkAndDepth) {
  const struct {
    uint16_t level;
    bool usb3, deep;
    uint32_t want;
  } cases[] = {
      {0, true, false, 984}, {0, true, true, 1584}, {0, false, false, 3144}, {0, false, true, 6288},
      {1, true, false, 492}, {1, true, true, 792},  {1, false, false, 2100}, {1, false, true, 4200},
      {2, true, false, 246}, {2, true, true, 396},  {2, false, false, 1572}, {2, false, true, 3144},
      {3, true, true, 246},  {3, false, true, 246}, {0xFFFF, false, false, 246},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.usb3 ? " USB 3" : " USB 2") << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength287a(c.level, c.usb3, c.deep), c.want);
  }
}

TEST(Chip287aArithmetic, RegionsOnTheFourPixelGrid) {
  const struct {
    RoiRect in, want;
  } cases[] = {
      {{0, 0, 100, 20}, {0, 0, 260, 32}},         {{700, 520, 720, 540}, {460, 508, 720, 540}},
      {{0, 0, 0, 0}, {0, 0, 720, 540}},           {{3, 5, 401, 103}, {0, 4, 404, 104}},
      {{0, 100, 0, 200}, {0, 100, 260, 200}},     {{100, 100, 500, 300}, {100, 100, 500, 300}},
  };
  for (const auto& c : cases) {
    const RoiRect got = AlignRoi287a(c.in, 720, 540);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.bottom, c.want.bottom);
  }
}

TEST(Chip287aArithmetic, WindowDepthAndBlackLevelWords) {
  EXPECT_EQ(Pairs(WindowList287a(720, 540, 0, 0)),
            (std::vector<uint16_t>{0x1005, 0x1000, 0x1005, 0x1100, 0x1005, 0x1200, 0x1005, 0x1300, 0x1005, 0x14E0,
                                   0x1005, 0x1502, 0x1005, 0x1624, 0x1005, 0x1702, 0xA200, 180, 0xA400, 540,
                                   0xA600, 2, 0xA800, 12}));
  EXPECT_EQ(Pairs(WindowList287a(260, 32, 460, 508)),
            (std::vector<uint16_t>{0x1005, 0x10CC, 0x1005, 0x1101, 0x1005, 0x12FC, 0x1005, 0x1301, 0x1005, 0x1414,
                                   0x1005, 0x1501, 0x1005, 0x1628, 0x1005, 0x1700, 0xA200, 65, 0xA400, 32,
                                   0xA600, 2, 0xA800, 12}));
  EXPECT_EQ(Pairs(DepthList287a(true)),
            (std::vector<uint16_t>{0x1002, 0x0801, 0x0200, 1, 0x1002, 0x0C01, 0x1002, 0x1601, 0x1003, 0x8204,
                                   0x1002, 0x0C01, 0x1002, 0x1601, 0x1002, 0x0800}));
  EXPECT_EQ(Pairs(DepthList287a(false)),
            (std::vector<uint16_t>{0x1002, 0x0801, 0x0200, 0, 0x1002, 0x0C02, 0x1002, 0x1602, 0x1003, 0x8201,
                                   0x1002, 0x0C02, 0x1002, 0x1602, 0x1002, 0x0800}));
  EXPECT_EQ(Pairs(BlackLevelList287a(0xABC)),
            (std::vector<uint16_t>{0x1002, 0x0801, 0x1004, 0x54BC, 0x1004, 0x550A, 0x1002, 0x0800}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row287a* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"Ua02_M116E", 277, "SIM-M116E", &kUa02, true},      {"Ua02_M116E_USB2", 278, "SIM-M116E-USB2", &kUa02, false},
    {"Ua03_M1170", 279, "SIM-M1170", &kUa03, true},      {"Ua03_M1170_USB2", 280, "SIM-M1170-USB2", &kUa03, false},
    {"Ua29_M117E", 418, "SIM-M117E", &kUa29, true},      {"Ua29_M117E_USB2", 419, "SIM-M117E-USB2", &kUa29, false},
    {"Ua30_M1180", 420, "SIM-M1180", &kUa30, true},      {"Ua30_M1180_USB2", 421, "SIM-M1180-USB2", &kUa30, false},
};

class Chip287aDriverTest : public cooled_a::testing::SensorWindowSimTest<CUa287a, Row287a>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  CUa287a& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  CUa287a& Started(uint8_t format = 0, uint8_t trigger = 0) {
    CUa287a& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  bool Usb3() const { return GetParam().usb3; }
  bool TriggerMember() const { return GetParam().row->trigger; }
  // The requests (counted from `mark`) before the first write of `value` to `reg` (a
  // sensor word through the window matches in either space the simulator keeps it).
  size_t RequestsBefore(size_t mark, uint32_t reg, uint32_t value) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      const bool plain = op.space == camsim::Space::kRegister && op.address == reg && op.value == value;
      const bool window = op.space == camsim::Space::kSensor && reg >= 0x1000 && reg < 0x1100 &&
                          op.address == ((reg & 0xFF) << 8 | value >> 8) && op.value == (value & 0xFF);
      if (op.kind == OpKind::kRegisterWrite && (plain || window)) return n - 1;  // its own request came first
      n += op.kind == OpKind::kVendorRequest;  // the trace keeps every request so, then what it did
    }
    return n;
  }
};

TEST_P(Chip287aDriverTest, OpensOnItsChipIdAndReadsTheVersionWhenAsked) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  EXPECT_EQ((r.info.flag & 0x80000) != 0, TriggerMember());
  CUa287a& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // the open reads no version word
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  EXPECT_EQ(d.line_length(), 246u);
  EXPECT_EQ(d.window_height(), 540u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip287aDriverTest, AWrongChipIdFailsTheOpenAfterTwoSeconds) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x287B, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_GE(Reads(0, 0xFFFF), 2 * 19u);  // about twenty reads of two requests
  EXPECT_LE(Reads(0, 0xFFFF), 2 * 22u);
  EXPECT_TRUE(ValuesOf(0, 0x1002).empty());  // no sensor write
}

TEST_P(Chip287aDriverTest, StartsAtBothDepthsWithFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CUa287a& d = Started(format);
    EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
    EXPECT_EQ(Sensor(0x0289), 0x80u);
    EXPECT_EQ(Sensor(0x028C), 0x0Cu);
    EXPECT_EQ(Sensor(0x020C), deep ? 1u : 2u);
    EXPECT_EQ(Sensor(0x0216), deep ? 1u : 2u);
    EXPECT_EQ(Sensor(0x0382), deep ? 0x04u : 0x01u);
    EXPECT_EQ(Sensor(0x0236), 0xF0u);
    EXPECT_EQ(Sensor(0x0222), TriggerMember() ? 0xF0u : 0xFFFFu);  // the trigger members' extra row
    EXPECT_EQ(Sensor(0x0200), 0u);                                  // out of standby
    EXPECT_EQ(Reg(0xA200), 720u / 4);
    EXPECT_EQ(Reg(0xA400), 540u);
    EXPECT_EQ(Reg(0xA800), 12u);
    EXPECT_EQ(d.line_length(), LineLength287a(d.m_speed, Usb3(), deep));
    EXPECT_EQ(Reg(0x8000), d.line_length());
    EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));  // both forms stream in video mode
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const ShutterTiming x = Exposure287a(10000, d.line_length(), 540);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
    EXPECT_EQ(Sensor(0x028D), x.shutter & 0xFF);
    EXPECT_EQ(Sensor(0x0208), 0u);  // released
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, 720, 540, deep ? 2 : 1, buffer_, 4);
    EXPECT_EQ(frames.size(), 3u);
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));  // twice, or the trigger of 0 frames
    EXPECT_EQ(Sensor(0x0200, mark), 1u);  // standby
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Chip287aDriverTest, ExposureGainSpeedDepthRegionAndTemperature) {
  CUa287a& d = Started();
  ASSERT_EQ(d.SetExpoTimeInternal(1), S_OK);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), 586u);
  EXPECT_EQ(Sensor(0x028D), 585u & 0xFF);
  EXPECT_EQ(Sensor(0x028E), 585u >> 8);
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);
  EXPECT_EQ(Sensor(0x0404), 0x53u);
  EXPECT_EQ(Sensor(0x0405), 0x01u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Usb3() ? 246u : 1572u});
  // RAW8 to RAW12: the depth words, the speed again at the same level, the exposure again.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Sensor(0x0382, mark), 0x04u);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Usb3() ? 396u : 3144u});
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());
  EXPECT_EQ(StreamResets(mark), 1u);
  // A region at the bottom right corner, then the whole frame.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({700, 520, 720, 540}));
  EXPECT_EQ(Sensor(0x0510, mark), 460u & 0xFF);
  EXPECT_EQ(Sensor(0x0511, mark), 460u >> 8);
  EXPECT_EQ(Sensor(0x0512, mark), 508u & 0xFF);
  EXPECT_EQ(Reg(0xA200), 260u / 4);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(d.window_height(), 32u);
  EXPECT_FALSE(ValuesOf(mark, 0x8000).empty());  // the speed, so the exposure follows the height
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 720u / 4);
  EXPECT_EQ(d.window_height(), 540u);
  // The thermometer: page 2 address 0x1D pulsed, then 0x321E / 0x321F.
  mark = cam->trace().Mark();
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(Sensor(0x021D, mark), 0u);
  EXPECT_EQ(Reads(mark, 0x321E), 2u);  // one read each, of two requests
  EXPECT_EQ(Reads(mark, 0x321F), 2u);
  EXPECT_EQ(tenths, 2463);  // a reading of 0
  // A thermometer that cannot be read answers the request's failure and leaves the value.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip287aDriverTest, TriggerAndBlackLevelOnlyOnTheTriggerMembers) {
  CUa287a& d = OpenRecord();
  stream_ = Stream();
  if (!TriggerMember()) {
    EXPECT_EQ(d.SoftwareTrigger(3), E_NOTIMPL);
    EXPECT_EQ(d.SetBlackLevel(40), E_NOTIMPL);
    EXPECT_TRUE(ValuesOf(0, 0x0A00).empty());
    return;
  }
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_TRUE(ValuesOf(0, 0x0A00).empty());  // a trigger start releases no frame
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  const std::vector<PlbFrame> frames = ReadFrames(d, 3, 720, 540, 1, buffer_, 4);
  EXPECT_EQ(frames.size(), 3u);
  // A refused zero write is answered and the count never written.
  mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(2)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  // The mode switch follows the stored mode.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(StreamResets(mark), 1u);
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  ASSERT_EQ(d.SetBlackLevel(0x123), S_OK);
  EXPECT_EQ(Sensor(0x0454), 0x23u);
  EXPECT_EQ(Sensor(0x0455), 0x01u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start whose window or first frame count is refused: the trigger members answer the
// failure (they used to answer success with no window or no stream); the others answer
// the last frame count as they always did.
TEST_P(Chip287aDriverTest, ARefusedWindowOrStreamWriteIsAnswered) {
  CUa287a& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.InitSensor(), S_OK);
  const size_t to_window = RequestsBefore(mark, 0x1005, 0x1000);
  const size_t to_stream = RequestsBefore(mark, 0x0A00, 0);
  ASSERT_LT(to_window, to_stream);
  for (const size_t after : {to_window, to_stream}) {
    SCOPED_TRACE(::testing::Message() << "refused after " << after << " requests");
    mark = cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_after = uint32_t(after);
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const HRESULT hr = d.InitSensor();
    cam->SetFaults({});
    if (TriggerMember()) {
      EXPECT_TRUE(FAILED(hr));
      if (after == to_window) {
        EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());
      }
      if (after == to_stream) {
        EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{});  // never released
      }
    } else {
      EXPECT_EQ(hr, S_OK);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Chip287aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
