// The 0x230B camera on the sensor's own addresses (Ua18): its arithmetic against the
// camera's numbers (exposure in both read-outs with a zero line length, gain with its
// floor, line packing, line lengths, windows, regions, focus moves), then the driver on
// its simulated camera: open with the version byte and word (a refused word fails it),
// start in both read-outs and depths with frames and their counters, exposure, gain,
// speed, depth, region, the still switch, the board thermometer, the light source, the
// focus motor (targets outside its range refused, long moves kept in their direction),
// stop.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_i2c.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip230bI2cArithmetic, ExposureInBothReadouts) {
  // Each wanted triple is exposure lines, frame lines and shutter, where the shutter is frame
  // minus exposure. 100 us x 43.2 / 1020 is 4.2, so 4 lines and 2108 - 4 = 2104. At 49583 us the
  // count rounds up to 2100 and the shutter reaches its margin of 8; from there the frame grows
  // with the exposure, so 1 s gives 42353 + 8 = 42361. A zero line length and a line count past 32
  // bits both fall to one line.
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      {"binned, 100 us at L 1020", 100, 1020, 1, 1024, {4, 2108, 2104}},
      {"full, 0 us", 0, 1020, 0, 2048, {1, 2108, 2107}},
      {"the last count-back line", 49560, 1020, 0, 2048, {2099, 2108, 9}},
      {"the first long exposure", 49583, 1020, 0, 2048, {2100, 2108, 8}},
      {"full, 1 s", 1000000, 1020, 0, 2048, {42353, 42361, 8}},
      {"line length 0", 1000000, 0, 1, 1024, {1, 2108, 2107}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 0, 2048, {1, 2108, 2107}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure230bI2c(c.t, c.l, c.index, c.h), c.want);
  }
  // A 17-bit value with its top bit set, so that all three shutter registers get something other
  // than 0.
  EXPECT_EQ(PairsOf(ShutterList230bI2c(0x12345)),
            (Pairs{{0x3007, 1}, {0x3034, 0x45}, {0x3035, 0x23}, {0x3036, 1}, {0x3007, 0}}));
}

TEST(Chip230bI2cArithmetic, GainCodes) {
  const struct {
    uint32_t gain;
    uint16_t want;
  } cases[] = {{100, 0}, {1000, 200}, {400, 120}, {50, 0}, {0, 0}};
  // 400 percent is 12.04 dB and is cut to code 120. Gains of 100 percent or less, 0 included, stop
  // at code 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kTenthDb0142Gain, c.gain), c.want);
  }
  EXPECT_EQ(PairsOf(GainList230bI2c(1000)), (Pairs{{0x3007, 1}, {0x301F, 200}, {0x3020, 0}, {0x3007, 0}}));
}

TEST(Chip230bI2cArithmetic, PackingAndLineLengths) {
  // 3072 pixels are exactly 3 blocks at 8 bits and 6 when deep, with nothing left over, so the
  // block count is simply multiplied by 2048 rows.
  EXPECT_EQ(LinePacking230b(3072, 2048, false), (Packing230b{0x0003, 6144}));
  EXPECT_EQ(LinePacking230b(3072, 2048, true), (Packing230b{0x0006, 12288}));
  EXPECT_EQ(LinePacking230b(1536, 1024, false), (Packing230b{0x2001, 2048}));
  // 368 deep pixels are 46 units, less than one block: k is 0, r is 0x2E, and each of the 320
  // lines still costs one block.
  EXPECT_EQ(LinePacking230b(368, 320, true), (Packing230b{0x2E00, 320}));
  // Level 5 lies past the table and takes 1020, doubled to 2040 for deep samples. The USB 3 row at
  // index 1 shows that the binned column applies to USB 2 only.
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {{0, false, 0, false, 10000}, {0, false, 0, true, 20000}, {1, false, 1, false, 1248},
               {2, true, 0, true, 680},     {5, false, 1, true, 2040},  {0, true, 1, false, 1020},
               {1, false, 0, false, 5000},  {2, false, 1, false, 748}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLength230bI2c(c.level, c.usb3, c.index, c.deep), c.want);
  }
}

