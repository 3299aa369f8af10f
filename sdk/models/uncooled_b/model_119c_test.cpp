// The paged-register cameras (CModel119C, CModel1009, CModel100A, CModel1008): their
// arithmetic against the cameras' numbers (exposure with line length 0 and the fixed
// frame's edge, line lengths, black level, window words and units, regions), the line
// count of a CCmos camera on a fake of its fields, then the driver on every record's
// simulated camera: open with or without the frame-marker flag, start at 8 bits and
// deep with frames, exposure, gain, speed, depth, black level, region, fan, software
// trigger, stop; and the frame marker on a camera of newer firmware, whose torn frames
// are dropped.
#include "models/uncooled_b/model_119c.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/chip_230b.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/frame_words_sim_test.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model119CArithmetic, ExposureCountsBackFromTheMembersFrame) {
  // Each `want` is {lines, frame, shutter}, where shutter = frame - lines. For 119C at 10 ms,
  // 10000 x 74.9 / 1500 + 0.5 = 499.8, cut to 499 lines; the frame is 1200 + 54 = 1254 and the
  // shutter 755. Once lines + 10 reaches the frame, the frame grows with them and the shutter
  // stays at 10: 1243 lines leave 11, 1244 leave 10, and 1300 lines on 1008 make a frame of 1310.
  // A 64-row window has a base of just 118, so the same 499 lines already take the long form, 509.
  const struct {
    const char* name;
    const Row119C* row;
    uint32_t t, l, h;
    ShutterTiming want;
  } cases[] = {
      {"119C 0 us is one line", &kCModel119C, 0, 1500, 1200, {1, 1254, 1253}},
      {"119C 10 ms at L 1500", &kCModel119C, 10000, 1500, 1200, {499, 1254, 755}},
      {"119C the last count-back line (H + 43)", &kCModel119C, 24893, 1500, 1200, {1243, 1254, 11}},
      {"119C the first long exposure (H + 44)", &kCModel119C, 24913, 1500, 1200, {1244, 1254, 10}},
      {"119C a 64-row window", &kCModel119C, 10000, 1500, 64, {499, 509, 10}},
      {"119C 1000 s at L 370", &kCModel119C, 1000000000, 370, 1200, {202432432, 202432442, 10}},
      {"119C line length 0", &kCModel119C, 10000, 0, 1200, {1, 1254, 1253}},
      {"1009 10 ms at L 640", &kCModel1009, 10000, 640, 1200, {777, 1260, 483}},
      {"1009 the last count-back line (H + 49)", &kCModel1009, 16084, 640, 1200, {1249, 1260, 11}},
      {"1009 the first long exposure (H + 50)", &kCModel1009, 16097, 640, 1200, {1250, 1260, 10}},
      {"100A line length 0", &kCModel100A, 10000, 0, 1200, {1, 1260, 1259}},
      {"1008 1243 lines", &kCModel1008, 124300, 2365, 1200, {1243, 1254, 11}},
      {"1008 1244 lines", &kCModel1008, 124400, 2365, 1200, {1244, 1254, 10}},
      {"1008 1300 lines", &kCModel1008, 130000, 2365, 1200, {1300, 1310, 10}},
      {"1008 ignores the window", &kCModel1008, 124300, 2365, 64, {1243, 1254, 11}},
      {"1008 line length 0", &kCModel1008, 1000000, 0, 1200, {1, 1254, 1253}},
  };
  // The trace name is attached to a failure, so the row that broke can be told from the others
  // although all share one EXPECT.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure119C(*c.row, c.t, c.l, c.h), c.want);
  }
  // The 1000 s frame in its two halves.
  EXPECT_EQ(PairsOf(uncooled_a::ExposureList230b({202432432, 202432442, 10})),
            (Pairs{{0x1002, 0x0C01},
                   {0x1002, 0x9A0A},
                   {0x1002, 0x9B00},
                   {0x4000, 3088},
                   {0x5000, 57274},
                   {0x1002, 0x0C00}}));
}

// Levels 0 to 2 have their four cells listed one by one because no cell follows from another: deep
// is not exactly twice 8 bits (480 against 975, 740 against 1500). Level 3 and 0xFFFF check that a
// level past the table gives 1500 whatever the record and depth.
TEST(Model119CArithmetic, LineLengthsByLevelRecordAndDepth) {
  const struct {
    uint16_t level;
    bool usb3, deep;
    uint32_t want;
  } cases[] = {
      {0, true, false, 740},   {0, true, true, 1500},   {0, false, false, 8600},
      {0, false, true, 17220}, {1, true, false, 480},   {1, true, true, 975},
      {1, false, false, 5600}, {1, false, true, 11400}, {2, true, false, 370},
      {2, true, true, 750},    {2, false, false, 4300}, {2, false, true, 8610},
      {3, true, false, 1500},  {3, false, true, 1500},  {0xFFFF, true, true, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength119C(c.level, c.usb3, c.deep), c.want);
  }
}

