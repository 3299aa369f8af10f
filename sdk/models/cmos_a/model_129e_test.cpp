// Camera 129E: the arithmetic against the camera's numbers (exposure lines, frame length and
// shutter of both readouts, the frame lengthened past its end, line length 0; gain codes
// with the floor; line lengths by speed, readout and depth; region alignment of both FPGA
// generations; windows; black level; the guide pulse refused where it would wrap), then the
// driver on its simulated camera: open on the FPGA identity with the version word kept (a
// wrong identity refused after 30 tries), the start at both resolutions on both FPGA
// generations, frames of the window, exposure, gain, speed, black level, region, bin/skip,
// trigger count, guide pulse, stop, no unknown request.
#include "models/cmos_a/model_129e.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/cmos_a/bridge_sensor_test_support.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_a {
namespace {

using testing::FpgaWrites;
using testing::Pairs;
using testing::PairsOf;

// Win32 error 31 (ERROR_GEN_FAILURE) wrapped as an HRESULT: facility 7 in the upper half, 0x1F in
// the lower. The open answers it once its tries for the identity have run out.
constexpr HRESULT kChipIdTimeout = HRESULT(0x8007001F);
constexpr size_t kRecord129E = 771;

// Sensor page 2 register `reg` = `value` as the bridge writes it.
std::pair<uint32_t, uint32_t> P2(uint8_t reg, uint32_t value) { return {0x1002, uint32_t(reg << 8 | (value & 0xFF))}; }

// ---- Arithmetic ----------------------------------------------------------------------------

TEST(Model129EArithmetic, ExposureLinesFrameAndShutter) {
  // Lines are time x 27 / line length, at least 1: 10000 x 27 / 3000 = 90. The frame is the window
  // height plus 40 at index 0 (960 gives 1000, 480 gives 520) and 550 at index 1. The shutter is
  // the frame minus the lines and stays at 8 or more, so 992 lines still fit 1000 while 993 push
  // the frame to 1001. In the last case lines + 8 would pass 32 bits; the frame stops at
  // 0xFFFFFFFF and the shutter is still 8.
  const struct {
    const char* name;
    uint32_t time, line;
    uint8_t index;
    uint32_t height;
    uint32_t lines, frame, shutter;
  } cases[] = {
      {"10 ms at 3000: 90 lines in the 1000-line frame", 10000, 3000, 0, 960, 90, 1000, 910},
      {"line length 0: one line", 10000, 0, 0, 960, 1, 1000, 999},
      {"0 us: one line", 0, 3000, 0, 960, 1, 1000, 999},
      {"992 lines: the frame stays", 110222, 3000, 0, 960, 992, 1000, 8},
      {"lines at frame - 7: frame lines + 8, shutter 8", 110333, 3000, 0, 960, 993, 1001, 8},
      {"a smaller window shortens the frame", 10000, 3000, 0, 480, 90, 520, 430},
      {"index 1: frame 550", 10000, 900, 1, 480, 300, 550, 250},
      {"index 1: frame 550 whatever the window", 10000, 900, 1, 100, 300, 550, 250},
      {"1 s at 1800", 1000000, 1800, 0, 960, 15000, 15008, 8},
      {"a count past 32 bits gives 0 lines, then 1", 0xFFFFFFFFu, 1, 0, 960, 1, 1000, 999},
      {"lines near 32 bits: the frame saturates", 0xFFFFFFF8u, 27, 0, 960, 0xFFFFFFF8u, 0xFFFFFFFFu, 8},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Exposure129E e = ExposureOf129E(k.time, k.line, k.index, k.height);
    EXPECT_EQ(e.lines, k.lines);
    EXPECT_EQ(e.frame, k.frame);
    EXPECT_EQ(e.shutter, k.shutter);
    // The shutter is split into 8 + 8 + 1 bits and the frame length into two 16-bit halves. P2
    // keeps only the low byte, so the shifted values go in unmasked: 910 is 0x38E, sent as 0x8E,
    // 0x03 and 0. The order counts too, with the hold first and the release last.
    EXPECT_EQ(PairsOf(e.list), (Pairs{P2(0x01, 1), P2(0x20, k.shutter), P2(0x21, k.shutter >> 8),
                                      P2(0x22, (k.shutter >> 16) & 1), {0x4000, k.frame >> 16},
                                      {0x5000, k.frame & 0xFFFF}, P2(0x01, 0)}));
  }
}

// The code is 200 x log10(percent / 100) with the fraction dropped, not rounded: 5000 % gives
// 339.8 and is expected as 339. The rows 0 and 99 keep the floor, since a gain below 100 % would
// otherwise ask for a negative code.
TEST(Model129EArithmetic, GainInTenthsOfADecibelWithTheFloor) {
  const struct {
    uint16_t percent, code;
  } cases[] = {{100, 0}, {0, 0}, {99, 0}, {200, 60}, {300, 95}, {5000, 339}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.percent);
    // The code is checked on its own first, so a wrong conversion can be told from a wrong split.
    // Only the 339 row reaches the second register: 339 is 0x153, sent as 0x53 and 1.
    EXPECT_EQ(GainCodeOf(kTenthDbGain, k.percent), k.code);
    EXPECT_EQ(PairsOf(GainList129E(k.percent)),
              (Pairs{P2(0x01, 1), P2(0x14, k.code & 0xFF), P2(0x15, (k.code >> 8) & 3), P2(0x01, 0)}));
  }
}