TEST(Chip230bI2cArithmetic, WindowsAndRegions) {
  // With y = 0 the vertical start is the full 4096, so its high byte is 0x10. The sizes carry
  // their margins: 3104 = 0x0C20 and 2064 = 0x0810.
  EXPECT_EQ(PairsOf(SensorWindow230bI2c(3072, 2048, 0, 0, 0)),
            (Pairs{{0x31A5, 1}, {0x31A4, 1}, {0x319C, 0}, {0x319D, 0}, {0x31A0, 0}, {0x31A1, 0x10},
                   {0x319E, 0x20}, {0x319F, 0x0C}, {0x31A2, 0x10}, {0x31A3, 0x08}}));
  // Every quantity is doubled for binning before margins are added: the start is 4096 - 20 =
  // 0x0FEC, the width 352 + 32 = 0x0180 and the height 320 + 16 = 0x0150.
  EXPECT_EQ(PairsOf(SensorWindow230bI2c(176, 160, 16, 10, 1)),
            (Pairs{{0x31A5, 1}, {0x31A4, 1}, {0x319C, 32}, {0x319D, 0}, {0x31A0, 0xEC}, {0x31A1, 0x0F},
                   {0x319E, 0x80}, {0x319F, 0x01}, {0x31A2, 0x50}, {0x31A3, 0x01}}));
  // The board's window takes the width in fours and the height in rows, both in output pixels
  // without doubling; only 0xA800 differs by index.
  EXPECT_EQ(PairsOf(CameraWindow230bI2c(3072, 2048, 0)), (Pairs{{0xA200, 768}, {0xA400, 2048}, {0xA600, 0}, {0xA800, 20}}));
  EXPECT_EQ(PairsOf(CameraWindow230bI2c(1536, 1024, 1)), (Pairs{{0xA200, 384}, {0xA400, 1024}, {0xA600, 0}, {0xA800, 10}}));
  // {3, 5, 100, 20} starts at (0, 4) once aligned and grows to the 368 x 320 minimum. Near the far
  // corner that growth would leave the frame, so the region moves back to 3072 - 368 = 2704 and
  // 2048 - 320 = 1728. The last case is large enough already and is only widened to the grid, from
  // 17-300 to 16-304.
  const struct {
    uint8_t index;
    RoiRect in, want;
  } cases[] = {
      {1, {0, 0, 0, 0}, {0, 0, 1536, 1024}},
      {0, {0, 0, 0, 0}, {0, 0, 3072, 2048}},
      {0, {3, 5, 100, 20}, {0, 4, 368, 324}},
      {0, {3000, 2000, 3072, 2047}, {2704, 1728, 3072, 2048}},
      {1, {17, 9, 300, 200}, {16, 8, 304, 200}},
  };
  for (const auto& c : cases) {
    const RoiRect got = AlignRoi230bI2c(c.in, c.index);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
}

TEST(Chip230bI2cArithmetic, FocusMovesKeepTheirDirection) {
  // The two direction marks are independent: the flag depends on the sense, bit 15 of the step
  // count only on which way the position changes. Moving up by 50 thus gives 0x8640 under both
  // senses while the flag differs, and a move of no steps counts as up, 0x8000.
  const struct {
    const char* name;
    int32_t current, target;
    uint16_t sense;
    FocusMove230b want;
  } cases[] = {
      {"up by 50, sense 1", 50, 100, 1, {true, 0x8640, 0x0C80}},
      {"down by 50, sense 1", 100, 50, 1, {false, 1600, 1600}},
      {"down by 50, sense 2", 100, 50, 2, {true, 1600, 1600}},
      {"up by 50, sense 2", 50, 100, 2, {false, 0x8640, 0x0C80}},
      {"no move", 5, 5, 1, {true, 0x8000, 160}},
      // 2047 steps would carry into bit 15: the count stops at 1023, the target stays.
      {"the whole range up", 0, 2047, 0, {false, 0xFFE0, 0xFFE0}},
      {"the whole range down", 2047, 0, 0, {false, 0x7FE0, 0}},
      {"1024 steps down", 1500, 476, 0, {false, 0x7FE0, 476 * 32}},
  };
  // Current and target are passed as they stand; the range check is in SetFocusPos, not in this
  // function.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FocusMoveOf230b(c.current, c.target, c.sense), c.want);
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  // Position of the model in the catalogue that Models() returns.
  size_t record;
  const char* model;
};
// googletest finds this overload by argument lookup and prints the name instead of the raw bytes
// of the parameter.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Ua18_M136E", 309, "SIM-M136E"}};

// Opens the driver on a simulated camera and checks it by the trace of what that camera received.
// Most tests take a mark in the trace before an action, so that only the writes after it are
// compared.
class Chip230bI2cDriverTest : public cooled_a::testing::SensorWindowSimTest<CUa18, Row230bI2c>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  CUa18& OpenRecord() { return Open(GetParam().record, GetParam().model, kUa18); }
  CUa18& Started(uint8_t resolution, uint8_t format) {
    CUa18& d = OpenRecord();
    stream_ = Stream();
    // Set before StartCamera, because the start list takes the depth word and the line packing
    // from the current format.
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  void Unplug() {
    // The stream is released first, then the driver, and the camera is unplugged last, once
    // nothing in the fixture uses it. The pointer is cleared with it.
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  // The values sensor register `reg` received by request 0x26 since `mark`, in order.
  Values I2cValues(size_t mark, uint32_t reg) const {
    // Keeps repeated writes to one register in order, which a look at the final value would hide,
    // such as 0x3007 going to 1 and back to 0.
    Values out;
    for (const auto& [address, value] : Writes(mark, camsim::Space::kSonyI2c))
      if (address == reg) out.push_back(value);
    return out;
  }
  // Control requests before the first read of `reg` in a start or open that ran since `mark`.
  uint32_t RequestsBeforeRead(size_t mark, uint32_t reg) const {
    uint32_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      // The walk stops at the first read of the register, so later reads of it do not change the
      // count.
      if (op.kind == OpKind::kRegisterRead && op.address == reg) break;
      n += op.kind == OpKind::kVendorRequest;
    }
    return n;
  }
};

TEST_P(Chip230bI2cDriverTest, OpensWithTheVersionByteAndWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.info.flag & kFlagUsb3, 0u);
  CUa18& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  EXPECT_EQ(StreamResets(0), 0u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100);
  // Still two after ReadFpgaVersion, so that call sent no request of its own.
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // the word kept at open
  // The value the member starts with; the first speed write replaces it.
  EXPECT_EQ(d.line_length(), 1020u);
  // A chip id other than 0x230B ends the open with the time-out code, and the next line shows that
  // no sensor pair was sent on the way.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kUa18, 0x287A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
}

