// The 0x250A cameras (Ua13, Ua15, Ua21): their arithmetic against the cameras' numbers
// (exposure by model, resolution and bin/skip setting with a zero line length, line
// lengths, readout words, camera windows by version word, regions, the still exposure),
// then the driver on every record's simulated camera: open with or without the version
// reads, start in both resolutions at both depths with frames, exposure, gain, speed,
// depth, regions, bin/skip, the still switch, the thermometers and stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_250a.h"
#include "models/common/uncooled_sim_test.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

using testing::ExpectRect;

Values ValuesOfList(const HwList& list) {
  Values out;
  for (const HwTriple& t : list.triples()) out.push_back(uint32_t(t.reg) << 16 | t.value);
  return out;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip250aArithmetic, ExposureByModelResolutionAndSkip) {
  const struct {
    const char* name;
    const Row250a* row;
    uint32_t t, l;
    uint8_t r;
    bool skip;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      // 1000 x 49.078 / 1200 + 0.5 = 41.4, and 1000 x 24.539 / 600 + 0.5 the same.
      {"Ua13 binning, L 1200", &kUa13, 1000, 1200, 1, false, 2048, {41, 1070, 1029}},
      {"Ua13 skipping, L 600", &kUa13, 1000, 600, 1, true, 2048, {41, 1070, 1029}},
      {"Ua13 full frame keeps 24.539", &kUa13, 1000, 1200, 0, false, 2048, {20, 2094, 2074}},
      {"Ua15 never binned at 49.078", &kUa15, 1000, 1200, 1, false, 2048, {20, 1070, 1050}},
      {"Ua21 0 us", &kUa21, 0, 684, 0, false, 3000, {1, 3054, 3053}},
      // At L 49400 a line is 1000 us.
      {"Ua21 binned, last count-back line", &kUa21, 1533000, 49400, 1, false, 3000, {1533, 1554, 21}},
      {"Ua21 binned, at the offset", &kUa21, 1534000, 49400, 1, false, 3000, {1534, 1554, 20}},
      {"Ua21 binned, past the frame", &kUa21, 2000000, 49400, 1, false, 3000, {2000, 2020, 20}},
      {"Ua21 region of 16 rows", &kUa21, 500000, 49400, 0, false, 16, {500, 520, 20}},
      {"line length 0", &kUa13, 100000, 0, 1, false, 2048, {1, 1070, 1069}},
      {"line length 0, full frame", &kUa21, 100000, 0, 0, false, 3000, {1, 3054, 3053}},
      {"past 32 bits counts as 0, then 1", &kUa21, 0xFFFFFFFFu, 1, 0, false, 3000, {1, 3054, 3053}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure250a(*c.row, c.t, c.l, c.r, c.skip, c.h), c.want);
  }
}

TEST(Chip250aArithmetic, LineLengthsByLevelLinkResolutionSkipAndDepth) {
  using M = Model250a;
  const struct {
    M model;
    uint16_t level;
    bool usb3;
    uint8_t r;
    bool skip, deep;
    uint32_t want;
  } cases[] = {
      {M::kUa13, 0, true, 0, true, false, 1472},   {M::kUa13, 0, true, 1, true, true, 736},
      {M::kUa13, 1, true, 1, false, false, 1200},  {M::kUa13, 1, true, 1, true, false, 600},
      {M::kUa13, 4, true, 1, false, true, 736},    {M::kUa13, 4, true, 0, false, true, 450},
      {M::kUa13, 0, false, 1, true, false, 1925},  {M::kUa13, 0, false, 1, true, true, 3850},
      {M::kUa13, 0, false, 1, false, true, 7700},  {M::kUa13, 0, false, 0, true, false, 3850},
      {M::kUa13, 4, false, 0, false, false, 1890}, {M::kUa13, 4, false, 0, false, true, 3850},
      {M::kUa13, 3, false, 1, true, true, 2200},   {M::kUa13, 5, false, 1, true, true, 736},
      {M::kUa13, 0xFFFF, true, 0, false, false, 736},
      {M::kUa15, 1, true, 1, false, false, 516},   {M::kUa15, 2, true, 1, true, true, 387},
      {M::kUa15, 0, true, 0, false, true, 1472},   {M::kUa15, 0, false, 0, false, true, 7700},
      {M::kUa15, 2, false, 0, false, false, 1890}, {M::kUa15, 2, false, 0, false, true, 3850},
      {M::kUa15, 1, false, 1, false, true, 2560},  {M::kUa15, 3, false, 0, false, true, 736},
      {M::kUa21, 0, true, 0, false, true, 2520},   {M::kUa21, 0, true, 0, false, false, 1368},
      {M::kUa21, 2, true, 1, false, true, 684},    {M::kUa21, 3, true, 0, false, true, 684},
      {M::kUa21, 0, false, 0, false, false, 12480}, {M::kUa21, 0, false, 0, false, true, 24960},
      {M::kUa21, 1, false, 1, false, true, 7800},  {M::kUa21, 5, false, 0, false, true, 1368},
      {M::kUa21, 5, false, 1, false, false, 684},
  };
  const char* names[] = {"Ua13", "Ua15", "Ua21"};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << names[int(c.model)] << " level " << c.level
                                      << (c.usb3 ? " USB 3" : " USB 2") << " r " << int(c.r)
                                      << (c.skip ? " skip" : " bin") << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength250a(c.model, c.level, c.usb3, c.r, c.skip, c.deep), c.want);
  }
}

