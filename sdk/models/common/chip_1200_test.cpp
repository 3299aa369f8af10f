// The 0x1200 and 0x1252 cameras (Ua20, Ua25): their arithmetic against the cameras'
// numbers (exposure on both sides of the count-back, at the frame limits and with a zero
// line length; line lengths by level, link, resolution and depth; both gain laws; Ua25's
// window by FPGA version and its readout modes), then the driver on every record's
// simulated camera: open on the chip ids with the version word where the model reads
// one, start at every resolution and depth with frames, exposure, gain, speed and depth,
// no region, the still switch, stop, and the failures the sequences answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/chip_1200.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip1200Arithmetic, ExposureCountsBackFromTheModesFrame) {
  const struct {
    const char* name;
    const Row1200* row;
    uint32_t t, l;
    uint8_t r;
    ShutterTiming want;
  } cases[] = {
      {"Ua20 L 5000, 10,000 us", &kUa20, 10000, 5000, 0, {48, 3120, 3072}},
      {"Ua20 binned frame", &kUa20, 0, 1360, 1, {1, 2275, 2274}},
      {"Ua20 200,000 lines saturate", &kUa20, 25000, 3, 0, {200000, 0x1FFFF, 10}},
      {"Ua20 below the limit", &kUa20, 16382, 3, 0, {131056, 131066, 10}},
      {"Ua20 at the limit", &kUa20, 16383, 3, 0, {131064, 0x1FFFF, 10}},
      {"Ua20 line length 0", &kUa20, 10000, 0, 0, {1, 3120, 3119}},
      {"Ua25 200,000 lines", &kUa25, 25000, 9, 0, {200000, 200010, 10}},
      {"Ua25 index 2, L 1200, 1000 us", &kUa25, 1000, 1200, 2, {60, 3984, 3924}},
      {"Ua25 last count-back line", &kUa25, 3957, 72, 0, {3957, 3968, 11}},
      {"Ua25 first long exposure", &kUa25, 3958, 72, 1, {3958, 3968, 10}},
      {"Ua25 past 32 bits counts as 1", &kUa25, 0xFFFFFFFFu, 1, 0, {1, 3968, 3967}},
      {"Ua25 frame saturates at 32 bits", &kUa25, 0xFFFFFFFFu, 72, 0, {0xFFFFFFFFu, 0xFFFFFFFFu, 10}},
      {"Ua25 line length 0", &kUa25, 10000, 0, 2, {1, 3984, 3983}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure1200(*c.row, c.t, c.l, c.r), c.want);
  }
  // The writes: shutter low and high byte through the window, then the frame length.
  EXPECT_EQ(ExposureList1200({48, 0x1FFFF, 0x0C00}).triples(),
            (std::vector<HwTriple>{{kTargetFpga, 0x1000, 0x0B00}, {kTargetFpga, 0x1000, 0x0C0C},
                                   {kTargetFpga, 0x4000, 1}, {kTargetFpga, 0x5000, 0xFFFF}}));
}

TEST(Chip1200Arithmetic, LineLengthsByLevelLinkResolutionAndDepth) {
  const struct {
    const Row1200* row;
    uint16_t level;
    bool usb3;
    uint8_t r;
    bool deep;
    uint32_t want;
  } cases[] = {
      {&kUa20, 0, false, 0, false, 5000}, {&kUa20, 0, false, 0, true, 10000}, {&kUa20, 0, true, 0, true, 2160},
      {&kUa20, 1, true, 1, false, 460},   {&kUa20, 2, false, 1, false, 680},  {&kUa20, 2, true, 0, false, 1080},
      {&kUa20, 3, true, 0, false, 880},   {&kUa20, 3, false, 1, true, 1760},  {&kUa20, 0xFFFF, true, 1, true, 880},
      {&kUa25, 0, true, 0, false, 7000},  {&kUa25, 0, true, 1, false, 2400},  {&kUa25, 0, true, 2, true, 1200},
      {&kUa25, 1, false, 1, false, 4500}, {&kUa25, 5, true, 1, false, 1200},  {&kUa25, 2, false, 2, true, 2400},
      {&kUa25, 0, false, 0, true, 48000}, {&kUa25, 0xFFFF, false, 0, false, 12000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << " r " << int(c.r) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength1200(*c.row, c.level, c.usb3, c.r, c.deep), c.want);
  }
}

