// Camera 14D9: its arithmetic against the camera's numbers (exposure with the margin of
// each readout and lines + 12 past the frame, below the offset, precise 0 and line length
// 0; the one exposure list with the strobe; line lengths and frame minima; the window of
// both readouts; the frame memory and its packing; the trigger switch, readout mode and
// start tables), then the driver on its simulated camera over both records: open on chip
// id 0x428A (a wrong one times out), start at both resolutions and depths with frames,
// bandwidth, exposure, depth, region, trigger with counts, strobe, the sequencer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/bridge_test_support.h"
#include "models/common/model_14d9.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model14D9Arithmetic, ExposureKeepsEachReadoutsMargin) {
  // The five inputs are exposure time in µs, line length, frame rate in tenths (300 is 30 fps),
  // minimum frame and triggered frame lines. Times become ticks at 50 per µs after a 5 µs offset
  // is taken off: 10000 µs gives 9995 x 50 = 499750, and a 30 fps frame of 33333 µs gives a period
  // of 1666650.
  const struct {
    const char* name;
    ExposureInputs150F in;
    uint8_t index;
    // The shutter is the frame length less the exposure lines, 6154 - 1845 = 4309, as long as the
    // exposure fits. With no frame rate to keep, the frame becomes lines + 12, 1845 + 12 = 1857,
    // and the shutter sits at the margin of 12.
    uint32_t lines, vmax, shs;
    // Tick counts are 64 bits wide here because the longest exposure gives (0xFFFFFFFF - 5) x 50,
    // far past 32 bits; saturation happens only when the list is built.
    uint64_t exposure, frame, period;
  } cases[] = {
      {"full, 10 ms at 30 fps", {10000, 401, 300, 1524, 1528}, 0, 1845, 6154, 4309, 499750, 413797, 1666650},
      {"at the offset: 0 lines made 1, the shutter vmax - 1", {5, 401, 300, 1524, 1528}, 0, 1, 6154, 6153, 0, 413797,
       1666650},
      {"precise 0: the minimum frame, no period", {10000, 401, 0, 1524, 1528}, 0, 1845, 1857, 12, 499750, 413797, 0},
      {"line length 0: one line, no frame ticks", {10000, 0, 300, 1524, 1528}, 0, 1, 1524, 1523, 499750, 0, 1666650},
      {"binned, longer than the frame: lines + 12 and the shutter at 16", {1000000, 220, 300, 796, 796}, 1, 336531,
       336543, 16, 49999750, 118265, 1666650},
      {"binned, 10 ms", {10000, 220, 300, 796, 796}, 1, 3364, 11217, 7853, 499750, 118265, 1666650},
      {"the frame length stops at 24 bits", {0xFFFFFFFFu, 401, 300, 1524, 1528}, 0, 792984845, 0xFFFFFF, 12,
       214748364500u, 413797, 1666650},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The index picks the margin, so the same inputs with the other index would give a different
    // shutter for an exposure past the frame: 12 full, 16 binned.
    const Exposure150F e = ExposureOf14D9(c.in, c.index);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    EXPECT_EQ(e.expo_ticks, c.exposure);
    EXPECT_EQ(e.frame_ticks, c.frame);
    EXPECT_EQ(e.period_ticks, c.period);
  }
  // One list of 21: the hold, the engine with the triggered frame at 0xEC24 / 0xEC25,
  // the strobe ticks saturated at 32 bits.
  const Exposure150F e = ExposureOf14D9({0xFFFFFFFFu, 401, 300, 1524, 1528}, 0);
  // The delay does not fit 32 bits and must arrive as 0xFFFF / 0xFFFF, not as its truncated low
  // half; the duration of 7 shows that a small value passes unchanged as 0 and 7.
  const Pairs p = PairsOf(ExposureList14D9(e, 0x123456789ull, 7));
  // Fatal on a wrong size, because the fixed indices and the range from begin() + 8 below would
  // otherwise run past the end.
  ASSERT_EQ(p.size(), 21u);
  // A sensor write goes to word 0x1000 + page, with the register in the high byte and the data in
  // the low one. Page 2 register 0x34 opens the hold with 1 and closes it with 0 at p[7]; shutter
  // and frame length lie between, so the engine words start after the hold is closed.
  EXPECT_EQ(p[0], (std::array<uint32_t, 2>{0x1002, 0x3401}));
  EXPECT_EQ(p[7], (std::array<uint32_t, 2>{0x1002, 0x3400}));
  // Every 32-bit tick value is split high word first. 250 is the 5 µs offset at 50 ticks per µs,
  // and the 12 at 0xEC31 is the shutter line, equal to the sensor's, since this exposure is longer
  // than the frame.
  EXPECT_EQ((Pairs(p.begin() + 8, p.end())),
            (Pairs{{0xEC05, 0xFFFF}, {0xEC06, 0xFFFF}, {0xEC26, 250}, {0xEC24, 413797 >> 16}, {0xEC25, 413797 & 0xFFFF},
                   {0xEC35, 1666650 >> 16}, {0xEC36, 1666650 & 0xFFFF}, {0xEC30, 0}, {0xEC31, 12}, {0xEC1C, 0xFFFF},
                   {0xEC1D, 0xFFFF}, {0xEC20, 0}, {0xEC21, 7}}));
}