TEST(Chip250aArithmetic, ReadoutWordsAndCameraWindows) {
  using M = Model250a;
  // Page 2 address 0x0D and 0x1B, page 5 address 0: as camera pairs.
  EXPECT_EQ(ValuesOfList(ReadoutModeList250a(M::kUa13, 0, true)), (Values{0x10020D00, 0x10050003, 0x10021B01}));
  EXPECT_EQ(ValuesOfList(ReadoutModeList250a(M::kUa13, 1, true)), (Values{0x10020D11, 0x10050000, 0x10021B01}));
  EXPECT_EQ(ValuesOfList(ReadoutModeList250a(M::kUa13, 1, false)), (Values{0x10020D12, 0x10050000, 0x10021B00}));
  EXPECT_TRUE(ReadoutModeList250a(M::kUa13, 2, false).triples().empty());
  EXPECT_EQ(ValuesOfList(ReadoutModeList250a(M::kUa15, 1, false)), (Values{0x10020D11, 0x10050000}));
  EXPECT_EQ(ValuesOfList(ReadoutModeList250a(M::kUa21, 2, false)), (Values{0x10020D11, 0x10050000}));
  EXPECT_EQ(ValuesOfList(ReadoutModeList250a(M::kUa21, 0, true)), (Values{0x10020D00, 0x10050003}));
  EXPECT_EQ(ValuesOfList(SkipWords13(true)), (Values{0x10020D11, 0x10021B01}));
  EXPECT_EQ(ValuesOfList(SkipWords13(false)), (Values{0x10020D12, 0x10021B00}));

  const struct {
    const char* name;
    M model;
    bool fine;
    uint8_t r;
    uint32_t w, h, x, y;
    Values want;
  } windows[] = {
      {"Ua21 version 0x0400", M::kUa21, false, 0, 4096, 3000, 0, 0, {0xA2000200, 0xA4000BB8, 0xA6000001, 0xA800000C}},
      {"Ua21 version 0x0500", M::kUa21, true, 0, 4096, 3000, 0, 0, {0xA2000400, 0xA4000BB8, 0xA6000002, 0xA800000C}},
      {"Ua21 binned, fine", M::kUa21, true, 1, 2048, 1500, 16, 4, {0xA2000200, 0xA40005DC, 0xA6000006, 0xA8000010}},
      {"Ua21 binned, coarse", M::kUa21, false, 1, 2048, 1500, 16, 4, {0xA2000100, 0xA40005DC, 0xA6000003, 0xA8000010}},
      {"Ua13 full frame", M::kUa13, false, 0, 2448, 2048, 0, 0, {0xA2000132, 0xA4000800, 0xA6000001, 0xA8000010}},
      {"Ua15 binned", M::kUa15, false, 1, 1224, 1024, 16, 4, {0xA2000099, 0xA4000400, 0xA6000003, 0xA8000012}},
  };
  for (const auto& c : windows) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValuesOfList(CameraWindow250a(c.model, c.fine, c.r, c.w, c.h, c.x, c.y)), c.want);
  }
}