TEST(Chip1200Arithmetic, GainBytesByTheTwoLaws) {
  const struct {
    GainLaw1200 law;
    uint32_t gain;
    uint32_t low, high;
  } cases[] = {
      {GainLaw1200::kIntegerQuotient, 100, 0x00, 0},  {GainLaw1200::kIntegerQuotient, 400, 0x00, 6},
      {GainLaw1200::kIntegerQuotient, 300, 0x56, 5},  {GainLaw1200::kIntegerQuotient, 1500, 0x78, 7},
      {GainLaw1200::kIntegerQuotient, 0, 0x00, 0},    {GainLaw1200::kIntegerQuotient, 50, 0x00, 0},
      {GainLaw1200::kDoubleQuotient, 100, 0x00, 0},   {GainLaw1200::kDoubleQuotient, 400, 0x00, 6},
      {GainLaw1200::kDoubleQuotient, 300, 0x55, 5},   {GainLaw1200::kDoubleQuotient, 1500, 0x77, 7},
      {GainLaw1200::kDoubleQuotient, 0, 0x00, 0},     {GainLaw1200::kDoubleQuotient, 99, 0x00, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.law == GainLaw1200::kIntegerQuotient ? "Ua20 " : "Ua25 ") << c.gain);
    EXPECT_EQ(GainList1200(c.law, c.gain).triples(),
              (std::vector<HwTriple>{{kTargetFpga, 0x1000, uint16_t(0x0900 | c.low)},
                                     {kTargetFpga, 0x1000, uint16_t(0x0A00 | c.high)}}));
  }
}

TEST(Chip1200Arithmetic, Ua25WindowByIndexAndFpgaVersion) {
  const struct {
    uint8_t r;
    uint32_t w, h;
    uint16_t version;
    uint16_t a200, a600, a800;
  } cases[] = {
      {0, 5200, 3888, 0x0600, 1300, 34, 40}, {0, 5200, 3888, 0x04FF, 520, 12, 40},
      {0, 5200, 3888, 0x1000, 520, 12, 40},  {1, 2592, 1944, 0x0500, 648, 16, 14},
      {1, 2592, 1944, 0x1000, 432, 11, 14},  {2, 1728, 1296, 0x0FFF, 432, 11, 14},
      {2, 1728, 1296, 0x0100, 432, 11, 14},  {5, 5200, 3888, 0x0600, 1300, 34, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.r) << " version " << std::hex << c.version);
    EXPECT_EQ(WindowList1252(c.r, c.w, c.h, c.version).triples(),
              (std::vector<HwTriple>{{kTargetFpga, 0xA200, c.a200},
                                     {kTargetFpga, 0xA400, uint16_t(c.h)},
                                     {kTargetFpga, 0xA600, c.a600},
                                     {kTargetFpga, 0xA800, c.a800}}));
  }
}