// The scaled level is split over two bytes: 10 x 4 = 40 = 0x28 on 119C, while 20 x 16 = 320 =
// 0x140 on 1008 gives 0x40 low and 1 in the high row. The high row is sent even when it is 0,
// otherwise bit 8 of an earlier, larger level would stay set.
TEST(Model119CArithmetic, BlackLevelScaledAtEightBitsOnly) {
  const struct {
    const Row119C* row;
    int32_t level;
    bool deep;
    uint32_t low, high;
  } cases[] = {
      {&kCModel119C, 10, false, 0x5828, 0x5900},  // x 4
      {&kCModel1009, 10, false, 0x58A0, 0x5900},  // x 16
      {&kCModel1008, 20, false, 0x5840, 0x5901},  // 320: bit 8 set
      {&kCModel119C, 300, true, 0x582C, 0x5901},  // unchanged deep
      {&kCModel100A, 0, false, 0x5800, 0x5900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.row->frame.label << " level " << c.level << (c.deep ? " deep" : ""));
    EXPECT_EQ(PairsOf(BlackLevelList119C(*c.row, c.level, c.deep)),
              (Pairs{{0x1002, 0x0C01}, {0x1004, c.low}, {0x1004, c.high}, {0x1002, 0x0C00}}));
  }
}

// The rows hold y and h + 16 as low and high bytes: y 300 = 0x12C gives 0x032C and 0x0401, and 64
// + 16 = 80 = 0x50 gives 0x0750 and 0x0800. The column 40 of the second case appears in none of
// the rows; it reaches the camera through the FPGA's start units alone.
TEST(Model119CArithmetic, WindowRowsAndUnits) {
  EXPECT_EQ(PairsOf(WindowRows119C(1920, 1200, 0, 0)), (Pairs{{0x1003, 0x0002},
                                                              {0x1003, 0x0300},
                                                              {0x1003, 0x0400},
                                                              {0x1003, 0x07C0},
                                                              {0x1003, 0x0804},
                                                              {0xA400, 1200},
                                                              {0xA800, 0x0013}}));
  EXPECT_EQ(PairsOf(WindowRows119C(240, 64, 40, 300)), (Pairs{{0x1003, 0x0002},
                                                              {0x1003, 0x032C},
                                                              {0x1003, 0x0401},
                                                              {0x1003, 0x0750},
                                                              {0x1003, 0x0800},
                                                              {0xA400, 64},
                                                              {0xA800, 0x0013}}));
  // Both divisions cut the fraction. Column 40 starts at (40 + 8) >> 3 = 6 at 8 bits and at 48 x
  // 12 / 80 = 7.2, so 7, deep; the rightmost 240-wide window gives 1688 x 12 / 80 = 253.2, so 253.
  const struct {
    uint32_t w, x;
    bool deep;
    WindowUnits want;
  } cases[] = {
      {1920, 0, false, {240, 1}}, {1920, 0, true, {288, 1}},    {240, 40, false, {30, 6}},
      {240, 40, true, {36, 7}},   {240, 1680, true, {36, 253}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " at " << c.x << (c.deep ? " deep" : ""));
    EXPECT_EQ(WindowUnits119C(c.w, c.x, c.deep), c.want);
  }
}

