// The sibling 0x492A camera (Ua27): its arithmetic against the camera's numbers
// (exposure with a zero line length and the small modes' fixed frame, line lengths by
// level, link, mode and depth, the sensor's own line length, line packing in 512-byte
// blocks, windows, regions, the still switch's exposure, the mode lists), then the driver
// on its simulated camera over both records: open on the chip id alone (the wrong chip
// times out), the version word read at each query, start from the hardware reset at
// every mode and depth with frames and their counters, exposure, gain, speed, depth,
// region, conversion gain, realtime, the still switch, the board thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/uncooled_a/chip_492a.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip492aArithmetic, ExposureCountsBackFromTheModesFrame) {
  // Each want is {lines, frame, shutter}, with shutter = frame - lines. First row: 1000 x 19.872 /
  // 1760 + 0.5 = 11.79, cut to 11 lines; the frame is 5616 + 172 = 5788 and the shutter 5777. The
  // rows at indices 2 and 3 sit on both sides of a rounding step: 1187.49 gives 1187 and 1188.004
  // gives 1188, whose shutter of 12 is exactly the margin. Past that the frame grows to lines +
  // 12, as in 112909 + 12 = 112921.
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      {"index 0, 1000 us at L 1760", 1000, 1760, 0, 5616, {11, 5788, 5777}},
      {"0 us: at least 4 lines", 0, 1760, 0, 5616, {4, 5788, 5784}},
      {"line length 0", 1000, 0, 0, 5616, {4, 5788, 5784}},
      {"index 1", 1000, 880, 1, 2808, {23, 1504, 1481}},
      {"index 2 below 1188 lines keeps 1200", 74187, 1242, 2, 1080, {1187, 1200, 13}},
      {"index 3 at 1188 lines", 74219, 1242, 3, 720, {1188, 1200, 12}},
      {"longer than the frame", 10000000, 1760, 0, 5616, {112909, 112921, 12}},
      {"close to 32 bits of lines", 4106000000u, 19, 0, 5616, {4294443789u, 4294443801u, 12}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 0, 5616, {4, 5788, 5784}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure492a(c.t, c.l, c.index, c.h), c.want);
  }
  // The shutter goes low byte first between the two writes of 0x302B, so 0x1234 is sent as 0x34,
  // then 0x12, and both bytes fall inside one hold.
  EXPECT_EQ(PairsOf(ShutterList492a(0x1234)), (Pairs{{0x302B, 1}, {0x302C, 0x34}, {0x302D, 0x12}, {0x302B, 0}}));
}

TEST(Chip492aArithmetic, LineLengthsAndPacking) {
  // The records that are not USB 3 give 12 times the USB 3 length: 1760 x 12 = 21120. Levels 5 and
  // 9 are past the last one and must answer as level 2 does, not read beyond the table.
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {{0, true, 0, false, 1760}, {0, false, 0, false, 21120}, {0, true, 1, true, 3520},
               {1, false, 2, true, 6000}, {2, true, 0, true, 880},    {5, true, 3, false, 180},
               {9, false, 1, false, 5280}, {1, true, 3, true, 360}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " other") << " index "
                                      << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength492a(c.level, c.usb3, c.index, c.deep), c.want);
  }
  EXPECT_EQ(SensorLine492a(1, true), 2500u);
  EXPECT_EQ(SensorLine492a(3, false), 1320u);
  EXPECT_EQ(SensorLine492a(0, true), 0u);
  EXPECT_EQ(SensorLine492a(2, false), 0u);
  // 512-byte blocks of 8-byte units (4-byte deep); the high word keeps 8 bits.
  EXPECT_EQ(PairsOf(LinePackingList294a(8256, 5616, false, 3, 0xFF)),
            (Pairs{{0x5A00, 8 * 256 + 16}, {0x5C00, 95472 & 0xFFFF}, {0x5E00, 1}}));
  // Deep, a line is 8256 x 2 = 16512 bytes: 32 full blocks and 128 bytes over, written as 16.
  // Counting the partial block, 33 x 5616 lines = 185328 blocks, so the high word is 2. At 8 bits
  // above, 17 x 5616 = 95472 leaves a high word of 1.
  EXPECT_EQ(PairsOf(LinePackingList294a(8256, 5616, true, 3, 0xFF)),
            (Pairs{{0x5A00, 16 * 256 + 32}, {0x5C00, 185328 & 0xFFFF}, {0x5E00, 2}}));
}