TEST(Chip1200Arithmetic, Ua25ReadoutModes) {
  const struct {
    uint8_t r;
    std::vector<uint16_t> bytes;  // 0x0003-0x0007
  } cases[] = {
      {0, {0x00, 0x00, 0x03, 0x10, 0x00}},
      {1, {0x22, 0x09, 0x11, 0x50, 0x00}},
      {2, {0x33, 0x1A, 0x19, 0x10, 0x00}},
      {3, {0x00, 0x00, 0x03, 0x10, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.r));
    std::vector<HwTriple> want;
    for (uint16_t k = 0; k < 5; ++k) want.push_back({kTargetFpga, 0x1000, uint16_t((0x03 + k) << 8 | c.bytes[k])});
    EXPECT_EQ(ReadoutModeList1252(c.r).triples(), want);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row1200* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"Ua20_M4002", 312, "SIM-M4002", &kUa20, true},
    {"Ua20_M4002_USB2", 313, "SIM-M4002-USB2", &kUa20, false},
    {"Ua25_M1233", 322, "SIM-M1233", &kUa25, true},
    {"Ua25_M1233_USB2", 323, "SIM-M1233-USB2", &kUa25, false},
};

class Chip1200DriverTest : public cooled_a::testing::SensorWindowSimTest<CUa1200, Row1200>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  const Row1200& Row() const { return *GetParam().row; }
  bool Ua20() const { return GetParam().row == &kUa20; }
  CUa1200& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  const OstrelResolution& Size(uint8_t r) const { return Models().at(GetParam().record)->info.res[r]; }
  uint8_t Resolutions() const { return uint8_t(Models().at(GetParam().record)->info.preview); }
  // Frames of resolution `r` at the depth the camera was given: Ua25's camera sends the
  // window it was programmed with, Ua20's (which has none) the mode's frame.
  void StreamFrames(uint8_t r, bool deep, uint32_t trailer) {
    stream_.reset();
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.frame.trailer.length = trailer;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    settings.frame.geometry.width = Size(r).width;
    settings.frame.geometry.height = Size(r).height;
    if (deep) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
  }
  CUa1200& Started(CUa1200& d, uint8_t r, uint8_t format = 0) {
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(r), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  size_t SensorWrites(size_t mark) const { return Writes(mark, camsim::Space::kSensor).size(); }
  size_t Frames(size_t mark) const { return cam->trace().CountSince(mark, OpKind::kFrame); }
};

TEST_P(Chip1200DriverTest, OpensOnItsChipIdWithTheVersionWordWhereTheModelReadsOne) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUa1200& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), Ua20() ? 0u : 2u);  // a register read is two requests
  EXPECT_EQ(d.line_length(), Ua20() ? 3360u : 1000u);
  // Ua20 reads the version word at every call, Ua25 answers the open's.
  size_t mark = cam->trace().Mark();
  for (int i = 0; i < 2; ++i) {
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, Ua20() ? 0x0100 : 0x0600);
  }
  EXPECT_EQ(Reads(mark, 0xFEFF), Ua20() ? 4u : 0u);
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  // Ua25 takes the sensor's 0x1200 revision too; Ua20 only its own id.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1200, 0xFFFF), S_OK);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1252, 0xFFFF),
            Ua20() ? HRESULT(0x8007001F) : S_OK);
}

