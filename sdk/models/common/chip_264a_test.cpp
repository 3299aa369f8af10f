// The 0x264A cameras (Ua11, Ua14): their arithmetic against the cameras' numbers
// (exposure on both sides of the frame with a zero line length, line lengths by model,
// level, link, resolution and depth, regions in both resolutions), then the driver on
// every record's simulated camera: open on either chip id with the version word, start
// in both resolutions at both depths with frames, the version words that drop the
// readout-mode register, the long trailer and the second thermometer, exposure, gain,
// speed, depth, regions counted from the bottom, the still switch and stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_264a.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

using testing::ExpectRect;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip264aArithmetic, ExposureCountsBackFromTheFrame) {
  // At L 49078 a line is 1000 us, so t = 1000 x n + 499 gives n lines.
  const struct {
    const char* name;
    uint32_t t, l, v0;
    ShutterTiming want;
  } cases[] = {
      {"0 us, Ua11 full frame", 0, 736, 1536 + 46, {1, 1582, 1581}},
      {"803 lines binned", 803499, 49078, 814, {803, 814, 11}},
      {"804 lines binned", 803600, 49078, 814, {804, 814, 10}},
      {"900 lines binned", 900000, 49078, 814, {900, 910, 10}},
      {"rounds half up", 1500, 49078, 1070, {2, 1070, 1068}},
      {"line length 0", 100000, 0, 1582, {1, 1582, 1581}},
      {"past 32 bits counts as 0, then 1", 0xFFFFFFFFu, 1, 1582, {1, 1582, 1581}},
      {"longest at L 65535", 0xFFFFFFFFu, 65535, 2094, {3216425, 3216435, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure264a(c.t, c.l, c.v0), c.want);
  }
}

TEST(Chip264aArithmetic, LineLengthsByLevelLinkResolutionAndDepth) {
  using M = Model264a;
  const struct {
    M model;
    uint16_t level;
    bool usb3;
    uint8_t r;
    bool deep;
    uint32_t want;
  } cases[] = {
      {M::kUa11, 0, true, 0, false, 1160}, {M::kUa11, 0, true, 1, true, 1400},   {M::kUa11, 1, true, 0, true, 840},
      {M::kUa11, 2, true, 1, false, 700},  {M::kUa11, 0, false, 0, false, 6000}, {M::kUa11, 0, false, 0, true, 12000},
      {M::kUa11, 1, false, 1, false, 2000}, {M::kUa11, 2, false, 1, true, 3200}, {M::kUa11, 3, true, 0, true, 660},
      {M::kUa11, 5, false, 0, true, 1320}, {M::kUa11, 5, false, 1, false, 660},  {M::kUa14, 0, true, 0, false, 1320},
      {M::kUa14, 0, true, 0, true, 1840},  {M::kUa14, 1, true, 0, true, 1200},   {M::kUa14, 2, true, 0, true, 920},
      {M::kUa14, 2, true, 0, false, 660},  {M::kUa14, 1, true, 1, true, 1220},   {M::kUa14, 0, false, 0, false, 7680},
      {M::kUa14, 1, false, 0, true, 10400}, {M::kUa14, 2, false, 1, true, 3600}, {M::kUa14, 5, false, 0, true, 1320},
      {M::kUa14, 0xFFFF, true, 1, true, 660},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.model == M::kUa11 ? "Ua11" : "Ua14") << " level " << c.level
                                      << (c.usb3 ? " USB 3" : " USB 2") << " r " << int(c.r)
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength264a(c.model, c.level, c.usb3, c.r, c.deep), c.want);
  }
}

TEST(Chip264aArithmetic, RegionsGrowOnlyInTheFullResolution) {
  const struct {
    RoiRect in;
    uint8_t r;
    RoiRect want;
  } cases[] = {
      {{10, 10, 100, 20}, 0, {8, 8, 280, 72}},
      {{10, 10, 100, 20}, 1, {8, 8, 104, 20}},
      {{0, 0, 0, 0}, 0, {0, 0, 2048, 1536}},
      {{2040, 1530, 2048, 1536}, 0, {1776, 1472, 2048, 1536}},
      {{13, 7, 301, 99}, 0, {8, 4, 304, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "r " << int(c.r) << " left " << c.in.left);
    ExpectRect(AlignRoi264a(c.in, c.r, 2048, 1536), c.want);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row264a* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"Ua11_M1174", 295, "SIM-M1174", &kUa11, true},
    {"Ua11_M1174_USB2", 296, "SIM-M1174-USB2", &kUa11, false},
    {"Ua14_M1172", 301, "SIM-M1172", &kUa14, true},
    {"Ua14_M1172_USB2", 302, "SIM-M1172-USB2", &kUa14, false},
};

class Chip264aDriverTest : public testing::UncooledSimTest<CUa264a, Row264a>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  const Row264a& Row() const { return *GetParam().row; }
  bool Ua11() const { return Row().model == Model264a::kUa11; }
  CUa264a& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
};