// On 119C {10, 11, 100, 40} first becomes columns 0 to 120 and rows 10 to 40, then grows to 240 x
// 64. A region at the bottom right corner has no room there, so it grows left and up, to 1680 and
// 1136. An empty width with a row given is not the whole frame: it takes the minimum width. 1009's
// grid is 8 columns and its minimum width 208, hence 100 to 96 and 500 to 504.
TEST(Model119CArithmetic, RegionsOnTheMembersGrid) {
  const struct {
    const Row119C* row;
    RoiRect in, want;
  } cases[] = {
      {&kCModel119C, {10, 11, 100, 40}, {0, 10, 240, 74}},
      {&kCModel119C, {0, 0, 0, 0}, {0, 0, 1920, 1200}},
      {&kCModel119C, {1900, 1190, 1920, 1200}, {1680, 1136, 1920, 1200}},
      {&kCModel119C, {0, 10, 0, 30}, {0, 10, 240, 74}},
      {&kCModel1009, {3, 5, 100, 20}, {0, 4, 208, 68}},
      {&kCModel100A, {0, 0, 0, 0}, {0, 0, 1920, 1200}},
      {&kCModel1009, {100, 101, 500, 301}, {96, 100, 504, 302}},
  };
  // The edges are compared as vectors so that a failure prints all four numbers of both
  // rectangles.
  for (const auto& c : cases) {
    const RoiRect got = AlignRoi119C(*c.row, c.in);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}))
        << c.row->frame.label << " {" << c.in.left << ", " << c.in.top << ", " << c.in.right << ", "
        << c.in.bottom << "}";
  }
}

// ---- The line count of a CCmos camera --------------------------------------------------

TEST(CmosLineCount, CountsInTheLineOrTheStretchedLine) {
  // Rounding goes to the nearest line: 1005 x 30 / 300 is 100.5 and counts 101. 1 s at L 300 would
  // be 100000 lines, too many for 16 bits, so it is counted as (30000000 + 32767) / 65534 = 458
  // stretched lines. The long form has its own scale, (16 x 90000000 + 15000) / 30000 = 48000, and
  // keeps L even when its count is held at 0xFFFF. The deep case also sets level 4 and resolution
  // 1, which shows that the deep clock 15 wins over 48.
  const struct {
    const char* name;
    uint32_t t;
    uint16_t level;
    uint32_t l;
    uint8_t resolution;
    bool deep, long_exposure;
    CmosLineCount want;
  } cases[] = {
      {"level 0 clock 30", 1000, 0, 300, 0, false, false, {100, 300}},
      {"rounded to the nearest line", 1005, 0, 300, 0, false, false, {101, 300}},
      {"level 3 clock 40", 1000, 3, 400, 0, false, false, {100, 400}},
      {"level 3 at resolution 1, clock 48", 1000, 3, 480, 1, false, false, {100, 480}},
      {"levels past 4 take level 4's clock", 1000, 9, 480, 1, false, false, {100, 480}},
      {"deep, clock 15", 1000, 4, 150, 1, true, false, {100, 150}},
      {"0 us", 0, 0, 300, 0, false, false, {0, 300}},
      {"0xFFFF lines stay in L", 65535 * 10, 0, 300, 0, false, false, {0xFFFF, 300}},
      {"above 0xFFFF lines: the stretched line", 1000000, 0, 300, 0, false, false, {458, 0xFFFE}},
      {"stretched and held at 0xFFFF", 0xFFFFFFFFu, 3, 480, 1, false, false, {0xFFFF, 0xFFFE}},
      {"a quotient past 32 bits is no short exposure",
       0xFFFFFFFFu,
       0,
       1,
       0,
       false,
       false,
       {0xFFFF, 0xFFFE}},
      {"line length 0 divides nothing", 1000, 0, 0, 0, false, false, {0, 0}},
      {"long exposure", 90000000, 0, 10000, 0, false, true, {48000, 10000}},
      {"long exposure held at 0xFFFF", 90000000, 0, 1000, 0, false, true, {0xFFFF, 1000}},
      {"long exposure past 32 bits held at 0xFFFF", 0xFFFFFFFFu, 0, 1, 0, false, true, {0xFFFF, 1}},
      {"long exposure, line length 0", 90000000, 0, 0, 0, false, true, {0, 0}},
  };
  // Both members of the result are compared, since a right count paired with the wrong line length
  // would still be a wrong exposure time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CmosLineCountOf(c.t, c.level, c.l, c.resolution, c.deep, c.long_exposure), c.want);
  }
}

// A CCmos camera's fields and its sensor writes.
class FakeCmos final : public CmosLineFields {
 public:
  // The getter returns a plain field, so a test can change the line length between two counts as a
  // speed change would.
  uint32_t line_length() const override { return line; }
  // Resolution 0 and 8 bits are fixed here, so the level 0 used by the test below always counts
  // with clock 30.
  uint8_t resolution() const override { return 0; }
  bool high_depth() const override { return false; }
  bool long_exposure() const override { return long_state; }
  uint32_t written_line_length() const override { return written; }
  void set_written_line_length(uint32_t value) override { written = value; }
  HRESULT WriteCmosRegister(uint16_t reg, uint16_t value) override {
    // The write is recorded before it is refused, so a test can tell a refused attempt from no
    // attempt at all.
    writes.push_back({reg, value});
    return refuse ? E_FAIL : S_OK;
  }
  uint32_t line = 300;
  bool long_state = false;
  // 0 equals no line length the test uses, which is why the first count has to write 0x300C.
  uint32_t written = 0;
  bool refuse = false;
  Pairs writes;
};

