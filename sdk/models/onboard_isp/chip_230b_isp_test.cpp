// The colour 0x230B cameras with on-camera processing (Oc09, Oc10, Oc11): their
// arithmetic against the cameras' numbers (frame-length bases with a zero precise value
// and a zero line length, Oc09's and Oc10's line lengths, Oc11's bandwidth and frame-rate
// bounds, windows, regions, black level), then the driver on every record's simulated
// camera: open on the chip id, start at every index and depth with the processor's
// set-up and frames, Oc09's version ranges, speed or bandwidth, sharpening, denoise, the
// still switch and stop; a refused processor write and a refused bandwidth write are
// answered.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/chip_294a.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/onboard_isp/chip_230b_isp.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip230bIspArithmetic, FrameBasesAndExposure) {
  // The precise value p is in tenths of a frame per second: 100 at L 1020 gives 432,000,000 /
  // 102,000 = 4235.3, cut to 4235, while 2000 gives 211, below the minimum, so 2108 holds. The
  // full and the binned frame of Oc10 meet at 2128 because 2 x 1024 equals 2048; a binned base
  // that forgot the doubling would come out as 1104.
  const struct {
    const char* name;
    Board230b board;
    uint8_t index;
    uint32_t h, l, p, frame_min, want;
  } cases[] = {
      {"Oc09 full frame", Board230b::kOc09, 0, 2048, 1008, 0, 0, 2128},
      {"Oc09 binned is fixed", Board230b::kOc09, 1, 1024, 1008, 0, 0, 2200},
      {"Oc10 full frame", Board230b::kOc10, 0, 2048, 1020, 0, 0, 2128},
      {"Oc10 binned", Board230b::kOc10, 1, 1024, 1020, 0, 0, 2128},
      {"Oc11 10 fps at L 1020", Board230b::kOc11, 0, 2048, 1020, 100, 2108, 4235},
      {"Oc11 fast: the minimum", Board230b::kOc11, 0, 2048, 1020, 2000, 2108, 2108},
      {"Oc11 precise 0", Board230b::kOc11, 0, 2048, 1020, 0, 2108, 2108},
      {"Oc11 line length 0", Board230b::kOc11, 0, 2048, 0, 100, 2108, 2108},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrameBase230bIsp(c.board, c.index, c.h, c.l, c.p, c.frame_min), c.want);
  }
  // Lines at K / L: count back from the base, margin 8; a zero line length is one line.
  EXPECT_EQ(Exposure230bIsp(10000, kLineClockOc09, 1008, 2128), (ShutterTiming{306, 2128, 1822}));  // 306.1 + 0.5
  EXPECT_EQ(Exposure230bIsp(1000000, 43.2, 1020, 4235), (ShutterTiming{42353, 42361, 8}));
  EXPECT_EQ(Exposure230bIsp(1000000, 43.2, 0, 4235), (ShutterTiming{1, 4235, 4234}));
}

// Both tables run through one list because they take the same arguments; the first column picks
// the function.
TEST(Chip230bIspArithmetic, LineLengthsOfOc09AndOc10) {
  // The rows cover each rule once: high depth lengthens Oc09's USB 3 full frame from 960 to 1200,
  // USB 2 doubles instead (720 to 1440 at index 1), and level 5, outside the table, falls back to
  // 2000. For Oc10 the level 2 rows hold the values that set it apart from Ua18, 344 and twice
  // that in high depth.
  const struct {
    bool oc09;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {true, 0, true, 0, false, 960},  {true, 0, true, 0, true, 1200}, {true, 1, true, 1, true, 480},
      {true, 2, true, 0, true, 600},   {true, 0, false, 0, false, 5760}, {true, 1, false, 0, true, 7760},
      {true, 2, false, 1, false, 720}, {true, 2, false, 1, true, 1440}, {true, 5, true, 0, false, 2000},
      {false, 2, true, 0, false, 344}, {false, 2, true, 1, true, 688},  {false, 1, true, 0, false, 516},
      {false, 0, false, 0, false, 10000}, {false, 2, false, 1, false, 748},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.oc09 ? "Oc09" : "Oc10") << " level " << c.level
                                      << (c.usb3 ? " USB 3" : " USB 2") << " index " << int(c.index)
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(c.oc09 ? LineLengthOc09(c.level, c.usb3, c.index, c.deep) : LineLengthOc10(c.level, c.usb3, c.index, c.deep),
              c.want);
  }
}