TEST(Model14D9Arithmetic, LineLengthsWindowsFrameMemoryAndLists) {
  const struct {
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } bases[] = {{true, 0, false, 401},   {true, 0, true, 716},   {true, 1, false, 220},  {true, 1, true, 362},
               {false, 0, false, 4256}, {false, 0, true, 8512}, {false, 1, false, 2078}, {false, 1, true, 4156}};
  // The trace names link, index and depth, so one wrong entry among the eight combinations can be
  // told from the others.
  for (const auto& c : bases) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << " index " << int(c.index)
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(BaseLine14D9(c.usb3, c.index, c.deep), c.want);
  }
  // At 1 % the line would be far longer than 16 bits can hold; the result stops at 0xFFFE, the
  // largest even 16-bit value, so the evenness rule survives the cap.
  EXPECT_EQ(LineLengthFor(8512, 1), 0xFFFEu);
  EXPECT_EQ(LineLengthFor(401, 100), 402u);  // odd made even
  EXPECT_EQ(MinFrame14D9(0, 1464), 1524u);
  EXPECT_EQ(MinFrame14D9(0, 600), 660u);
  // A window of 300 rows would need only 360 lines by the full readout's rule; binned, the height
  // has no influence.
  EXPECT_EQ(MinFrame14D9(1, 300), 796u);

  // Full: the sensor's window on page 3; the region (0, 0, 800, 600) sits at y 864.
  const auto page3 = [](uint32_t x, uint32_t y, uint32_t ww, uint32_t wh) {
    // Builds the expected nine sensor triples of the full readout: the mode register first, then
    // four values of two bytes each.
    Pairs p{{0x1003, 0x0403}};
    // The mask trims the high byte only: 0x1F leaves 13 bits for x and width, 0x0F leaves 12 bits
    // for y and height.
    for (const auto& [reg, v, mask] :
         {std::tuple{0x20u, x, 0x1Fu}, {0x22u, y, 0x0Fu}, {0x24u, ww, 0x1Fu}, {0x26u, wh, 0x0Fu}}) {
      // Low byte first: y = 864 is 0x0360, so register 0x22 gets 0x60 and 0x23 gets 0x03, sent as
      // 0x2260 and 0x2303.
      p.push_back({0x1003, reg << 8 | (v & 0xFF)});
      p.push_back({0x1003, (reg + 1) << 8 | ((v >> 8) & mask)});
    }
    return p;
  };
  // Takes the first list by value, so appending the FPGA words leaves the caller's list alone.
  const auto with = [](Pairs p, const Pairs& more) {
    p.insert(p.end(), more.begin(), more.end());
    return p;
  };
  // The sensor reads 16 columns and 8 rows more than asked, 816 x 608 for 800 x 600, while the
  // FPGA's output size stays at the asked 800 / 4 and 600.
  EXPECT_EQ(PairsOf(SensorWindow2List(0, 800, 600, 0, 864)),
            with(page3(0, 864, 816, 608), {{0x0800, 200}, {0x0900, 600}, {0x0A00, 1}, {0x0B00, 0x16}}));
  // Binned: the FPGA crops from (x / 4 + 2, y + 14).
  EXPECT_EQ(PairsOf(SensorWindow2List(1, 800, 600, 0, 0)),
            (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 200}, {0x0900, 600}, {0x0A00, 2}, {0x0B00, 14}}));
  // The vertical crop start comes last in the list, so back() isolates it: 100 + 14 = 114.
  EXPECT_EQ(PairsOf(SensorWindow2List(1, 256, 32, 64, 100)).back(), (std::array<uint32_t, 2>{0x0B00, 114}));
  // A board that moves the crop words: only those change.
  const Window2Offsets moved{.full_x = 2, .full_y = 24, .binned_y = 16};
  EXPECT_EQ(PairsOf(SensorWindow2List(1, 256, 32, 64, 100, moved)).back(), (std::array<uint32_t, 2>{0x0B00, 116}));
  // The sensor's own nine triples stay as before; a board's offsets reach only 0x0A00 and 0x0B00.
  EXPECT_EQ(PairsOf(SensorWindow2List(0, 800, 600, 0, 864, moved)),
            with(page3(0, 864, 816, 608), {{0x0800, 200}, {0x0900, 600}, {0x0A00, 2}, {0x0B00, 24}}));

  // The frame memory: 1936 at 8 bits packs as 0x3901 with two blocks a line.
  DdrFrames5 f = DdrFrames5Of(1936, 1464, false, false);
  // 1936 >> 4 is 121, whose low six bits are 57 (0x39), and 1936 >> 10 is 1, hence 0x3901. The
  // remainder is not 0, so a line takes 1 + 1 blocks and 0x5C00 is 2928.
  EXPECT_EQ(PairsOf(f.packing), (Pairs{{0x5A00, 0x3901}, {0x5C00, 2 * 1464}}));
  // One slot is the 2834304 bytes of the picture plus 4096, 2838400 in all.
  const uint32_t stride = 1936 * 1464 + 4096;
  // 512000000 / 2838400 leaves 180 whole slots, and the word holds one less, 179.
  EXPECT_EQ(f.count, 512000000u / stride - 1);
  const uint32_t total = f.count * stride;
  // The low half of the slot size is sent with its three lowest bits cleared. The last pair is the
  // count times the slot size, 179 x 2838400 = 508073600, which still fits 32 bits.
  EXPECT_EQ(PairsOf(f.ring), (Pairs{{0xB600, f.count}, {0xB800, stride & 0xFFF8}, {0xBA00, stride >> 16},
                                    {0xBC00, total & 0xFFFF}, {0xBE00, total >> 16}}));
  // Deep doubles the bytes of a line: 1936 >> 3 is 242, low six bits 50, and 1936 >> 9 is 3, so a
  // line takes 3 + 1 = 4 blocks.
  f = DdrFrames5Of(1936, 1464, true, true);
  EXPECT_EQ(PairsOf(f.packing), (Pairs{{0x5A00, (242 & 0x3F) * 256 + 3}, {0x5C00, 4 * 1464}}));
  EXPECT_EQ(PairsOf(f.ring).front(), (std::array<uint32_t, 2>{0xB600, 0}));  // real time: no frames held
  // 1024 >> 4 is 64, whose low six bits are 0, so the single block of 1024 >> 10 is not rounded up
  // and ten lines take ten blocks.
  EXPECT_EQ(PairsOf(DdrFrames5Of(1024, 10, false, false).packing), (Pairs{{0x5A00, 1}, {0x5C00, 10}}));  // no rest

  // Order matters here: standby is entered before the hold opens, and the sensor runs again only
  // after the hold closes. The 0xFFFF entry is a pause of 10 ms, not a register, and page 2 0x0C
  // returns to 0 only after it.
  EXPECT_EQ(PairsOf(TriggerSyncList14D9(true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x3401}, {0x1006, 0x0001}, {0x1004, 0x3033},
                   {0x1002, 0x3400}, {0x1002, 0x0000}, {0xEC00, 1}, {0xFFFF, 10}, {0x1002, 0x0C00}}));
  EXPECT_EQ(PairsOf(TriggerSyncList14D9(false))[4], (std::array<uint32_t, 2>{0x1004, 0x3031}));
  // The three sensor registers change inside one hold; the FPGA's own binning word follows once
  // the hold is closed.
  EXPECT_EQ(PairsOf(ReadoutModeList14D9(1)), (Pairs{{0x1002, 0x3401}, {0x1002, 0x3C11}, {0x1002, 0xE210},
                                                    {0x1002, 0xE30C}, {0x1002, 0x3400}, {0x0400, 1}}));
  EXPECT_EQ(PairsOf(ReadoutModeList14D9(0)), (Pairs{{0x1002, 0x3401}, {0x1002, 0x3C00}, {0x1002, 0xE208},
                                                    {0x1002, 0xE308}, {0x1002, 0x3400}, {0x0400, 0}}));

  // The start: 87 sensor rows and the pause, the 11 fixed rows, the run.
  const std::span<const HwTriple> t = StartTable14D9();
  // Counts the pause as an entry too, 87 + 1, and stops the test before t[86] and t[87] could be
  // read out of range.
  ASSERT_EQ(t.size(), 88u);
  EXPECT_EQ(t[0], (HwTriple{kTargetFpga, 0x1002, 0x1081}));
  EXPECT_EQ(t[1], (HwTriple{kTargetFpga, 0x1002, 0x110E}));
  EXPECT_EQ(t[86], (HwTriple{kTargetFpga, 0x1019, 0x2801}));
  // A pause is marked by 0xFFFF in both target and address, with the milliseconds as its value.
  EXPECT_EQ(t[87], (HwTriple{0xFFFF, 0xFFFF, 5}));
  EXPECT_EQ(PairsOf(StartFixedList14D9(true)).size(), 11u);
  EXPECT_EQ(PairsOf(StartFixedList14D9(true)).front(), (std::array<uint32_t, 2>{0x0200, 1}));
  // Page 4 register 0x04 = 1 is the row the driver test later looks for at Sensor(0x0404) to see
  // that this list was sent.
  EXPECT_EQ(PairsOf(StartFixedList14D9(false))[4], (std::array<uint32_t, 2>{0x1004, 0x0401}));
  EXPECT_EQ(StartRun14D9().size(), 4u);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record14D9 {
  const char* name;
  // Position in the catalogue that Models() returns, so it must move when records are inserted
  // before it.
  size_t record;
  const char* model;
  // Expected link speed: checked against the record's flag and used to choose the base line
  // length.
  bool usb3;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const Record14D9& r, std::ostream* out) { *out << r.name; }