TEST(Chip250aArithmetic, RegionsAndTheStillExposure) {
  const struct {
    const Row250a* row;
    RoiRect in;
    uint8_t r;
    RoiRect want;
  } cases[] = {
      {&kUa21, {0, 0, 100, 4}, 0, {0, 0, 320, 16}},
      {&kUa21, {0, 0, 100, 4}, 1, {0, 0, 104, 4}},
      {&kUa21, {0, 0, 0, 0}, 0, {0, 0, 4096, 3000}},
      {&kUa13, {10, 10, 100, 20}, 0, {8, 8, 280, 72}},
      {&kUa13, {10, 10, 100, 20}, 1, {8, 8, 104, 20}},
      {&kUa15, {2440, 2040, 2448, 2048}, 0, {2176, 1984, 2448, 2048}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " r " << int(c.r) << " right " << c.in.right);
    ExpectRect(AlignRoi250a(*c.row, c.in, c.r), c.want);
  }
  EXPECT_EQ(StillExposure13(20000, 1, false), 10000u);
  EXPECT_EQ(StillExposure13(20001, 1, false), 10000u);  // truncated
  EXPECT_EQ(StillExposure13(10000, 0, false), 20000u);
  EXPECT_EQ(StillExposure13(20000, 1, true), 20000u);
  EXPECT_EQ(StillExposure13(20000, 0, true), 20000u);
  EXPECT_EQ(StillExposure13(0x80000000u, 0, false), 0xFFFFFFFFu);  // saturated, never wrapped short
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row250a* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"Ua13_M10A9", 299, "SIM-M10A9", &kUa13, true},  {"Ua13_M10A9_USB2", 300, "SIM-M10A9-USB2", &kUa13, false},
    {"Ua15_M10A8", 303, "SIM-M10A8", &kUa15, true},  {"Ua15_M10A8_USB2", 304, "SIM-M10A8-USB2", &kUa15, false},
    {"Ua21_M1201", 314, "SIM-M1201", &kUa21, true},  {"Ua21_M1201_USB2", 315, "SIM-M1201-USB2", &kUa21, false},
};

class Chip250aDriverTest : public testing::UncooledSimTest<CUa250a, Row250a>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  const Row250a& Row() const { return *GetParam().row; }
  bool Ua13() const { return Row().model == Model250a::kUa13; }
  bool Ua21() const { return Row().model == Model250a::kUa21; }
  CUa250a& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
};

// Ua13 and Ua15 poll at once and keep no version word (their version query reads the
// register each time); Ua21 reads the revision byte and the version word once.
TEST_P(Chip250aDriverTest, OpensWithTheVersionReadsOfItsModel) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUa250a& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), Ua21() ? 2u : 0u);  // a read is two requests
  EXPECT_EQ(Requests(0, 0x10), Ua21() ? 1u : 0u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0600);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);
  EXPECT_EQ(d.version(), Ua21() ? 0x0600 : 0);
  EXPECT_EQ(d.line_length(), 736u);
  EXPECT_EQ(d.window_height(), Row().width);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The 0x264A id is not this chip's: 0x8007001F after 2 s of reads (every 30 ms on Ua13
// and Ua15, every 100 ms on Ua21) and no sensor write.
TEST_P(Chip250aDriverTest, AnotherChipIdFailsTheOpenAfterTwoSeconds) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x264A, 0xFFFF), HRESULT(0x8007001F));
  const size_t reads = Reads(0, 0xFFFF) / 2;
  if (Ua21()) {
    EXPECT_GE(reads, 19u);
    EXPECT_LE(reads, 22u);
  } else {
    EXPECT_GE(reads, 60u);
    EXPECT_LE(reads, 70u);
  }
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(ValuesOf(0, 0x1002).empty());
}

// The first refused write of a start table ends the start with its code.
TEST_P(Chip250aDriverTest, ARefusedStartTableWriteEndsTheStart) {
  ExpectARefusedStartTableWriteEndsTheStart(OpenRecord(), 0x0236);
}

