// Camera 1142: exposure factor and lines, gain, line length by level, index, link, FPGA
// generation, depth and R, the sensor window, region alignment and the temperature as
// tables; on its simulated camera the open with the camera's identity and FPGA version,
// the start with the sensor's chip id and mode bit, exposure across the line-length
// doubling, gain, speed, bin/skip, a region (mirrored columns, frame length), black
// level, temperature, frames with the trailer, stills read twice, the still switch and
// stop. Faults: an identity or chip id that never comes ends the open or start with
// 0x8007001F and its line, nothing written after; a failed 0x3064 read clears R; a
// failed temperature read leaves the output alone.
#include "models/cmos_b/model_1142.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/cmos_b/model_c850.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/raw_frame.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using Writes1142 = std::vector<std::pair<uint32_t, uint32_t>>;

// Positions in the Models() table, the first for the USB 3 record and the second for its USB 2
// twin. PlugWith looks its record up by number, so a row inserted ahead of these moves both
// values.
constexpr size_t kRecord1142 = 1045, kRecord1143 = 1046;
// Win32 error 31 wrapped as an HRESULT. The two identity tests compare against this exact value,
// so another failure code fails them even though FAILED() would accept it.
constexpr HRESULT kTimeout1142 = HRESULT(0x8007001F);

// The new generation is a closed range, 0x0501 to 0x0FFF, and the cases sit on both edges. A plain
// lower bound would wrongly take 0x1000 and 0xFFFF as new.
TEST(Arithmetic1142, FpgaGenerationsOnBothSidesOfTheRange) {
  struct Case {
    uint16_t version;
    bool fresh;
  } cases[] = {{0, false}, {0x0500, false}, {0x0501, true}, {0x0FFF, true}, {0x1000, false}, {0xFFFF, false}};
  for (const Case& c : cases) EXPECT_EQ(NewFpga1142(c.version), c.fresh) << c.version;
}

// The factor starts at 267 and doubles to 534 when R is clear. USB 2 halves it from version 0x0501
// on and quarters it below: 267 / 4 = 66.75 at 0x0500. Unlike NewFpga1142 this threshold has no
// upper end, so 0x1000 with R clear gives 534 / 2 = 267.
TEST(Arithmetic1142, ExposureFactorLinesAndTheDoubling) {
  struct Case {
    bool r, usb3;
    uint16_t version;
    double k;
  } factors[] = {{true, true, 0x0600, 267},    {false, true, 0x0400, 534},  {true, false, 0x0600, 133.5},
                 {true, false, 0x0500, 66.75}, {false, false, 0x1000, 267}};  // 0x0501 or more: halved
  for (const Case& c : factors) {
    EXPECT_DOUBLE_EQ(ExposureFactor1142(c.r, c.usb3, c.version), c.k) << c.r << c.usb3 << c.version;
  }
  // Lines are time x k / line length, rounded by adding 0.5. The third number of `want` counts the
  // doublings: 2,000,000 x 534 / 9000 is 118,667, too much for a 16-bit register, so it becomes
  // 59,333 lines of 18,000.
  struct Lines {
    uint32_t time;
    double k;
    uint32_t line;
    LinesC850 want;
  } lines[] = {
      {2000000, 534, 9000, {59333, 18000, 1}},  // 118,667 lines halved once
      {2000000, 267, 9000, {59333, 9000, 0}},
      {1000, 267, 9000, {30, 9000, 0}},         // 29.67 + 0.5
      {10000, 267, 0, {0, 0, 0}},               // no line length: no lines
      {0xFFFFFFFFu, 534, 1, {0, 1, 0}},         // past 32 bits: 0 lines
  };
  for (const Lines& c : lines) {
    SCOPED_TRACE(::testing::Message() << c.time << " us, k " << c.k << " over " << c.line);
    EXPECT_EQ(FitLinesC850(Lines1142(c.time, c.k, c.line), c.line), c.want);
  }
}