// The steps run on one camera and depend on their order: each one starts from the line length the
// step before it left in `written`. The refused step leaves 0xFFFE there although the count was
// already 100 in L, and only because of that does the last step write 300 again. Remembering the
// value before the write succeeded would leave the sensor stretched.
TEST(CmosLineCount, RewritesTheLineLengthOnlyWhenItChanges) {
  FakeCmos cmos;
  uint16_t count = 0;
  const struct {
    const char* name;
    uint32_t t;
    bool refuse;
    HRESULT hr;
    uint16_t count;
    Pairs writes;
    uint32_t written;
  } steps[] = {
      {"first count: L written", 1000, false, S_OK, 100, {{0x300C, 300}}, 300},
      {"same L: nothing written", 2000, false, S_OK, 200, {}, 300},
      {"stretched", 1000000, false, S_OK, 458, {{0x300C, 0xFFFE}}, 0xFFFE},
      {"still stretched", 2000000, false, S_OK, 916, {}, 0xFFFE},
      {"back in L, refused: answered, not remembered",
       1000,
       true,
       E_FAIL,
       100,
       {{0x300C, 300}},
       0xFFFE},
      {"the next count writes it again", 1000, false, S_OK, 100, {{0x300C, 300}}, 300},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    // Clearing per step makes the comparison show this step's writes alone; an empty list then
    // means the line length was already in force.
    cmos.writes.clear();
    cmos.refuse = s.refuse;
    EXPECT_EQ(WriteCmosLineCount(cmos, s.t, 0, &count), s.hr);
    // The count is checked on the refused step too: it is set whether or not the write goes
    // through.
    EXPECT_EQ(count, s.count);
    EXPECT_EQ(cmos.writes, s.writes);
    EXPECT_EQ(cmos.written, s.written);
  }
  // The long-exposure state the driver set counts in L again.
  cmos.writes.clear();
  // The routine reads the state and does not derive it from the time, so the test has to set it.
  // 300 was written last and L is now 10000, so one write is due.
  cmos.long_state = true;
  cmos.line = 10000;
  ASSERT_EQ(WriteCmosLineCount(cmos, 90000000, 0, &count), S_OK);
  EXPECT_EQ(count, 48000);
  EXPECT_EQ(cmos.writes, (Pairs{{0x300C, 10000}}));
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  // The name also becomes the suffix of the test's name, where GoogleTest accepts letters, digits
  // and underscores only and requires each to be unique.
  const char* name;
  size_t record;
  const char* model;
  const Row119C* row;
  bool usb3;
};
// GoogleTest finds this overload through the parameter's namespace and prints the name in a
// failure instead of the struct's raw bytes.
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

// The second number is an index into Models(), so these rows depend on the catalogue's order. The
// first driver test checks each index against the record's USB flag and product id, which catches
// a shifted catalogue.
const Record kRecords[] = {
    {"M119C", 706, "SIM-M119C", &kCModel119C, true},
    {"M119C_USB2", 707, "SIM-M119C-USB2", &kCModel119C, false},
    {"M1009", 710, "SIM-M1009", &kCModel1009, true},
    {"M1009_USB2", 711, "SIM-M1009-USB2", &kCModel1009, false},
    {"M100A", 1073, "SIM-M100A", &kCModel100A, true},
    {"M100A_USB2", 1074, "SIM-M100A-USB2", &kCModel100A, false},
    {"M1008", 1077, "SIM-M1008", &kCModel1008, true},
    {"M1008_USB2", 1078, "SIM-M1008-USB2", &kCModel1008, false},
};