// At index 0 the 8-bit line is half the deep one (1800 against 3600), and levels 1 and 2 shorten
// it to two thirds and a half. Levels above 2 count as 2, which the rows with 9 and 7 hold. At
// index 1 skipping and binning have lengths of their own, so a change to one readout must not be
// copied to the other.
TEST(Model129EArithmetic, LineLengthsBySpeedReadoutAndDepth) {
  const struct {
    uint16_t level;
    uint8_t index;
    bool skip, deep;
    uint16_t line;
  } cases[] = {{0, 0, false, true, 3600}, {0, 0, false, false, 1800}, {1, 0, true, true, 2400},
               {2, 0, false, false, 900},  {9, 0, false, true, 1800},  {0, 1, true, true, 1800},
               {1, 1, true, false, 600},   {2, 1, true, false, 450},   {0, 1, false, true, 2800},
               {1, 1, false, false, 1230}, {7, 1, false, false, 820}};
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.level << "/" << int(k.index) << "/" << k.skip << "/" << k.deep);
    EXPECT_EQ(LineLength129E(k.level, k.index, k.skip, k.deep), k.line);
  }
}

TEST(Model129EArithmetic, FrameSizeAndRealTimeOfTheNewerFpga) {
  // 1280 / 4 x 960 is 307200; its low five bits are 0 and the rest is 307200 / 32 = 9600. The
  // first row is inverted: 0xB600 takes 1 with real time off and 0 with it on.
  EXPECT_EQ(PairsOf(FrameSize129E(1280, 960, false)),
            (Pairs{{0xB600, 1}, {0x5A00, 0}, {0x5C00, 9600}, {0x5E00, 0}}));
  // n = 25 x 7 = 175: low five bits 15, then 5.
  EXPECT_EQ(PairsOf(FrameSize129E(100, 7, true)), (Pairs{{0xB600, 0}, {0x5A00, 15}, {0x5C00, 5}, {0x5E00, 0}}));
}

// Left and top edges move down to the grid and right and bottom edges move up, so the result
// covers the region asked for: at index 1, {1, 1, 3, 3} becomes {0, 0, 4, 4}, and on the newer
// FPGA a right edge of 500 becomes 512. The minimum size comes after that: {1200, 900, 1279, 959}
// reaches 1280 x 960 first and then grows left and up, where the room is.
TEST(Model129EArithmetic, RegionAlignmentByFpgaGenerationAndReadout) {
  const struct {
    const char* name;
    RoiRect in;
    uint8_t index;
    uint16_t version;
    RoiRect out;
  } cases[] = {
      {"all zero: the whole readout", {0, 0, 0, 0}, 0, 0x0102, {0, 0, 1280, 960}},
      {"older FPGA: 4 columns, 2 rows, grown to 320 x 120", {1, 1, 101, 51}, 0, 0x0102, {0, 0, 320, 120}},
      {"grown toward the side with room", {1200, 900, 1279, 959}, 0, 0x0102, {960, 840, 1280, 960}},
      {"newer FPGA: 16-pixel edges", {17, 17, 500, 400}, 0, 0x0300, {16, 16, 512, 400}},
      {"index 1: edges only, no minimum", {1, 1, 3, 3}, 1, 0x0102, {0, 0, 4, 4}},
      {"index 1: all zero stays", {0, 0, 0, 0}, 1, 0x0300, {0, 0, 0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const RoiRect r = AlignRoi129E(k.in, k.index, k.version);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{k.out.left, k.out.top, k.out.right, k.out.bottom}));
  }
}