TEST_P(Chip264aDriverTest, OpensOnEitherChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUa264a& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read at open: two requests
  EXPECT_EQ(Requests(0, 0x10), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0600);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // answered from the open's copy
  EXPECT_EQ(d.line_length(), 736u);
  EXPECT_EQ(d.window_height(), Row().width);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x264B, 0xFFFF), S_OK);
}

TEST_P(Chip264aDriverTest, AnotherChipIdFailsTheOpenAfterTwoSeconds) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x264C, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_GE(Reads(0, 0xFFFF), 2 * 19u);
  EXPECT_LE(Reads(0, 0xFFFF), 2 * 22u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(ValuesOf(0, 0x1002).empty());  // no sensor write
}

// The version word decides the open: a read that fails fails it with the read's code, so
// no camera runs on a guessed trailer or thermometer. The revision byte's request may fail
// without harm.
TEST_P(Chip264aDriverTest, AFailedVersionReadFailsTheOpen) {
  OpenRecord();
  size_t to_version = 0, to_revision = 0, requests = 0;
  for (const camsim::Op& op : cam->trace().Since(0)) {
    if (op.kind == OpKind::kVendorRequest && op.request == 0x10 && to_revision == 0) to_revision = requests;
    if (op.kind == OpKind::kRegisterRead && op.address == 0xFEFF) {
      to_version = requests - 1;  // its own request came first
      break;
    }
    requests += op.kind == OpKind::kVendorRequest;
  }
  ASSERT_GT(to_version, to_revision);
  Unplug();
  for (const size_t after : {to_revision, to_version}) {
    SCOPED_TRACE(::testing::Message() << "refused after " << after << " requests");
    cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
    camsim::Faults faults;
    faults.stall_after = uint32_t(after);
    faults.stall_next = after == to_revision ? 1 : 2;  // a register read is two requests
    cam->SetFaults(faults);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CUa264a>(Row(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
    const HRESULT hr = driver->OpenUSB(nullptr);
    cam->SetFaults({});
    if (after == to_revision) {
      EXPECT_EQ(hr, S_OK);
    } else {
      EXPECT_TRUE(FAILED(hr));
    }
    Unplug();
  }
}

// The first refused write of a start table ends the start with its code; nothing after it
// reaches the camera.
TEST_P(Chip264aDriverTest, ARefusedStartTableWriteEndsTheStart) {
  ExpectARefusedStartTableWriteEndsTheStart(OpenRecord(), 0x02AF);
}

TEST_P(Chip264aDriverTest, StartsInBothResolutionsAtBothDepthsWithFrames) {
  for (const uint8_t r : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(r) << " format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = r == 0 ? Row().width : Row().width / 2, h = r == 0 ? Row().height : Row().height / 2;
      CUa264a& d = Started(OpenRecord(), r, format);
      EXPECT_EQ(Sensor(0x0289), 0x16u);  // the prefix table
      EXPECT_EQ(Sensor(0x0201), 0xD0u);  // the main table's head and tail
      EXPECT_EQ(Sensor(0x129E), 0x64u);
      EXPECT_EQ(Sensor(0x120D), Ua11() ? 0xB8u : 0xFFFFu);  // left out on Ua14
      EXPECT_EQ(Sensor(0x0211), Ua11() ? 0x06u : 0xFFFFu);  // two rows Ua14 has as one
      EXPECT_EQ(Sensor(0x0214), Ua11() ? 0x4Eu : 0xE4u);
      EXPECT_EQ(PageWrites(0, 0x10) + PageWrites(0, 0x11) + PageWrites(0, 0x12),
                (Ua11() ? 200u : 198u) - (Ua11() ? 10u : 9u));
      EXPECT_EQ(Sensor(0x02AF), 0x0Eu);  // the closing table
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{r});
      EXPECT_EQ(Sensor(0x020D), r == 0 ? 0x00u : 0x11u);
      EXPECT_EQ(Sensor(0x0500), r == 0 ? 3u : 0u);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), r == 0 ? 2u : 1u);
      EXPECT_EQ(Reg(0xA800), 12u);
      if (r == 0) {
        EXPECT_EQ(d.window_height(), h);
      }
      EXPECT_EQ(d.line_length(), LineLength264a(Row().model, d.m_speed, GetParam().usb3, r, deep));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(Sensor(0x0200), 0u);                           // out of standby
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));  // the stream runs
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 60);
      EXPECT_EQ(frames.size(), 2u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// Versions outside 0x0500-0x0FFF: no readout-mode register, four trailer bytes and the
// 0x321E thermometer; the edges of the range carry all three.
TEST_P(Chip264aDriverTest, TheVersionWordPicksModeRegisterTrailerAndThermometer) {
  for (const uint16_t version : {uint16_t(0x04FF), uint16_t(0x0500), uint16_t(0x0FFF), uint16_t(0x1000)}) {
    SCOPED_TRACE(::testing::Message() << std::hex << version);
    const bool in_range = version >= 0x0500 && version <= 0x0FFF;
    CUa264a& d = OpenWithVersion(GetParam().record, GetParam().model, Row(), version);
    Started(d, 0);
    // The simulated board sends the trailer of its own version word.
    stream_.reset();
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.frame.trailer.length = in_range ? 60 : 4;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
    stream_->Start();
    EXPECT_EQ(ValuesOf(0, 0x2000).size(), in_range ? 1u : 0u);
    EXPECT_EQ(ReadFrames(d, 1, Row().width, Row().height, 1, buffer_, in_range ? 60 : 4).size(), 1u);
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 1234;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(Sensor(0x021D, mark), 0u);  // pulsed
    EXPECT_EQ(Reads(mark, 0x121E), in_range ? 2u : 0u);
    EXPECT_EQ(Reads(mark, 0x121F), in_range ? 2u : 0u);
    EXPECT_EQ(Reads(mark, 0x321E), in_range ? 0u : 2u);
    EXPECT_EQ(tenths, 2463);  // a reading of 0
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

// The thermometer's law against the readings the sensor gives, and an unreadable one.
TEST_P(Chip264aDriverTest, TheThermometerReadsTenthsOfADegree) {
  ExpectThermometerReadings(GetParam().record, GetParam().model, Row(), 0x121E);
}

TEST_P(Chip264aDriverTest, ExposureGainSpeedAndDepth) {
  CUa264a& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  const uint32_t v0 = Row().height + 46;
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), v0);
  EXPECT_EQ(Sensor(0x028D), (v0 - 1) & 0xFF);
  EXPECT_EQ(Sensor(0x028E), (v0 - 1) >> 8);
  EXPECT_EQ(Sensor(0x0208), 0u);  // released
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(Sensor(0x0404), 120u);
  EXPECT_EQ(Sensor(0x0405), 0u);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // the floor: unity, no logarithm of 0
  EXPECT_EQ(Sensor(0x0404), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength264a(Row().model, 1, GetParam().usb3, 0, false)});
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength264a(Row().model, 1, GetParam().usb3, 0, true)});
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());  // the exposure again
  EXPECT_EQ(StreamResets(mark), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip264aDriverTest, RegionsCountRowsFromTheBottomInTheFullResolution) {
  CUa264a& d = Started(OpenRecord(), 0);
  size_t mark = cam->trace().Mark();
  const RoiRect aligned = d.AlignRoi({10, 10, 100, 20});
  ExpectRect(aligned, {8, 8, 280, 72});
  d.WriteRoiRegisters(aligned);
  const uint32_t y = Row().height - 72;
  EXPECT_EQ(Sensor(0x0510, mark), 8u);
  EXPECT_EQ(Sensor(0x0512, mark), y & 0xFF);
  EXPECT_EQ(Sensor(0x0513, mark), y >> 8);
  EXPECT_EQ(Sensor(0x0514, mark), (272u + 16) & 0xFF);
  EXPECT_EQ(Reg(0xA200), 272u / 4);
  EXPECT_EQ(Reg(0xA400), 64u);
  EXPECT_EQ(d.window_height(), 64u);
  EXPECT_FALSE(ValuesOf(mark, 0x8000).empty());  // the speed, so the exposure follows the height
  // A region past the frame's bottom would count its rows from below the sensor: the
  // whole frame instead.
  d.WriteRoiRegisters({0, 0, 16, int32_t(Row().height) + 8});
  EXPECT_EQ(Reg(0xA400), Row().height);
  EXPECT_EQ(Sensor(0x0512), 0u);
  EXPECT_EQ(Sensor(0x0513), 0u);
  EXPECT_EQ(d.window_height(), Row().height);
}