TEST_P(Chip230bI2cDriverTest, ARefusedVersionWordFailsTheOpen) {
  (void)OpenRecord();
  // A good open first measures how many requests come ahead of the version word. The second open,
  // on a freshly plugged camera, repeats the same sequence, so the fault can be placed by count.
  const uint32_t before = RequestsBeforeRead(0, 0xFEFF);
  Unplug();
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  camsim::Faults faults;
  faults.stall_after = before - 1;  // the read's request is the one after them
  // Two stalls, as one read of the word takes two requests.
  faults.stall_next = 2;
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  // The driver is built by hand here, so the faults are in place before OpenUSB sends its first
  // request.
  driver = std::make_unique<CUa18>(kUa18, Models().at(GetParam().record), config.get(), sim.Path(*cam));
  EXPECT_TRUE(FAILED(driver->OpenUSB(nullptr)));
}

TEST_P(Chip230bI2cDriverTest, StartsInBothReadoutsAndDepthsWithCountedFrames) {
  // Four rounds, each on a newly plugged camera, so position 0 in the trace covers just this
  // round's open and start.
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = resolution == 0 ? 3072 : 1536, h = resolution == 0 ? 2048 : 1024;
      CUa18& d = Started(resolution, format);
      // One register from each part of the tables: head, tail and mode list. The pairs counted
      // below come to 116: 0x3009 once, 86 start rows without the two pauses, 12 mode rows, ten
      // for the window, five for the shutter and two for 0x3000.
      EXPECT_EQ(I2c(0x3011), 0u);
      EXPECT_EQ(I2c(0x30B0), 0x33u);
      EXPECT_EQ(I2c(0x33DA), 0x06u);
      EXPECT_EQ(I2c(0x3101), 0x30u);
      // The pauses are no writes; the window's speed re-applies the exposure (five pairs).
      EXPECT_EQ(Writes(0, camsim::Space::kSonyI2c).size(), 1 + 86 + 12 + 10 + 5 + 2u);
      EXPECT_EQ(I2c(0x3000), 0u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Reg(0xAA00), resolution);
      // The full frame writes only 0xAA00; the binned one writes 0xAC00 as well.
      EXPECT_EQ(ValuesOf(0, 0xAC00), resolution == 1 ? Values{1} : Values{});
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA800), resolution == 0 ? 20u : 10u);
      EXPECT_EQ(Reg(0x8000), LineLength230bI2c(d.m_speed, false, resolution, deep));
      // Just one off and one on: the stream is not touched again after it starts.
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      // Both values matter, since the start list writes 0 and then 1; the final value alone would
      // not show the change.
      EXPECT_EQ(ValuesOf(0, 0xC000), (Values{0, 1}));
      EXPECT_EQ(Reg(0xC600), 2u);
      EXPECT_EQ(Reg(0xB800), 1u);
      EXPECT_EQ(Reg(0xE000), 1u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      // Deep samples take two bytes each, and the 68 trailer bytes come on top of the pixels.
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].trailer_length, 68u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      // Taken after the frames, so only what the stop list sends is compared: the stream word 0
      // twice and one sensor pair.
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3009, 1}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Chip230bI2cDriverTest, ExposureGainSpeedDepthAndRegion) {
  CUa18& d = Started(1, 0);
  // Level 3 lies past the table and gives a line length of 1020 at the binned index too, the
  // length used by the 100 us case of the arithmetic test.
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);  // 1020 at 8 bits
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
  // The frame length is put together again from its high and low words. The shutter 2104 is
  // 0x0838, so 0x38 and 0x08 follow.
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), 2108u);
  EXPECT_EQ(I2cValues(mark, 0x3034), Values{2104 & 0xFF});
  EXPECT_EQ(I2cValues(mark, 0x3035), Values{2104 >> 8});
  EXPECT_EQ(I2cValues(mark, 0x3007), (Values{1, 0}));
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(I2c(0x301F), 200u);
  // The full read-out at level 0 on USB 2.
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{0x0003});
  EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{6144});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{10000});
  // The format has to change before the call: SetHighBitDepth ignores its argument and asks the
  // pipeline for the depth.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{0x0006});
  EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{12288});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{20000});
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));  // the frame memory flushed
  EXPECT_EQ(StreamResets(mark), 2u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  mark = cam->trace().Mark();
  // Aligned to {0, 4, 368, 324}, a window of 368 x 320. Its vertical start is 4096 - 4 = 4092 and
  // its sensor width 368 + 32 = 400, of which the low bytes are checked.
  d.WriteRoiRegisters(d.AlignRoi({3, 5, 100, 20}));
  EXPECT_EQ(Reg(0xA200), 368u / 4);
  EXPECT_EQ(Reg(0xA400), 320u);
  EXPECT_EQ(I2cValues(mark, 0x31A0), Values{(4096 - 4) & 0xFF});
  EXPECT_EQ(I2cValues(mark, 0x319E), Values{(368 + 32) & 0xFF});
  EXPECT_EQ(d.window_width(), 368u);
  EXPECT_EQ(ReadFrames(d, 1, 368, 320, 1, buffer_, 68).size(), 1u);
  // All zero restores the whole frame rather than an empty window.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 3072u / 4);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// From the full read-out streaming into the binned one and back: the mode registers and
// the window of the new index between the stream's off and on.
TEST_P(Chip230bI2cDriverTest, StillSwitchChangesTheReadout) {
  CUa18& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1);
  // The still list sends off twice at its head and once more right before on, so the mode and
  // window change while the stream is stopped.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0xAA00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xAC00), Values{1});
  // The board's resolution word follows the new index, which shows that the index was stored
  // before the list ran.
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(Reg(0xA200), 1536u / 4);
  EXPECT_EQ(Reg(0xA800), 10u);
  EXPECT_EQ(ReadFrames(d, 1, 1536, 1024, 1, buffer_, 68).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xAA00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  // Back to the full frame's value, so the switch works in both directions without a restart.
  EXPECT_EQ(Reg(0xA800), 20u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip230bI2cDriverTest, BoardThermometerAndLightSource) {
  CUa18& d = Started(0, 0);
  // Minus 100 eighths are -12.5 degrees, reported in tenths as -125; a negative value checks that
  // the sign survives.
  cam->SetTemperatureEighths(-100);  // -12.5 degrees
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -125);
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  // A marker value: the failed read must leave it as it is.
  tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
  EXPECT_EQ(tenths, 1234);
  cam->SetFaults({});
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLightSource(0), S_OK);
  // Level 0 sends the off switch alone, with no intensity word.
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xB900, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLightSource(50), S_OK);
  // 50 x 10 = 500 goes out before the switch, so the order of the list matters here.
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xBA00, 500}, {0xB900, 1}}));
}