TEST(Chip230bIspArithmetic, Oc11BandwidthAndFrameRateBounds) {
  // The percentage divides the base: 3000 x 100 / 33 = 9090.9, cut to 9090, already even. USB 3 at
  // 30 % gives 1133 and goes one up. Deep USB 2 at 1 % would be 600,000, far past 16 bits, and
  // stops at 0xFFFE, the largest even 16-bit value.
  const struct {
    const char* name;
    bool usb3;
    uint8_t index;
    bool deep;
    uint8_t percent;
    uint32_t want;
  } cases[] = {
      {"100 % USB 2 8 bits", false, 0, false, 100, 3000},
      {"33 %", false, 0, false, 33, 9090},
      {"1 % deep saturates", false, 0, true, 1, 0xFFFE},
      {"USB 3 odd goes up", true, 0, false, 30, 1134},  // 1133
      {"binned USB 2", false, 1, false, 100, 748},
      {"percent 0 counts as 1", true, 0, false, 0, 34000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BandwidthLineOc11(BandwidthBaseOc11(c.usb3, c.index, c.deep), c.percent), c.want);
  }
  // A zero base still yields a usable length, so later divisions by the line length do not meet a
  // 0.
  EXPECT_EQ(BandwidthLineOc11(0, 50), 2u);
  // Both indices give 2108, as the binned height counts twice: 2048 + 60 and 2 x 1024 + 60.
  EXPECT_EQ(FrameMinOc11(0, 2048), 2108u);
  EXPECT_EQ(FrameMinOc11(1, 1024), 2108u);
  // 432,000,000 / (2108 x 1020) = 200.9, cut to 200, which is 20.0 frames per second.
  EXPECT_EQ(PreciseMaxOc11(2108, 1020), 200u);
  EXPECT_EQ(PreciseMaxOc11(2108, 0), 0u);  // no division by 0
  EXPECT_EQ(PreciseMinOc11(1020), 4u);     // 3.23 + 1
  EXPECT_EQ(PreciseMinOc11(0), 1u);
}