struct Size14D9 {
  uint32_t width, height;
};
// Indexed by resolution, so the order must stay that of the readout modes: full first, binned
// second.
constexpr Size14D9 kSizes14D9[] = {{1936, 1464}, {960, 732}};
const Record14D9 kRecords14D9[] = {{"M14D9", 470, "SIM-M14D9", true}, {"M14D9_USB2", 471, "SIM-M14D9-USB2", false}};

// Runs each driver test once per record. Both records share the row kCModel14D9, so differences
// between them come from the catalogue record.
class Model14D9DriverTest : public testing::BridgeSimTest<CModel14D9>,
                            public ::testing::WithParamInterface<Record14D9> {
 protected:
  CModel14D9& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel14D9); }
  CModel14D9& StartedAt(uint8_t resolution, uint8_t format) { return Started(OpenRecord(), resolution, format); }
  // Recomputes the exposure from the driver's present line length, frame rate and window, then
  // compares it with what reached the camera. It proves that the driver sends what the computation
  // gives; the numbers themselves are pinned by the arithmetic test. Call it right after the
  // exposure is set, before any of those settings change.
  void ExpectExposureOnTheWire(const CModel14D9& d, uint32_t t) {
    const Exposure150F e = ExposureOf14D9({.time_us = t,
                                           .line_length = d.line_length(),
                                           .precise = d.m_precise,
                                           .vmax_min = d.vmax_min(),
                                           .trigger_frame_lines = d.index() == 0 ? d.window_height() + 64 : 796u},
                                          d.index());
    EXPECT_EQ(FrameLines(), e.vmax);
    EXPECT_EQ(StartLine(), e.shs);
    // The computed ticks may exceed 32 bits while the register pair cannot, so the expected value
    // is saturated as the list does it.
    EXPECT_EQ(Engine(0xEC05, 0xEC06), std::min<uint64_t>(e.expo_ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.frame_ticks);
    EXPECT_EQ(Engine(0xEC35, 0xEC36), e.period_ticks);
    // The timing engine gets the same shutter line as the sensor; the two must not drift apart.
    EXPECT_EQ(Engine(0xEC30, 0xEC31), e.shs);
    EXPECT_EQ(d.vmax(), e.vmax);
  }
};

