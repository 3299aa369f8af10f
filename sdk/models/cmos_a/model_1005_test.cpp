// Camera 1005: the arithmetic against the camera's numbers (page writes as direct sensor
// registers, exposure clocks by readout, the frame less the trimmed rows, line lengths less
// the trimmed columns, windows, region alignment), then the driver on its simulated camera:
// the start at both resolutions after the sensor's identity, frames of the window, exposure,
// gain, speed, black level, region, bin/skip, conversion gain, trigger count, guide pulse,
// stop, no unknown request; a sensor that never shows its identity ends the start with
// 0x8007001F and nothing written to it, unless the private flag takes any answer.
#include "models/cmos_a/model_1005.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/family_drivers.h"
#include "models/cmos_a/model_129e.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_a {
namespace {

constexpr HRESULT kChipIdTimeout = HRESULT(0x8007001F);
// Position of this camera's record in the model list: OpenCamera and OpenWithIdentity both open
// the camera by it, the latter through Models().at().
constexpr size_t kRecord1005 = 1091;

// {target, register, value} rows of a list, waits left out.
using Rows1005 = std::vector<std::array<uint32_t, 3>>;
// Since waits are dropped here, the comparisons below pin the order and values of the writes but
// not where a wait sits or how long it lasts.
Rows1005 RowsOf1005(const HwList& l) {
  Rows1005 out;
  for (const HwTriple& t : l.triples()) {
    if (t.target != kTargetWait) out.push_back({t.target, t.reg, t.value});
  }
  return out;
}
constexpr uint32_t kF = kTargetFpga, kS = kTargetCmos;

TEST(Model1005Arithmetic, PageWritesBecomeDirectSensorRegisters) {
  HwList bridged;
  // A register at 0x1000 + n stands for sensor page 0x2E + n, and the value holds the low address
  // byte, then the data byte: 0x1002 = 0x2001 becomes 0x3020 = 0x01. Register 0x4000 is no page
  // register, so its row must pass through unchanged and in place.
  bridged.Fpga(0x1002, 0x2001).Fpga(0x1005, 0x8257).Fpga(0x4000, 7).Wait(10).Fpga(0x1003, 0xED90);
  EXPECT_EQ(RowsOf1005(CmosPagesOf1005(bridged)),
            (Rows1005{{kS, 0x3020, 0x01}, {kS, 0x3382, 0x57}, {kF, 0x4000, 7}, {kS, 0x31ED, 0x90}}));
  EXPECT_EQ(SetupRows1005(), 41u);
  const Rows1005 setup = RowsOf1005(SetupList1005());
  EXPECT_EQ(setup.front(), (std::array<uint32_t, 3>{kS, 0x305C, 0x2C}));
  EXPECT_EQ(setup.back(), (std::array<uint32_t, 3>{kS, 0x329C, 0x0C}));
  EXPECT_EQ(RowsOf1005(ClosingList1005()).front(), (std::array<uint32_t, 3>{kS, 0x3044, 0x01}));
}

TEST(Model1005Arithmetic, ExposureByReadoutClockAndTrimmedFrame) {
  const struct {
    const char* name;
    uint32_t time, line;
    uint8_t index;
    bool skip;
    uint32_t trimmed;
    uint32_t lines, frame, shutter;
  } cases[] = {
      {"10 ms at 1900: 300 lines in 1100", 10000, 1900, 0, false, 0, 300, 1100, 800},
      {"trimmed rows shorten the frame", 10000, 1900, 0, false, 100, 300, 1000, 700},
      {"line length 0: one line", 10000, 0, 0, false, 0, 1, 1100, 1099},
      {"below frame - 7: the frame stays", 36200, 1900, 0, false, 0, 1085, 1100, 15},
      {"lines at frame - 7: frame lines + 8", 36466, 1900, 0, false, 0, 1093, 1101, 8},
      {"index 1 skipping: half the clock, frame 550", 10000, 1900, 1, true, 0, 150, 550, 400},
      {"index 1 binning: a quarter of the clock", 10000, 1900, 1, false, 0, 75, 550, 475},
  };
  // In each case the shutter is the frame less the exposed lines, as 1100 - 300 = 800. The frame
  // grows only once the lines reach frame - 7: 1093 lines give 1093 + 8 = 1101 and a shutter of 8,
  // while 1085 lines leave it at 1100.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Exposure1005 e = ExposureOf1005(k.time, k.line, k.index, k.skip, k.trimmed);
    EXPECT_EQ(e.lines, k.lines);
    EXPECT_EQ(e.frame, k.frame);
    EXPECT_EQ(e.shutter, k.shutter);
    // Order counts as well as values: 0x3001 goes to 1 before the shutter and frame rows and back
    // to 0 after them. The shutter has 17 bits over three registers, so 800 (0x320) goes out as
    // 0x20, 0x03 and 0; the FPGA takes the frame as a high and a low word.
    EXPECT_EQ(RowsOf1005(e.list), (Rows1005{{kS, 0x3001, 1},
                                            {kS, 0x3020, k.shutter & 0xFF},
                                            {kS, 0x3021, (k.shutter >> 8) & 0xFF},
                                            {kS, 0x3022, (k.shutter >> 16) & 1},
                                            {kF, 0x4000, k.frame >> 16},
                                            {kF, 0x5000, k.frame & 0xFFFF},
                                            {kS, 0x3001, 0}}));
  }
}