TEST_P(Chip264aDriverTest, StillSwitchAndBinnedWindowThenStop) {
  CUa264a& d = Started(OpenRecord(), 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.resolution(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));  // standby around the mode change
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(Sensor(0x020D, mark), 0x11u);
  EXPECT_EQ(PageWrites(mark, 5), 1u);  // only the mode word: the binned window is the camera's
  EXPECT_EQ(Reg(0xA200), Row().width / 8);
  EXPECT_EQ(Reg(0xA400), Row().height / 2);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength264a(Row().model, d.m_speed, GetParam().usb3, 1, false)});
  // The binned exposure counts back from the model's fixed frame length.
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Reg(0x5000), Row().binned_frame);
  // An empty region in the binned resolution: the camera window of the whole binned frame.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{Row().width / 8});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{Row().height / 2});
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{12});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Sensor(0x020D, mark), 0x00u);
  EXPECT_EQ(Reg(0xA200), Row().width / 4);
  mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});  // standby
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The binned window's four pairs: Ua11 writes each whatever the one before answered, Ua14
// sends them as one list that stops at the first refusal.
TEST_P(Chip264aDriverTest, ARefusedBinnedWindowPairStopsOnlyUa14) {
  CUa264a& d = Started(OpenRecord(), 1);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  (void)d.WriteWindow(Row().width / 2, Row().height / 2, 0, 0);
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());
  EXPECT_EQ(ValuesOf(mark, 0xA800).size(), Ua11() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip264aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