TEST(Model129EArithmetic, WindowsOfBothReadouts) {
  // Each sensor value is a low byte followed by a high byte: first row y + 8, height + 8 (968 =
  // 0x3C8), x, and width + 32 (1312 = 0x520). The FPGA takes half the width in 0xA200 but the full
  // height in 0xA400.
  EXPECT_EQ(PairsOf(Window129E(0, 1280, 960, 0, 0)),
            (Pairs{P2(0x36, 0x10), P2(0x38, 8), P2(0x39, 0), P2(0x3A, 0xC8), P2(0x3B, 3), P2(0x3C, 0), P2(0x3D, 0),
                   P2(0x3E, 0x20), P2(0x3F, 5), {0xA200, 640}, {0xA400, 960}, {0xA600, 4}, {0xA800, 18}}));
  // The offsets are picked to exercise the high bytes: y = 0x2F8 plus 8 carries to 0x300, and 320
  // + 32 = 352 is 0x160.
  EXPECT_EQ(PairsOf(Window129E(0, 320, 120, 0x310, 0x2F8)),
            (Pairs{P2(0x36, 0x10), P2(0x38, 0x00), P2(0x39, 3), P2(0x3A, 0x80), P2(0x3B, 0), P2(0x3C, 0x10),
                   P2(0x3D, 3), P2(0x3E, 0x60), P2(0x3F, 1), {0xA200, 160}, {0xA400, 120}, {0xA600, 4},
                   {0xA800, 18}}));
  // The reduced readout writes the FPGA window only; no sensor window row is expected, even with
  // an offset given.
  EXPECT_EQ(PairsOf(Window129E(1, 640, 480, 10, 20)), (Pairs{{0xA200, 320}, {0xA400, 480}, {0xA600, 9}, {0xA800, 33}}));
}

TEST(Model129EArithmetic, ReadoutModesAndBlackLevel) {
  EXPECT_EQ(PairsOf(ReadoutMode129E(0, true, true)), (Pairs{P2(0x05, 1), P2(0x06, 0), P2(0x07, 0x41), P2(0x09, 0x12)}));
  // Skipping and binning differ in 2:0x05 (1 against 0) and 2:0x06 (0x33 against 0x22). The
  // conversion gain changes 2:0x09 alone, from 0x01 to 0x11 at index 1, while index 0 uses 0x12
  // for the high setting.
  EXPECT_EQ(PairsOf(ReadoutMode129E(1, true, false)),
            (Pairs{P2(0x05, 1), P2(0x06, 0x33), P2(0x07, 1), P2(0x09, 0x01)}));
  EXPECT_EQ(PairsOf(ReadoutMode129E(1, false, true)), (Pairs{P2(0x05, 0), P2(0x06, 0x22), P2(0x07, 1), P2(0x09, 0x11)}));
  // An 8-bit level is multiplied by 16 to reach the sensor's finer units, so 5 becomes 80. A deep
  // level goes through as it is: 300 is 0x12C, split into 0x2C and 1.
  EXPECT_EQ(PairsOf(BlackLevel129E(5, false)), (Pairs{P2(0x01, 1), P2(0x0A, 80), P2(0x0B, 0), P2(0x01, 0)}));
  EXPECT_EQ(PairsOf(BlackLevel129E(300, true)), (Pairs{P2(0x01, 1), P2(0x0A, 0x2C), P2(0x0B, 1), P2(0x01, 0)}));
}