TEST(Model1005Arithmetic, LineLengthsBySpeedLessTrimmedColumns) {
  const struct {
    uint16_t level;
    uint8_t index;
    bool deep;
    uint32_t trimmed;
    uint16_t line;
  } cases[] = {{0, 0, true, 0, 6000}, {0, 0, false, 0, 3600}, {1, 0, false, 100, 2400}, {2, 0, true, 0, 3800},
               {5, 0, true, 0, 1900}, {0, 1, true, 500, 1900}, {1, 1, false, 0, 1250},  {2, 1, false, 0, 950},
               {3, 1, false, 0, 1900}};
  // Levels past 2 are not clamped to level 2: level 5 deep gives 1900 where level 2 deep gives
  // 3800, and level 3 at index 1 gives 1900 where level 2 gives 950. Trimmed columns come off the
  // table length, as 2500 - 100 = 2400 at level 1.
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.level << "/" << int(k.index) << "/" << k.deep << "/" << k.trimmed);
    EXPECT_EQ(LineLength1005(k.level, k.index, k.deep, k.trimmed), k.line);
  }
}

TEST(Model1005Arithmetic, WindowsAndRegions) {
  // The sensor takes each size low byte first: 960 (0x3C0) as 0xC0 and 3, 1280 (0x500) as 0 and 5.
  // Its start registers hold 8 and 12 even for a window at 0, 0.
  EXPECT_EQ(RowsOf1005(Window1005(0, 1280, 960, 0, 0)),
            (Rows1005{{kS, 0x3038, 8}, {kS, 0x3039, 0}, {kS, 0x303A, 0xC0}, {kS, 0x303B, 3}, {kS, 0x303C, 12},
                      {kS, 0x303D, 0}, {kS, 0x303E, 0}, {kS, 0x303F, 5}, {kF, 0x8200, 1280}, {kF, 0x8400, 960},
                      {kF, 0x8600, 5}, {kF, 0x8800, 18}}));
  // At index 1 no sensor row is expected, so the offset of 10, 20 can show only in FPGA registers
  // 0x8600 and 0x8800.
  EXPECT_EQ(RowsOf1005(Window1005(1, 640, 480, 10, 20)),
            (Rows1005{{kF, 0x8200, 640}, {kF, 0x8400, 480}, {kF, 0x8600, 19}, {kF, 0x8800, 34}}));
  const struct {
    RoiRect in;
    uint8_t index;
    RoiRect out;
  } cases[] = {{{0, 0, 0, 0}, 0, {0, 0, 1280, 960}},
               {{1, 1, 101, 51}, 0, {0, 0, 368, 304}},
               {{1200, 900, 1279, 959}, 0, {912, 656, 1280, 960}},
               {{3, 5, 7, 9}, 1, {2, 4, 8, 10}}};
  // An empty rectangle means the full window. At index 0 a small region grows to 368 x 304 and, at
  // the far corner, is moved back inside: 1280 - 368 = 912 and 960 - 304 = 656. At index 1 that
  // minimum does not apply, and the edges only move outwards to even numbers.
  for (const auto& k : cases) {
    const RoiRect r = AlignRoi1005(k.in, k.index);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{k.out.left, k.out.top, k.out.right, k.out.bottom}));
  }
}