TEST(Chip230bIspArithmetic, WindowsRegionsAndBlackLevel) {
  // The start row counts down from 4088, or y + 8 on early devices at the full height.
  EXPECT_EQ(PairsOf(SensorWindowOc09(3072, 2048, 0, 0, 49)),
            (Pairs{{0x31A5, 1}, {0x31A4, 1}, {0x319C, 0}, {0x319D, 0}, {0x31A0, 8}, {0x31A1, 0},
                   {0x319E, 0x10}, {0x319F, 0x0C}, {0x31A2, 0x10}, {0x31A3, 0x08}}));
  // Element 4 is the low byte of the start row: 4088 - 100 = 3988 = 0xF94, so 0x94. Version bytes
  // 49 and 50 in the checks around this one are the two sides of the early-device limit.
  EXPECT_EQ(PairsOf(SensorWindowOc09(360, 320, 16, 100, 56))[4], (std::array<uint32_t, 2>{0x31A0, (4088 - 100) & 0xFF}));
  EXPECT_EQ(PairsOf(SensorWindowOc09(3072, 2048, 0, 0, 50))[4], (std::array<uint32_t, 2>{0x31A0, 4088 & 0xFF}));
  EXPECT_EQ(PairsOf(CameraWindowOc09(3072, 2048, 0, 0, 0)), (Pairs{{0xA200, 384}, {0xA400, 2048}, {0xA600, 2}, {0xA800, 24}}));
  // At index 1 the FPGA does the cropping, so the offsets enter its words: 400 / 8 = 50, (16 + 8)
  // / 8 = 3 and 10 + 20 = 30. At index 0 the last two words are fixed.
  EXPECT_EQ(PairsOf(CameraWindowOc09(400, 200, 16, 10, 1)), (Pairs{{0xA200, 50}, {0xA400, 200}, {0xA600, 3}, {0xA800, 30}}));
  // Oc10 counts its width in units of 4 columns where Oc09 counts 8, hence 768 here against 384
  // above for the same frame.
  EXPECT_EQ(PairsOf(CameraWindowOc10(3072, 2048, 0)), (Pairs{{0xA200, 768}, {0xA400, 2048}, {0xA600, 2}, {0xA800, 20}}));
  EXPECT_EQ(PairsOf(CameraWindowOc10(1536, 1024, 1)), (Pairs{{0xA200, 384}, {0xA400, 1024}, {0xA600, 1}, {0xA800, 10}}));
  // At index 0 the 100 x 101 request moves to (0, 2) and grows to the minimum of 360 x 320, so its
  // bottom is 322. At index 1 no minimum applies: right 101 becomes 104 and bottom 101 becomes
  // 102.
  const struct {
    uint8_t index;
    RoiRect in, want;
  } regions[] = {
      {0, {0, 0, 0, 0}, {0, 0, 3072, 2048}},
      {0, {3, 3, 100, 101}, {0, 2, 360, 322}},
      {1, {3, 3, 101, 101}, {0, 2, 104, 102}},
  };
  for (const auto& c : regions) {
    const RoiRect got = AlignRoiOc09(c.in, c.index);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  // Outside high depth 10 becomes 160, which fits the low byte. In high depth the level goes out
  // unscaled, so 0x3AB splits into 0xAB and 0x3.
  EXPECT_EQ(PairsOf(BlackLevel230bIsp(10, false)), (Pairs{{0x3015, 160}, {0x3016, 0}}));
  EXPECT_EQ(PairsOf(BlackLevel230bIsp(0x3AB, true)), (Pairs{{0x3015, 0xAB}, {0x3016, 0x3}}));
  // Oc09 sends this scaled threshold to the camera; Oc11 sends the 100 as it is. The driver test
  // below checks both.
  EXPECT_EQ(uncooled_a::UsmThreshold294a(100), 33u);
  // The function answers a shift, not a size: 4 stands for 16 bytes and 3 for 8.
  EXPECT_EQ(PackingUnitShift230bIsp(0x0500), 4u);
  EXPECT_EQ(PackingUnitShift230bIsp(0x04FF), 3u);
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest requires.
  const char* name;
  // The position in Models(), the catalogue's list; a record inserted ahead of these shifts the
  // numbers.
  size_t record;
  const char* model;
  const Row230bIsp* row;
  // Stated here rather than read from the catalogue, so the open test can check the record's flag
  // against it.
  bool usb3;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// Each board appears on both links, because the line-length tables and the bandwidth bases differ
// between USB 3 and USB 2.
const Record kRecords[] = {
    {"Oc09_M111A", 346, "SIM-M111A", &kOc09, true},     {"Oc09_M111A_USB2", 347, "SIM-M111A-USB2", &kOc09, false},
    {"Oc10_M1217", 348, "SIM-M1217", &kOc10, true},     {"Oc10_M1217_USB2", 349, "SIM-M1217-USB2", &kOc10, false},
    {"Oc11_M134B", 350, "SIM-M134B", &kOc11, true},     {"Oc11_M134B_USB2", 351, "SIM-M134B-USB2", &kOc11, false},
};

// The helpers share the base fixture's simulated camera and its trace. A mark of 0 means
// everything since that camera was opened, so a test that loops over cases has to unplug between
// them or the writes of one case would count in the next.
class Chip230bIspDriverTest : public cooled_a::testing::SensorWindowSimTest<C230bIsp, Row230bIsp>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  // A model name given here replaces only the simulated camera, for Oc09's firmware variants; the
  // catalogue record and the driver's row stay the parameter's.
  C230bIsp& OpenRecord(const char* model = nullptr) {
    return Open(GetParam().record, model != nullptr ? model : GetParam().model, *GetParam().row);
  }
  // The pixel format is set before the start because the start derives the depth bit and the line
  // length from it. The checks are EXPECT, since GoogleTest's ASSERT needs a function that returns
  // void; a failed start is therefore reported and the test goes on.
  C230bIsp& Started(uint8_t resolution, uint8_t format, const char* model = nullptr) {
    C230bIsp& d = OpenRecord(model);
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // The stream and the driver go before the simulated camera they work on. The pointer is cleared
  // because the camera is gone after the unplug; the next open sets it again.
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  // Counts the vendor requests ahead of the one that carries the first write to the register. The
  // trace logs a request before the register write it causes, so the write's own request is
  // already counted and is taken off: if the fifth request carries it, the answer is 4, which as a
  // stall_after lets four pass and refuses the fifth. If the register is not written, the answer
  // is the whole count.
  size_t RequestsBeforeWrite(size_t mark, uint32_t reg) const {
    size_t requests = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kRegisterWrite && op.address == reg) return requests - 1;
      requests += op.kind == OpKind::kVendorRequest;
    }
    return requests;
  }
  // The last n register writes in order, each packed as address in the high and value in the low
  // 16 bits: 0xEE000001 is a 1 written to 0xEE00. With fewer than n writes the unsigned start
  // index wraps, the loop does not run and the empty result fails the comparison.
  Values Tail(size_t mark, size_t n) const {
    const auto writes = Writes(mark);
    Values v;
    for (size_t i = writes.size() - n; i < writes.size(); ++i) v.push_back(writes[i].first << 16 | writes[i].second);
    return v;
  }
  Board230b board() const { return GetParam().row->board; }
};