TEST_P(Model14D9DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M14D9"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel14D9& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0120);
  EXPECT_EQ(d.GetCaps() & kCaps150F, kCaps150F);
  // Holds for both records: until a start or a bandwidth change, the USB 2 camera also reports the
  // USB 3 full-frame line of 401.
  EXPECT_EQ(d.line_length(), 401u);
  EXPECT_EQ(d.vmax_min(), 1524u);
  EXPECT_EQ(d.window_width(), 1936u);
  EXPECT_EQ(d.shs(), 12u);
  // Opening only reads; the first register write belongs to the start.
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // The chip id of camera 150F is not this one's.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel14D9, 0x432A), HRESULT(0x8007001F));
  // A camera refused for its chip id has not been written to either.
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model14D9DriverTest, StartsAtEveryResolutionAndDepthWithFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const Size14D9 s = kSizes14D9[resolution];
      CModel14D9& d = StartedAt(resolution, format);
      // Comparing the whole list of values, not the last one, also proves that the depth word is
      // written exactly once in a start.
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0x0400), Values{resolution});
      // Sensor addresses are page x 256 + register, so 0x023C is register 0x3C on page 2.
      EXPECT_EQ(Sensor(0x023C), resolution == 0 ? 0x00u : 0x11u);
      EXPECT_EQ(Sensor(0x0210), 0x81u);  // the start table's first row
      EXPECT_EQ(Sensor(0x0404), 0x01u);  // the fixed rows
      EXPECT_EQ(Reg(0x0800), s.width / 4);
      EXPECT_EQ(Reg(0x0900), s.height);
      EXPECT_EQ(Reg(0x0A00), resolution == 0 ? 1u : 2u);
      EXPECT_EQ(Reg(0x0B00), resolution == 0 ? 0x16u : 14u);
      EXPECT_EQ(Reg(0xEC32), 1u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Sensor(0x0200), 0u);  // standby released
      // Binned at 8 bits a slot is 960 x 732 + 4096 = 706816 bytes, which gives 724 slots and a
      // count of 723; the full deep frame leaves a count of 89.
      EXPECT_EQ(Reg(0xB600), 512000000u / (s.width * s.height * (deep ? 2 : 1) + 4096) - 1);
      // Bandwidth comes before the exposure because it sets the line length from which the
      // exposure's lines are computed.
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.line_length(), LineLengthFor(BaseLine14D9(GetParam().usb3, resolution, deep), 100));
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(d.vmax_min(), MinFrame14D9(resolution, s.height));
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, s.width, s.height, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      // Marks the end of the trace so far, so that the list below holds only what the stop writes:
      // the sensor's standby and nothing else.
      const size_t stop = cam->trace().Mark();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      // The simulated camera has met no operation it does not know since the trace began.
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      // Each pass needs a new camera, since the checks from mark 0 expect the values of a single
      // start.
      Unplug();
    }
  }
}