// The 15 ms count is the request's 16-bit value: a pulse past it would wrap into a short one.
TEST(Model129EArithmetic, GuidePulseRefusedWhereItWouldWrap) {
  // 100 ms is 6 steps of 15 ms with 10 ms left, sent as 20 half milliseconds. The longest pulse is
  // 0xFFFF x 15 + 14 = 983039 ms; one more needs 65536 steps, which would wrap to 0. 0x80000064 is
  // 100 with the top bit set and must be refused as the huge number it is.
  const struct {
    uint32_t direction, duration;
    bool sent;
    GuideRequest129E request;
  } cases[] = {{0, 100, true, {0x82, 6, 20}},
               {3, 15, true, {0x85, 1, 0}},
               {4, 0, true, {0x86, 0, 0}},
               {1, kLongestGuide129E, true, {0x83, 0xFFFF, 28}},
               {1, kLongestGuide129E + 1, false, {}},
               {0, 0x80000064u, false, {}},
               {5, 100, false, {}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.direction << "/" << k.duration);
    GuideRequest129E g;
    EXPECT_EQ(GuideRequest129EOf(k.direction, k.duration, g), k.sent);
    // The request is compared only when one is to be sent; for a refused pulse the test asks
    // nothing of its contents.
    if (k.sent) {
      EXPECT_EQ(g, k.request);
    }
  }
}

TEST(Model129EArithmetic, StartTablesKeepTheirRowCountsAndNamedRows) {
  EXPECT_EQ(ClockTable129E().size(), 9u);
  EXPECT_EQ(SetupTable129E().size(), 36u);
  EXPECT_EQ(ClosingTable129E().size(), 7u);
  // A row's value carries the sensor register in its high byte and the data in its low byte, so
  // 0x0F00 on page 2 is register 0x0F = 0, and 0x9C0C on page 4 is register 0x9C = 0x0C.
  EXPECT_EQ(SetupTable129E().front(), (FpgaRow{0x1002, 0x0F00}));
  EXPECT_EQ(SetupTable129E().back(), (FpgaRow{0x1004, 0x9C0C}));
  const auto pages = [](uint16_t page) {
    const auto t = SetupTable129E();
    return std::count_if(t.begin(), t.end(), [&](const FpgaRow& r) { return r.reg == page; });
  };
  // 15 + 9 + 12 makes the full 36, so these three counts also prove that the set-up table
  // addresses no page but 2, 3 and 4. A row added or moved has to be reflected here and in the
  // size above.
  EXPECT_EQ(pages(0x1002), 15);
  EXPECT_EQ(pages(0x1003), 9);
  EXPECT_EQ(pages(0x1004), 12);
  EXPECT_EQ(ClosingTable129E().front(), (FpgaRow{0x0200, 1}));
}

// ---- On the simulated camera -----------------------------------------------------------------

class Model129ESimTest : public ostrel::testing::DriverSimTest<CModel129E, Row129E> {
 protected:
  // The camera with its profile changed by `change` (version word, responders).
  HRESULT OpenChanged(void (*change)(camsim::Profile&, std::vector<camsim::Responder>&)) {
    // Works on a copy, so one test's changes do not reach the profile another test looks up. The
    // answers must be edited and put back before the camera is plugged in, because the open
    // already reads the identity and the version.
    profile_ = *camsim::FindProfile("SIM-M129E");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    change(profile_, answers_);
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel129E>(RowCModel129E(), Models().at(kRecord129E), config.get(), sim.Path(*cam));
    const HRESULT hr = driver->OpenUSB(nullptr);
    // The steps after the open run only when it succeeded. The result is returned rather than
    // asserted, so that a test can also expect a failure.
    if (SUCCEEDED(hr)) {
      driver->m_status = S_OK;
      driver->PlbFirstOpen2();
    }
    return hr;
  }
  static void OlderFpga(camsim::Profile&, std::vector<camsim::Responder>& a) {
    for (camsim::Responder& r : a) {
      // Picks the version answer by its value, not its address, so any other answer of 0x0300
      // added to the profile would change with it. 0x0102 lies below kNewFpga129E, which turns off
      // the newer FPGA's registers.
      if (r.value == 0x0300) r.value = 0x0102;
    }
  }
  static void Unchanged(camsim::Profile&, std::vector<camsim::Responder>&) {}