TEST_P(Chip250aDriverTest, StartsInBothResolutionsAtBothDepthsWithFrames) {
  for (const uint8_t r : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(r) << " format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = r == 0 ? Row().width : Row().width / 2, h = r == 0 ? Row().height : Row().height / 2;
      CUa250a& d = OpenRecord();
      d.m_skip = 0;
      const size_t start = cam->trace().Mark();
      const uint64_t t0 = win::SteadyNs();
      Started(d, r, format);
      // Only Ua21 pauses 30 ms before its first write.
      EXPECT_EQ((cam->trace().Since(start, OpKind::kRegisterWrite).front().time_ns - t0) / 1000000,
                Ua21() ? 30u : 0u);
      EXPECT_EQ(Sensor(0x0289), 0x16u);  // the prefix table
      if (Ua21()) {
        EXPECT_EQ(Sensor(0x0201), 0xD0u);  // main table
        EXPECT_EQ(Sensor(0x1294), 0x06u);
        EXPECT_EQ(Sensor(0x020E), 0x01u);  // closing table
        EXPECT_EQ(Sensor(0x02AF), 0x0Cu);  // only the main table's
      } else {
        EXPECT_EQ(Sensor(0x0201), 0xC0u);
        EXPECT_EQ(Sensor(0x0AE3), 0x01u);
        EXPECT_EQ(Sensor(0x03EA), 0x00u);
        EXPECT_EQ(PageWrites(start, 0x11), 186u - 16u);  // the placeholders
        EXPECT_EQ(Sensor(0x02AF), 0x0Eu);                // closing table
        // Ua15's closing table carries 0x1B01; Ua13's readout writes its own.
        EXPECT_EQ(SensorValues(start, 0x021B).front(), (Ua13() && r == 1) ? 0x00u : 0x01u);
      }
      EXPECT_EQ(ValuesOf(start, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(start, 0x2000), Ua21() ? Values{r} : Values{});
      EXPECT_EQ(Sensor(0x020D), r == 0 ? 0x00u : Ua13() ? 0x12u : 0x11u);
      EXPECT_EQ(Sensor(0x0500), r == 0 ? 3u : 0u);
      EXPECT_EQ(Reg(0xA200), Ua21() ? w / 4 : w / 8);
      EXPECT_EQ(Reg(0xA400), h);
      if (r == 0) {
        EXPECT_EQ(Reg(0xA600), Ua21() ? 2u : 1u);
        EXPECT_EQ(Reg(0xA800), Ua21() ? 12u : 16u);
        EXPECT_EQ(d.window_height(), h);
      } else {
        EXPECT_EQ(Reg(0xA600), Ua21() ? 2u : 1u);  // (0 + 8) in units of 4 or 8
        EXPECT_EQ(Reg(0xA800), Ua21() ? 12u : 14u);
      }
      EXPECT_EQ(d.line_length(), LineLength250a(Row().model, d.m_speed, GetParam().usb3, r, false, deep));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(Sensor(0x0200), 0u);                             // out of standby
      EXPECT_EQ(ValuesOf(start, 0x0A00), (Values{0, 0xFFFF}));  // the stream runs
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, Ua21() ? 60 : 4);
      EXPECT_EQ(frames.size(), 2u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Chip250aDriverTest, ExposureGainSpeedAndDepth) {
  CUa250a& d = Started(OpenRecord(), 0);
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  const uint32_t v0 = Row().height + Row().height_margin;
  EXPECT_EQ(Frame(), v0);
  EXPECT_EQ(Sensor(0x028D), (v0 - 1) & 0xFF);
  EXPECT_EQ(Sensor(0x028E), (v0 - 1) >> 8);
  EXPECT_EQ(Sensor(0x0208), 0u);  // released
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(Sensor(0x0404), 120u);
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // the floor: unity, no logarithm of 0
  EXPECT_EQ(Sensor(0x0404), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength250a(Row().model, 1, GetParam().usb3, 0, d.skip(), false)});
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength250a(Row().model, 1, GetParam().usb3, 0, d.skip(), true)});
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());  // the exposure again
  // A long exposure lengthens the frame: 1 s at the line length now written.
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  const ShutterTiming t = Exposure250a(Row(), 1000000, d.line_length(), 0, d.skip(), Row().height);
  EXPECT_GT(t.frame, v0);
  EXPECT_EQ(Frame(), t.frame);
  EXPECT_EQ(Sensor(0x028D), Row().min_offset);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Ua13 in resolution 1 counts its exposure at 49.078 while it bins and at 24.539 while it