TEST_P(Model14D9DriverTest, BandwidthExposureDepthAndRegion) {
  CModel14D9& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), kFrameNumerator150F / (1524 * d.line_length()));
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // The exposure as one list (shutter, engine and strobe).
  size_t mark = cam->trace().Mark();
  // Two seconds against a 100 ms frame at 10 fps: the frame stretches to lines + 12, which is why
  // the shutter is 12 below.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0C).empty());
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(StartLine(), 12u);
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));  // a refused exposure list is answered
  cam->SetFaults({});
  // The depth: held, no pause.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  // The depth change is bracketed: 0xB200 goes to 1 before the other values it takes and is back
  // at 0 at the end.
  EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
  EXPECT_EQ(Requests(mark, 0x89), 0u);
  // The bandwidth of 100 % is kept while the base changes with depth, to 716 on USB 3 and 8512 on
  // USB 2.
  EXPECT_EQ(d.line_length(), LineLengthFor(BaseLine14D9(GetParam().usb3, 0, true), 100));
  EXPECT_EQ(Reg(0x5A00), (1936u >> 3 & 0x3F) * 256 + 3);
  // Back to 8 bits, because the frames read below are taken at one byte a pixel. The format member
  // is set before each call.
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // Regions on 16 columns and 4 rows; rows counted from the bottom at index 0.
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 10, 20, 20}), {0, 8, 256, 40});
  // An empty rectangle stands for the whole frame.
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 1936, 1464});
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 800, 600}));
  EXPECT_EQ(Sensor(0x0322) | Sensor(0x0323) << 8, 864u);
  EXPECT_EQ(Sensor(0x0320), 0u);
  EXPECT_EQ(Reg(0x0800), 200u);
  // The minimum frame follows the region's height, 600 + 60, so smaller regions can run faster.
  EXPECT_EQ(d.vmax_min(), 660u);
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  // An empty rectangle restores the full output width.
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 1936u / 4);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Binned, the FPGA crops the whole binned picture: (0, 0, 800, 600) starts at (2, 14).
TEST_P(Model14D9DriverTest, TheBinnedRegionIsCroppedByTheFpga) {
  CModel14D9& d = StartedAt(1, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 800, 600}));
  EXPECT_EQ(Reg(0x0A00), 2u);
  EXPECT_EQ(Reg(0x0B00), 14u);
  EXPECT_EQ(Reg(0x0800), 200u);
  EXPECT_TRUE(SensorValues(mark, 0x0320).empty());  // the sensor's window stays whole
  // Unlike the full readout, a smaller region does not shorten the minimum frame, as the sensor
  // still delivers every binned row.
  EXPECT_EQ(d.vmax_min(), 796u);
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);  // past the frame: lines + 12, shutter 16
  EXPECT_EQ(StartLine(), 16u);
  ExpectExposureOnTheWire(d, 1000000);
}