// The family table gave the camera to group 42; its driver is this group's (with 129E).
TEST(Model1005Catalogue, TheFamilyRowAndFrameRowNameSubsystem41) {
  const FamilyDriver* row = FindFamilyDriver("M1005");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->subsystem, 41);
  EXPECT_EQ(row->base, SensorBase::kCmos);
  // The subsystem number stands in two tables, the family row and the frame row, and a change to
  // one must be made in the other.
  EXPECT_EQ(FrameRowOf(RowCModel1005()).subsystem, 41);
}

// ---- On the simulated camera -----------------------------------------------------------------

class Model1005SimTest : public ostrel::testing::DriverSimTest<CModel1005, Row1005> {
 protected:
  CModel1005& OpenCamera() { return Open(kRecord1005, "SIM-M1005", RowCModel1005()); }
  // Sensor writes (the CMOS write request lands in the register space) since `mark`.
  std::vector<std::pair<uint32_t, uint32_t>> SensorWrites(size_t mark) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      // FPGA writes are traced too and are filtered out here. Order and repeats are kept, so
      // callers can rely on the first and last entries.
      if (op.space == camsim::Space::kRegister) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // Plugs a copy of the simulated camera whose identity register gives the chosen answer, then
  // opens the driver by hand. The altered profile and its answers are fixture members because they
  // must outlive this function.
  CModel1005& OpenWithIdentity(uint16_t identity) {
    profile_ = *camsim::FindProfile("SIM-M1005");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      // Register 0x3382 is the one the start polls for the identity; the other answers stay as
      // they are in the stock profile.
      if (r.address == 0x3382) r.value = identity;
    }
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    // The driver receives a bare pointer to this object, so it is made first and stays in the
    // fixture.
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel1005>(RowCModel1005(), Models().at(kRecord1005), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK) << "the open checks no identity";
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model1005SimTest, ScenarioAtBothResolutions) {
  CModel1005& d = OpenCamera();
  for (uint8_t r = 0; r < 2; ++r) {
    SCOPED_TRACE(int(r));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(r), S_OK);
    const auto written = SensorWrites(mark);
    // One 0x3003 write comes first, followed by the 41 set-up rows, which makes at least 42.
    ASSERT_GE(written.size(), 42u);
    EXPECT_EQ(written[0], (std::pair<uint32_t, uint32_t>{0x3003, 1}));
    EXPECT_EQ(written[1], (std::pair<uint32_t, uint32_t>{0x305C, 0x2C}));
    const uint32_t w = r == 0 ? 1280 : 640, h = r == 0 ? 960 : 480;
    EXPECT_EQ(Fpga(0x8200), w);
    EXPECT_EQ(Fpga(0x8400), h);
    EXPECT_EQ(Fpga(0x0A00), 0xFFFFu);
    EXPECT_EQ(Fpga(0x8000), d.line_length());
    camsim::FrameStream::Settings settings = SmallFrames({w, h, camsim::PixelEncoding::kRaw8, 8});
    settings.geometry_source = camsim::GeometrySource::kRegistersStrict;
    camsim::FrameStream stream(*cam, settings);
    stream.Start();
    std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
    EXPECT_EQ(buffer.size(), size_t(w) * h);
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, w, h, nullptr), 1);
    EXPECT_EQ(buffer, stream.ExpectedFrame(0, 0, 0));
    stream.Stop();
    (void)d.StopCamera();
    EXPECT_EQ(Fpga(0x0A00), 0u);
    EXPECT_EQ(SensorWrites(mark).back(), (std::pair<uint32_t, uint32_t>{0x3003, 1}));
  }
  // The loop left the camera stopped, so it is started again. The settings below build on one
  // another: the line length in force, for example, feeds the exposure and then the region checks.
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(36466), S_OK);
  EXPECT_EQ((Fpga(0x4000) << 16 | Fpga(0x5000)), ExposureOf1005(36466, d.line_length(), 0, d.m_skip != 0, 0).frame);
  // At a line length of 1900 this exposure is 1093 lines and the frame 1101, just past 1100. A
  // line of 2500 would leave the frame at 1100, so the check depends on the speed in force after
  // the start.
  EXPECT_GT((Fpga(0x4000) << 16 | Fpga(0x5000)), 1100u) << "the long exposure lengthens the frame";
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  // A gain of 200 % is about 6.02 dB, which matches 60 steps of 0.1 dB.
  EXPECT_EQ(Reg(0x3014), 60u);
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  EXPECT_EQ(Fpga(0x8000), 2500u);
  ASSERT_EQ(d.SetBlackLevel(5), S_OK);
  // With 8-bit samples the level is scaled by 16: 5 * 16 = 80.
  EXPECT_EQ(Reg(0x300A), 80u);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Reg(0x3009), 0x11u);
  const RoiRect roi = d.AlignRoi({100, 100, 500, 500});
  d.WriteRoiRegisters(roi);
  EXPECT_EQ(Fpga(0x8200), uint32_t(roi.right - roi.left));
  EXPECT_EQ(d.columns_trimmed(), 1280u - uint32_t(roi.right - roi.left));
  // The expected value starts from the untrimmed 2500 of level 1, with 0 passed as trimmed, and
  // takes the columns off once.
  EXPECT_EQ(Fpga(0x8000), LineLength1005(d.m_speed, 0, false, 0) - d.columns_trimmed())
      << "the line shortens with the window";
  (void)d.SetBinSkipMode(1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(Fpga(0x0A00), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.St4PlusGuide(0, 100), S_OK);
  bool pulse = false;
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
    // 100 ms is 200 half milliseconds, sent as 6 steps of 30 in the value and the remaining 20 in
    // the index.
    pulse = pulse || (op.request == 0x82 && op.wire_value == 6 && op.wire_index == 20);
  }
  EXPECT_TRUE(pulse);
  EXPECT_EQ(d.St4PlusGuide(0, kLongestGuide129E + 1), E_INVALIDARG);
  (void)d.StopCamera();
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// A sensor that never shows 0x57 at 5:0x82 is not this camera's: after the fifth read the
// start ends with the time-out and writes nothing more; the private flag takes any answer.
TEST_F(Model1005SimTest, AnotherSensorFailsTheStartWithNothingWritten) {
  CModel1005& d = OpenWithIdentity(0x1234);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartCamera(0), kChipIdTimeout);
  // Not even the 0x3003 write may appear, so the identity poll has to stay ahead of the first
  // sensor write in the start.
  EXPECT_TRUE(SensorWrites(mark).empty());
  size_t reads = 0;
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterRead)) {
    if (op.address == 0x3382) ++reads;
  }
  EXPECT_EQ(reads, 5u);
  // SensorWrites leaves FPGA registers out, so the output register needs this separate search by
  // address.
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    EXPECT_NE(op.address, 0x0A00u) << "no frame output";
  }
  // The flag is global to the process, so its old value is saved and put back for later tests. The
  // start in between is checked with EXPECT, not ASSERT, because an early return would skip the
  // restore.
  const uint32_t before = g_private_flag.load();
  g_private_flag.store(before | kFlagSlowDevice);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g_private_flag.store(before);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