// skips, each with its own line length: 1000 us is 41 lines on USB 3 either way.
TEST_P(Chip250aDriverTest, Ua13sClockFollowsBinOrSkip) {
  if (!Ua13()) GTEST_SKIP() << "bin/skip is Ua13's";
  CUa250a& d = OpenRecord();
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skip" : "bin");
    d.m_skip = skip ? 1 : 0;
    Started(d, 1);
    ASSERT_EQ(d.SetSpeed(1, true), S_OK);
    const uint32_t l = GetParam().usb3 ? (skip ? 600u : 1200u) : (skip ? 1560u : 3120u);
    EXPECT_EQ(Reg(0x8000), l);
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    // USB 2: 1000 x 49.078 / 3120 + 0.5 and 1000 x 24.539 / 1560 + 0.5, both 16.
    const uint32_t lines = GetParam().usb3 ? 41 : 16;
    EXPECT_EQ(Frame(), 1070u);
    EXPECT_EQ(Sensor(0x028D), (1070 - lines) & 0xFF);
    EXPECT_EQ(Sensor(0x028E), (1070 - lines) >> 8);
    d.StopCamera();
  }
}

// The pipeline part stores the setting and then tells the driver (resolution 1, started):
// the two readout words and the speed, which re-applies the exposure. A refused word is
// answered, where it used to be answered with 0, and the stored setting reaches the
// sensor at the next start.
TEST_P(Chip250aDriverTest, BinSkipRewritesTheReadoutAndAnswersAFailedWrite) {
  CUa250a& d = OpenRecord();
  d.m_skip = 0;
  Started(d, 1);
  if (!Ua13()) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetBinSkipMode(1), E_NOTIMPL);
    EXPECT_EQ(d.PlBase::SetBinSkipMode(true), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
    return;
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.PlBase::SetBinSkipMode(true), S_OK);
  EXPECT_EQ(d.m_skip, 1u);
  EXPECT_EQ(SensorValues(mark, 0x020D), Values{0x11});
  EXPECT_EQ(SensorValues(mark, 0x021B), Values{0x01});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLength250a(Model250a::kUa13, d.m_speed, GetParam().usb3, 1, true, false)});
  EXPECT_FALSE(ValuesOf(mark, 0x5000).empty());
  mark = cam->trace().Mark();
  d.m_skip = 0;
  ASSERT_EQ(d.SetBinSkipMode(0), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x020D), Values{0x12});
  EXPECT_EQ(SensorValues(mark, 0x021B), Values{0x00});

  // Each write refused in turn: that failure is answered and every write is still made.
  for (const uint32_t refused : {0u, 1u, 2u}) {
    SCOPED_TRACE(::testing::Message() << "write " << refused << " refused");
    mark = cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_after = refused;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetBinSkipMode(1)));
    cam->SetFaults({});
    EXPECT_EQ(SensorValues(mark, 0x020D).size() + SensorValues(mark, 0x021B).size() + ValuesOf(mark, 0x8000).size(),
              2u);
  }
  // Through the pipeline part: the setting is kept although the driver failed, and the
  // next start in resolution 1 skips.
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  (void)d.PlBase::SetBinSkipMode(true);
  cam->SetFaults({});
  EXPECT_EQ(d.m_skip, 1u);
  d.StopCamera();
  mark = cam->trace().Mark();
  Started(d, 1);
  EXPECT_EQ(Sensor(0x020D, mark), 0x11u);
  EXPECT_EQ(Sensor(0x021B, mark), 0x01u);
  EXPECT_EQ(Reg(0x8000), LineLength250a(Model250a::kUa13, d.m_speed, GetParam().usb3, 1, true, false));
}