TEST_P(Model14D9DriverTest, TriggerCountsStrobeAndTheSequencer) {
  CModel14D9& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // Video mode: a duration of a frame or more is one frame less a microsecond, at every
  // exposure change; the delay past the exposure start is 1 tick.
  const uint32_t frame = uint32_t(double(d.vmax()) * d.line_length() / kPixelClock150F);
  ASSERT_EQ(d.SetStrobeDuration(int32_t(frame) + 1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(frame - 1) * 50);
  // The driver keeps the asked duration and limits only what it sends, so a later exposure change
  // can start again from the original value.
  EXPECT_EQ(d.strobe_duration(), frame + 1000);
  // The exposure starts four lines after the shutter line; a delay 10 µs beyond that point has no
  // time left and falls to the 1-tick floor.
  const uint32_t start = uint32_t(double(d.shs() + 4) * d.line_length() / kPixelClock150F);
  ASSERT_EQ(d.SetStrobeDelayTime(int32_t(start) + 10), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 1u);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  const uint32_t frame2 = uint32_t(double(d.vmax()) * d.line_length() / kPixelClock150F);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), std::min<uint64_t>(frame + 1000, frame2 - 1) * 50);
  // The longer exposure moved the shutter line, so the unchanged delay of 100 µs has to be
  // converted again with the new shutter.
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), StrobeDelayTicks150F(false, 100, d.shs(), d.line_length(), 50));
  EXPECT_EQ(Requests(mark, 0x22), 1u);  // in the exposure's one list

  // Software trigger: this camera's switch (standby around it, 0xEC00 inside).
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{0x33});
  // Register 0x0C of page 2 is raised and dropped once around the switch.
  EXPECT_EQ(SensorValues(mark, 0x020C), (Values{1, 0}));
  // In trigger mode the limit counts the window height + 100 lines, not the free-running minimum
  // of height + 60.
  EXPECT_EQ(d.GetMaxFrameRate(), uncooled_a::TriggerPreciseMax(kPixelClock150F, 1464 + 100, d.line_length()));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // The software trigger is a pulse, 0 then 1 then 0, sent once even for a count of 3; the count
  // word decides how many frames follow.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, 1936, 1464, 1, buffer_, 68).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);  // cancel: off and on again, no count written
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  // External without the mixed flag: the count alone.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  d.SetTriggerMode(1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // Compares every write since the mark: with an external source there is no pulse on 0xEC0A, as
  // the line itself triggers.
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 3}}));
  // The sequencer, as camera 150F's.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  // The sequencer's exposure takes off the same 5 µs offset: (20000 - 5) x 50 = 999750 ticks.
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 19995u * 50);
  EXPECT_EQ(Reg(0xEC43), 61u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  // Returning to video mode also clears the sequencer word set above, and the frame read next
  // arrives without a trigger.
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ReadFrames(d, 1, 1936, 1464, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in trigger mode sends one dummy frame of 100 us with the software source.
TEST_P(Model14D9DriverTest, AStartInTriggerModeTakesADummyFrame) {
  CModel14D9& d = OpenRecord();
  // The mode and source are set between open and start, so the start itself already finds the
  // camera in trigger mode.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  // The source word is 5 for the dummy frame's software trigger and then 1 for the chosen external
  // source.
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
}

TEST_P(Model14D9DriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CModel14D9& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  // 50 ticks per µs, the same scale as the exposure and strobe values.
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused start table ends the start: no window, no run.
TEST_P(Model14D9DriverTest, ARefusedStartTableEndsTheStart) {
  CModel14D9& d = OpenRecord();
  // This test calls StartCamera directly instead of through Started, so it sets up the stream
  // itself.
  stream_ = Stream();
  camsim::Faults faults;
  // The fault is set only after the open has succeeded; it stalls request 0x22, the one that
  // carries a register list.
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0800).empty());
  // The sensor's standby register is never touched, so the sensor was not told to run.
  EXPECT_TRUE(SensorValues(0, 0x0200).empty());
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, Model14D9DriverTest, ::testing::ValuesIn(kRecords14D9),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