TEST_P(Chip230bIspDriverTest, OpensOnItsChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  C230bIsp& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, board() == Board230b::kOc09 ? 0x0600 : 0x0500);
  // Before any start the line length is the row's initial one, so an exposure set early already
  // has a divisor.
  EXPECT_EQ(d.line_length(), board() == Board230b::kOc09 ? 1008u : 1020u);
  const uint32_t caps = d.GetCaps();
  EXPECT_EQ(caps & 0x20000u, 0x20000u);  // the version byte reads 56
  // 0x8 is the sharpening bit, which Oc09 has here because its version is 0x0600; 0x20 is Oc11's
  // alone.
  EXPECT_EQ(caps & 0x28u, board() == Board230b::kOc11 ? 0x28u : board() == Board230b::kOc09 ? 0x8u : 0u);
  Unplug();
  // A neighbouring chip id must be refused with the general device failure before anything is
  // written, either to the sensor or to the FPGA, as the two checks below confirm.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x230C, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Chip230bIspDriverTest, StartsAtEveryIndexAndDepthWithTheProcessorAndFrames) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != RAW8;
      const uint32_t w = resolution == 0 ? 3072 : 1536, h = resolution == 0 ? 2048 : 1024;
      C230bIsp& d = Started(resolution, format);
      EXPECT_EQ(I2c(0x30B0), 0x33u);  // the sensor start table
      EXPECT_EQ(I2c(0x3101), 0x30u);
      EXPECT_EQ(I2c(0x3000), 0u);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA400), h);
      // The register is cleared first and set to 0xFFFF once, at the end of the start; a third
      // value here would mean that the camera was started or stopped in between.
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      switch (board()) {
        case Board230b::kOc09:
          // Version 0x0600: 2 during the start, then the index; the codes of the index,
          // then (4, 2) again, 0xEE00 and 0xBE00.
          EXPECT_EQ(ValuesOf(0, 0x2000), (Values{2, resolution}));
          EXPECT_EQ(I2c(0x300D), resolution == 0 ? 0x02u : 0x05u);
          EXPECT_EQ(Reg(0xA200), w / 8);
          // Taken at the driver's own current speed, so the check does not depend on which level a
          // record starts with.
          EXPECT_EQ(Reg(0x8000), LineLengthOc09(d.m_speed, GetParam().usb3, resolution, deep));
          // The order is compared, not just the final values: at index 1 the codes are (2, 4)
          // first and (4, 2) last, so reading the registers afterwards would look the same at both
          // indices.
          EXPECT_EQ(Tail(0, 8), (Values{0xF2000001, 0xFA000001, resolution == 0 ? 0xF4000004u : 0xF4000002u,
                                        resolution == 0 ? 0xF6000002u : 0xF6000004u, 0xF4000004, 0xF6000002,
                                        0xEE000001, 0xBE00000E}));
          break;
        case Board230b::kOc10:
          // Oc10 writes the index once, without the 2 that the other two boards send ahead of it.
          EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
          EXPECT_EQ(Reg(0xA600), resolution == 0 ? 2u : 1u);
          EXPECT_EQ(Reg(0x8000), LineLengthOc10(d.m_speed, GetParam().usb3, resolution, deep));
          EXPECT_EQ(Reg(0xF400), 2u);
          EXPECT_EQ(Reg(0xF600), 2u);
          EXPECT_EQ(Tail(0, 1), Values{0xEE000001});
          break;
        case Board230b::kOc11:
          EXPECT_EQ(ValuesOf(0, 0x2000), (Values{2, resolution}));
          // Oc11's column word is 0 at both indices, where Oc10's follows the index.
          EXPECT_EQ(Reg(0xA600), 0u);
          EXPECT_EQ(Reg(0xF400), 4u);
          EXPECT_EQ(Reg(0xF600), 4u);
          EXPECT_EQ(Tail(0, 1), Values{0xEE000001});
          break;
      }
      if (board() != Board230b::kOc09) {
        // Oc10 and Oc11 bin through switches such as this one; Oc09 loads a sensor table for the
        // mode instead and is left out.
        EXPECT_EQ(Reg(0xAA00), resolution);
      }
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const uint32_t trailer = board() == Board230b::kOc09 ? 60 : 68;
      // Deep samples take two bytes each, and the trailer follows the image data, so a wrong depth
      // or trailer length would keep the frames from being recognised.
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, trailer);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].trailer_length, trailer);
      // The longer trailer comes with both low flag bits set; the version test below sees them
      // clear with the 52-byte one.
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      // Marked after the frames, so the lists below hold the stop's writes alone: the register
      // cleared twice and a single sensor write.
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3009, 1}}));
      // Counted from the open on: no request of the whole run was one the simulated camera does
      // not know.
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// Oc09's version word: the trailer and 0xEE00 from 0x0200 to 0x0FFF, the readout register
// before the mode tables up to 0x0500, 0xBE00 and the sharpening bit from 0x0600.
TEST_P(Chip230bIspDriverTest, Oc09VersionRanges) {
  if (board() != Board230b::kOc09 || !GetParam().usb3) GTEST_SKIP() << "Oc09's firmware variants";
  // The versions sit on the edges: 0x01FF is the last below the range, 0x0500 the last with the
  // early readout write, and 0x1000 the first past the range. The last one keeps the sharpening
  // bit although it loses 0xBE00, so the two conditions must not be merged.
  const struct {
    const char* model;
    bool in_range;
    Values readout;  // 0x2000 at index 1
    bool be00;
    bool sharpen_bit;  // from 0x0600 without upper bound
  } cases[] = {{"SIM-M111A-V01FF", false, {1}, false, false},
               {"SIM-M111A-V0500", true, {1}, false, false},
               {"SIM-M111A", true, {2, 1}, true, true},
               {"SIM-M111A-V1000", false, {}, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // Index 1 is used because its first codes differ from the closing pair. 0xF400 then shows 2
    // followed by 4 in range and a lone 2 outside it; at index 0 both would be 4.
    C230bIsp& d = Started(1, RAW8, c.model);
    EXPECT_EQ(d.in_range(), c.in_range);
    EXPECT_EQ(ValuesOf(0, 0x2000), c.readout);
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.in_range ? Values{1} : Values{});
    EXPECT_EQ(ValuesOf(0, 0xBE00), c.be00 ? Values{14} : Values{});
    EXPECT_EQ(ValuesOf(0, 0xF400), c.in_range ? (Values{2, 4}) : Values{2});  // index 1: (2, 4)
    EXPECT_EQ(d.GetCaps() & 0x8u, c.sharpen_bit ? 0x8u : 0u);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1536, 1024, 1, buffer_, c.in_range ? 60 : 52);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, c.in_range ? 60u : 52u);
      EXPECT_EQ(f.info.flag & 3u, c.in_range ? 3u : 0u);
    }
    Unplug();
  }
}