// Every 30 ms for 2 s, then the time-out; no version word and no sensor write.
TEST_P(Chip1200DriverTest, AnotherChipIdFailsTheOpenAfterTwoSeconds) {
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1201, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_GE(win::SteadyMs() - start, 2000u);
  EXPECT_GE(Reads(0, 0xFFFF), 2 * 65u);
  EXPECT_LE(Reads(0, 0xFFFF), 2 * 69u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(SensorWrites(0), 0u);
}

// Ua25's open answers its version read: a refused read fails it, so no camera runs on a
// guessed trailer and window.
TEST_P(Chip1200DriverTest, AFailedVersionReadFailsUa25sOpen) {
  if (Ua20()) GTEST_SKIP() << "Ua20 reads no version word at open";
  OpenRecord();
  size_t requests = 0;
  for (const camsim::Op& op : cam->trace().Since(0)) {
    if (op.kind == OpKind::kRegisterRead && op.address == 0xFEFF) break;
    requests += op.kind == OpKind::kVendorRequest;
  }
  Unplug();
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  camsim::Faults faults;
  faults.stall_after = uint32_t(requests - 1);  // the read's own request came first
  faults.stall_next = 2;
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CUa1200>(Row(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
  EXPECT_TRUE(FAILED(driver->OpenUSB(nullptr)));
  cam->SetFaults({});
}

TEST_P(Chip1200DriverTest, StartsAtEveryResolutionAndDepthWithFrames) {
  ASSERT_EQ(Resolutions(), Ua20() ? 2 : 3);
  for (uint8_t r = 0; r < Resolutions(); ++r) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(r) << " format " << int(format));
      const bool deep = format != 0;
      CUa1200& d = OpenRecord();
      StreamFrames(r, deep, Ua20() ? 4 : 60);
      Started(d, r, format);
      if (Ua20()) {
        EXPECT_EQ(Sensor(0x0003), r != 0 ? 0x33u : 0x00u);  // the mode list
        EXPECT_EQ(Sensor(0x00B6), r != 0 ? 0x67u : 0x47u);
        EXPECT_EQ(Sensor(0x0357), 0x00u);
        EXPECT_EQ(Sensor(0x0701), 0x19u);  // table G1's last row
        EXPECT_EQ(Sensor(0x00CE), 0x0Eu);  // table G2's
        EXPECT_EQ(SensorValues(0, 0x00CC), Values{0});
        // 10 + 32 + 47 table rows, three start writes, one exposure's two.
        EXPECT_EQ(SensorWrites(0), 10u + 32 + 47 + 3 + 2);
        EXPECT_EQ(ValuesOf(0, 0x2000), Values{r != 0 ? 1u : 0u});
        EXPECT_EQ(SensorValues(0, 0x0000), (Values{0x06, 0x04}));
        EXPECT_TRUE(ValuesOf(0, 0xA200).empty());  // no camera window
      } else {
        EXPECT_EQ(Sensor(0x03A1), 0x01u);  // table H1
        EXPECT_EQ(SensorValues(0, 0x010A), Values{0});
        EXPECT_EQ(Sensor(0x0537), 0x11u);  // table H2
        EXPECT_EQ(SensorValues(0, 0x0008), Values{0});
        EXPECT_EQ(ValuesOf(0, 0x2000), Values{r});
        EXPECT_EQ(Sensor(0x0003), (Values{0x00, 0x22, 0x33})[r]);
        EXPECT_EQ(Sensor(0x0006), (Values{0x10, 0x50, 0x10})[r]);
        EXPECT_EQ(Reg(0xA200), Size(r).width / 4);
        EXPECT_EQ(Reg(0xA400), Size(r).height);
        EXPECT_EQ(Reg(0xA600), (Values{34, 16, 11})[r]);
        EXPECT_EQ(Reg(0xA800), (Values{40, 14, 14})[r]);
        EXPECT_EQ(SensorValues(0, 0x0000), (Values{0x02, 0x00}));
      }
      EXPECT_EQ(Sensor(0x0001), 0x11u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(d.line_length(), LineLength1200(Row(), d.m_speed, GetParam().usb3, r, deep));
      EXPECT_EQ(ValuesOf(0, 0x8000), Values{d.line_length()});
      EXPECT_FALSE(ValuesOf(0, 0x5000).empty());  // the speed brings the exposure
      EXPECT_EQ(ValuesOf(0, 0x0A00), Values{1});
      const size_t mark = cam->trace().Mark();
      EXPECT_EQ(ReadFrames(d, 1, Size(r).width, Size(r).height, deep ? 2 : 1, buffer_, 60).size(), 1u);
      EXPECT_EQ(Frames(mark), 1u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// A repeated request (the still flag the pipeline's grab sets) reads a second frame into
// the same buffer on Ua20; Ua25 reads once.
TEST_P(Chip1200DriverTest, ARepeatedRequestReadsTwiceOnUa20) {
  CUa1200& d = OpenRecord();
  StreamFrames(1, false, Ua20() ? 4 : 60);
  Started(d, 1);
  const size_t mark = cam->trace().Mark();
  buffer_.assign(size_t(Size(1).width) * Size(1).height + 64, 0);
  PlbFrame frame;
  frame.data = buffer_.data();
  frame.still = 1;
  EXPECT_EQ(d.ReadFrame(frame, Size(1).width, Size(1).height, nullptr), 1);
  EXPECT_EQ(Frames(mark), Ua20() ? 2u : 1u);
}

TEST_P(Chip1200DriverTest, ExposureGainSpeedAndDepth) {
  CUa1200& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  const uint32_t l = GetParam().usb3 ? (Ua20() ? 2160 : 7000) : (Ua20() ? 5000 : 24000);
  EXPECT_EQ(Reg(0x8000), l);
  EXPECT_EQ(d.line_length(), l);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const ShutterTiming t = Exposure1200(Row(), 10000, l, 0);
  EXPECT_EQ(SensorValues(mark, 0x000B), Values{t.shutter & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x000C), Values{t.shutter >> 8});
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{t.frame >> 16});
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{t.frame & 0xFFFF});
  if (Ua20() && !GetParam().usb3) {
    EXPECT_EQ(t, (ShutterTiming{48, 3120, 3072}));
  }
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(Sensor(0x0009), 0x00u);
  EXPECT_EQ(Sensor(0x000A), 6u);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // the floor: unity, no division by 0
  EXPECT_EQ(Sensor(0x000A), 0u);
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{GetParam().usb3 ? l : 2 * l});
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());  // the exposure again
  // No region: the window is never written.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 16, 400, 300}));
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Exposure and gain send every write whatever the one before answered; the last write's
// answer is theirs.
TEST_P(Chip1200DriverTest, ExposureAndGainSendEveryWriteAndAnswerTheLast) {
  CUa1200& d = Started(OpenRecord(), 0);
  for (const bool gain : {false, true}) {
    SCOPED_TRACE(gain ? "gain" : "exposure");
    const size_t mark = cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_EQ(gain ? d.SetExpoGainInternal(200) : d.SetExpoTimeInternal(5000), S_OK);
    cam->SetFaults({});
    // The refused first write is not kept; the last one is.
    EXPECT_EQ(gain ? SensorValues(mark, 0x000A).size() : ValuesOf(mark, 0x5000).size(), 1u);
    EXPECT_EQ(gain ? SensorValues(mark, 0x0009).size() : SensorValues(mark, 0x000B).size(), 0u);
    faults.stall_after = gain ? 1 : 3;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(gain ? d.SetExpoGainInternal(200) : d.SetExpoTimeInternal(5000)));
    cam->SetFaults({});
  }
}

TEST_P(Chip1200DriverTest, StillSwitchToEveryBinnedModeAndBackThenStopAndClose) {
  CUa1200& d = Started(OpenRecord(), 0);
  for (uint8_t r = 1; r < Resolutions(); ++r) {
    SCOPED_TRACE(int(r));
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(r, 1, 0), S_OK);
    EXPECT_EQ(d.resolution(), r);
    const uint32_t l = LineLength1200(Row(), d.m_speed, GetParam().usb3, r, false);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{l});
    EXPECT_EQ(d.line_length(), l);
    const ShutterTiming t = Exposure1200(Row(), d.PlbGetExpoTime(), l, r);
    EXPECT_EQ(ValuesOf(mark, 0x5000), Values{t.frame & 0xFFFF});
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{r != 0 && Ua20() ? 1u : r});
    if (Ua20()) {
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{1});
      EXPECT_EQ(Sensor(0x0003, mark), 0x33u);
      EXPECT_EQ(Sensor(0x0701, mark), 0x19u);  // the tables again
      EXPECT_EQ(SensorValues(mark, 0x0000), (Values{0x06, 0x04}));
    } else {
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
      EXPECT_EQ(SensorValues(mark, 0x0000), (Values{0x03, 0x02, 0x00}));  // standby around the mode
      EXPECT_EQ(Sensor(0x0003, mark), (Values{0x00, 0x22, 0x33})[r]);
      EXPECT_EQ(ValuesOf(mark, 0xA200), Values{Size(r).width / 4});
      EXPECT_EQ(Sensor(0x03A1, mark), 0xFFFFu);  // no start table
    }
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength1200(Row(), d.m_speed, GetParam().usb3, 0, false)});
  if (Ua20()) {
    EXPECT_EQ(Sensor(0x0003, mark), 0x00u);
  }
  mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0000), Values{3});
  // Close: no cooler or fan to switch off, so nothing more reaches the camera.
  mark = cam->trace().Mark();
  d.CloseUSB();
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The first refused write of a start table ends the start with its code; nothing after
// it reaches the camera.
TEST_P(Chip1200DriverTest, ARefusedStartTableWriteEndsTheStart) {
  CUa1200& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 20;  // inside the second table
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  EXPECT_TRUE(SensorValues(mark, 0x0001).empty());
}