TEST(Chip492aArithmetic, WindowsRegionsAndModes) {
  // The region {8, 4, 1208, 1004} at index 0: 1200 x 1000 at offset 8 from the left.
  EXPECT_EQ(PairsOf(SensorWindow492a(0, 1200, 1000, 8, 4)),
            (Pairs{{0x3034, 0}, {0x3035, 1}, {0x3036, 104}, {0x3037, 0}, {0x3038, 0x68}, {0x3039, 0x05},
                   {0x30DD, 1}, {0x30E0, 0}, {0x30E1, 0}, {0x30DE, 0x41}, {0x30DF, 0x02}, {0x30E2, 0},
                   {0x312F, 0x20}, {0x3130, 0x18}, {0x3131, 0x04}, {0x3132, 0xF8}, {0x3133, 0x03}}));
  // The camera takes the width in groups of four pixels, 1200 / 4 = 300, but the height in lines.
  EXPECT_EQ(PairsOf(CameraWindow492a(0, 1200, 1000, 8, 4)), (Pairs{{0xA200, 300}, {0xA400, 1000}, {0xA600, 8}, {0xA800, 4}}));
  // Two-byte sensor values are split low byte first, so the checks below join neighbouring pairs
  // by position. The size check comes first and must be an ASSERT: a shorter list would be indexed
  // past its end.
  const Pairs half = PairsOf(SensorWindow492a(1, 4128, 2808, 0, 0));
  ASSERT_EQ(half.size(), 17u);
  EXPECT_EQ(half[2][1] | half[3][1] << 8, 48u);
  EXPECT_EQ(half[4][1] | half[5][1] << 8, 4128u + 88);
  EXPECT_EQ(half[12][1], 0x10u);
  EXPECT_EQ(half[13][1] | half[14][1] << 8, 2808u + 32);
  EXPECT_EQ(PairsOf(CameraWindow492a(1, 4128, 2808, 0, 0)), (Pairs{{0xA200, 1032}, {0xA400, 2808}, {0xA600, 4}, {0xA800, 4}}));
  // The small modes answer an empty sensor list, so a region there moves the camera's window
  // alone.
  EXPECT_TRUE(SensorWindow492a(2, 2048, 1080, 0, 0).triples().empty());
  // At index 3 the offsets carry a bias: 100 / 4 + 6 = 31 across and 10 + 9 = 19 down. The still
  // switch test below sees the bare 6 and 9 at offset zero.
  EXPECT_EQ(PairsOf(CameraWindow492a(3, 1000, 500, 100, 10)), (Pairs{{0xA200, 250}, {0xA400, 500}, {0xA600, 31}, {0xA800, 19}}));
  EXPECT_TRUE(CameraWindow492a(4, 1000, 500, 0, 0).triples().empty());
  // The second row rounds 3 down to 0 and 5 down to 4, then grows to the least size, 120 x 64,
  // which puts the bottom at 68. The last row is 56 x 16 in the far corner; growing it to the
  // right would leave the frame, so its origin moves back to 8256 - 120 = 8136 and 5616 - 64 =
  // 5552.
  const struct {
    RoiRect in, want;
  } regions[] = {{{0, 0, 0, 0}, {0, 0, 8256, 5616}},
                 {{3, 5, 50, 20}, {0, 4, 120, 68}},
                 {{8, 4, 1208, 1004}, {8, 4, 1208, 1004}},
                 {{8200, 5600, 8256, 5616}, {8136, 5552, 8256, 5616}}};
  for (const auto& c : regions) {
    const RoiRect got = AlignRoi492a(c.in, 8256, 5616);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  // The result is cut, not rounded: 100000 x 1.125 / 3.885 = 28957.5 gives 28957, and the way back
  // without the conversion gain, 100000 / 1.125 = 88888.9, gives 88888. Indices 2 and 3 share a
  // factor, so the time is unchanged between them.
  EXPECT_EQ(StillExposure492a(100000, 0, 1, true), 28957u);
  EXPECT_EQ(StillExposure492a(100000, 1, 0, false), 88888u);
  EXPECT_EQ(StillExposure492a(100000, 2, 3, true), 100000u);
  const size_t pairs[] = {201, 169, 178, 178};
  // The span holds plain words, address then value, so its size is twice the number of pairs; the
  // offsets of 2 x 147 below follow from this.
  for (uint8_t i = 0; i < kModes492a; ++i) EXPECT_EQ(ModeList492a(i).size(), 2 * pairs[i]) << int(i);
  // Index 3 is index 2 for 147 pairs; the small readout's pair differs after them.
  const auto two = ModeList492a(2), three = ModeList492a(3);
  EXPECT_TRUE(std::equal(two.begin(), two.begin() + 2 * 147, three.begin()));
  EXPECT_EQ((std::vector<uint16_t>(two.begin() + 2 * 147, two.begin() + 2 * 149)),
            (std::vector<uint16_t>{0x3004, 0x0A, 0x3005, 0x26}));
  EXPECT_EQ((std::vector<uint16_t>(three.begin() + 2 * 147, three.begin() + 2 * 149)),
            (std::vector<uint16_t>{0x3004, 0x4F, 0x3005, 0x35}));
  EXPECT_TRUE(ModeList492a(4).empty());
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  // Position in Models(), which has to agree with the model name and link given beside it.
  size_t record;
  const char* model;
  bool usb3;
};
// GoogleTest finds this overload by argument lookup and prints the name in place of the raw bytes
// of the record.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Ua27_M12E6", 326, "SIM-M12E6", true}, {"Ua27_M12E6_USB2", 327, "SIM-M12E6-USB2", false}};

struct Mode {
  uint32_t width, height;
};
// Indexed by resolution, in the same order as the mode lists; these sizes are the expected windows
// and the frame sizes handed to ReadFrames.
constexpr Mode kModeSizes[kModes492a] = {{8256, 5616}, {4128, 2808}, {2048, 1080}, {1360, 720}};

// Runs the driver against a simulated camera and checks the trace of what was sent. A mark is a
// position in that trace, and 0 takes in everything since it began, the open included.
class Chip492aDriverTest : public testing::UncooledSimTest<CUa27, Row492a>,
                           public ::testing::WithParamInterface<Record> {
 protected:
  CUa27& OpenRecord() { return Open(GetParam().record, GetParam().model, kUa27); }
  // Format 0 is 8 bits and the tests use 2 for deep.
  CUa27& StartedAt(uint8_t resolution, uint8_t format) { return Started(OpenRecord(), resolution, format); }
  // Joins the two sensor bytes in the order ShutterList492a sends them, low byte at the lower
  // address.
  uint32_t Shutter() const { return I2c(0x302C) | I2c(0x302D) << 8; }
};

TEST_P(Chip492aDriverTest, OpensOnTheChipIdAloneAndReadsTheVersionAtEachQuery) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M12E6"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUa27& d = OpenRecord();
  // The open must ask for the chip id but not for the version word; the version is fetched by the
  // query itself, so a second query reads it again rather than answering from a stored copy.
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(Requests(0, 0x10), 0u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(Reads(0, 0xFEFF), 4u);  // two reads: four requests
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  EXPECT_EQ(d.line_length(), kInitialLine492a);
  // Opening changes nothing on the camera, which is why the line length is still its initial 430
  // here.
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // A camera answering with the sibling's id is refused, and no sensor register may be touched
  // before that refusal.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kUa27, 0x294A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
}

TEST_P(Chip492aDriverTest, StartsAtEveryModeAndDepthWithCountedFrames) {
  for (uint8_t resolution = 0; resolution < kModes492a; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const Mode m = kModeSizes[resolution];
      CUa27& d = StartedAt(resolution, format);
      EXPECT_EQ(Requests(0, 0x25), 1u);  // the hardware reset
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      // Values are compared in the order written, so these steps of 0x3000 may not be swapped or
      // merged. Stopping writes 0x13 again.
      EXPECT_EQ(I2cValues(0, 0x3000), (Values{0x13, 0x12, 0x02, 0x00}));
      EXPECT_EQ(I2cValues(0, 0x3033), Values{0x10});
      EXPECT_EQ(I2c(0x3019), 0u);
      EXPECT_EQ(I2cValues(0, 0x35E5), (Values{0x92, 0x9A}));
      // The prologue and the mode list go by request 0xDA.
      EXPECT_EQ(Reg(0x31E8), 0x20u);
      EXPECT_EQ(Reg(0x3004), (Values{0x1C, 0x00, 0x0A, 0x4F}[resolution]));  // the mode's readout byte
      // At index 0 the register is 1 whatever the conversion gain says; at the other modes it
      // follows the setting.
      EXPECT_EQ(I2c(0x3092), resolution == 0 || d.PlbGetCG() != 0 ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), m.width / 4);
      EXPECT_EQ(Reg(0xA400), m.height);
      // Built from the speed the driver holds after its start, not from a fixed level, so the
      // check stands whichever level the start leaves.
      const uint32_t l = LineLength492a(d.m_speed, GetParam().usb3, resolution, deep);
      EXPECT_EQ(Reg(0x8000), l);
      EXPECT_EQ(I2c(0x3084) | I2c(0x3085) << 8, SensorLine492a(resolution, deep));
      // The count is set to 0 before it is set running, so the start never relies on the state
      // left by an earlier run.
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      EXPECT_EQ(Reg(0xEE00), 1u);
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      const ShutterTiming t = Exposure492a(1000, l, resolution, m.height);
      EXPECT_EQ(Frame(), t.frame);
      EXPECT_EQ(Shutter(), t.shutter);
      // The last argument is the trailer length; a deep pixel takes two bytes.
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, m.width, m.height, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3000, 0x13}}));
      EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x0A00, 0}, {0x0A00, 0}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      // The next pass opens the camera anew, and the counts taken from 0 above hold for one start.
      Unplug();
    }
  }
}