TEST_P(Chip250aDriverTest, RegionsAndTheirRows) {
  CUa250a& d = Started(OpenRecord(), 0);
  const size_t mark = cam->trace().Mark();
  const RoiRect aligned = d.AlignRoi({10, 10, 100, 20});
  ExpectRect(aligned, Ua21() ? RoiRect{8, 8, 328, 24} : RoiRect{8, 8, 280, 72});
  d.WriteRoiRegisters(aligned);
  const uint32_t w = uint32_t(aligned.right - aligned.left), h = uint32_t(aligned.bottom - aligned.top);
  // Ua21 counts the rows of the full resolution from the bottom.
  const uint32_t y = Ua21() ? Row().height - uint32_t(aligned.bottom) : uint32_t(aligned.top);
  EXPECT_EQ(Sensor(0x0510, mark), 8u);
  EXPECT_EQ(Sensor(0x0512, mark), y & 0xFF);
  EXPECT_EQ(Sensor(0x0513, mark), y >> 8);
  EXPECT_EQ(Sensor(0x0514, mark), (w + 16) & 0xFF);
  EXPECT_EQ(Sensor(0x0516, mark), (h + 8) & 0xFF);
  EXPECT_EQ(Reg(0xA200), Ua21() ? w / 4 : w / 8);
  EXPECT_EQ(Reg(0xA400), h);
  EXPECT_EQ(d.window_height(), h);
  EXPECT_FALSE(ValuesOf(mark, 0x8000).empty());  // the speed, so the exposure follows the height
  // A region past the frame's bottom: the whole frame.
  d.WriteRoiRegisters({0, 0, 16, int32_t(Row().height) + 8});
  EXPECT_EQ(Reg(0xA400), Row().height);
  EXPECT_EQ(Sensor(0x0512), 0u);
  EXPECT_EQ(d.window_height(), Row().height);
  // In resolution 1 only the camera window moves, rows from the top.
  d.StopCamera();
  Started(d, 1);
  const size_t binned = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 4, 116, 24}));
  EXPECT_EQ(PageWrites(binned, 5), 0u);
  EXPECT_EQ(Reg(0xA600), Ua21() ? (16u + 8) / 4 : (16u + 8) / 8);
  EXPECT_EQ(Reg(0xA800), Ua21() ? 4u + 12 : 4u + 14);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Ua21's camera window and trailer by the version word of its open.
TEST_P(Chip250aDriverTest, Ua21sVersionWordPicksWindowUnitsModeRegisterAndTrailer) {
  if (!Ua21()) GTEST_SKIP() << "only Ua21 keeps the version word";
  const struct {
    uint16_t version;
    Values window;
    uint32_t trailer;
  } cases[] = {{0x0400, {512, 3000, 1, 12}, 4}, {0x0500, {1024, 3000, 2, 12}, 60},
               {0x0FFF, {1024, 3000, 2, 12}, 60}, {0x1000, {512, 3000, 1, 12}, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version);
    CUa250a& d = OpenWithVersion(GetParam().record, GetParam().model, Row(), c.version);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    const size_t mark = cam->trace().Mark();
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.frame.trailer.length = c.trailer;
    settings.frame.width_unit = c.trailer == 60 ? 4 : 8;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
    ASSERT_EQ(d.StartCamera(0), S_OK);
    stream_->Start();
    EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), c.window);
    EXPECT_EQ(ValuesOf(mark, 0x2000).size(), c.trailer == 60 ? 1u : 0u);
    EXPECT_EQ(ReadFrames(d, 1, 4096, 3000, 1, buffer_, c.trailer).size(), 1u);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

// Ua21 reads the 0x121E thermometer, Ua13 and Ua15 the 0x321E one; both by the same law,
// truncated toward zero; an unreadable one leaves the caller's value.
TEST_P(Chip250aDriverTest, TheThermometerReadsTenthsOfADegree) {
  ExpectThermometerReadings(GetParam().record, GetParam().model, Row(), Ua21() ? 0x121E : 0x321E);
}