// Percentages below 100 are raised to 100, so 50 gives the code of 100 and even 0 gives a valid
// one. Index 0 has codes of its own; at 100 % indexes 1 and 2 both give 0x1609.
TEST(Arithmetic1142, GainCodesByRangeAndIndexWithTheFloor) {
  struct Case {
    uint16_t percent;
    uint8_t index;
    uint16_t code;
  } cases[] = {{100, 0, 0x2C89}, {500, 0, 0x2E7A}, {100, 1, 0x1609}, {300, 0, 0x260E},
               {200, 0, 0x280A}, {50, 0, 0x2C89}, {0, 2, 0x1609}};
  for (const Case& c : cases) EXPECT_EQ(GainCode1142(c.percent, c.index), c.code) << c.percent << " at " << int(c.index);
}

// The order of the steps matters. On USB 2 with a new FPGA the base is stretched by a factor,
// capped at 30,000 and only then doubled for a clear R, hence 60,000. The fallback of 9000 for a
// level above 3 is not doubled, nor is the 65,000 of the old generation's deep format on USB 2,
// whose double would not fit 16 bits.
TEST(Arithmetic1142, LineLengthByLevelIndexLinkGenerationDepthAndR) {
  struct Case {
    uint16_t level;
    uint8_t index;
    Speed1142 s;
    uint32_t line;
  } cases[] = {
      {0, 0, {.usb3 = true, .version = 0x0600, .high_depth = false, .r = true}, 19200},
      {3, 0, {.usb3 = true, .version = 0x0600, .high_depth = true, .r = true}, 7000},
      {3, 0, {.usb3 = true, .version = 0x0600, .high_depth = false, .r = true}, 5400},
      {0, 0, {.usb3 = false, .version = 0x0600, .high_depth = false, .r = true}, 30000},  // 111,360 capped
      {0, 0, {.usb3 = false, .version = 0x0600, .high_depth = false, .r = false}, 60000},
      {1, 2, {.usb3 = false, .version = 0x0600, .high_depth = false, .r = true}, 11760},  // 8400 x 1.4
      {0, 0, {.usb3 = false, .version = 0x0400, .high_depth = true, .r = false}, 65000},  // never doubled
      {0, 0, {.usb3 = false, .version = 0x0400, .high_depth = false, .r = true}, 40000},
      {3, 2, {.usb3 = false, .version = 0x1000, .high_depth = false, .r = true}, 5000},   // 0x1000 is old
      {3, 0, {.usb3 = true, .version = 0x0400, .high_depth = true, .r = false}, 14000},   // old, USB 3, R 0
      {4, 0, {.usb3 = true, .version = 0x0600, .high_depth = false, .r = false}, 9000},   // above level 3
      {0, 3, {.usb3 = false, .version = 0x0400, .high_depth = false, .r = true}, 9000},   // above index 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " index " << int(c.index) << " usb3 " << c.s.usb3
                                      << " version " << c.s.version << " deep " << c.s.high_depth << " R " << c.s.r);
    EXPECT_EQ(LineLength1142(c.level, c.index, c.s), c.line);
  }
}

// The second argument of ReadMode1142 is true for skipping; binning adds 0x0800, as in 0x60C3
// against 0x68C3. For the windows, the output size is the region plus 4 columns and 8 rows. Start
// and extent are scaled by 1, 2 or 4 for index 0, 1 or 2, and the end address backs off by 1, 3 or
// 7: at index 1, 2 x 2460 - 3 = 4917.
TEST(Arithmetic1142, ReadModesAndSensorWindows) {
  EXPECT_EQ(ReadMode1142(0, true), 0x4041);
  EXPECT_EQ(ReadMode1142(1, true), 0x60C3);
  EXPECT_EQ(ReadMode1142(1, false), 0x68C3);
  EXPECT_EQ(ReadMode1142(2, true), 0x61C7);
  EXPECT_EQ(ReadMode1142(2, false), 0x69C7);
  EXPECT_EQ(WindowPairs1142(0, 4912, 3684, 0, 0),
            (std::array<uint16_t, 12>{0x0344, 0, 0x0348, 4915, 0x0346, 0, 0x034A, 3691, 0x034C, 4916, 0x034E, 3692}));
  EXPECT_EQ(WindowPairs1142(1, 2456, 1842, 0, 0),
            (std::array<uint16_t, 12>{0x0344, 0, 0x0348, 4917, 0x0346, 0, 0x034A, 3697, 0x034C, 2460, 0x034E, 1850}));
  EXPECT_EQ(WindowPairs1142(2, 360, 320, 100, 10),
            (std::array<uint16_t, 12>{0x0344, 400, 0x0348, 400 + 1456 - 7, 0x0346, 40, 0x034A, 40 + 1312 - 7, 0x034C,
                                      364, 0x034E, 328}));
}