// A refused processor write ends the start with its failure; 0xEE00 is never written.
TEST_P(Chip230bIspDriverTest, ARefusedProcessorWriteFailsTheStart) {
  C230bIsp& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The clean first start measures how many requests precede the processor's write, and the second
  // start is faulted at that count. This relies on both starts sending the same requests up to
  // there.
  const size_t before = RequestsBeforeWrite(mark, 0xF400);
  d.StopCamera();
  camsim::Faults faults;
  faults.stall_after = uint32_t(before);
  // Only one request is refused and later ones would succeed, so a missing 0xEE00 shows that the
  // start gave up and not that its write was refused too.
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

TEST_P(Chip230bIspDriverTest, SpeedOrBandwidthSharpenDenoiseAndBlackLevel) {
  C230bIsp& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  if (board() == Board230b::kOc11) {
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{GetParam().usb3 ? 340u : 3000u});
    EXPECT_EQ(d.frame_min(), 2108u);
    // The upper bound uses the line length in force, the lower one the base before the percentage.
    // On USB 3 at 100 % both are 340, which gives 602 and 10; lowering the percentage moves only
    // the upper bound.
    EXPECT_EQ(d.GetMaxFrameRate(), PreciseMaxOc11(2108, d.line_length()));
    EXPECT_EQ(d.GetMinFrameRate(), PreciseMinOc11(d.base_line()));
    EXPECT_EQ(ValuesOf(mark, 0x5C00).size(), 1u);
    // The precise value bounds the frame length from below: 10.0 fps at L 340 (USB 3)
    // asks for 12,705 lines; at L 3000 (USB 2) the minimum 2108 holds.
    d.m_precise = 100;
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    // The frame length is split over two registers, high word first. 12,705 fits the low word, so
    // 0x4000 is 0 here.
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), GetParam().usb3 ? 12705u : 2108u);
    d.m_precise = 0;
    // On USB 3 at 1 % the upper bound's quotient (6) falls below the lower bound (10):
    // the upper bound answers the lower one, so the pipeline's clamp stays ordered.
    if (GetParam().usb3) {
      ASSERT_EQ(d.SetBandwidth(1, false), S_OK);
      EXPECT_EQ(PreciseMaxOc11(d.frame_min(), d.line_length()), 6u);
      EXPECT_EQ(d.GetMinFrameRate(), 10u);
      EXPECT_EQ(d.GetMaxFrameRate(), 10u);
    }
    // A refused line-length write is answered.
    camsim::Faults faults;
    faults.stall_after = 2;  // past the packing's two writes
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetBandwidth(50, false)));
    cam->SetFaults({});
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSharpen(100), S_OK);
    // Oc11 takes the threshold unscaled in both registers.
    EXPECT_EQ(ValuesOf(mark, 0xBC00), Values{100});
    EXPECT_EQ(ValuesOf(mark, 0xBD00), Values{100});
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetDenoise(50), S_OK);
    EXPECT_EQ(Reg(0xC500), 50u);
  } else {
    ASSERT_EQ(d.SetSpeed(1, true), S_OK);
    const uint32_t want = board() == Board230b::kOc09 ? LineLengthOc09(1, GetParam().usb3, 0, false)
                                                      : LineLengthOc10(1, GetParam().usb3, 0, false);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{want});
    EXPECT_EQ(ValuesOf(mark, 0x5C00).size(), board() == Board230b::kOc10 ? 1u : 0u);
    mark = cam->trace().Mark();
    // The answer is kept and judged only for Oc09. For Oc10, which has no sharpening, the test
    // asks just that nothing reaches the register.
    const HRESULT sharpen = d.SetSharpen(100);
    if (board() == Board230b::kOc09) {
      EXPECT_EQ(sharpen, S_OK);
      EXPECT_EQ(ValuesOf(mark, 0xBC00), Values{33});
      EXPECT_EQ(ValuesOf(mark, 0xBD00), Values{33});
    } else {
      EXPECT_TRUE(ValuesOf(mark, 0xBC00).empty());
    }
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(I2c(0x3015), 160u);
  EXPECT_EQ(I2c(0x3016), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip230bIspDriverTest, RegionAndStillSwitch) {
  C230bIsp& d = Started(0, RAW8);
  // Alignment differs between the boards, so the checks below use the rectangle it returns and not
  // fixed numbers.
  const RoiRect r = d.AlignRoi({3, 3, 100, 101});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0xA400), uint32_t(r.bottom - r.top));
  EXPECT_EQ(d.window_height(), uint32_t(r.bottom - r.top));
  if (board() == Board230b::kOc11) {
    // The minimum has to follow the region's height, or a small region would keep the full frame's
    // length and its lower frame rate.
    EXPECT_EQ(d.frame_min(), uint32_t(r.bottom - r.top) + 60);
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1);
  // The switch drops the region and sets up the whole frame of the new index.
  EXPECT_EQ(Reg(0xA400), 1024u);
  // The last value must be 0xFFFF again, so that frames run on after the switch.
  EXPECT_EQ(ValuesOf(mark, 0x0A00).back(), 0xFFFFu);
  if (board() == Board230b::kOc09) {
    EXPECT_EQ(ValuesOf(mark, 0xF400), (Values{2, 4}));
    EXPECT_EQ(I2c(0x300D), 0x05u);
  } else {
    // Unlike the start, the switch writes the index alone, on Oc11 too, with no 2 ahead of it.
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0xAC00), Values{1});
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip230bIspDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