// The same tests run on all eight records; where the members differ, the tests branch on the row's
// form, not on the record, so 1009 and 100A share their branches.
class Model119CDriverTest : public cooled_a::testing::SensorWindowSimTest<CModel119C, Row119C>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Row119C& row() const { return *GetParam().row; }
  CModel119C& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }
  // The camera must be plugged before a stream can be made for it, and the pixel format set before
  // StartCamera, whose tables are chosen by depth. The calls are checked with EXPECT because
  // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
  CModel119C& Started(uint8_t format) {
    CModel119C& d = OpenRecord();
    stream_ = StreamFor(format != 0);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  Paged Form() const { return row().form; }
  // For 1009 and 100A the answer depends on the driver's present window width, so call this after
  // the window under test has been written. The other two forms ignore the window.
  uint32_t ExpectedLine(const CModel119C& d, uint16_t level, bool deep) const {
    switch (Form()) {
      case Paged::k119C:
        return LineLength119C(level, GetParam().usb3, deep);
      case Paged::k1009:
        return uncooled_a::LineLength230b(level, GetParam().usb3, deep, d.window_width(), true);
      case Paged::k1008:
        return uncooled_a::LineLengthUa10(level, GetParam().usb3, deep, false);
    }
    return 0;
  }
  // The simulated 119C and 1008 boards show no window the frames could follow (119C's
  // units depend on the path, 1008 has none): their deep frames come from the profile's
  // size with two-byte samples.
  std::unique_ptr<camsim::FrameStream> StreamFor(bool deep) {
    if (!deep || Form() == Paged::k1009) return Stream();
    // The size is fixed at 1920 x 1200, so on 119C and 1008 deep frames can be read for the full
    // window only; the region test stays at 8 bits.
    return std::make_unique<camsim::FrameStream>(
        *cam, SmallFrames({1920, 1200, camsim::PixelEncoding::kRaw16, 16}));
  }
  // A mark of 0 takes in the whole trace, the open's own requests included.
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      n += op.request == request;
    return n;
  }
};

TEST_P(Model119CDriverTest, OpensOnItsChipIdWithTheFrameMarkerFlagWhereItHasOne) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  // A row serves two records, and its product ids are ordered USB 3 first, USB 2 second.
  EXPECT_EQ(r.pid0, GetParam().usb3 ? row().frame.pids[0] : row().frame.pids[1]);
  CModel119C& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  // Request 0x10 is the flag's read. Members without a marker must not send it, and they keep the
  // default 1, while 1009 and 100A take over the answer 0.
  EXPECT_EQ(Requests(0, 0x10), row().frame_marker ? 1u : 0u);
  EXPECT_EQ(d.frame_marker(), row().frame_marker ? 0 : 1);  // the simulated firmware answers 0
  EXPECT_EQ(d.line_length(), row().initial_line);
  // 0x230A is a different sensor id, answered at 0xFFFF. The open fails with the Windows code for
  // a device that does not function, and the checks that follow show it stops before a register is
  // written or the flag is asked for.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x230A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(driver->frame_marker(), 1);  // a failed open leaves the default
}

// Each pass opens a newly plugged camera, because the checks read the trace from 0 and expect
// exact lists of values.
TEST_P(Model119CDriverTest, StartsAtBothDepthsWithFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CModel119C& d = Started(format);
    // This is the FPGA's register 0x0200, the depth. Sensor(0x0200) further down is another space,
    // page 2 address 0x00 of the sensor, where 1 is standby.
    EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
    EXPECT_EQ(Reg(0x8000), ExpectedLine(d, d.m_speed, deep));
    EXPECT_EQ(Requests(0, 0x25), Form() == Paged::k119C ? 0u : 1u);  // the hardware reset
    switch (Form()) {
      case Paged::k119C:
        // Sensor addresses are written page first: 0x0214 is page 2, address 0x14.
        EXPECT_EQ(Sensor(0x0214), deep ? 1u : 0u);  // the path rows
        EXPECT_EQ(Sensor(0x021C), deep ? 0x11u : 0x10u);
        EXPECT_EQ(Sensor(0x02BC), deep ? 0x10u : 0x30u);
        EXPECT_EQ(Sensor(0x0575), deep ? 0x15u : 0x0Bu);
        EXPECT_EQ(Sensor(0x02A9), 0x0Cu);
        // 119C's FPGA takes units, 1920 x 12 / 80 = 288 deep and 1920 >> 3 = 240 at 8 bits; 1009
        // and 100A take the 1920 pixels themselves at both depths.
        EXPECT_EQ(Reg(0xA200), deep ? 288u : 240u);
        EXPECT_EQ(Reg(0xA600), 1u);
        EXPECT_EQ(Reg(0xA400), 1200u);
        EXPECT_EQ(Reg(0xA800), 0x13u);
        break;
      case Paged::k1009:
        EXPECT_EQ(Sensor(0x0221), 0u);
        EXPECT_EQ(Sensor(0x0573), 0x2Cu);
        EXPECT_EQ(Reg(0xA200), 1920u);
        EXPECT_EQ(Reg(0xA600), 8u);
        EXPECT_EQ(Reg(0xA800), row().window_constant);
        break;
      case Paged::k1008:
        EXPECT_EQ(Sensor(0x0293), 0x02u);
        EXPECT_EQ(Sensor(0x02A9), 0x18u);
        EXPECT_EQ(Reg(0x2000), 0u);
        // 1008 has no window, so its start must not touch the width register at all.
        EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
        break;
    }
    EXPECT_EQ(Sensor(0x0458), 0u);                       // black level 0 from table D
    EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then out of it
    // The first run of 600 ms, then streaming in video mode.
    EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF, 0, 0, 0, 0xFFFF}));
    EXPECT_EQ(ValuesOf(0, 0x0C00), Values{d.m_fan_speed != 0 ? 1u : 0u});  // the record's fan level
    // The 10 ms exposure of the start.
    const ShutterTiming x = Exposure119C(row(), 10000, d.line_length(), 1200);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
    EXPECT_EQ(ReadFrames(d, 2, 1920, 1200, deep ? 2 : 1, buffer_, 4).size(), 2u);
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    // Stopping puts the sensor in standby, ends the stream and switches the fan off, each seen as
    // its own write after the mark.
    EXPECT_EQ(SensorValues(mark, 0x0200), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
    EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{0});
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // The camera is removed so that the pass at the other depth begins with its own camera and an
    // empty trace.
    Unplug();
  }
}