// Ua20's still switch passes over its mode tables' failures and answers the start pairs;
// Ua25's ends at a refused start pair with its code and never runs the stream the sensor
// did not leave standby for. A refused last start pair is the switch's answer on both.
TEST_P(Chip1200DriverTest, StillSwitchFailures) {
  CUa1200& d = Started(OpenRecord(), 0);
  // The requests of a clean switch before the write of `data` to sensor `reg`.
  const auto requests_before = [&](uint32_t reg, uint32_t data) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
    size_t requests = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kRegisterWrite && op.space == camsim::Space::kSensor && op.address == reg &&
          op.value == data)
        return uint32_t(requests - 1);  // its own request came first
      requests += op.kind == OpKind::kVendorRequest;
    }
    ADD_FAILURE() << "no write of " << data << " to " << reg;
    return uint32_t(0);
  };
  const auto refused = [&](uint32_t after) {
    camsim::Faults faults;
    faults.stall_after = after;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const HRESULT hr = d.SwitchStill(1, 1, 0);
    cam->SetFaults({});
    return hr;
  };
  const uint32_t first = Ua20() ? requests_before(0x004D, 0x10) : requests_before(0x0000, 0x02);
  size_t mark = cam->trace().Mark();
  const HRESULT hr = refused(first);
  if (Ua20()) {
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Sensor(0x0054, mark), 0xFFFFu);  // table G1 ended
    EXPECT_EQ(Sensor(0x00CE, mark), 0x0Eu);    // table G2 ran
    EXPECT_EQ(SensorValues(mark, 0x0000), (Values{0x06, 0x04}));
  } else {
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(SensorValues(mark, 0x0000), Values{0x03});
    EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  }
  const uint32_t last = requests_before(0x0001, 0x11);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(refused(last)));
  EXPECT_TRUE(SensorValues(mark, 0x0001).empty());
}

// An old FPGA word: the narrower window at index 0 and four trailer bytes.
TEST_P(Chip1200DriverTest, Ua25OnAnOldFpgaTakesTheOldWindowAndTheShortTrailer) {
  if (Ua20()) GTEST_SKIP() << "Ua20 has no camera window";
  CUa1200& d = OpenWithVersion(GetParam().record, GetParam().model, Row(), 0x04FF);
  // The camera sends the frame of the resolution with the old boards' four bytes.
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.frame.trailer.length = 4;
  settings.frame.geometry = {5200, 3888, camsim::PixelEncoding::kRaw8, 8};
  stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
  Started(d, 0);
  EXPECT_EQ(Reg(0xA200), 520u);
  EXPECT_EQ(Reg(0xA600), 12u);
  EXPECT_EQ(ReadFrames(d, 1, 5200, 3888, 1, buffer_, 4).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip1200DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