  // Frames of the programmed window: the camera withholds one whose window differs.
  void ReadFrames(CModel129E& d, uint32_t width, uint32_t height) {
    camsim::FrameStream::Settings settings = SmallFrames({width, height, camsim::PixelEncoding::kRaw8, 8});
    // This setting makes the window check real: with it the frames depend on what the driver
    // wrote, not only on the size passed in here.
    settings.geometry_source = camsim::GeometrySource::kRegistersStrict;
    camsim::FrameStream stream(*cam, settings);
    stream.Start();
    std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
    EXPECT_EQ(buffer.size(), size_t(width) * height);
    // Two frames are read into the same buffer and each is compared with the pattern of its own
    // number, so the stream has to move on between reads. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    for (int i = 0; i < 2; ++i) {
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, width, height, nullptr), 1);
      EXPECT_EQ(buffer, stream.ExpectedFrame(uint32_t(i), 0, 0)) << "frame " << i;
    }
  }
  // Looks for one matching vendor request anywhere after `mark`. It says nothing about order or
  // about how often the request was sent.
  bool Sent(size_t mark, uint8_t request, uint16_t value, uint16_t index) {
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == request && op.wire_value == value && op.wire_index == index) return true;
    }
    return false;
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model129ESimTest, AWrongIdentityFailsTheOpenAfter30Tries) {
  const auto flipped = [](camsim::Profile&, std::vector<camsim::Responder>& a) {
    for (camsim::Responder& r : a) {
      // 0xDDA5 is 0x225A with every bit inverted, so no partial comparison of the identity can
      // pass.
      if (r.value == 0x225A) r.value = 0xDDA5;
    }
  };
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(OpenChanged(flipped), kChipIdTimeout);
  // 30 x 50 ms = 1500 ms, so the wait must follow the last try as well. Only the lower bound is
  // checked, which keeps a slow machine from failing the test.
  EXPECT_GE(win::SteadyMs() - start, 1500u) << "30 rounds of 50 ms";
  size_t reads = 0;
  for (const camsim::Op& op : cam->trace().Since(0, camsim::OpKind::kRegisterRead)) {
    if (op.space == camsim::Space::kFpga && op.address == 0xFFFF) ++reads;
  }
  EXPECT_EQ(reads, 30u);
  // The identity check comes before any write: a camera that fails it is left unconfigured.
  EXPECT_EQ(FpgaWrites(*cam, 0), Pairs{});
}