// Ua13 into resolution 1 from a pipeline exposure of 20 ms while it bins: the still's
// exposure list is 10 ms at 49.078, written right after its line length; leaving the
// still the pipeline's speed re-applies its own exposure. Ua15 and Ua21 switch the
// readout alone.
TEST_P(Chip250aDriverTest, StillSwitchAndBackThenStop) {
  CUa250a& d = OpenRecord();
  d.m_skip = 0;
  Started(d, 0);
  const PipelineRef p = d.pipeline();
  ASSERT_NE(p, nullptr);
  {
    PlSettingsWrite write(*p);
    p->Settings.ExposureTime = 20000;
  }
  ASSERT_EQ(d.PlbGetExpoTime(), 20000u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.resolution(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));  // standby around the mode change
  EXPECT_EQ(ValuesOf(mark, 0x2000), Ua21() ? Values{1} : Values{});
  EXPECT_EQ(Sensor(0x020D, mark), Ua13() ? 0x12u : 0x11u);
  EXPECT_EQ(PageWrites(mark, 5), 1u);  // only the mode word: the binned window is the camera's
  EXPECT_EQ(Reg(0xA200), Row().width / 2 / (Ua21() ? 4 : 8));
  EXPECT_EQ(Reg(0xA400), Row().height / 2);
  const uint32_t l = LineLength250a(Row().model, d.m_speed, GetParam().usb3, 1, false, false);
  EXPECT_EQ(Reg(0x8000), l);
  const uint32_t e = Ua13() ? 10000 : 20000;
  const ShutterTiming still = Exposure250a(Row(), e, l, 1, false, Row().height);
  EXPECT_EQ(Frame(), still.frame);
  EXPECT_EQ(Sensor(0x028D), still.shutter & 0xFF);
  EXPECT_EQ(Sensor(0x028E), still.shutter >> 8);
  if (Ua13()) {
    // Twice the line length (the window's speed, then the still's own), then the list.
    EXPECT_EQ(ValuesOf(mark, 0x8000), (Values{l, l}));
    const double at = 10000 * 49.078 / l + 0.5;
    EXPECT_EQ(still.lines, uint32_t(at));
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Sensor(0x020D, mark), 0x00u);
  EXPECT_EQ(Reg(0xA200), Ua21() ? Row().width / 4 : Row().width / 8);
  EXPECT_EQ(Reg(0xA400), Row().height);
  // The pipeline's own exposure, unscaled.
  EXPECT_EQ(Frame(), Exposure250a(Row(), 20000, d.line_length(), 0, false, Row().height).frame);
  mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});  // standby
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The chip's open that keeps no version word (the image-processing twin's): the 100 ms
// poll, then the revision byte alone, whose refusal leaves the open standing; another
// chip id fails it after 2 s.
class Chip250aOpenVerTest : public testing::UncooledSimTest<CUa250a, Row250a> {
 protected:
  static const Row250a& Row() {
    static const Row250a row = [] {
      Row250a r = kUa15;
      r.frame.open = &kOpenUsb250aVer;
      return r;
    }();
    return row;
  }
};

TEST_F(Chip250aOpenVerTest, ReadsTheRevisionByteAndNoVersionWord) {
  const uint64_t t0 = win::SteadyNs();
  CUa250a& d = Open(303, "SIM-M10A8", Row());
  const std::vector<camsim::Op> reads = cam->trace().Since(0, OpKind::kRegisterRead);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.front().address, 0xFFFFu);
  EXPECT_GE((reads.front().time_ns - t0) / 1000000, 100u);  // not at once
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_EQ(d.feature_level(), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(d.version(), 0u);
  Unplug();

  // The revision request refused: the open still answers 0 and the byte stays 0.
  cam = &sim.Plug(*camsim::FindProfile("SIM-M10A8"));
  camsim::Faults faults;
  faults.stall_request = 0x10;
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CUa250a>(Row(), Models().at(303), config.get(), sim.Path(*cam));
  EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
  cam->SetFaults({});
  EXPECT_EQ(driver->feature_level(), 0u);
  Unplug();

  EXPECT_EQ(OpenWithChipId(303, "SIM-M10A8", Row(), 0x264A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_GE(Reads(0, 0xFFFF) / 2, 19u);
  EXPECT_LE(Reads(0, 0xFFFF) / 2, 22u);
  EXPECT_EQ(Requests(0, 0x10), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip250aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