TEST_P(Model119CDriverTest, ExposureGainSpeedBlackLevelAndFan) {
  CModel119C& d = Started(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming x = Exposure119C(row(), 100000, d.line_length(), 1200);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  // Only the low byte of the shutter sits at 0x9A. With L 8600, for example, 100 ms on 119C is 871
  // lines, the shutter is 1254 - 871 = 383 = 0x17F, and 0x7F is expected here.
  EXPECT_EQ(SensorValues(mark, 0x029A), Values{x.shutter & 0xFF});
  // One 1 and one 0 show that the whole exposure went out under a single group hold, so the sensor
  // never applies half of it.
  EXPECT_EQ(SensorValues(mark, 0x020C), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);  // code 0
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0405), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // below 100 % counts as 100 %
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0405), Values{0});
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(Sensor(0x0404), 120u);
  // Level 3 is one past the last speed. `force` is set so that a level equal to the one in force
  // is written as well; each call must write the line length exactly once.
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d, level, false)}) << "level " << level;
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  // The largest factor gives 10 x 16 = 160, which fits the low byte, so the high byte at 0x0459
  // needs no check here.
  EXPECT_EQ(SensorValues(mark, 0x0458), Values{10 * row().black_scale});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);  // any level but 0 runs it
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), (Values{1, 0}));
  // A fan level kept by the pipeline switches the fan on at the next start.
  for (const uint16_t fan : {uint16_t(0), uint16_t(1)}) {
    d.StopCamera();
    d.m_fan_speed = fan;
    // The mark is taken after StopCamera, which writes 0 to 0x0C00 itself; only the start's own
    // fan write is left to compare.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{fan}) << "fan level " << fan;
  }
  // No thermometer and no conversion gain: the base's answers, nothing sent.
  mark = cam->trace().Mark();
  // An arbitrary value that must survive the call: a refused read leaves the caller's variable as
  // it was.
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(d.SetConversionGain(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kVendorRequest), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// 119C runs its whole start-up again; 1009 / 100A write 0x0200 and 1008 sends the
// sample depth; then the speed of the new path.
TEST_P(Model119CDriverTest, TheDepthSwitchOfEachMember) {
  CModel119C& d = Started(0);
  d.m_pixel_format = 2;
  if (Form() == Paged::k119C) {  // before the switch, whose start-up gates the frames again
    // The old stream is destroyed first. A plain assignment would build the new one while the old
    // one still served the same camera.
    stream_.reset();
    stream_ = StreamFor(true);
  }
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  // One check covers the three ways of switching, as each of them shows up as exactly one value at
  // 0x0200.
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  // The last write counts, because 119C's start-up may set a line length of its own before the
  // speed is applied.
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), ExpectedLine(d, d.m_speed, true));
  if (Form() == Paged::k119C) {
    EXPECT_EQ(SensorValues(mark, 0x02BC), Values{0x10});  // the deep rows of the start-up
    EXPECT_EQ(Reg(0xA200), 288u);
    EXPECT_EQ(StreamResets(mark), 1u);
  } else {
    // The path row at 0x02BC stands for the whole start-up: if it was not written, the member
    // switched depth without initialising the sensor again.
    EXPECT_TRUE(SensorValues(mark, 0x02BC).empty());
  }
  // 1008's simulated board has no window the frames' depth could follow.
  if (Form() != Paged::k1008) {
    EXPECT_EQ(ReadFrames(d, 1, 1920, 1200, 2, buffer_, 4).size(), 1u);
  }
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x8000).back(), ExpectedLine(d, d.m_speed, false));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model119CDriverTest, RegionsWhereTheMemberHasThem) {
  CModel119C& d = Started(0);
  size_t mark = cam->trace().Mark();
  // 119C makes {0, 10, 240, 74} of this and 1009 and 100A {0, 10, 208, 74}; the values below
  // follow from these.
  const RoiRect aligned = d.AlignRoi({10, 11, 100, 40});
  d.WriteRoiRegisters(aligned);
  switch (Form()) {
    case Paged::k1008:
      // No region of interest: the sensor base's empty answer, nothing written.
      EXPECT_EQ((std::vector<int32_t>{aligned.left, aligned.top, aligned.right, aligned.bottom}),
                (std::vector<int32_t>{0, 0, 0, 0}));
      EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
      return;
    case Paged::k119C:
      EXPECT_EQ(Reg(0xA200), 30u);  // 240 >> 3
      EXPECT_EQ(Reg(0xA600), 1u);   // (0 + 8) >> 3
      EXPECT_EQ(Reg(0xA400), 64u);
      // The driver keeps the width in pixels although the register holds 30 units; the line-length
      // rule and the frame size work on pixels.
      EXPECT_EQ(d.window_width(), 240u);
      EXPECT_EQ(ReadFrames(d, 1, 240, 64, 1, buffer_, 4).size(), 1u);
      break;
    case Paged::k1009:
      EXPECT_EQ(Reg(0xA200), 208u);
      EXPECT_EQ(Reg(0xA600), 16u);  // x + 8
      EXPECT_EQ(Reg(0xA400), 64u);
      EXPECT_EQ(d.window_width(), 208u);
      // The speed follows the width: on USB 2 the line of a 208-wide window.
      EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d, d.m_speed, false)});
      EXPECT_EQ(ReadFrames(d, 1, 208, 64, 1, buffer_, 4).size(), 1u);
      break;
  }
  // The sensor gets the first row, 10, and the height plus 16, 64 + 16 = 80, on both members with
  // regions.
  EXPECT_EQ(Sensor(0x0303, mark), 10u);
  EXPECT_EQ(Sensor(0x0307, mark), 80u);
  EXPECT_EQ(d.window_height(), 64u);
  // The exposure counts back from the window's height.
  mark = cam->trace().Mark();
  // The time is short enough to show the change of base: 119C's frame counts back from 64 + 54 =
  // 118 lines, where the full window would give 1254.
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), Exposure119C(row(), 1000, d.line_length(), 64).frame);
  // All zero: the whole 1920 x 1200 from column 0 (1009 / 100A: 0xA600 = 0 + 8).
  d.WriteRoiRegisters({0, 0, 0, 0});
  // After a region, an all-zero rectangle has to rewrite the height, width and start, or the
  // camera would go on sending the small window.
  EXPECT_EQ(Reg(0xA400), 1200u);
  EXPECT_EQ(Reg(0xA200), Form() == Paged::k119C ? 240u : 1920u);
  EXPECT_EQ(Reg(0xA600), Form() == Paged::k119C ? 1u : 8u);
  EXPECT_EQ(d.window_width(), 1920u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model119CDriverTest, SoftwareTriggerAndTheTriggerModeSwitch) {
  CModel119C& d = Started(0);
  size_t mark = cam->trace().Mark();
  // The new mode is stored before the call, and SetTriggerMode receives the mode being left. Going
  // back to video mode below therefore passes 1.
  d.m_trigger_mode.store(1);
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  // Frames of the video stream may still be queued, so the switch resets the stream once before
  // triggered frames are read.
  EXPECT_EQ(StreamResets(mark), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // A count is written as 0 and then the number of frames; video mode uses the same register with
  // 0xFFFF as its count.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  EXPECT_EQ(ReadFrames(d, 3, 1920, 1200, 1, buffer_, 4).size(), 3u);
  // A start in trigger mode leaves the stream off after its first run.
  d.StopCamera();
  // Marked after the stop, whose own two zeros at 0x0A00 would otherwise head the list.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0}));
  d.m_trigger_mode.store(0);
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused window word is answered (the speed still follows the new size, which is
// kept), so a caller learns the camera did not take the window.
TEST_P(Model119CDriverTest, ARefusedWindowWordIsAnswered) {
  // WriteWindow is called directly, past AlignRoi, so the test also runs on 1008, whose regions
  // would never get this far.
  CModel119C& d = Started(0);
  camsim::Faults faults;
  faults.stall_next = 1;  // the window's first word
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.WriteWindow(240, 64, 0, 0)));
  cam->SetFaults({});
  EXPECT_EQ(d.window_width(), 240u);
  EXPECT_EQ(d.window_height(), 64u);
  // Only one request was refused, so this later write gets through. On 1009 and 100A the expected
  // value is computed from the kept width of 240, which ties the line length to the new size.
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{ExpectedLine(d, d.m_speed, false)});
}