// Left and top move down to their step and right and bottom move up, so the result covers what was
// asked for. The smallest region is 360 x 320. It grows right and down first; at the frame's edge
// it grows the other way, so 4912 - 360 = 4552 becomes the left column.
TEST(Arithmetic1142, RegionAlignment) {
  struct Case {
    RoiRect in, out;
  } cases[] = {
      {{10, 11, 100, 200}, {8, 10, 368, 330}},          // widened right, raised to 320 rows
      {{0, 0, 0, 0}, {0, 0, 4912, 3684}},               // all zero: the whole frame
      {{4800, 3500, 4912, 3684}, {4552, 3364, 4912, 3684}},  // no room right or below: grown left and up
      {{0, 0, 4912, 3684}, {0, 0, 4912, 3684}},
      {{1, 1, 1001, 801}, {0, 0, 1004, 802}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    EXPECT_EQ(AlignRoi1142(c.in, 4912, 3684), c.out);
  }
}

// One raw count is about 8.15 tenths of a degree, and the fraction is cut towards zero, which is
// why 331 gives -7 and not -8. Raw 0xFFFF would come to more than 500,000 tenths; it stops at
// 32,767 instead of wrapping to an arbitrary, possibly negative, value.
TEST(Arithmetic1142, TemperatureHeldTo16Bits) {
  struct Case {
    uint16_t raw;
    int16_t tenths;
  } cases[] = {{512, 1468}, {332, 0}, {331, -7}, {0, -2707}, {0xFFFF, 32767}};
  for (const Case& c : cases) EXPECT_EQ(Temperature1142(c.raw), c.tenths) << c.raw;
}

class Model1142SimTest : public ostrel::testing::DriverSimTest<CModel1142, Row1142> {
 protected:
  // Keeps only register writes, in the order they were sent, as {address, value}. Reads and frames
  // are left out, so an exact comparison with the result also proves that no other register was
  // written after `mark`.
  Writes1142 WritesSince(size_t mark) {
    Writes1142 out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // The pairs of `part` must stand next to each other and in order; one foreign write in between
  // makes this false. Two separate Contains checks say nothing about which of their runs came
  // first.
  static bool Contains(const Writes1142& all, const Writes1142& part) {
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
  }
  CModel1142& Open1142(bool usb3 = true) {
    CModel1142& d = usb3 ? Open(kRecord1142, "SIM-M1142", RowCModel1142())
                         : Open(kRecord1143, "SIM-M1142-USB2", RowCModel1142());
    EXPECT_EQ(d.usb3(), usb3);
    return d;
  }
  // The simulated camera with one answer changed (the driver not opened yet).
  void PlugWith(camsim::Space space, uint32_t address, uint32_t value) {
    // Works on a copy, so the shared profile stays as it is for other tests. The list is assigned
    // back only after the loop and a possible push_back, so that the profile sees the appended
    // answer too.
    profile_ = *camsim::FindProfile("SIM-M1142");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    bool found = false;
    // There is no break: if several responders share the address, each gets the new value, and
    // none is left giving the old answer.
    for (camsim::Responder& r : answers_) {
      if (r.space == space && r.address == address) {
        r.value = value;
        found = true;
      }
    }
    if (!found) answers_.push_back({space, address, camsim::ResponderKind::kConstant, value});
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel1142>(RowCModel1142(), Models().at(kRecord1142), config.get(), sim.Path(*cam));
  }
  CModel1142& OpenWith(camsim::Space space, uint32_t address, uint32_t value) {
    PlugWith(space, address, value);
    // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value. A failed open is therefore reported here, but the test carries on with the
    // driver.
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  // Members and not locals, so the changed answers still exist while a test talks to the camera
  // after PlugWith has returned.
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model1142SimTest, OpenLearnsTheFpgaVersionAndStartSetsTheSensorUp) {
  CModel1142& d = Open1142();
  EXPECT_EQ(d.fpga_version(), 0x0600);
  uint16_t v = 0;
  EXPECT_EQ(d.ReadFpgaVersion(&v), S_OK);
  EXPECT_EQ(v, 0x0600);
  d.m_speed = 1;
  // The mark is taken after the open, so the runs below can only come from StartCamera. m_speed is
  // set before it because the start applies the stored level itself.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_TRUE(d.mode_bit()) << "0x3064 answers bit 13";
  const Writes1142 w = WritesSince(mark);
  EXPECT_TRUE(Contains(w, {{0x0100, 0}, {0x0104, 0x0100}, {0x0304, 6}, {0x0300, 6}, {0x0306, 100}, {0x0302, 1},
                           {0x030A, 1}, {0x0308, 12}, {0x0104, 0}, {0x0200, 0}}))
      << "clock table of the new FPGA on USB 3, then 8-bit samples";
  Writes1142 table;
  const auto t = StartTable1142();
  // The start table is flat, register then value, and is regrouped here for Contains. It needs an
  // even number of entries, since each round reads t[i + 1].
  for (size_t i = 0; i < t.size(); i += 2) table.emplace_back(t[i], t[i + 1]);
  EXPECT_TRUE(Contains(w, table));
  // The start at index 0 writes the same window as WindowPairs1142(0, 4912, 3684, 0, 0), inside
  // the 0x0104 hold. 0xA200 takes the width in units of four columns, 4912 / 4 = 1228, while
  // 0xA400 takes plain rows.
  EXPECT_TRUE(Contains(w, {{0x2000, 0}, {0x0104, 0x0100}, {0x0344, 0}, {0x0348, 4915}, {0x0346, 0}, {0x034A, 3691},
                           {0x034C, 4916}, {0x034E, 3692}, {0xA200, 1228}, {0xA400, 3684}, {0xA600, 0}, {0xA800, 2},
                           {0x0104, 0}, {0x0104, 0x0100}, {0x0342, 10800}, {0x0104, 0}}))
      << "window, crop, then the forced speed at level 1";
  // The frame length 0x0340 is the window height plus 100: 3684 + 100 = 3784.
  EXPECT_TRUE(Contains(w, {{0x3040, 0x4041}, {0x301A, 0x0010}, {0x0340, 3784}}));
  EXPECT_TRUE(Contains(w, {{0x301A, 0x001E}, {0xF200, 1}})) << "then the image processor";
  EXPECT_EQ(d.line_length(), 10800u);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_F(Model1142SimTest, ExposureGainSpeedAndBinSkip) {
  CModel1142& d = Open1142();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_speed = 4;  // above level 3: 9000
  ASSERT_EQ(d.SetSpeedInternal(4, true), S_OK);
  ASSERT_EQ(d.line_length(), 9000u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  // 2,000,000 x 267 / 9000 = 59,333 fits the register, so the line length is not written again.
  // The frame length goes out with each exposure, changed or not.
  EXPECT_EQ(WritesSince(mark), (Writes1142{{0x0340, 3784}, {0x3012, 59333}})) << "k 267: fits 16 bits";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(4000000), S_OK);
  // 118,667 lines are halved and the line length doubled, which keeps the exposure time. The
  // doubled length goes to 0x300C before the count that relies on it.
  EXPECT_EQ(WritesSince(mark), (Writes1142{{0x0340, 3784}, {0x300C, 18000}, {0x3012, 59333}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // The count is worked out from the stored 9000, not from the 18,000 last written: 1000 x 267 /
  // 9000 + 0.5 gives 30, where 18,000 would give 15. So 0x300C has to be put back in the same
  // call, or the exposure would last twice as long.
  EXPECT_EQ(WritesSince(mark), (Writes1142{{0x0340, 3784}, {0x300C, 9000}, {0x3012, 30}})) << "and back";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(500), S_OK);
  EXPECT_EQ(WritesSince(mark), (Writes1142{{0x0104, 0x0100}, {0x305E, 0x2E7A}, {0x0104, 0}}));
  ASSERT_EQ(d.StartCamera(2), S_OK);
  for (const auto& [skip, mode] : {std::pair<uint32_t, uint32_t>{1, 0x61C7}, {0, 0x69C7}}) {
    d.m_skip = skip;
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBinSkipMode(int32_t(skip)), S_OK);
    EXPECT_EQ(WritesSince(mark), (Writes1142{{0x2000, 2}, {0x3040, mode}}));
  }
}

// The sensor reads the columns mirrored; the frame length follows the region's height.
TEST_F(Model1142SimTest, ARegionIsReadMirroredWithItsFrameLength) {
  CModel1142& d = Open1142();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect a = d.AlignRoi({10, 11, 100, 200});
  ASSERT_EQ(a, (RoiRect{8, 10, 368, 330}));
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ApplyRoi(a), S_OK);
  Writes1142 w = WritesSince(mark);
  // Mirroring makes the region's right edge the sensor's start: 4912 - 368 = 4544, ending at 4544
  // + 364 - 1. Rows are not mirrored and start at 10. The crop is 360 / 4 = 90 by 320.
  EXPECT_TRUE(Contains(w, {{0x0344, 4912 - 368}, {0x0348, 4912 - 368 + 363}, {0x0346, 10}, {0x034A, 10 + 327},
                           {0x034C, 364}, {0x034E, 328}, {0xA200, 90}, {0xA400, 320}}));
  EXPECT_EQ(d.window_height(), 320);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // The frame length now follows the region, 320 + 100 = 420, which shows that the exposure uses
  // the height ApplyRoi stored.
  EXPECT_EQ(WritesSince(mark).front(), (std::pair<uint32_t, uint32_t>{0x0340, 420}));
  // The whole frame again, and a region off the frame reads the whole frame too.
  for (const RoiRect r : {RoiRect{0, 0, 0, 0}, RoiRect{4000, 0, 5000, 400}}) {
    // The second region has its right edge at 5000, past column 4912. It is answered with S_OK and
    // the full window, not with an error, so a caller learns of it only from the window height.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.ApplyRoi(r), S_OK);
    EXPECT_TRUE(Contains(WritesSince(mark), {{0x0344, 0}, {0x0348, 4915}, {0x0346, 0}, {0x034A, 3691}}));
    EXPECT_EQ(d.window_height(), 3684);
  }
}

TEST_F(Model1142SimTest, BlackLevelAndTemperature) {
  CModel1142& d = Open1142();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(16), S_OK);
  // In the 8-bit format the level is scaled by 16, so 16 becomes 256. The write sits between two
  // of 0x301A, the second of which restores the 0x001E that the start left there.
  EXPECT_EQ(WritesSince(mark), (Writes1142{{0x301A, 0x0010}, {0x301E, 256}, {0x301A, 0x001E}})) << "8-bit format";
  int16_t t = 0;
  ASSERT_EQ(d.GetTemperature(&t), S_OK);
  EXPECT_EQ(t, 1468) << "raw 0x0200";
  // A failed request leaves the output alone.
  t = 77;
  // The two faults hit different steps: this one fails the very next request, the later one fails
  // only requests of code 0x0C. 77 is a value the simulated sensor does not give, so a stray write
  // to `t` would show.
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(d.GetTemperature(&t)));
  EXPECT_EQ(t, 77);
  cam->SetFaults({.stall_request = 0x0C});
  EXPECT_TRUE(FAILED(d.GetTemperature(&t))) << "the read fails";
  EXPECT_EQ(t, 77);
}

TEST_F(Model1142SimTest, FramesCarryTheTrailerAndStillsReadTwiceThenStillSwitchAndStop) {
  CModel1142& d = Open1142();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  PlbFrame probe;
  const auto size = RawFrameBytes(probe, 4912, 3684, d.FrameRead());
  ASSERT_TRUE(size.has_value());
  // One byte per pixel plus a 52-byte trailer. The buffer below has 64 bytes to spare, so the
  // trailer fits behind the image.
  EXPECT_EQ(size->bytes, uint64_t(4912) * 3684 + 52);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  {
    camsim::FrameStream stream(*cam, SmallFrames({4912, 3684, camsim::PixelEncoding::kRaw8, 8}));
    stream.Start();
    std::vector<uint8_t> buffer(size_t(4912) * 3684 + 64, 0);
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 4912, 3684, nullptr), 1);
    const size_t mark = cam->trace().Mark();
    PlbFrame still;
    still.data = buffer.data();
    still.still = 1;
    ASSERT_EQ(d.ReadFrame(still, 4912, 3684, nullptr), 1);
    // One ReadFrame call for a still takes two frames off the stream into the same buffer, so the
    // second replaces the first.
    EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kFrame), 2u);
    stream.Stop();
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  const Writes1142 w = WritesSince(mark);
  // Must be fatal: front() on an empty vector is undefined.
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x0103, 0x0100}));
  EXPECT_TRUE(Contains(w, {{0x2000, 1}}));
  EXPECT_TRUE(Contains(w, {{0x034C, 2460}, {0x034E, 1850}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSince(mark), (Writes1142{{0x0100, 0}}));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_F(Model1142SimTest, Usb2RecordStretchesTheLineLengthAndHalvesTheFactor) {
  CModel1142& d = Open1142(false);
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The stretched 111,360 would not fit a 16-bit register either. The cap is applied here without
  // doubling because R is set.
  EXPECT_EQ(d.line_length(), 30000u) << "19200 x 5.8 capped";
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(WritesSince(mark).back(), (std::pair<uint32_t, uint32_t>{0x3012, 8900}));  // 2e6 x 133.5 / 30000
}

// A camera that never shows 0x1820 does not open: 2 s of reads, each mismatch logged,
// the time-out line, 0x8007001F and nothing written.
TEST_F(Model1142SimTest, AWrongCameraIdentityFailsTheOpen) {
  PlugWith(camsim::Space::kRegister, 0xFFFF, 0x1821);
  const ostrel::testing::CollectedTrace lines;
  // OpenUSB is called directly, since the fixture's OpenWith expects success. The trace collector
  // has to exist before the call to catch its lines.
  EXPECT_EQ(driver->OpenUSB(nullptr), kTimeout1142);
  EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x1821, id = 0x1820"), 1u);
  // A lower bound and not an exact count, because the number of polls that fit into the 2 s
  // depends on timing.
  EXPECT_GE(lines.Count("OpenUSB: chipid mismatch"), 15u);
  EXPECT_TRUE(WritesSince(0).empty());
}

// A sensor that never answers 0x0050: the time-out line and 0x8007001F from the start,
// nothing written to the sensor or the camera's window.
TEST_F(Model1142SimTest, AWrongSensorChipIdFailsTheStart) {
  // The camera's own identity is left intact, so the open succeeds and the fault shows only when
  // the start polls the sensor.
  CModel1142& d = OpenWith(camsim::Space::kSensor, 0x0000, 0x0051);
  const ostrel::testing::CollectedTrace lines;
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartCamera(0), kTimeout1142);
  EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = 0x0051"), 1u);
  // Only the pipeline's own set-up (0xF800, 0xFC00) comes before the poll.
  for (const auto& [reg, value] : WritesSince(mark)) EXPECT_GE(reg, 0xF800u) << std::hex << reg << " = " << value;
}

// Bit 13 of 0x3064 clear: exposure factor and line length double.
TEST_F(Model1142SimTest, AClearModeBitDoublesFactorAndLineLength) {
  CModel1142& d = OpenWith(camsim::Space::kSensor, 0x3064, 0x0000);
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_FALSE(d.mode_bit());
  EXPECT_EQ(d.line_length(), 38400u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  // Factor and line length double together, so the count equals the one with the bit set:
  // 2,000,000 x 267 / 19,200 is also 27,812.5, rounded up to 27,813. If only one of them doubled,
  // it would be 55,625 or 13,906.
  EXPECT_EQ(WritesSince(mark).back(), (std::pair<uint32_t, uint32_t>{0x3012, 27813}));  // 2e6 x 534 / 38400
}

}  // namespace
}  // namespace ostrel::models::cmos_b