TEST_P(Chip230bI2cDriverTest, FocusMotorMovesAndReports) {
  CUa18& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFocusPos(100), S_OK);  // from position 50, sense 1
  // 0xD000 is cleared and then set, because sense 1 and a move from 50 up to 100 call for
  // direction 1. The step count 0x8640 goes out before 0xC000 changes from 0 to 1, and the target
  // 100 x 32 = 0x0C80 comes last.
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xE000, 0}, {0xD000, 0}, {0xD000, 1}, {0xC800, 0x8640},
                                                      {0xC000, 0}, {0xC000, 1}, {0xBD00, 0x0C80}}));
  int32_t position = -1;
  ASSERT_EQ(d.GetFocusPos(&position), S_OK);
  // Still 50: the position is read from the camera, and the driver does not report the target it
  // was last given.
  EXPECT_EQ(position, 50);
  EXPECT_EQ(d.GetFocusPos(nullptr), E_POINTER);
  // The longest move keeps its direction: 1023 steps toward the end, the target named.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFocusPos(2047), S_OK);
  // The distance 2047 - 50 = 1997 is capped at 1023, and 1023 x 32 + 0x8000 = 0xFFE0. The target
  // word 2047 x 32 happens to be the same number.
  EXPECT_EQ(ValuesOf(mark, 0xC800), Values{0xFFE0});
  EXPECT_EQ(ValuesOf(mark, 0xBD00), Values{0xFFE0});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Targets past the 11-bit range used to wrap (2048 went to position 0, and a move of
// 1024 steps or more turned round): they are refused and nothing is sent.
TEST_P(Chip230bI2cDriverTest, AFocusTargetOutsideTheRangeMovesNothing) {
  CUa18& d = Started(0, 0);
  // The first value past each end, one far outside, and INT32_MIN, for which the subtraction of
  // positions could overflow if the range were not checked first.
  for (const int32_t target : {2048, -1, 70000, INT32_MIN}) {
    SCOPED_TRACE(target);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetFocusPos(target), E_INVALIDARG);
    // Not even the current position is read for a refused target.
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kVendorRequest), 0u);
  }
  // An unreadable position ends the move before any write.
  camsim::Faults faults;
  faults.stall_next = 4;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetFocusPos(100)));
  cam->SetFaults({});
  EXPECT_TRUE(Writes(mark).empty());
  int32_t position = 7;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.GetFocusPos(&position)));
  cam->SetFaults({});
  // The caller's value survives a failed read.
  EXPECT_EQ(position, 7);
}

// The record's name becomes the suffix of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Records, Chip230bI2cDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