TEST_P(Chip492aDriverTest, ExposureGainSpeedDepthAndRegion) {
  CUa27& d = StartedAt(0, 0);
  // Forces a known level first, since the numbers below depend on the line length.
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 1760u : 21120u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // These numbers belong to lines of 1760 clocks. At 21120 the same 1000 us is 1.44 after the half
  // is added, cut to 1 and raised to 4 lines, which gives a shutter of 5784.
  if (GetParam().usb3) {
    EXPECT_EQ(Frame(), 5788u);
    EXPECT_EQ(Shutter(), 5777u);
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2cValues(mark, 0x300B), Values{4});
  // The gain is written inside the same hold as the shutter: raised before, released after.
  EXPECT_EQ(I2cValues(mark, 0x302B), (Values{1, 0}));
  // A refused shutter write leaves the frame length alone.
  const uint32_t frame = Frame();
  camsim::Faults faults;
  // Stalls the next request, so the first write of the exposure fails. The time is chosen to need
  // a longer frame on both links (112921 lines, or 9421 at 21120 clocks); a driver that carried on
  // after the failure would therefore show up in 0x4000 or 0x5000.
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000000)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x4000).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x5000).empty());
  EXPECT_EQ(Frame(), frame);
  // SetHighBitDepth does not set the pixel format here; the test puts it in place before each
  // change of depth so that the two agree.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{16 * 256 + 32});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{GetParam().usb3 ? 3520u : 42240u});
  EXPECT_EQ(ReadFrames(d, 1, 8256, 5616, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({8, 4, 1208, 1004}));
  EXPECT_EQ(Reg(0xA200), 300u);
  EXPECT_EQ(Reg(0xA400), 1000u);
  EXPECT_EQ(I2c(0x3036), 104u);
  // 1200 bytes fill 2 blocks of 512 and leave 176 bytes, 22 units of 8: 150 % 64 = 22, so the
  // value is 22 x 256 + 2.
  EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{(1200 / 8 % 64) * 256 + 1200 / 512});
  EXPECT_EQ(ReadFrames(d, 1, 1200, 1000, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 8256u / 4);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip492aDriverTest, SettingsStillSwitchAndThermometer) {
  CUa27& d = StartedAt(0, 0);
  size_t mark = cam->trace().Mark();
  // S_FALSE counts as success, so the exact code is compared: at index 0 the request is answered
  // without a sensor write. At index 1 further down the same call returns S_OK and reaches 0x3092.
  EXPECT_EQ(d.SetConversionGain(0), S_FALSE);
  EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
  ASSERT_EQ(d.SetBlackLevel(100), S_OK);
  EXPECT_EQ(I2c(0x3042), 144u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 1u);
  // No low noise, unsharp mask or denoise on this camera: the base's answers, nothing sent.
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(static_cast<Cam&>(d).SetSharpen(10)));
  EXPECT_TRUE(FAILED(static_cast<Cam&>(d).SetDenoise(40)));
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kVendorRequest), 0u);
  // Into the 2 x 2 readout: the reset and the whole start again, the exposure carried.
  const uint32_t t = StillExposure492a(d.PlbGetExpoTime(), 0, 1, d.PlbGetCG() != 0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1);
  EXPECT_EQ(Requests(mark, 0x25), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(Reg(0xA200), 4128u / 4);
  const ShutterTiming want = Exposure492a(t, d.line_length(), 1, 2808);
  EXPECT_EQ(Frame(), want.frame);
  EXPECT_EQ(Shutter(), want.shutter);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(I2c(0x3092), 1u);
  EXPECT_EQ(ReadFrames(d, 1, 4128, 2808, 1, buffer_, 68).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  EXPECT_EQ(Reg(0xA600), 6u);
  EXPECT_EQ(Reg(0xA800), 9u);
  // The small modes hold a frame of 1200 while the exposure stays within 1188 lines.
  EXPECT_EQ(Frame(), 1200u);
  EXPECT_EQ(ReadFrames(d, 1, 1360, 720, 1, buffer_, 68).size(), 1u);
  // -100 eighths is -12.5 degrees, answered in tenths as -125; the negative value checks that the
  // sign survives the conversion.
  cam->SetTemperatureEighths(-100);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -125);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused hardware reset ends the start before anything is written.
TEST_P(Chip492aDriverTest, ARefusedResetEndsTheStart) {
  CUa27& d = OpenRecord();
  // The stream is set by hand because this test does not go through Started, which would need the
  // start to succeed.
  stream_ = Stream();
  camsim::Faults faults;
  // Set after the open, so the stall meets the first request of the start, the reset. The open
  // writes nothing, so the whole trace can be checked for writes afterwards.
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Records, Chip492aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