// A refused write of an examined start table fails the start before the stream runs.
TEST_P(Model119CDriverTest, ARefusedStartTableFailsTheStart) {
  // The fault is set after the open, so the twelve requests let through belong to the start.
  CModel119C& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 12;  // inside the first tables of every member
  faults.stall_next = 2;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  // Neither the stream nor the fan register is written: the start returns at the failed table and
  // does not run on with a half-configured sensor.
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0C00).empty());
}

// The lambda turns the record's name into the test's suffix, so a single camera can be picked with
// a filter such as `*M1009_USB2`.
INSTANTIATE_TEST_SUITE_P(Records, Model119CDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The frame marker on newer firmware --------------------------------------------------

const Record kMarkerRecords[] = {
    {"M1009", 710, "SIM-M1009", &kCModel1009, true},
    {"M100A_USB2", 1074, "SIM-M100A-USB2", &kCModel100A, false},
};

// Only rows with `frame_marker` set belong here. The two records chosen cover both such rows and
// both USB speeds.
class Model119CFrameMarkerTest : public uncooled_a::testing::FrameWordsSimTest<CModel119C, Row119C>,
                                 public ::testing::WithParamInterface<Record> {};

// A refused flag request opens the camera without the marker: frames of four bytes
// after the pixels, read whole.
TEST_P(Model119CFrameMarkerTest, ARefusedFlagRequestReadsFramesWithoutTheMarker) {
  // The test opens the camera twice. The first, undisturbed open counts the requests that precede
  // the flag's; the second lets that many through and refuses the next. Counting keeps the fault
  // on the flag even if the open gains or loses a request.
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  size_t before = 0;  // the USB open's requests before the flag's
  {
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel119C>(*GetParam().row, Models().at(GetParam().record),
                                          config.get(), sim.Path(*cam));
    ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
    for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) {
      // With the flag as the fourth request, for instance, `before` ends at 3 and the fault
      // strikes the fourth.
      if (op.request == 0x10) break;
      ++before;
    }
    // The driver was built on config.get(), so it has to go before `config` is replaced below, and
    // before its camera is unplugged.
    driver.reset();
    sim.Unplug(*cam);
  }
  camsim::Profile profile = *camsim::FindProfile(GetParam().model);
  profile.feature_level = 1;  // the firmware would send the marker, but its answer never comes
  cam = &sim.Plug(profile);
  camsim::Faults faults;
  faults.stall_after = uint32_t(before);
  faults.stall_next = 2;
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel119C>(*GetParam().row, Models().at(GetParam().record),
                                        config.get(), sim.Path(*cam));
  // The open still succeeds: a refused flag costs the marker, not the camera.
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  cam->SetFaults({});
  // The 0 comes from the refusal itself, since the member starts at 1 and this firmware would have
  // answered for the marker.
  EXPECT_EQ(driver->frame_marker(), 0);
  // The trailer choice follows the flag; expecting a marker the host never learned of would make
  // it misjudge the frame's length.
  EXPECT_EQ(driver->Trailers().front().form.length, 4u);
}

TEST_P(Model119CFrameMarkerTest, AWholeFrameStartsTheBufferAndAMismatchingOneIsDropped) {
  CModel119C& d = OpenNewFirmware(GetParam().record, GetParam().model, *GetParam().row);
  // Checked first, because the dropping of torn frames tested next depends on the marker being on.
  EXPECT_EQ(d.frame_marker(), 1);
  ExpectWholeFramesKeptAndTornDropped(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Model119CFrameMarkerTest, ::testing::ValuesIn(kMarkerRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