TEST_F(Model129ESimTest, ScenarioOnTheNewerFpga) {
  ASSERT_EQ(OpenChanged(Unchanged), S_OK);
  CModel129E& d = *driver;
  uint16_t version = 0;
  EXPECT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0300);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const Pairs started = FpgaWrites(*cam, mark);
  // One standby row, 9 clock rows and 36 set-up rows make 46. The assertion has to come before the
  // slices below, which would otherwise run past the end.
  ASSERT_GE(started.size(), 46u);
  EXPECT_EQ(started[0], P2(0x03, 1)) << "standby first";
  const Pairs tables = [] {
    Pairs t = PairsOf(ClockTable129E());
    const Pairs s = PairsOf(SetupTable129E());
    t.insert(t.end(), s.begin(), s.end());
    return t;
  }();
  // The order is fixed: standby, then the clock table, then the set-up table, with no other FPGA
  // write between them.
  EXPECT_EQ(Pairs(started.begin() + 1, started.begin() + 1 + long(tables.size())), tables);
  EXPECT_TRUE(Sent(mark, 0x22, 1, 0)) << "frames flow in 8 bits";
  // The frame output: run, stopped with a flush between the legacy steps, run again.
  Pairs outputs;
  for (const auto& w : started) {
    if (w.first == 0x0A00 || w.first == 0xB200) outputs.push_back(w);
  }
  ASSERT_GE(outputs.size(), 5u);
  EXPECT_EQ(Pairs(outputs.end() - 5, outputs.end()),
            (Pairs{{0x0A00, 0xFFFF}, {0x0A00, 0}, {0xB200, 1}, {0xB200, 0}, {0x0A00, 0xFFFF}}))
      << "the last run is continuous video";
  EXPECT_EQ(Fpga(0x0A00), 0xFFFFu);
  EXPECT_EQ(Fpga(0xA200) * 2, 1280u);
  EXPECT_EQ(Fpga(0xA400), 960u);
  EXPECT_EQ(Fpga(0x8000), d.line_length());
  EXPECT_EQ(Fpga(0x5C00), 9600u) << "frame size of the newer FPGA";
  ReadFrames(d, 1280, 960);

  mark = cam->trace().Mark();
  // Scaling by the line length keeps the exposure at 993 lines whatever the speed. At 1800 clocks,
  // for example, the time is 66199 us, and 66199 x 27 / 1800 rounds to 993, one line more than the
  // 1000-line frame holds.
  ASSERT_EQ(d.SetExpoTimeInternal(110333 * d.line_length() / 3000), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark),
            PairsOf(ExposureOf129E(110333 * d.line_length() / 3000, d.line_length(), 0, 960).list));
  EXPECT_GT((Fpga(0x4000) << 16 | Fpga(0x5000)), 1000u) << "the long exposure lengthens the frame";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{P2(0x01, 1), P2(0x14, 60), P2(0x15, 0), P2(0x01, 0)}));
  mark = cam->trace().Mark();
  // A speed change rewrites real time and frame size before the line length; these five writes are
  // all it sends to the FPGA. 1200 is the 8-bit length of level 1, half of the deep 2400.
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0xB600, 1}, {0x5A00, 0}, {0x5C00, 9600}, {0x5E00, 0}, {0x8000, 1200}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), PairsOf(BlackLevel129E(5, false)));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0xB600, 0}}));

  // A region: the sensor and FPGA windows, then the speed for it and a flush.
  mark = cam->trace().Mark();
  const RoiRect r = d.AlignRoi({100, 100, 500, 400});
  d.WriteRoiRegisters(r);
  const Pairs window = FpgaWrites(*cam, mark);
  const Pairs expected = PairsOf(Window129E(0, uint32_t(r.right - r.left), uint32_t(r.bottom - r.top),
                                            uint32_t(r.left), uint32_t(r.top)));
  // Only the beginning is compared, since the speed and flush writes follow the window list in the
  // same trace. On this FPGA the columns 100 to 500 become 96 to 512, a width of 416, so 0xA200
  // takes 208.
  ASSERT_GE(window.size(), expected.size());
  EXPECT_EQ(Pairs(window.begin(), window.begin() + long(expected.size())), expected);
  EXPECT_EQ(d.window_width(), uint32_t(r.right - r.left));
  // The flush is a pulse of 1 and then 0, so the register must read 0 once the region is set.
  EXPECT_EQ(Fpga(0xB200), 0u);

  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  // The 0 stops the output before the new count is written; the 1 then asks for a single frame.
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x0A00, 0}, {0x0A00, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.St4PlusGuide(0, 100), S_OK);
  EXPECT_TRUE(Sent(mark, 0x82, 6, 20));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.St4PlusGuide(0, kLongestGuide129E + 1), E_INVALIDARG);
  EXPECT_TRUE(cam->trace().Since(mark, camsim::OpKind::kVendorRequest).empty()) << "nothing sent";

  mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  const Pairs stopped = FpgaWrites(*cam, mark);
  ASSERT_FALSE(stopped.empty());
  // The stop ends with the same standby row that opens the start, and the output count is back at
  // 0 by then.
  EXPECT_EQ(stopped.back(), P2(0x03, 1));
  EXPECT_EQ(Fpga(0x0A00), 0u);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_F(Model129ESimTest, OlderFpgaSkipsFlushRealTimeAndFrameSize) {
  ASSERT_EQ(OpenChanged(OlderFpga), S_OK);
  CModel129E& d = *driver;
  EXPECT_EQ(d.version(), 0x0102);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  for (const auto& w : FpgaWrites(*cam, mark)) {
    EXPECT_NE(w.first, 0xB200u) << "no flush";
    EXPECT_NE(w.first, 0xB600u) << "no real time";
    EXPECT_NE(w.first, 0x5C00u) << "no frame size";
  }
  EXPECT_EQ(Fpga(0xA200) * 2, 640u);
  EXPECT_EQ(Fpga(0xA400), 480u);
  ReadFrames(d, 640, 480);
  mark = cam->trace().Mark();
  // 1000 us is 27000 clocks, at most 60 lines even at the shortest skipped line of 450, so the
  // exposure cannot lengthen the 550-line frame and the base value shows.
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ((Fpga(0x4000) << 16 | Fpga(0x5000)), 550u) << "the reduced readout's frame";
  mark = cam->trace().Mark();
  // On an older FPGA both calls answer S_OK without a write, so callers need not ask for the
  // version first.
  EXPECT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), Pairs{});
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x0A00, 0}, {0x0A00, 0}})) << "the older frame count";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBinSkipMode(0), S_OK);
  const Pairs switched = FpgaWrites(*cam, mark);
  // The flag is read back after the switch, so the expected rows follow the readout the driver
  // really chose rather than the argument passed.
  const bool skip = d.m_skip != 0;
  const Pairs mode = PairsOf(ReadoutMode129E(1, skip, d.PlbGetCG() != 0));
  // Seven rows at least: 2:0x00 = 1, the four readout mode rows, 2:0x44, and 2:0x00 = 0. The mode
  // rows must stay between the two writes of 2:0x00.
  ASSERT_GE(switched.size(), mode.size() + 3);
  EXPECT_EQ(switched[0], P2(0x00, 1));
  EXPECT_EQ(Pairs(switched.begin() + 1, switched.begin() + 1 + long(mode.size())), mode);
  EXPECT_EQ(switched[mode.size() + 1], P2(0x44, 0xD1));
  EXPECT_EQ(switched[mode.size() + 2], P2(0x00, 0));
  const std::pair<uint32_t, uint32_t> line{0x8000, LineLength129E(d.m_speed, 1, skip, false)};
  // The line length is searched for in the whole list, because its place after the mode rows is
  // not part of the rule. It must be sent again, as skipping and binning need different lengths.
  EXPECT_NE(std::find(switched.begin(), switched.end(), line), switched.end()) << "the speed for the readout";
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Deep samples come with their nibbles turned; the read turns them back after each whole frame.
TEST_F(Model129ESimTest, DeepSamplesAreTurnedBackAfterAWholeFrame) {
  ASSERT_EQ(OpenChanged(Unchanged), S_OK);
  CModel129E& d = *driver;
  // The format must be set before the start, which picks the line length by depth: 3600 instead of
  // 1800 at level 0.
  d.m_pixel_format = 2;
  if (!d.PlbIsHighDepth()) GTEST_SKIP() << "the record takes 8-bit samples only";
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.line_length(), LineLength129E(d.m_speed, 0, false, true)) << "the deep line length";
  const camsim::FrameGeometry sent{320, 120, camsim::PixelEncoding::kRaw16Rotated, 12};
  // The strict window check of ReadFrames is not switched on here, so a small 320 x 120 stream can
  // serve although the start programmed the full window.
  camsim::FrameStream stream(*cam, SmallFrames(sent));
  stream.Start();
  std::vector<uint8_t> buffer(size_t(320) * 120 * 2);
  PlbFrame f;
  f.data = buffer.data();
  f.pixel_format = 2;
  ASSERT_EQ(d.ReadFrame(f, 320, 120, nullptr), 1);
  camsim::FrameGeometry plain = sent;
  plain.encoding = camsim::PixelEncoding::kRaw16;
  // The expected bytes are the same pattern encoded without the turn, so the buffer matches only
  // if the read has restored every sample, two bytes each.
  EXPECT_EQ(buffer, camsim::EncodePattern(plain, 0));
}

// A refused row inside the exposure list: the hold (2:0x01) is still released and the
// failure answered.
TEST_F(Model129ESimTest, AFailedExposureRowStillReleasesTheGroupHold) {
  ASSERT_EQ(OpenChanged(Unchanged), S_OK);
  ASSERT_EQ(driver->StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  // The fault is armed only after the start has succeeded, so it falls among the exposure's rows
  // and not among the start's.
  cam->SetFaults({.stall_next = 1, .stall_after = 2});
  EXPECT_TRUE(FAILED(driver->SetExpoTimeInternal(10000)));
  const Pairs written = FpgaWrites(*cam, mark);
  // At least two writes are needed, or the first and the last could be the same one and the two
  // checks below would mean little.
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written.front(), P2(0x01, 1));
  EXPECT_EQ(written.back(), P2(0x01, 0));
}

// A refused set-up row ends the start with its failure: no readout mode, no frame output.
TEST_F(Model129ESimTest, AFailedStartRowEndsTheStart) {
  ASSERT_EQ(OpenChanged(Unchanged), S_OK);
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = 8});
  EXPECT_TRUE(FAILED(driver->StartCamera(0)));
  // In a full start these registers come after the standby row and both tables, so their absence
  // shows that the later steps were not carried out.
  for (const auto& w : FpgaWrites(*cam, mark)) {
    EXPECT_NE(w.first, 0x0A00u) << "the frame output stays off";
    EXPECT_NE(w.first, 0xA200u) << "no window";
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_a
